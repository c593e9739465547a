/*
 * Lists the audit rows of the LOGLISTESI view, newest first, in a standard list form where nothing
 * can be edited, with a record page that shows the current row's fields. Choosing or editing a row
 * switches to that page. The page's button restores a deleted row: RestoreStatement turns the
 * logged "FIELD: value" lines into an INSERT with bound values, checked against the table's
 * columns, and the restore itself is logged. A menu action sends a logged SQLTEST statement to the
 * report designer, and ShowRecordLog opens the form only when the database has the view.
 */
#include "reporting/Log.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/RaporTas.h"

#include "ui_Log.h"

#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The form pointer handed to ShowChildForm; nothing else in this file assigns it.
TFLog *FLog = nullptr;

bool isDateType(db::FieldType t)
{
    // Time-only fields count as dates here, so they also take the date branch of RestoreStatement.
    return t == db::ftDate || t == db::ftTime || t == db::ftDateTime || t == db::ftTimeStamp;
}

bool isSizedText(db::FieldType t)
{
    // Only these text types are checked against the field's size.
    return t == db::ftString || t == db::ftWideString || t == db::ftFixedChar
        || t == db::ftFixedWideChar;
}

QTime timeOfDay(const QString &text)
{
    const auto &fs = sys::FormatSettings::current();
    // The first format that parses wins: the settings' long time format, then the fixed ones; of
    // the fixed ones only "HH:mm" reads "14:05".
    for (const QString &format : { fs.longTimeFormat, QStringLiteral("HH:mm:ss"),
             QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm") }) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    // An invalid QTime tells callers that no format matched.
    return {};
}

QDateTime moment(const QString &text)
{
    const auto &fs = sys::FormatSettings::current();
    // A bare date in the short date format stands for midnight.
    const QDate day = QDate::fromString(text, fs.shortDateFormat);
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    // Otherwise the text splits at its first blank into a date and a time; a leading blank (index
    // 0) or no blank gives an invalid result.
    const int blank = int(text.indexOf(QLatin1Char(' ')));
    if (blank > 0) {
        const QDate d = QDate::fromString(text.left(blank), fs.shortDateFormat);
        const QTime t = timeOfDay(text.mid(blank + 1).trimmed());
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    return {};
}

} // namespace

TFLogRestoreError::TFLogRestoreError(const QString &reason)
    : errors::StationError(reason)
{
}

TFLog::TFLog(QWidget *parent)
    : TFStdDev(parent)
    , ui(std::make_unique<Ui::TFLogRecord>())
{
    setObjectName(QStringLiteral("FLog"));
    setWindowTitle(QStringLiteral("Log Listesi"));
    // Without FSDM the table gets no connection.
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("LOGLISTESI"));
    tDBG->seteOrder(QStringLiteral("TARIH DESC,SAAT DESC"));
    // The audit rows are evidence: nothing of them changes here.
    tDBG->seteAllowedUpdateKinds(TDDSet::TUpdateKinds());
    // Runs on each open, so the labels hold after a refresh; names the result lacks are skipped.
    tDBG->AfterOpen = [this](db::DataSet &) {
        const char *const labels[][2] = { { "LOGID", "Log No" }, { "TARIH", "Tarih" },
            { "SAAT", "Saat" }, { "KULLANICI", "Kullanıcı" }, { "ISLEM", "İşlem" },
            { "TABLOADI", "Table" }, { "ICERIK1", "İçerik" }, { "KAYITNO", "Kayıt No" },
            { "DEGISIKLIK", "Değişiklik" } };
        for (const auto &l : labels)
            if (db::Field *f = tDBG->findField(QString::fromLatin1(l[0])))
                f->setDisplayLabel(QString::fromUtf8(l[1]));
    };

    // The record page's widgets go at the top of the TSR page with stretch 1, and the base's
    // Panel3 is hidden.
    auto *record = new QWidget(TFStdDev::ui->TSR);
    ui->setupUi(record);
    static_cast<QVBoxLayout *>(TFStdDev::ui->TSR->layout())->insertWidget(0, record, 1);
    TFStdDev::ui->Panel3->setVisible(false);
    connect(ui->SpeedButton1, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { SpeedButton1Click(); }); });

    RaporTasarmaGnder1 = new QAction(QStringLiteral("SQL Rapor Tasarıma Gönder"), this);
    RaporTasarmaGnder1->setObjectName(QStringLiteral("RaporTasarmaGnder1"));
    TFStdDev::ui->StdMenu->addAction(RaporTasarmaGnder1);
    connect(RaporTasarmaGnder1, &QAction::triggered, this, &TFLog::RaporTasarmaGnder1Click);

    // Selecting or editing a row shows its record page; adding, deleting and copying do nothing.
    for (QAction *a : { TFStdDev::ui->AYenile, TFStdDev::ui->ASec })
        disconnect(a, &QAction::triggered, nullptr, nullptr);
    // Every receiver of AYenile and ASec was removed just above, so each now runs only this form's
    // RecordShow path.
    connect(TFStdDev::ui->AYenile, &QAction::triggered, this, &TFLog::EditRecClick);
    connect(TFStdDev::ui->ASec, &QAction::triggered, this, &TFLog::SelectRecClick);
    // The add, delete and copy actions lose all their connections; FormShow also disables them.
    for (QAction *a : { TFStdDev::ui->AEkle, TFStdDev::ui->ASil, TFStdDev::ui->ACogalt })
        disconnect(a, &QAction::triggered, nullptr, nullptr);
    // Only this form's double-click handlers are replaced; other receivers on the grid stay.
    disconnect(TFStdDev::ui->DBG, &grid::GridView::rowDoubleClicked, this, nullptr);
    connect(TFStdDev::ui->DBG, &grid::GridView::rowDoubleClicked, this, &TFLog::EditRecClick);
}

TFLog::~TFLog()
{
    // AfterOpen captures this; clearing it stops a later open from calling into a destroyed form.
    tDBG->AfterOpen = nullptr;
}

void TFLog::FormShow()
{
    // The base runs first, so the actions it may enable are disabled again after it.
    TFStdDev::FormShow();
    for (QAction *a : { TFStdDev::ui->AEkle, TFStdDev::ui->ASil, TFStdDev::ui->ACogalt })
        a->setEnabled(false);
    TFStdDev::ui->DBG->setEditing(false);
}

void TFLog::SelectRecClick()
{
    RecordShow();
}

void TFLog::EditRecClick()
{
    RecordShow();
}

void TFLog::RecordShow()
{
    // A closed or empty list keeps the current page.
    if (!tDBG->active() || tDBG->isEmpty())
        return;
    TFStdDev::ui->PC->setCurrentWidget(TFStdDev::ui->TSR);
    showCurrentRow();
}

void TFLog::RecordNoShow()
{
    // The list's counter as any list's, then the row's record page.
    TFStdDev::RecordNoShow();
    // Runs after the base's counter update, so the record page follows each move of the current
    // row.
    showCurrentRow();
}

QString TFLog::current(const char *field) const
{
    // Empty text for a closed or empty list or a field the result lacks, so showCurrentRow then
    // clears the editors.
    if (!tDBG->active() || tDBG->isEmpty())
        return {};
    db::Field *f = tDBG->findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

void TFLog::showCurrentRow()
{
    ui->edTARIH->setText(current("TARIH"));
    ui->edSAAT->setText(current("SAAT"));
    ui->edTABLOADI->setText(current("TABLOADI"));
    ui->edKULLANICI->setText(current("KULLANICI"));
    ui->edDEGISIKLIK->setText(current("DEGISIKLIK"));
    ui->memICERIK1->setPlainText(current("ICERIK1"));
}

TFLog::Restore TFLog::RestoreStatement(
    db::Connection *cnn, const QString &table, const QString &content)
{
    // The table comes from a log row: it must be one of the database's, named as it names it.
    QString name;
    // The match ignores case and surrounding blanks; name takes the database's spelling, the last
    // match if several compare equal.
    for (const QString &t : cnn->tableNames())
        if (t.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        throw TFLogRestoreError(QStringLiteral("%1 tablosu bulunamadı.").arg(table));
    const QString bracketed = db::writtenDialect().identifier(name);
    db::Query columns;
    columns.setConnection(cnn);
    // WHERE 1=0 returns no rows; the query is opened only for its field list and types.
    columns.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(bracketed));
    columns.open();

    const db::Dialect &dialect = cnn->dialect();
    const auto &fs = sys::FormatSettings::current();
    QStringList names, marks;
    Restore out;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    // Lines split on CR or LF, with empty ones dropped; each line is "FIELD: value", split at its
    // first colon, so a value may itself hold colons.
    for (const QString &line : content.split(lineBreak, Qt::SkipEmptyParts)) {
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon < 0)
            continue;
        const QString fieldName = line.left(colon).trimmed();
        // The log writes one blank after the colon; a text keeps everything after it, blanks
        // and a "30.12.1899" of its own included.
        QString written = line.mid(colon + 1);
        if (written.startsWith(QLatin1Char(' ')))
            written.remove(0, 1);
        QString value = written.trimmed();
        db::Field *f = columns.findField(fieldName);
        if (!f)
            continue;
        const db::FieldType type = f->dataType();
        if (isDateType(type)) {
            // A date field drops that text wherever it appears, so a value made only of it becomes
            // empty and is skipped below.
            value.remove(QStringLiteral("30.12.1899"));
            value = value.trimmed();
        }
        // Skipped: empty values, auto-increment columns, and a field already taken, so of
        // duplicate lines the first wins.
        if (value.isEmpty() || f->isAutoIncrement() || type == db::ftAutoInc
            || names.contains(db::writtenDialect().identifier(f->fieldName())))
            continue;
        QVariant bound;
        if (db::isNumberType(type)) {
            QString number = value;
            // Example with a decimal comma: "12,50" becomes 12.5; on an integer field "12,5" is
            // refused because 12.5 is not whole.
            number.replace(fs.decimalSeparator, QLatin1Char('.'));
            bool ok = false;
            const double d = number.toDouble(&ok);
            if (!ok || (db::isIntegerType(type) && d != qint64(d)))
                throw TFLogRestoreError(
                    QStringLiteral("%1 alanının değeri sayı değil: %2").arg(f->fieldName(), value));
            bound = db::isIntegerType(type) ? QVariant(qint64(d)) : QVariant(d);
        } else if (type == db::ftBoolean) {
            // TRUE and FALSE in any case become 1 and 0; any other text is bound unchanged.
            if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                bound = 1;
            else if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                bound = 0;
            else
                bound = value;
        } else if (isDateType(type)) {
            // A colon at index 2 means the value starts as a time, e.g. "14:05:00"; anything else
            // is read as a date with an optional time.
            if (value.indexOf(QLatin1Char(':')) == 2) {
                const QTime t = timeOfDay(value);
                if (!t.isValid())
                    throw TFLogRestoreError(QStringLiteral("%1 alanının değeri geçerli bir saat "
                                                           "değil: %2")
                                                .arg(f->fieldName(), value));
                bound = dialect.timeOfDayValue(t);
            } else {
                const QDateTime m = moment(value);
                if (!m.isValid())
                    throw TFLogRestoreError(QStringLiteral("%1 alanının değeri geçerli bir tarih "
                                                           "değil: %2")
                                                .arg(f->fieldName(), value));
                // Midnight is written as a date only and any other time as a date-time, in the
                // form the connection's dialect gives.
                bound = m.time() == QTime(0, 0) ? dialect.dateValue(m.date())
                                                : dialect.dateTimeValue(m);
            }
        } else {
            // The length is that of the untrimmed text, which is what gets bound. Example: a
            // 10-character field refuses a written value of 11 characters.
            if (isSizedText(type) && f->size() > 0 && written.size() > f->size())
                throw TFLogRestoreError(
                    QStringLiteral("%1 alanına sığmayan değer (%2 karakter, alan %3 karakter).")
                        .arg(f->fieldName())
                        .arg(written.size())
                        .arg(f->size()));
            bound = written;
        }
        // names, marks and out.values grow together, so the n-th "?" binds the n-th value.
        names << db::writtenDialect().identifier(f->fieldName());
        marks << QStringLiteral("?");
        out.values << bound;
    }
    columns.close();
    // A log text with no usable field gives no statement.
    if (names.isEmpty())
        throw TFLogRestoreError(QStringLiteral("Log kaydında tablonun alanlarından değer yok."));
    // Example: two fields A and B give " INSERT INTO T(A,B) VALUES (?,?) ", with each name as the
    // written dialect forms it.
    out.sql = QStringLiteral(" INSERT INTO %1(%2) VALUES (%3) ")
                  .arg(bracketed, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    return out;
}

void TFLog::SpeedButton1Click()
{
    // The checks run in order: rows, then the system password (refusal leaves quietly), then that
    // the row records a deletion (ISLEM "SIL").
    if (!tDBG->active() || tDBG->isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Kayıt Yok!"));
    if (!FSDM->AskSystemPassword())
        return;
    if (current("ISLEM") != QLatin1String("SIL"))
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(
            QStringLiteral("Sadece Silinen LOG kayıtları için kullanılabilir.")));
    // The row's values are read before the insert runs.
    const QString table = current("TABLOADI");
    const QString key = current("KAYITNO");
    const QString logId = current("LOGID");
    const QString failed = QStringLiteral("Silinen kayıt tabloya tekrar eklenemedi. Nedeni : ");
    try {
        const Restore r = RestoreStatement(FSDM->DB, table, current("ICERIK1"));
        FSDM->DB->execute(r.sql, r.values);
    } catch (const TFLogRestoreError &e) {
        FSDM->ShowMsg(failed + e.text());
        return;
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        FSDM->ShowMsg(failed + TFSDM::FailureInWords(e), e);
        return;
    }
    // The restore is a change of the table like any other: it leaves its own trace.
    FSDM->WriteLog(table, key, RestoreOperation(),
        QStringLiteral("Log No %1 ile silinen kayıt geri alındı").arg(logId));
    FSDM->ShowMsg(QStringLiteral("Silinen kayıt tabloya tekrar eklendi."));
}

void TFLog::RaporTasarmaGnder1Click()
{
    // Only SQLTEST rows carry a statement; other rows do nothing, before any password is asked.
    if (current("ISLEM") != QLatin1String("SQLTEST"))
        return;
    if (!FSDM->AskOperationPassword(QStringLiteral("Rapor Tasarıma Giriş Şifresi")))
        return;
    // The long-statement log wrote the statement's quotes as double quotes.
    QString sql = current("ICERIK1");
    sql.replace(QLatin1Char('"'), QLatin1Char('\''));
    ShowReportDesigner(this, sql);
}

int ShowRecordLog(QWidget *opener, int mode, const QString &filter)
{
    if (!FSDM)
        return 0;
    // The view is made when the station starts on a database; one that never had it says so.
    if (!FSDM->DB->viewNames().contains(QStringLiteral("LOGLISTESI"), Qt::CaseInsensitive)) {
        FSDM->ShowWarningMsg(QStringLiteral("Bu veritabanında kayıt geçmişi (LOGLISTESI) yok."));
        return 0;
    }
    // Returns ShowChildForm's result; both early exits above give 0.
    return FSDM->ShowChildForm(FLog, mode, opener, false, filter);
}
