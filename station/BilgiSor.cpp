/*
 * Builds a modal question with one edit in a group box and cancel and confirm buttons. Cancel
 * rejects without any check, and confirm accepts only a non-empty text. The edit takes the focus
 * each time the form is shown, after the base form's show handling.
 */
#include "station/BilgiSor.h"

#include "core/SDM.h"
#include "platform/ui/Application.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFBilgiSor::TFBilgiSor(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FBilgiSor"));
    setWindowTitle(QStringLiteral("Bilgi Sor"));
    setModal(true);
    GBBaslik = new QGroupBox(QStringLiteral("Adını Giriniz"), this);
    GBBaslik->setObjectName(QStringLiteral("GBBaslik"));
    TEdit = new QLineEdit(GBBaslik);
    TEdit->setObjectName(QStringLiteral("TEdit"));
    auto *inner = new QVBoxLayout(GBBaslik);
    inner->addWidget(TEdit);
    cxButton1 = new QPushButton(QStringLiteral("&Vazgeç"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("&Onayla"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GBBaslik);
    layout->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton2, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { cxButton2Click(); }); });
    // FormCreate runs last, once every widget it may reach exists.
    FormCreate();
}

void TFBilgiSor::FormShow()
{
    TFormML::FormShow();
    TEdit->setFocus();
}

void TFBilgiSor::cxButton2Click()
{
    // Only a truly empty text is refused; a text of spaces passes. The handler relies on
    // ShowErrorAndAbort to leave before accept(), since there is no else branch.
    if (TEdit->text().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Lütfen Veritabanı Adını Giriniz."));
    accept();
}
