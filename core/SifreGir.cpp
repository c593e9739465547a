/*
 * Builds the password prompt and records its outcome in SifreGirildi and Sifre. The OK button sets
 * both and accepts, while Cancel, Escape and the close box all clear them and reject. Ask runs one
 * prompt on the stack and hands back the result.
 */
#include "core/SifreGir.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFSifreGir::TFSifreGir(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FSifreGir"));
    setWindowTitle(QStringLiteral("Şifre Giriniz"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *label = new QLabel(QStringLiteral("Şifre"), this);
    label->setObjectName(QStringLiteral("lblSifre"));
    ESifre = new QLineEdit(this);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    label->setBuddy(ESifre);

    BtnPost = new QPushButton(QStringLiteral("&Tamam"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    // OK is the default button, so Enter in the line confirms the prompt.
    BtnPost->setDefault(true);
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    connect(BtnPost, &QPushButton::clicked, this, &TFSifreGir::BtnPostClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &TFSifreGir::BtnVazgecClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(ESifre, 1);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void TFSifreGir::BtnPostClick()
{
    SifreGirildi = true;
    Sifre = ESifre->text();
    accept();
}

void TFSifreGir::BtnVazgecClick()
{
    SifreGirildi = false;
    Sifre.clear();
    QDialog::reject();
}

void TFSifreGir::reject()
{
    BtnVazgecClick(); // Escape and the close box cancel the same way
}

bool TFSifreGir::Ask(const QString &caption, QString &typed, QWidget *parent)
{
    TFSifreGir dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setModalFlag(true);
    // exec returns only after one of the two slots has set SifreGirildi and Sifre, so both are
    // read afterwards; a cancelled prompt gives false and an empty text.
    dialog.exec();
    typed = dialog.Sifre;
    return dialog.SifreGirildi;
}
