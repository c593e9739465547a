/*
 * Converts an amount between old lira and new lira, a million to one, keeping both sides in KUR1
 * and KUR2 of the scratch row. The edit last typed in or focused is the source. The button or
 * Enter writes both typed values and posts, then writes the converted value over the other field,
 * posts again and redisplays both through FormatAmount. FormShow clears leftover scratch rows and
 * appends a fresh one. FormClose, or the destructor when the window was not closed, closes the set
 * and deletes the rows, and m_open keeps that to once.
 */
#include "forms/YTLCevir.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/RakamGir.h"
#include "platform/db/Field.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"

#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Run on show as well as on close, so rows left by a session whose close failed are cleared.
const QString ScratchDelete = QStringLiteral("DELETE FROM DOVIZISL WHERE KODU='XXX'");

} // namespace

TFYTLCevir::TFYTLCevir(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FYTLCevir"));
    setWindowTitle(QStringLiteral("TL-YTL Dönüsüm"));
    q = new TDDSet(this);
    q->setObjectName(QStringLiteral("q"));
    if (FSDM)
        q->setConnection(FSDM->DB);
    // -1=1 never holds, so the set opens empty and holds only the row FormShow appends.
    q->setCommandText(QStringLiteral("SELECT  * FROM [DOVIZISL] WHERE -1=1 "));
    q->seteNotClrCT(true);
    ETL = new QLineEdit(this);
    ETL->setObjectName(QStringLiteral("ETL"));
    EYTL = new QLineEdit(this);
    EYTL->setObjectName(QStringLiteral("EYTL"));
    for (QLineEdit *edit : { ETL, EYTL }) {
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { m_active = edit; });
    }
    Btncevir = new QPushButton(QStringLiteral("Çevir"), this);
    Btncevir->setObjectName(QStringLiteral("Btncevir"));
    BitBtn1 = new QPushButton(QStringLiteral("&Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("TL"), ETL);
    form->addRow(QStringLiteral("YTL"), EYTL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btncevir);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(Btncevir, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { BtncevirClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    m_active = ETL;
    FormCreate();
}

TFYTLCevir::~TFYTLCevir()
{
    // True only between FormShow's open and FormClose, so a window that was never shown or is
    // already closed does no database work here.
    if (m_open) {
        try {
            FormClose();
        } catch (...) {
            // Going away: the scratch rows are removed the next time the window opens.
        }
    }
}

double TFYTLCevir::TlToYtl(double tl)
{
    // Any fraction of tl is dropped toward zero. Example: 1,235,000 gives rest 5000 and kept
    // 1,230,000, so 1.23 + 0.01 = 1.24. -1,234,999 gives rest -4999 and kept -1,230,000, so the
    // result stays -1.23.
    const qint64 whole = qint64(tl);
    const qint64 rest = whole % 10000; // the sign of the amount
    const qint64 kept = whole - rest;
    double ytl = double(kept) / 1000000.0;
    if (rest >= 5000)
        ytl += 0.01;
    else if (rest <= -5000)
        ytl -= 0.01;
    return std::round(ytl * 100.0) / 100.0;
}

double TFYTLCevir::YtlToTl(double ytl)
{
    return std::round(ytl * 1000000.0);
}

QString TFYTLCevir::FormatAmount(double value)
{
    const auto &format = sys::FormatSettings::current();
    // Example with '.' thousands and ',' decimals: 1234567.5 becomes "1234567.50", the decimals
    // trim to "5" and it shows as 1.234.567,5. 2.00 shows as 2.
    QString text = QString::number(std::abs(value), 'f', 2);
    QString whole = text.section(u'.', 0, 0);
    QString decimals = text.section(u'.', 1);
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, format.thousandSeparator);
    QString result = whole;
    if (!decimals.isEmpty())
        result += format.decimalSeparator + decimals;
    return (value < 0 ? QStringLiteral("-") : QString()) + result;
}

double TFYTLCevir::ParseAmount(const QString &shown)
{
    // Read back in the form FormatAmount shows; what does not read so is the number pad's form.
    const auto &format = sys::FormatSettings::current();
    QString text = shown.trimmed();
    // Thousands marks are removed before the decimal mark becomes '.', since afterwards a '.'
    // thousands mark could no longer be told from it. For example, 1.234.567,5 reads as 1234567.5.
    // When both marks are the same, none is removed.
    if (format.thousandSeparator != format.decimalSeparator)
        text.remove(format.thousandSeparator);
    text.replace(format.decimalSeparator, u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : TFRakamGir::ParseNumber(shown);
}

void TFYTLCevir::FormShow()
{
    TFormML::FormShow();
    FSDM->RunSqlTraced(ScratchDelete);
    q->close();
    q->open();
    // Set before the append, so a failing append still leaves FormClose to close the set and
    // delete the rows.
    m_open = true;
    q->append();
    q->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("XXX"));
    q->fieldByName(QStringLiteral("TARIH"))
        ->setAsDateTime(QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    showRow();
    ETL->setFocus();
}

void TFYTLCevir::showRow()
{
    auto text = [this](const char *name) {
        db::Field *f = q->active() ? q->findField(QLatin1String(name)) : nullptr;
        // An inactive set, a missing field or a null amount shows as an empty edit.
        return f && !f->isNull() ? FormatAmount(f->asFloat()) : QString();
    };
    ETL->setText(text("KUR1"));
    EYTL->setText(text("KUR2"));
}

void TFYTLCevir::BtncevirClick()
{
    if (!q->active())
        return;
    // Also true when no edit is recorded, as a null QPointer never equals EYTL.
    const bool fromTl = m_active != EYTL;
    const double tl = ParseAmount(ETL->text());
    const double ytl = ParseAmount(EYTL->text());
    // After each conversion the row is left in edit, so only the first click finds it browsing.
    if (q->state() == db::dsBrowse)
        q->edit();
    q->fieldByName(QStringLiteral("KUR1"))->setAsFloat(tl);
    q->fieldByName(QStringLiteral("KUR2"))->setAsFloat(ytl);
    // The typed pair is saved first. The second post stores the converted value over the other
    // side.
    q->post();
    q->edit();
    if (fromTl)
        q->fieldByName(QStringLiteral("KUR2"))->setAsFloat(TlToYtl(tl));
    else
        q->fieldByName(QStringLiteral("KUR1"))->setAsFloat(YtlToTl(ytl));
    q->post();
    q->edit();
    // Both edits then show FormatAmount's form, which ParseAmount reads back on the next click.
    showRow();
    QLineEdit *edit = fromTl ? ETL : EYTL;
    edit->setFocus();
    edit->selectAll();
    m_active = edit;
}

void TFYTLCevir::FormClose()
{
    TFormML::FormClose();
    if (!m_open)
        return;
    m_open = false;
    q->close();
    if (FSDM)
        FSDM->RunSqlTraced(ScratchDelete);
}

bool TFYTLCevir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ETL || watched == EYTL) {
        if (event->type() == QEvent::FocusIn)
            m_active = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter converts from the box it was pressed in and is eaten, so it goes no further.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_active = static_cast<QLineEdit *>(watched);
                ui::guarded([this] { BtncevirClick(); });
                return true;
            }
        }
    }
    return TFormML::eventFilter(watched, event);
}
