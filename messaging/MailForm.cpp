/*
 * Builds the modal compose dialog on the simple form: a form layout in Panel3 holds one labelled
 * row each for recipients, copies, subject and body, and the post button is renamed to send.
 * Callers fill and read the four public editors around exec.
 */
#include "messaging/MailForm.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFMailForm::TFMailForm(QWidget *parent)
    : TFSimple(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("FMailForm"));
    setWindowTitle(QStringLiteral("Mail Form"));
    Modal = true;

    auto *layout = new QFormLayout(Panel3);
    auto row = [&](const char *labelName, const QString &caption, QWidget *editor) {
        auto *label = new QLabel(caption, Panel3);
        label->setObjectName(QString::fromLatin1(labelName));
        // The buddy ties each label to its editor, so focus and accessibility follow the label.
        label->setBuddy(editor);
        layout->addRow(label, editor);
    };
    eKime = new QLineEdit(Panel3);
    eKime->setObjectName(QStringLiteral("eKime"));
    eCC = new QLineEdit(Panel3);
    eCC->setObjectName(QStringLiteral("eCC"));
    eKonu = new QLineEdit(Panel3);
    eKonu->setObjectName(QStringLiteral("eKonu"));
    eIcerik = new QPlainTextEdit(Panel3);
    eIcerik->setObjectName(QStringLiteral("eIcerik"));
    row("lblKime", QStringLiteral("Kime"), eKime);
    row("lblCC", QStringLiteral("CC"), eCC);
    row("lblKonu", QStringLiteral("Konu"), eKonu);
    row("lblIcerik", QStringLiteral("İçerik"), eIcerik);

    BtnPost->setText(QStringLiteral("&Gönder"));
    setMinimumSize(480, 360);
}
