/*
 * Computes debit/credit balances of datasets, either by walking their records in memory or by
 * running SUM statements. It formats amounts as locale-aware text with a B/A side marker, looks up
 * exchange rates, and supplies the handlers that InstallModuleDataSetEvents hooks onto the
 * module's datasets. Every in-memory balance goes through walk, which puts the dataset back to its
 * open or closed state and its position. Every in-memory balance also returns nothing while
 * DeleteDetails holds DeletingItems true.
 */
#include "core/Errors.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"

#include <QHash>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Running totals of the debit field (borc) and the credit field (alacak); balance is debit minus
// credit, so 150 and 40 give 110.
struct Sums
{
    double borc = 0;
    double alacak = 0;
    double balance() const { return borc - alacak; }
};

// Walks every record and comes back to where the dataset was, open or closed.
template <class Visit> void walk(db::DataSet *dataset, Visit visit)
{
    // A closed dataset is opened for the walk and closed again, even when visit throws. An open
    // one keeps its current record through a bookmark, with controls disabled until every exit
    // path re-enables them.
    const bool wasActive = dataset->active();
    if (!wasActive) {
        dataset->open();
        try {
            for (dataset->first(); !dataset->eof(); dataset->next())
                visit(*dataset);
        } catch (...) {
            dataset->close();
            throw;
        }
        dataset->close();
        return;
    }
    // The bookmark is checked before use on both paths because the record it marks may no longer
    // be there after the walk.
    const db::Bookmark mark = dataset->bookmark();
    dataset->disableControls();
    try {
        for (dataset->first(); !dataset->eof(); dataset->next())
            visit(*dataset);
    } catch (...) {
        if (dataset->bookmarkValid(mark))
            dataset->gotoBookmark(mark);
        dataset->enableControls();
        throw;
    }
    if (dataset->bookmarkValid(mark))
        dataset->gotoBookmark(mark);
    dataset->enableControls();
}

// Fields are looked up on each record. An empty credit field name means only debits are summed.
// With skipCreditDebts, a row whose DeptTur is "A" adds no debit but still adds its credit, so
// rows (100, 0, B) and (50, 20, A) give debit 100 and credit 20.
Sums sumFields(db::DataSet *dataset, const QString &borcField, const QString &alacakField,
    bool skipCreditDebts)
{
    Sums sums;
    walk(dataset, [&](db::DataSet &d) {
        db::Field *borc = d.fieldByName(borcField);
        db::Field *alacak = alacakField.isEmpty() ? nullptr : d.fieldByName(alacakField);
        const bool creditRow = skipCreditDebts
            && d.fieldByName(QStringLiteral("DeptTur"))->asString() == QLatin1String("A");
        if (!creditRow)
            sums.borc += borc->asFloat();
        if (alacak)
            sums.alacak += alacak->asFloat();
    });
    return sums;
}

// Formats the absolute value with a fixed number of decimals, clamped at zero, and then groups the
// whole part with the current thousand separator. For -1234567.891 with 2 decimals and "," as
// separator, the text "1234567.89" becomes whole "1,234,567" and fraction "89". The result is
// "-1,234,567" followed by the decimal separator and "89".
QString formatNumber(double amount, int decimals)
{
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    QString text = QString::number(std::fabs(amount), 'f', std::max(0, decimals));
    QString whole = text;
    QString fraction;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    // Separators go in from the right and move leftwards, so each insertion leaves the positions
    // still to be used unshifted.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, fs.thousandSeparator);
    // The minus sign is kept only when a nonzero digit survives rounding, so -0.001 at 2 decimals
    // gives "0.00" rather than "-0.00".
    QString result = amount < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")))
        ? QStringLiteral("-") + whole
        : whole;
    if (!fraction.isEmpty())
        result += fs.decimalSeparator + fraction;
    return result;
}

// The sums, or none while items are being deleted.
std::optional<Sums> sumsUnlessDeleting(bool deleting, db::DataSet *dataset,
    const QString &borcField, const QString &alacakField, bool skipCreditDebts = false)
{
    // DeletingItems is raised by DeleteDetails for the length of its deletes.
    if (deleting)
        return std::nullopt;
    return sumFields(dataset, borcField, alacakField, skipCreditDebts);
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Debit minus credit over all rows, or 0 while details are being deleted.
double TFSDM::BakiyeHesapla(
    db::DataSet *dataset, const QString &borcField, const QString &alacakField)
{
    const std::optional<Sums> s
        = sumsUnlessDeleting(DeletingItems, dataset, borcField, alacakField);
    return s ? s->balance() : 0;
}

// Like BakiyeHesapla, but the debits of rows whose DeptTur is "A" are left out while their credits
// are still subtracted.
double TFSDM::BorcHesapla(
    db::DataSet *dataset, const QString &borcField, const QString &alacakField)
{
    const std::optional<Sums> s
        = sumsUnlessDeleting(DeletingItems, dataset, borcField, alacakField, true);
    return s ? s->balance() : 0;
}

void TFSDM::BorcHesapla2(
    db::DataSet *dataset, const QString &borcField, QString &result, const QString &alacakField)
{
    const std::optional<Sums> s
        = sumsUnlessDeleting(DeletingItems, dataset, borcField, alacakField);
    // Gives an empty string while deleting, otherwise the labelled balance with its sign and two
    // decimals.
    result = s ? QStringLiteral("Bakiye : ") + FormatCurrency(s->balance()) : QString();
}

void TFSDM::BABHesapla(
    db::DataSet *dataset, const QString &borcField, QString &result, const QString &alacakField)
{
    const std::optional<Sums> s
        = sumsUnlessDeleting(DeletingItems, dataset, borcField, alacakField);
    result = s ? QStringLiteral("Borç :") + FormatCurrency(s->borc) + QStringLiteral("  Alacak :")
            + FormatCurrency(s->alacak) + QStringLiteral("  Bakiye :")
            + FormatCurrency(s->balance())
               : QString();
}

// Each non-empty field gets its own SELECT SUM on the shared q5 query, and its result is read from
// q5 afterwards. whereStr is appended verbatim after the table name, so it must carry its own
// WHERE keyword or be empty. An empty field name, an inactive query or an empty result counts as
// 0.
double TFSDM::SQLBakiyeHesapla(const QString &tableName, const QString &borcField,
    const QString &whereStr, const QString &alacakField)
{
    // Names are joined into the statement, so only names the database has may pass.
    if (!containsName(DB->tableNames(), tableName))
        throw std::invalid_argument("Tablo bulunamadı: " + tableName.toStdString());
    const QStringList fields = DB->fieldNames(tableName);
    auto sumOf = [&](const QString &field) -> double {
        if (field.isEmpty())
            return 0;
        if (!containsName(fields, field))
            throw std::invalid_argument(
                "Alan bulunamadı: " + tableName.toStdString() + "." + field.toStdString());
        RunSql5(QStringLiteral("SELECT SUM(") + field + QStringLiteral(") AS TUTAR FROM ")
            + tableName + QLatin1Char(' ') + whereStr);
        if (!q5->active() || q5->isEmpty())
            return 0;
        return q5->fieldByName(QStringLiteral("TUTAR"))->asFloat();
    };
    const double borc = sumOf(borcField);
    const double alacak = sumOf(alacakField);
    return borc - alacak;
}

void TFSDM::SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField, QString &result,
    const QString &whereStr, const QString &alacakField)
{
    const double balance = SQLBakiyeHesapla(tableName, borcField, whereStr, alacakField);
    // A positive balance is marked B and a negative one A, while zero gets a single space. Only
    // the magnitude is printed, so -250.5 becomes "250.50 (A)" when the decimal separator is ".".
    const QString side = balance > 0 ? QStringLiteral(" (B)")
        : balance < 0                ? QStringLiteral(" (A)")
                                     : QStringLiteral(" ");
    result = formatNumber(std::fabs(balance), 2) + side;
}

QString TFSDM::FormatCurrency(double amount)
{
    return formatNumber(amount, 2);
}

QString TFSDM::FormatBalanceSide(int decimals, double amount)
{
    // Unlike SQLBakiyeHesaplaBA, zero is marked " (-)" and the caller picks the number of
    // decimals.
    const QString side = amount > 0 ? QStringLiteral(" (B)")
        : amount < 0                ? QStringLiteral(" (A)")
                                    : QStringLiteral(" (-)");
    return formatNumber(std::fabs(amount), decimals) + side;
}

QString TFSDM::ExchangeRateColumn(const QString &rateType)
{
    // The known rate types and the DOVIZISL column each one reads: KUR1 to KUR4 map to columns of
    // the same name, and KUR5 to KUR7 map to other columns. Any other type gives an empty string.
    static const QHash<QString, QString> columns {
        { QStringLiteral("KUR1"), QStringLiteral("KUR1") },
        { QStringLiteral("KUR2"), QStringLiteral("KUR2") },
        { QStringLiteral("KUR3"), QStringLiteral("KUR3") },
        { QStringLiteral("KUR4"), QStringLiteral("KUR4") },
        { QStringLiteral("KUR5"), QStringLiteral("MBDOVSATIS") },
        { QStringLiteral("KUR6"), QStringLiteral("MBEFALIS") },
        { QStringLiteral("KUR7"), QStringLiteral("MBEFSATIS") },
    };
    // The type is trimmed and uppercased first, so " kur5 " finds MBDOVSATIS.
    return columns.value(rateType.trimmed().toUpper());
}

double TFSDM::GetExchangeRate(const QString &currency, const QString &rateType, const QDate &date)
{
    if (currency.isEmpty())
        return 1;
    // An empty type falls back to KUR3. A type not starting with KUR is replaced by the configured
    // standard type. A type that starts with KUR but is not listed, such as KUR9, throws below.
    QString type = rateType.isEmpty() ? QStringLiteral("KUR3") : rateType;
    if (!type.left(3).toUpper().startsWith(QLatin1String("KUR")))
        type = ReadConfig(
            QStringLiteral("Sistem"), QStringLiteral("Standart Kur Tipi"), QStringLiteral("KUR3"));
    // The type becomes a column of the statement: only the known types may.
    const QString column = ExchangeRateColumn(type);
    if (column.isEmpty())
        throw std::invalid_argument("Geçersiz kur tipi: " + type.toStdString());
    const QString sql = QStringLiteral("SELECT ") + column
        + QStringLiteral(" AS SONUC FROM DOVIZISL WHERE TARIH=") + SqlDateLiteral(date)
        + QStringLiteral(" AND KODU=") + SqlQuoted(currency);
    double rate = 0;
    bool found = false;
    try {
        std::unique_ptr<db::Query> query = OpenQuery(sql);
        if (!query->isEmpty()) {
            found = true;
            rate = query->fieldByName(QStringLiteral("SONUC"))->asFloat();
        }
    } catch (const std::exception &e) {
        // A rate of 1 here would silently turn foreign amounts into local ones.
        // What failed in words; the engine's text, the file and the statement are details.
        errors::throwWithCause(errors::StationError(QStringLiteral("Kur okunamadı (") + currency
                                   + u' ' + type + QStringLiteral(") : ") + FailureInWords(e)),
            FailureDetails(e, sql));
    }
    // Only a failed query raises. A missing row for that date and currency, or a stored rate of 0,
    // gives 1.
    if (!found || rate == 0)
        return 1;
    return rate;
}

// Reports whether the detail dataset has rows, opening and then closing it if it was closed.
// Without a master source it shows a message and answers true.
bool TFSDM::DetailVar(db::DataSet *dTable)
{
    const bool wasActive = dTable->active();
    if (!wasActive)
        dTable->open();
    bool result = true;
    if (dTable->masterSource())
        result = !dTable->isEmpty();
    else
        ShowMsg(QStringLiteral("Master Source Yok, Detail Varmi Kontrol Edilemedi"));
    if (!wasActive)
        dTable->close();
    return result;
}

void TFSDM::DeleteDetails(db::DataSet *dTable)
{
    // While this is true, every balance method returns nothing, so the deletes do not trigger
    // recalculation. It is reset on both the normal and the throwing path.
    DeletingItems = true;
    const bool wasActive = dTable->active();
    try {
        if (!wasActive)
            dTable->open();
        if (dTable->masterSource()) {
            dTable->first();
            // Deletes the current record until the dataset is empty, which relies on each
            // deleteRecord moving onto a remaining row.
            while (!dTable->isEmpty())
                dTable->deleteRecord();
        } else {
            ShowMsg(QStringLiteral("Master Source Yok, Detail Silinemez"));
        }
        if (!wasActive)
            dTable->close();
    } catch (...) {
        DeletingItems = false;
        throw;
    }
    DeletingItems = false;
}

// The second argument is ignored; the rows go through the dataset's own deletes.
void TFSDM::DeleteDetailsSQL(db::DataSet *dTable, const QString &)
{
    DeleteDetails(dTable);
}

void TFSDM::tUserNewRecord(db::DataSet &dataset)
{
    // A new user record starts with YETKISI set to 7.
    dataset.fieldByName(QStringLiteral("YETKISI"))->setAsInteger(7);
}

void TFSDM::tUserBeforeDelete(db::DataSet &dataset)
{
    // A declined confirmation goes to ShowErrorAndAbort before any USERD row of the user's code is
    // deleted.
    if (!ConfirmMsg(QStringLiteral("Kullanıcı Yetkileriyle Birlikte Silinecektir; Emin misiniz ?")))
        ShowErrorAndAbort(QStringLiteral("İşlem iptal Edildi"));
    RunSql(QStringLiteral("DELETE FROM USERD WHERE KODU=")
        + SqlQuoted(dataset.fieldByName(QStringLiteral("KODU"))->asString()));
}

void TFSDM::tMesajNewRecord(db::DataSet &dataset)
{
    // A new message is stamped with the current user as sender, the clock's time and an unread
    // flag of 0.
    dataset.fieldByName(QStringLiteral("GONDEREN"))->setAsString(User);
    dataset.fieldByName(QStringLiteral("TARIH"))->setAsDateTime(sys::Clock::now());
    dataset.fieldByName(QStringLiteral("OKUNDU"))->setAsInteger(0);
}

void TFSDM::tDovizAfterOpen(db::DataSet &dataset)
{
    // Only an unfiltered, empty currency table is seeded. A statement containing WHERE in any case
    // is left alone, so an empty filtered result does not get the four codes added to it.
    if (dataset.commandText().contains(QLatin1String("WHERE"), Qt::CaseInsensitive)
        || !dataset.isEmpty())
        return;
    for (const char *code : { "TL", "USD", "EURO", "GBP" }) {
        dataset.append();
        dataset.fieldByName(QStringLiteral("KODU"))->setAsString(QString::fromLatin1(code));
        dataset.post();
    }
    dataset.first();
}

void TFSDM::tDovizDNewRecord(db::DataSet &dataset)
{
    // The date comes from the program date at midnight, not from the clock.
    dataset.fieldByName(QStringLiteral("TARIH"))->setAsDateTime(GetProgramDate().startOfDay());
}

void TFSDM::tKurGirNewRecord(db::DataSet &dataset)
{
    tDovizDNewRecord(dataset);
}

void TFSDM::tSubeAfterOpen(db::DataSet &dataset)
{
    // The branch model is created once, owned by this object and refilled on every open. Each item
    // shows the branch name, carries the code under BranchCodeRole and the id under Qt::UserRole,
    // and is checkable but not editable.
    if (!repSubeSec)
        repSubeSec = new QStandardItemModel(this);
    repSubeSec->clear();
    walk(&dataset, [this](db::DataSet &d) {
        auto *item = new QStandardItem(d.fieldByName(QStringLiteral("SUBEADI"))->asString());
        item->setData(d.fieldByName(QStringLiteral("SUBEKODU"))->asString(), BranchCodeRole);
        item->setData(d.fieldByName(QStringLiteral("SUBEID"))->asLargeInt(), Qt::UserRole);
        item->setCheckable(true);
        item->setEditable(false);
        repSubeSec->appendRow(item);
    });
}

void TFSDM::tSIRKETLERBeforeOpen(db::DataSet &dataset)
{
    // Only a TDDSet gets the filter, which keeps the rows with no module and the rows of the
    // active module.
    if (auto *set = qobject_cast<TDDSet *>(&dataset))
        set->seteFilter(
            QStringLiteral("MODUL IS NULL OR MODUL=") + QString::number(ActiveModuleNo));
}

void TFSDM::LocationOnNewRecord(db::DataSet &dataset)
{
    // REFTYPE is taken from the dataset's Tag property, and a dataset without that field is left
    // untouched.
    if (db::Field *type = dataset.findField(QStringLiteral("REFTYPE")))
        type->setAsInteger(dataset.property("Tag").toInt());
}

QString TFSDM::ForeignCheckSql(int childType, qint64 id)
{
    // Both arguments are integers, so the text needs no quoting, and TOP 1 is enough to tell
    // whether any child row exists.
    return QStringLiteral("SELECT TOP 1 ID FROM LOCATIONS WHERE REFTYPE = %1 AND REFID = %2")
        .arg(childType)
        .arg(id);
}

void TFSDM::ForeignCheck(db::DataSet &dataset)
{
    // A table without an ID (FORMLAR) cannot be the parent of a place.
    db::Field *id = dataset.findField(QStringLiteral("ID"));
    if (!id || id->isNull())
        return;
    // Children sit one level down, so deleting from TSEHIRLER (Tag 2) looks for LOCATIONS rows
    // with REFTYPE 3 and that record's ID.
    const bool children = OpenReportQuery(
        ForeignCheckSql(dataset.property("Tag").toInt() + 1, id->asLargeInt()), DBSetup);
    if (children)
        ShowErrorAndAbort(QStringLiteral("Tanımlı alt kayıtlar olduğundan bu kaydı silemezsiniz."));
    // A check that could not run must not let the places under the record lose their parent.
    if (!qRapor->active())
        ShowErrorAndAbort(
            QStringLiteral("Alt kayıtlar kontrol edilemediğinden bu kayıt silinemez."));
}

void TFSDM::InstallModuleDataSetEvents()
{
    // Each assignment replaces any handler set before it for that event.
    tUser->OnNewRecord = [this](db::DataSet &d) { tUserNewRecord(d); };
    tUser->BeforeDelete = [this](db::DataSet &d) { tUserBeforeDelete(d); };
    tMesaj->OnNewRecord = [this](db::DataSet &d) { tMesajNewRecord(d); };
    tDoviz->AfterOpen = [this](db::DataSet &d) { tDovizAfterOpen(d); };
    tDovizD->OnNewRecord = [this](db::DataSet &d) { tDovizDNewRecord(d); };
    tKurGir->OnNewRecord = [this](db::DataSet &d) { tKurGirNewRecord(d); };
    tSube->AfterOpen = [this](db::DataSet &d) { tSubeAfterOpen(d); };
    tSIRKETLER->BeforeOpen = [this](db::DataSet &d) { tSIRKETLERBeforeOpen(d); };

    // The level of each place dataset: the REFTYPE its rows carry.
    int level = 0;
    // Levels run 1 to 5 from TULKE down to TSEMT; the order of this list sets the REFTYPE values.
    for (TDDSet *place : { TULKE, TSEHIRLER, TILCE, TMAHALLE, TSEMT })
        place->setProperty("Tag", ++level);
    for (TDDSet *place : { TULKE, TSEHIRLER, TILCE, TMAHALLE, TSEMT, TDESIGNES })
        place->OnNewRecord = [this](db::DataSet &d) { LocationOnNewRecord(d); };
    // TSEMT, the lowest level, gets no delete check.
    for (TDDSet *parent : { TULKE, TSEHIRLER, TILCE, TDESIGNES, TFORMLAR })
        parent->BeforeDelete = [this](db::DataSet &d) { ForeignCheck(d); };
}
