/*
 * Builds the fixed-size wait form: a centred stock picture filling the top and a word-wrapped
 * message line in a 45-pixel strip below it, with the window centred on its screen.
 */
#include "station/Bekle.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

TFBekle *FBekle = nullptr;

TFBekle::TFBekle(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FBekle"));
    setWindowTitle(QStringLiteral("Lütfen Bekleyiniz..."));
    setFixedSize(427, 270);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture takes 270 - 45 = 225 pixels, so it and the message strip together fill the
    // 270-pixel height exactly.
    Image1->setGeometry(0, 0, 427, 270 - 45);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(128, 128));

    Lmsg = new QLabel(QStringLiteral("..."), this);
    Lmsg->setObjectName(QStringLiteral("Lmsg"));
    Lmsg->setGeometry(0, 270 - 45, 427, 45);
    Lmsg->setAlignment(Qt::AlignCenter);
    Lmsg->setWordWrap(true);

    // screen() can be null, and the form then stays where Qt puts it.
    if (QScreen *s = screen())
        move(s->geometry().center() - rect().center());
}
