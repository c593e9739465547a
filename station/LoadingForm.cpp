/*
 * Runs one shared loading window through static calls, kept in a holder that lives in this file.
 * ShowWait creates the holder and window on first use, sets the caption and stops the idle timer;
 * with AInc it raises the nesting count. CloseWait lowers the count and deletes the holder only
 * when it reaches zero. IdleApp starts the two-second timer, whose timeout counts as one
 * CloseWait, as does a double-click on the strip. The window is freed with deleteLater, so a close
 * started from its own timer or event filter returns before the object goes.
 */
#include "station/LoadingForm.h"

#include "core/SDM.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The one live holder, or null when no window is up; isShowing and current read only this pointer.
TLoadingFormTh *holder = nullptr;

// Keeps the text unchanged while FSDM does not exist yet.
QString translated(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

} // namespace

TFLoadingForm::TFLoadingForm(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("FLoadingForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(324, 53);

    cxGroupBox1 = new QGroupBox(this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(rect());

    Image1 = new QLabel(cxGroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, 50, 50);

    lblMessage = new QLabel(cxGroupBox1);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(58, 2, 324 - 62, 49);
    lblMessage->setWordWrap(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TFLoadingForm::Timer1Timer);

    // The children cover the whole strip, so they are filtered rather than the window; a
    // double-click anywhere on them reaches eventFilter.
    for (QWidget *w : { static_cast<QWidget *>(cxGroupBox1), static_cast<QWidget *>(lblMessage),
             static_cast<QWidget *>(Image1) })
        w->installEventFilter(this);

    // Centres the 324x53 strip on the primary screen; with no screen it keeps its default
    // position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    FormCreate();
}

void TFLoadingForm::FormCreate()
{
    m_animation = new QTimer(this);
    m_animation->setInterval(80);
    connect(m_animation, &QTimer::timeout, this, &TFLoadingForm::nextFrame);
    // Draws the first frame at once, so the picture is not empty during the first 80 ms.
    nextFrame();
    m_animation->start();
}

// A turning ring of dots stands for the animated picture.
void TFLoadingForm::nextFrame()
{
    QPixmap frame(50, 50);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(25, 25);
    const int dots = 12;
    for (int i = 0; i < dots; ++i) {
        QColor c = palette().color(QPalette::Highlight);
        // Dot i gets alpha ((i + 12 - m_frame) % 12 + 1) / 12. With m_frame 0, dot 0 is 1/12 and
        // dot 11 is 12/12. With m_frame 1, dot 0 is 12/12. The brightest dot moves one place each
        // tick, so the ring seems to turn.
        c.setAlphaF(qreal((i + dots - m_frame) % dots + 1) / dots);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.save();
        p.rotate(360.0 * i / dots);
        p.drawEllipse(QPointF(0, -17), 3.5, 3.5);
        p.restore();
    }
    p.end();
    Image1->setPixmap(frame);
    m_frame = (m_frame + 1) % dots;
}

void TFLoadingForm::Timer1Timer()
{
    CloseWait();
}

void TFLoadingForm::cxGroupBox1DblClick()
{
    CloseWait();
}

bool TFLoadingForm::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed, and it closes the window or only counts down like any
    // CloseWait.
    if (event->type() == QEvent::MouseButtonDblClick) {
        CloseWait();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFLoadingForm::ShowWait(const QString &s, bool AInc)
{
    try {
        if (!holder)
            holder = new TLoadingFormTh;
        holder->setCaption(translated(s));
        if (!holder->FLoadingForm) {
            // A newly shown window starts its count at zero, so the AInc below makes it 1.
            holder->Execute();
            holder->FSay = 0;
        }
        // A new ShowWait cancels an idle close that IdleApp had scheduled.
        holder->FLoadingForm->Timer1->stop();
        if (AInc)
            ++holder->FSay;
    } catch (...) {
        // The loading window is only a courtesy; the work goes on without it.
    }
}

void TFLoadingForm::CloseWait()
{
    if (!holder)
        return;
    // Two nested ShowWait calls with AInc give 2. The first CloseWait leaves 1 and returns, and
    // the second closes. A ShowWait without AInc leaves 0, so any one CloseWait closes.
    if (holder->FSay > 0)
        --holder->FSay;
    if (holder->FSay > 0)
        return;
    // The holder is cleared before deletion, so isShowing and current report no window from here
    // on.
    TLoadingFormTh *closing = holder;
    holder = nullptr;
    delete closing;
}

void TFLoadingForm::IdleApp()
{
    if (holder && holder->FLoadingForm)
        holder->FLoadingForm->Timer1->start();
}

bool TFLoadingForm::isShowing()
{
    return holder != nullptr;
}

void TFLoadingForm::SetOnTop(bool AValue)
{
    if (holder)
        holder->SetOnTop(AValue);
}

TFLoadingForm *TFLoadingForm::current()
{
    return holder ? holder->FLoadingForm : nullptr;
}

TLoadingFormTh::~TLoadingFormTh()
{
    // Closing may come from the window's own timer or double-click: free it once they return.
    if (FLoadingForm) {
        FLoadingForm->hide();
        FLoadingForm->deleteLater();
    }
}

void TLoadingFormTh::Execute()
{
    if (!FLoadingForm)
        FLoadingForm = new TFLoadingForm;
    FLoadingForm->lblMessage->setText(FCaption);
    FLoadingForm->show();
    // Lets the window paint before the caller's long work blocks the event loop.
    QCoreApplication::processEvents();
}

void TLoadingFormTh::SetOnTop(bool AValue)
{
    if (!FLoadingForm)
        return;
    const bool visible = FLoadingForm->isVisible();
    FLoadingForm->setWindowFlag(Qt::WindowStaysOnTopHint, AValue);
    // Changing a window flag hides the window; show it again where it was, without activating it.
    if (visible)
        FLoadingForm->show();
}

void TLoadingFormTh::setCaption(const QString &caption)
{
    FCaption = caption;
    if (FLoadingForm) {
        FLoadingForm->lblMessage->setText(caption);
        // Repaints the new text at once for the same reason; before the window exists the caption
        // is only stored for Execute.
        QCoreApplication::processEvents();
    }
}
