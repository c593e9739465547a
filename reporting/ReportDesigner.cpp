/*
 * Loads one row of a store's RT_REPORTS table into a TVorReportDesigner, writes it back as an
 * UPDATE or INSERT, sends a copy to the central STD_REPORTS store, builds a new definition from an
 * .rpr text file, previews its report design through the report engine and produces the CREATE
 * TABLE statements for the store. The property setters raise FDesigned only when a value really
 * changes; LoadReport and SaveReport clear it. AdoQuery creates the report's query lazily and
 * FRDataSet wraps it for the engine, while CreateDataset keeps further named queries in Datasets
 * and Datasources until FreeAllDatasets deletes them. A design text shorter than MinDesignSize
 * counts as no design in loading, saving and previewing.
 */
#include "reporting/ReportDesigner.h"

#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetStatement.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokens.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Engine.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewOpener.h"
#include "platform/report/PreviewWindow.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TurkishText.h"
#include "platform/ui/MessagePresenter.h"
#include "reporting/ReportGrid.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Thrown when there is no list connection, when the GUID finds no row, and when a definition that
// is not new is missing from a store other than the central one.
const QString NoReport = QStringLiteral("Rapor yüklemedi. (Rapor Yok)");
// Compared with FDBName without regard to case, so "std_reports" also counts as the central store.
const QString CentralStore = QStringLiteral("STD_REPORTS");
// A design text this short holds nothing: it is stored as NULL and not copied.
constexpr int MinDesignSize = 10;

// The rows of a store text whose '?' take `values` in order, read whole.
std::unique_ptr<db::Query> readRows(
    db::Connection *connection, const QString &sql, const QVariantList &values)
{
    auto q = std::make_unique<db::Query>();
    q->setConnection(connection);
    q->setSql(sql);
    q->setBoundValues(values);
    q->setFetchSize(0);
    q->open();
    return q;
}

void showMessage(const QString &text)
{
    // Without the station's data module the message goes to the platform's plain information box
    // instead.
    if (FSDM)
        FSDM->ShowMsg(text);
    else
        ui::showMessage(ui::MsgKind::Information, text);
}

// The database part of "DB..RT_REPORTS" is ours (DARVOSETUP, STD_REPORTS, a caller's name):
// only a plain name may stand there.
QString checkedDbName(const QString &name)
{
    // The name is pasted into the SQL text, not bound, so it is checked first: "STD_REPORTS"
    // passes, while "my-db" or "A;B" throws before any statement is built.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw TVorReportError(QStringLiteral("Geçersiz veritabanı adı: %1").arg(name));
    return name;
}

// A long-text column as stored bytes: UTF-8 text, or the bytes of an old binary value.
QByteArray streamOf(const QVariant &value)
{
    // A NULL column gives empty bytes, which every later size check treats as no design.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

// The grid layout is UTF-8 text with a byte-order mark in memory; the column holds the text, so
// the mark is added on reading (SQLite drops it from bound text anyway).
QByteArray layoutStreamOf(const QVariant &value)
{
    QByteArray bytes = streamOf(value);
    // Only a text value gets the mark; a value that came as bytes is returned exactly as stored.
    // Example: the text "[COL]" becomes EF BB BF followed by "[COL]".
    if (!bytes.isEmpty() && value.typeId() != QMetaType::QByteArray
        && !bytes.startsWith("\xEF\xBB\xBF"))
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// A design text as a column value: NULL below the minimum; text when it is UTF-8 (the text
// columns hold it as such); other bytes as they are on SQLite, read as Windows-1254 elsewhere.
QVariant columnOf(const QByteArray &bytes, const db::Dialect &dialect, bool keepMark = false)
{
    // A QString-typed null variant, so the bound parameter is a typed NULL. Example: 9 bytes give
    // NULL, 10 bytes are stored.
    if (bytes.size() < MinDesignSize)
        return QVariant(QMetaType(QMetaType::QString));
    // ConvertInitialBom keeps a leading mark as U+FEFF in the decoded text instead of dropping it,
    // which lets the keepMark test below decide whether it stays.
    QStringDecoder utf8(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    // hasError after decoding is the test for bytes that are not valid UTF-8.
    if (!utf8.hasError()) {
        if (!keepMark && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    if (dialect.holdsBytesInTextColumns())
        return bytes;
    return sys::decodeUtf8OrWindows1254(bytes);
}

} // namespace

// keepMark is true, so a layout that starts with the mark is written starting with U+FEFF.
QVariant StoredLayoutValue(const QByteArray &layout, const db::Dialect &dialect)
{
    // Peers read the layout as the station wrote it, mark and all.
    return columnOf(layout, dialect, true);
}

namespace {

QVariant textOrNull(const QString &text)
{
    // Only a null QString becomes NULL; an empty but non-null string is written as empty text.
    return text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Upper case of the letters a to z only, so positions stay those of the original text.
QString upperAz(const QString &text)
{
    // QString::toUpper can change a string's length for some letters, which would shift the column
    // positions the .rpr parsing relies on; this changes a to z only and leaves every other
    // character, Turkish letters included, as it is.
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

const QStringList &titleWords()
{
    // Matched against the upperAz form of a line, so "listesi" matches "LISTESI", while "LİSTESİ"
    // matches only a line that already holds the dotted capitals.
    static const QStringList words = { QStringLiteral("L İ S T E S İ"),
        QStringLiteral("R A P O R U"), QStringLiteral("LISTESI"), QStringLiteral("LİSTESİ"),
        QStringLiteral("RAPORU"), QStringLiteral("REPORT"), QStringLiteral("LIST") };
    return words;
}

// A field slot of an .rpr line ("[RES^ODANO:10]") as its field name.
QString rprFieldName(QString text)
{
    // Each mark cuts the text after its first occurrence in what remains. Example:
    // "[RES^ODANO:10]" becomes "ODANO:10]" at '^', no '+', '~' or '[' remains, and ':' then leaves
    // "ODANO".
    for (QChar mark : { u'^', u'+', u'~', u'[' }) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0)
            text = text.mid(at + 1);
    }
    for (QChar mark : { u':', u']' }) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0)
            text = text.left(at);
    }
    return text.trimmed();
}

} // namespace

TVorReportError::TVorReportError(const QString &message)
    : errors::StationError(message)
{
}

QString ReportTypeCaption(TVorReportTypes type)
{
    // A value outside the listed ones gives an empty caption.
    switch (type) {
    case tvorRTGrid:
        return QStringLiteral("Liste (Grid)");
    case tvorRTGridPre:
        return QStringLiteral("Liste (Önizle)");
    case tvorRTCustom:
        return QStringLiteral("Özel Tasarım");
    case tvorRTDynLaser:
        return QStringLiteral("Dinamik (Lazer)");
    case tvorRTDynDotMatrix:
        return QStringLiteral("Dinamik (Nokta Vuruşlu)");
    case tvorRTExcel:
        return QStringLiteral("Excel'e Gönder");
    case tvorRTPivot:
        return QStringLiteral("Pivot");
    }
    return {};
}

TVorReportTypes ReportTypeOf(int ordinal)
{
    // Any stored number outside the range, for example -1 or TVorReportTypeCount, reads as
    // tvorRTGrid.
    return ordinal >= 0 && ordinal < TVorReportTypeCount ? TVorReportTypes(ordinal) : tvorRTGrid;
}

TVorGridSumItem TVorGridSumItem::CreateItem(
    const QString &AColumnName, const QString &AFormat, int AKind, int APosition)
{
    TVorGridSumItem item;
    item.ColumnName = AColumnName;
    item.Format = AFormat;
    item.Kind = AKind;
    item.Position = APosition;
    return item;
}

QString GuidText(const QUuid &guid)
{
    // The braced, upper-case form is what the GUID and MASTERGUID columns hold and what the WHERE
    // clauses bind.
    return guid.toString(QUuid::WithBraces).toUpper();
}

QUuid GuidFromText(const QString &text)
{
    // Text that is not a GUID gives a null QUuid rather than an error.
    return QUuid::fromString(text.trimmed());
}

// ---- the object

std::function<std::optional<QString>()> TVorReportDesigner::AskAccessCode;
// These hooks, when set, replace the password dialog, the central connection built from the data
// module and the editing-right check.
std::function<std::unique_ptr<db::Connection>()> TVorReportDesigner::CentralConnection;
std::function<bool()> TVorReportDesigner::CanDesignReports;

TVorReportDesigner::TVorReportDesigner(QObject *parent)
    : QObject(parent)
{
}

TVorReportDesigner::~TVorReportDesigner()
{
    // The datasets are deleted here, and so is the frame filter, which the object owns once it has
    // been set.
    FreeAllDatasets();
    delete FFrameFilter.data();
}

void TVorReportDesigner::setMasterGuid(const QUuid &value)
{
    // Every setter follows this pattern: assigning the value already held leaves FDesigned as it
    // was.
    if (value != FMasterGuid)
        FDesigned = true;
    FMasterGuid = value;
}

void TVorReportDesigner::setReportCaption(const QString &value)
{
    if (value != FReportCaption)
        FDesigned = true;
    FReportCaption = value;
}

void TVorReportDesigner::setReportDescription(const QString &value)
{
    if (value != FReportDescription)
        FDesigned = true;
    FReportDescription = value;
}

void TVorReportDesigner::setDefaultReportType(TVorReportTypes value)
{
    if (value != FDefaultReportType)
        FDesigned = true;
    FDefaultReportType = value;
}

void TVorReportDesigner::setKeyFields(const QString &value)
{
    if (value != FKeyFields)
        FDesigned = true;
    FKeyFields = value;
}

void TVorReportDesigner::setGridStyleName(const QString &value)
{
    if (value != FGridStyleName)
        FDesigned = true;
    FGridStyleName = value;
}

void TVorReportDesigner::SetReportSql(const QString &value)
{
    if (value != FReportSql)
        FDesigned = true;
    FReportSql = value;
}

QByteArray &TVorReportDesigner::Preview(int n)
{
    // n runs from 1 to 5; a debug build asserts, while a release build clamps, so 0 reads view 1
    // and 9 reads view 5.
    Q_ASSERT(n >= 1 && n <= 5);
    return FPreviews[qBound(1, n, 5) - 1];
}

const QByteArray &TVorReportDesigner::Preview(int n) const
{
    Q_ASSERT(n >= 1 && n <= 5);
    return FPreviews[qBound(1, n, 5) - 1];
}

void TVorReportDesigner::setPreview(int n, const QByteArray &value)
{
    Preview(n) = value;
}

QString TVorReportDesigner::PreviewCaption(int n) const
{
    // Clamps like Preview but without the assertion.
    return FPreviewCaptions[qBound(1, n, 5) - 1];
}

void TVorReportDesigner::setPreviewCaption(int n, const QString &value)
{
    FPreviewCaptions[qBound(1, n, 5) - 1] = value;
}

void TVorReportDesigner::setFrameFilter(QObject *frame)
{
    // Replacing the filter deletes the old object; passing the same object keeps it, and passing
    // null deletes the current one.
    if (FFrameFilter && FFrameFilter != frame)
        delete FFrameFilter.data();
    FFrameFilter = frame;
}

void TVorReportDesigner::SetDefaultValue(
    QList<QPair<QString, QString>> &list, const QString &column, const QString &value)
{
    // The first entry whose column matches without regard to case takes the value and keeps its
    // own spelling of the name; with no match a new pair is appended.
    for (auto &entry : list)
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    list.append({ column, value });
}

db::Query *TVorReportDesigner::AdoQuery()
{
    // Made on first use with this object as parent, and marked owned so SetAdoQuery deletes it
    // when it is replaced.
    if (!FAdoQuery) {
        FAdoQuery = new db::Query(this);
        FAdoQuery->setObjectName(QStringLiteral("AdoQuery"));
        FOwnsAdoQuery = true;
    }
    // A connection is set only when the query has none, so one given through SetAdoQuery keeps its
    // own.
    if (!FAdoQuery->connection())
        FAdoQuery->setConnection(FCnn);
    // The report's SQL comes with its definition, from the central store too: it only reads.
    FAdoQuery->setReadOnlySql(true);
    // An open query keeps its SQL, so a changed FReportSql reaches it only after a close, as
    // PrepareAdoQuery does.
    if (!FAdoQuery->active())
        FAdoQuery->setSql(GetSql());
    return FAdoQuery;
}

void TVorReportDesigner::SetAdoQuery(db::Query *value)
{
    // The FRDataSet wrapper is dropped because it points at the old query; a query given from
    // outside is never deleted here.
    if (value == FAdoQuery)
        return;
    if (FOwnsAdoQuery && FAdoQuery)
        delete FAdoQuery.data();
    FFRDataSet.reset();
    FAdoQuery = value;
    FOwnsAdoQuery = false;
}

report::DbDataSource *TVorReportDesigner::FRDataSet()
{
    db::Query *query = AdoQuery();
    // The wrapper is rebuilt whenever AdoQuery returns a different query than the one it wraps.
    if (!FFRDataSet || FFRDataSet->dataSet() != query)
        FFRDataSet = std::make_unique<report::DbDataSource>(query);
    return FFRDataSet.get();
}

QString TVorReportDesigner::ReplaceBugunMacro(const QString &sql)
{
    const QString date = QStringLiteral("(SELECT MAX(P.TARIH) FROM PTARIH AS P)");
    QString text = sql;
    // Only BUGUN written directly after an operator, inside parentheses or in double quotes is
    // replaced. Example: "TARIH=BUGUN" becomes "TARIH=(SELECT MAX(P.TARIH) FROM PTARIH AS P)", and
    // ">=BUGUN" is handled by the "=" pass already; "TARIH = BUGUN" with spaces stays as written.
    for (const char *op : { "=", ">", "<", "<=", ">=" })
        text.replace(
            QString::fromLatin1(op) + QStringLiteral("BUGUN"), QString::fromLatin1(op) + date);
    text.replace(QStringLiteral("(BUGUN"), u'(' + date);
    text.replace(QStringLiteral("BUGUN)"), date + u')');
    text.replace(QStringLiteral("\"BUGUN\""), date);
    return text;
}

QString TVorReportDesigner::GetSql() const
{
    return ReplaceBugunMacro(FReportSql);
}

void TVorReportDesigner::PrepareAdoQuery()
{
    db::Query *q = AdoQuery();
    // The query is closed first because AdoQuery sets the SQL only while it is closed.
    q->close();
    // The macros are replaced: the engine knows no BUGUN.
    q->setSql(GetSql());
    q->open();
}

void TVorReportDesigner::CreateDataset(db::Query *&Q, db::DataSource *&DS, const QString &AName)
{
    // A query under "Q_" plus the name is reused, closed and bound again to FCnn; the data source
    // is made only once and stays bound to the query it was created with. Both are owned through
    // the Datasets and Datasources lists.
    Q = FindDataSetByName(QStringLiteral("Q_") + AName);
    if (!Q) {
        Q = new db::Query();
        Q->setObjectName(QStringLiteral("Q_") + AName);
        Datasets.append(Q);
    }
    Q->close();
    Q->setConnection(FCnn);
    Q->setReadOnlySql(true);
    DS = FindDataSourceByName(QStringLiteral("DS_") + AName);
    if (!DS) {
        DS = new db::DataSource();
        DS->setObjectName(QStringLiteral("DS_") + AName);
        DS->setDataSet(Q);
        Datasources.append(DS);
    }
}

db::Query *TVorReportDesigner::FindDataSetByName(const QString &AName) const
{
    for (db::Query *q : Datasets)
        if (q->objectName() == AName)
            return q;
    return nullptr;
}

db::DataSource *TVorReportDesigner::FindDataSourceByName(const QString &AName) const
{
    for (db::DataSource *s : Datasources)
        if (s->objectName() == AName)
            return s;
    return nullptr;
}

void TVorReportDesigner::FreeAllDatasets()
{
    // Data sources go before the queries they point at; the engine wrapper is dropped as well.
    while (!Datasources.isEmpty())
        delete Datasources.takeLast();
    while (!Datasets.isEmpty()) {
        db::Query *q = Datasets.takeLast();
        q->close();
        delete q;
    }
    FFRDataSet.reset();
}

// ---- store

QString TVorReportDesigner::LoadSql(const QString &dbName, bool forPreview)
{
    // The leading "---" line is an SQL line comment that ends at the CRLF. The preview columns are
    // selected only when forPreview is set, and the store name passes checkedDbName before it is
    // joined in.
    QString select = QStringLiteral(
        "SELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE,       PAGEDESIGN, STYLESNAME, "
        "DEFAULTFORMAT, PIVOTDESIGN,        [GUID], MASTERGUID, KEYFIELDS, MODULEID, RPRNAME");
    if (forPreview)
        select += QStringLiteral(",        VIEW1, VIEW2, VIEW3, VIEW4, VIEW5,        VIEW1_TITLE, "
                                 "VIEW2_TITLE, VIEW3_TITLE, VIEW4_TITLE, VIEW5_TITLE");
    return QStringLiteral("--- Rapor yükle toplam 1 kayıt \r\n") + select + QStringLiteral(" FROM ")
        + checkedDbName(dbName) + QStringLiteral("..RT_REPORTS  WHERE [GUID] = ? ");
}

QString TVorReportDesigner::ServerCopySql()
{
    // The central store's name is fixed here, so it needs no check.
    return QStringLiteral("SELECT [GUID] FROM STD_REPORTS..RT_REPORTS WHERE GUID = ? ");
}

QString TVorReportDesigner::RprNameSql(const QString &dbName)
{
    return QStringLiteral("SELECT [GUID] FROM ") + checkedDbName(dbName)
        + QStringLiteral("..RT_REPORTS WHERE RPRNAME = ? ");
}

void TVorReportDesigner::LoadReport(const QString &AReportId, bool AForPreview)
{
    if (!FCnnList)
        throw TVorReportError(NoReport);
    // A connection found closed is opened here and closed again when this guard goes out of scope,
    // also when a throw leaves the method; FCnnList is left open.
    const bool cnnWasOpen = FCnn && FCnn->isOpen();
    if (FCnn && !cnnWasOpen)
        FCnn->open();
    struct CloseAgain
    {
        db::Connection *cnn;
        bool wasOpen;
        ~CloseAgain()
        {
            if (cnn && !wasOpen)
                cnn->close();
        }
    } closeAgain { FCnn, cnnWasOpen };
    if (!FCnnList->isOpen())
        FCnnList->open();

    // Read whole into a copy first: a failure leaves the object as it was, so no later save can
    // write a half-read definition over the stored one.
    // The row as the engine gives it, not typed by the columns: a design the Windows station
    // stored as bytes in a text column stays those bytes.
    const db::DataSetRows rows = db::DataSetStatement(FCnnList, LoadSql(FDBName, AForPreview))
                                     .select({ AReportId.trimmed() });
    // Thrown before any field is touched, so a missing report leaves the object unchanged.
    if (rows.rowCount() == 0)
        throw TVorReportError(NoReport);
    // Columns are found by name without regard to case; a column the select lacks gives an invalid
    // QVariant, read as empty text or 0.
    auto value = [&rows](const QString &name) -> QVariant {
        for (int c = 0; c < rows.columns.size(); ++c)
            if (rows.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return rows.rows[0][size_t(c)];
        return {};
    };
    auto text = [&](const char *name) { return value(QString::fromLatin1(name)); };

    const QUuid id = GuidFromText(text("GUID").toString());
    const QUuid master = GuidFromText(text("MASTERGUID").toString());
    const QString caption = text("TITLE").toString();
    const QString rprName = text("RPRNAME").toString();
    const QString keyFields = text("KEYFIELDS").toString();
    const QVariant module = text("MODULEID");
    const QString sql = text("SQL").toString();
    const QByteArray grid = layoutStreamOf(text("GRIDDESIGN"));
    const QByteArray fr = streamOf(text("FRDESIGN"));
    const QByteArray page = streamOf(text("PAGEDESIGN"));
    const QByteArray pivot = streamOf(text("PIVOTDESIGN"));
    const QString style = text("STYLESNAME").toString();
    const int format = text("DEFAULTFORMAT").toInt();
    QByteArray views[5];
    QString titles[5];
    if (AForPreview)
        for (int i = 0; i < 5; ++i) {
            views[i] = streamOf(value(QStringLiteral("VIEW%1").arg(i + 1)));
            titles[i] = value(QStringLiteral("VIEW%1_TITLE").arg(i + 1)).toString();
        }

    // From here on the fields are assigned directly, not through the setters, so loading does not
    // count as a design change.
    FForPreview = AForPreview;
    FReportId = id;
    FMasterGuid = master;
    FReportCaption = caption;
    FRprName = rprName;
    FKeyFields = keyFields;
    // A NULL MODULEID becomes -1, which SaveReport refuses until a module is assigned.
    Aktif_Modul = module.isNull() ? -1 : module.toInt();
    // The extra datasets of the previously loaded definition are dropped along with the engine
    // wrapper.
    FreeAllDatasets();
    FReportSql = sql;
    FGridDesign = grid;
    FFastReportDesign = fr;
    FPreviewDesign = page;
    FPivotDesign = pivot;
    FGridStyleName = style;
    FDefaultReportType = ReportTypeOf(format);
    FromCentralStore = FDBName.compare(CentralStore, Qt::CaseInsensitive) == 0;
    // Without AForPreview the previews and their captions already held are kept.
    if (AForPreview)
        for (int i = 0; i < 5; ++i) {
            FPreviews[i] = views[i];
            FPreviewCaptions[i] = titles[i];
        }
    // FNew is left as it was; only the design mark is cleared.
    FDesigned = false;
}

void TVorReportDesigner::SaveReport()
{
    // The module, the connection and the column sizes are all checked before anything is read or
    // written.
    if (Aktif_Modul == -1)
        throw TVorReportError(QStringLiteral("Aktif modül atanmamış."));
    if (!FCnnList)
        throw TVorReportError(NoReport);
    if (!FCnnList->isOpen())
        FCnnList->open();
    // The server would refuse or cut a text longer than its column; say which one, write nothing.
    const struct
    {
        const char *column;
        const QString &text;
        int size;
    } limited[] = { { "TITLE", FReportCaption, 100 }, { "KEYFIELDS", FKeyFields, 50 },
        { "RPRNAME", FRprName, 50 }, { "STYLESNAME", FGridStyleName, 50 } };
    for (const auto &l : limited)
        if (l.text.size() > l.size)
            throw TVorReportError(QStringLiteral("%1 en fazla %2 karakter olabilir.")
                                      .arg(QLatin1String(l.column))
                                      .arg(l.size));
    // The captions are checked only when the view columns are going to be written.
    if (FForPreview)
        for (int i = 0; i < 5; ++i)
            if (FPreviewCaptions[i].size() > 50)
                throw TVorReportError(
                    QStringLiteral("VIEW%1_TITLE en fazla 50 karakter olabilir.").arg(i + 1));
    const QString guid = GuidText(FReportId);
    const QString table = checkedDbName(FDBName) + QStringLiteral("..RT_REPORTS");
    // Existence is tested by running the load select for the GUID and checking only whether it
    // returned a row.
    const bool exists = !readRows(FCnnList, LoadSql(FDBName, FForPreview), { guid })->isEmpty();
    // In the central store a missing row is not an error; it falls through to the INSERT below.
    if (!FNew && !exists && FDBName.compare(CentralStore, Qt::CaseInsensitive) != 0)
        throw TVorReportError(NoReport);

    const db::Dialect &dialect = FCnnList->dialect();
    QStringList columns = { QStringLiteral("MASTERGUID"), QStringLiteral("TITLE"),
        QStringLiteral("KEYFIELDS"), QStringLiteral("MODULEID"), QStringLiteral("[SQL]"),
        QStringLiteral("REPORTTYPE"), QStringLiteral("RPRNAME"), QStringLiteral("GRIDDESIGN"),
        QStringLiteral("FRDESIGN"), QStringLiteral("PAGEDESIGN"), QStringLiteral("PIVOTDESIGN"),
        QStringLiteral("STYLESNAME"), QStringLiteral("DEFAULTFORMAT") };
    // REPORTTYPE is always written as 1, while DEFAULTFORMAT holds the ordinal of the default
    // report type; the order here matches the columns list above.
    QVariantList values = { GuidText(FMasterGuid), textOrNull(FReportCaption),
        textOrNull(FKeyFields), Aktif_Modul, textOrNull(FReportSql), 1, textOrNull(FRprName),
        StoredLayoutValue(FGridDesign, dialect), columnOf(FFastReportDesign, dialect),
        columnOf(FPreviewDesign, dialect), columnOf(FPivotDesign, dialect),
        textOrNull(FGridStyleName), int(FDefaultReportType) };
    if (FForPreview) {
        // The captions are written with the views, so a view saved under a name keeps it.
        for (int i = 0; i < 5; ++i) {
            columns << QStringLiteral("VIEW%1").arg(i + 1);
            values << StoredLayoutValue(FPreviews[i], dialect);
        }
        for (int i = 0; i < 5; ++i) {
            columns << QStringLiteral("VIEW%1_TITLE").arg(i + 1);
            values << textOrNull(FPreviewCaptions[i]);
        }
    }
    // UPDATE when the row exists and the object is either not new or saved to the central store.
    // Cases: an existing row that is not new is updated; an existing central row is updated even
    // for a new object; a new object in a local store is always inserted; a missing central row is
    // inserted.
    if (exists && !(FNew && FDBName.compare(CentralStore, Qt::CaseInsensitive) != 0)) {
        QStringList sets;
        for (const QString &c : std::as_const(columns))
            sets << c + QStringLiteral(" = ?");
        // The GUID goes last to fill the WHERE placeholder that follows the SET list.
        values << guid;
        FCnnList->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE [GUID] = ?"),
            values);
    } else {
        // The GUID leads both lists, so the placeholders stay in step with the values.
        columns.prepend(QStringLiteral("[GUID]"));
        values.prepend(guid);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        FCnnList->execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                + marks.join(QStringLiteral(", ")) + u')',
            values);
    }
    // Reached only after the statement ran, so a later save updates the row instead of inserting
    // it again.
    FNew = false;
    FDesigned = false;
}

QString TVorReportDesigner::ReportAccessCode()
{
    // The code is the installation's; without one set, nothing goes to the central store.
    if (!FSDM)
        return {};
    // With no value configured the result is empty, and SaveReportToDarvoServer then refuses any
    // password typed.
    return FSDM->ReadConfig(
        QStringLiteral("Rapor Tasarim"), QStringLiteral("Rapor Gonderme Sifresi"), QString());
}

namespace {

std::unique_ptr<db::Connection> centralConnection()
{
    // The hook replaces the connection the data module would configure.
    if (TVorReportDesigner::CentralConnection)
        return TVorReportDesigner::CentralConnection();
    auto connection = std::make_unique<db::Connection>();
    // Without the data module a bare, unconfigured connection is returned.
    if (FSDM) {
        connection->setBaseFolder(TFSDM::ProgramFolderPath());
        FSDM->dbVORLANEBeforeConnect(*connection);
    }
    return connection;
}

bool canDesign()
{
    if (TVorReportDesigner::CanDesignReports)
        return TVorReportDesigner::CanDesignReports();
    // Without a hook, the right requires the data module and the user's edit right on "Raporlama
    // Aracı".
    return FSDM && FSDM->HasEditRight(FSDM->UserG, QStringLiteral("Raporlama Aracı"));
}

} // namespace

bool TVorReportDesigner::SaveReportToDarvoServer()
{
    // A user without the right gets NoRightMessage, or the default text when it is empty.
    if (!canDesign()) {
        showMessage(NoRightMessage.isEmpty() ? QStringLiteral("Yetkiniz yok.") : NoRightMessage);
        return false;
    }
    std::optional<QString> typed;
    if (AskAccessCode) {
        typed = AskAccessCode();
    } else {
        bool ok = false;
        const QString text
            = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Rapor Şifresi"),
                QStringLiteral("Lütfen sunucuya göndermek için şifreyi girin."),
                QLineEdit::Password, QString(), &ok);
        if (ok)
            typed = text;
    }
    // Cancelling the dialog, or a hook that returns no value, ends quietly with no message.
    if (!typed)
        return false;
    const QString code = ReportAccessCode();
    // An empty configured code refuses every entry, an empty one included.
    if (code.isEmpty() || *typed != code) {
        showMessage(QStringLiteral("Hatalı şifre girildi!"));
        return false;
    }

    db::Connection *const cnn = FCnn;
    db::Connection *const cnnList = FCnnList;
    const QString dbName = FDBName;
    const bool isNewObject = FNew;
    const bool designed = FDesigned;
    std::unique_ptr<db::Connection> central = centralConnection();
    // The guard puts back the connections, the store name, FNew and FDesigned on every exit,
    // including a throw from SaveReport, so sending a copy does not count as a local save. It is
    // declared after central, so it runs first and no pointer to the freed central connection
    // remains.
    struct Restore
    {
        TVorReportDesigner *self;
        db::Connection *cnn, *cnnList;
        QString dbName;
        bool isNew, designed;
        ~Restore()
        {
            self->FCnn = cnn;
            self->FCnnList = cnnList;
            self->FDBName = dbName;
            self->FNew = isNew;
            self->FDesigned = designed;
        }
    } restore { this, cnn, cnnList, dbName, isNewObject, designed };
    central->open();
    FCnn = central.get();
    FCnnList = central.get();
    FDBName = CentralStore;
    SaveReport();
    central->close();
    return true;
}

bool TVorReportDesigner::isThereServerCopy()
{
    std::unique_ptr<db::Connection> central = centralConnection();
    central->open();
    // The central store is searched for this object's GUID only.
    const bool found
        = !readRows(central.get(), ServerCopySql(), { GuidText(FReportId) })->isEmpty();
    central->close();
    return found;
}

// ---- report design

report::Report TVorReportDesigner::LoadFRDesign(QString *notShown) const
{
    // A short design gives the engine's empty design rather than an error.
    if (FFastReportDesign.size() < MinDesignSize)
        return report::emptyDesign();
    return report::readDesign(FFastReportDesign, notShown, FReportCaption);
}

report::PreviewWindow *TVorReportDesigner::PreviewAsFastReport(
    QWidget *parent, const std::function<void(report::PreviewWindow *)> &shown)
{
    // Returns null when there is no design, so callers must handle a missing preview.
    if (FFastReportDesign.size() < MinDesignSize)
        return nullptr;
    const report::Report design = LoadFRDesign();
    db::Query *q = AdoQuery();
    if (!q->active())
        q->open();
    report::Engine engine(design);
    // The query is registered under FRDataSetName, and again under the design's single dataset
    // name when that name differs.
    engine.setDataSource(FRDataSetName(), FRDataSet());
    // A design made for the station's own reports reads its one dataset under that report's
    // name ("frDB"); the definition's rows are that dataset.
    if (design.dataSets.size() == 1
        && design.dataSets.front().compare(FRDataSetName(), Qt::CaseInsensitive) != 0)
        engine.setDataSource(design.dataSets.front(), FRDataSet());
    // The names a generated design prints in its title.
    engine.setValueProvider([](const QString &name, QVariant &value) {
        // Names are compared by their ASCII key; returning false leaves every other name to the
        // engine.
        const QString key = sys::turkish::asciiKey(name);
        if (key == QLatin1String("REPORTFILTERTEXT")) {
            value = QString();
            return true;
        }
        if (key == QLatin1String("FIRMAUNVANI")) {
            value = CompanyTitle;
            return true;
        }
        // The logged-in user, as the station's own reports print it.
        if (key == QLatin1String("USER")) {
            value = FSDM ? FSDM->User : QString();
            return true;
        }
        return false;
    });
    // A window set through SetFrxPreviewObject is reused; otherwise a new one deletes itself on
    // close. shown runs before prepare, so the caller can show the window first.
    report::PreviewWindow *preview = FPreviewWindow;
    if (!preview) {
        preview = report::newPreviewWindow(parent);
        preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    preview->documentName = FReportCaption;
    if (shown)
        shown(preview);
    preview->prepare(engine);
    return preview;
}

void TVorReportDesigner::SetFrxPreviewObject(report::PreviewWindow *preview)
{
    FPreviewWindow = preview;
}

// ---- copies and new definitions

void TVorReportDesigner::CopyFrom(const TVorReportDesigner &Source)
{
    // Scalars and the connection pointers are copied as they are, without taking ownership; the
    // queries and datasets are not copied.
    FLoading = Source.FLoading;
    FReportSql = Source.FReportSql;
    FForPreview = Source.FForPreview;
    Aktif_Modul = Source.Aktif_Modul;
    FNew = Source.FNew;
    FRprName = Source.FRprName;
    FDesigned = Source.FDesigned;
    FMasterGuid = Source.FMasterGuid;
    FGridStyleName = Source.FGridStyleName;
    FReportDescription = Source.FReportDescription;
    FCnn = Source.FCnn;
    FCnnList = Source.FCnnList;
    FDBName = Source.FDBName;
    FDefaultReportType = Source.FDefaultReportType;
    FReportCaption = Source.FReportCaption;
    FReportId = Source.FReportId;
    FKeyFields = Source.FKeyFields;
    FromCentralStore = Source.FromCentralStore;
    auto copy = [](QByteArray &to, const QByteArray &from) {
        // Copied only when the source is longer than MinDesignSize; a shorter source leaves the
        // destination's own design in place.
        if (from.size() > MinDesignSize)
            to = from;
    };
    copy(FFastReportDesign, Source.FFastReportDesign);
    for (int i = 0; i < 5; ++i) {
        copy(FPreviews[i], Source.FPreviews[i]);
        // A view's caption goes with it: its button shows the name it was saved under.
        if (Source.FPreviews[i].size() > MinDesignSize)
            FPreviewCaptions[i] = Source.FPreviewCaptions[i];
    }
    copy(FPreviewDesign, Source.FPreviewDesign);
    copy(FPivotDesign, Source.FPivotDesign);
    copy(FGridDesign, Source.FGridDesign);
}

std::unique_ptr<TVorReportDesigner> TVorReportDesigner::CreateNewReport(
    int AAktif_Modul, const QString &AReportTitle, const QString &AMasterGuid)
{
    // The new definition has no connection or store name, so SaveReport throws NoReport until the
    // caller sets them; FNew keeps it from counting as a missing row.
    auto r = std::make_unique<TVorReportDesigner>();
    r->FReportCaption = AReportTitle;
    NewGuid(r->FReportId);
    if (!AMasterGuid.isEmpty())
        r->FMasterGuid = GuidFromText(AMasterGuid);
    r->FNew = true;
    r->FDesigned = false;
    r->Aktif_Modul = AAktif_Modul;
    return r;
}

std::unique_ptr<TVorReportDesigner> TVorReportDesigner::CreateNewReportFromRprFile(
    int AAktif_Modul, const QString &AFileName, const QString &AMasterGuid)
{
    QString fileName = AFileName;
    if (fileName.isEmpty()) {
        const QString folder
            = FSDM ? FSDM->GetProgramFolder(QStringLiteral("RPR")) : QStringLiteral("RPR");
        fileName = QFileDialog::getOpenFileName(
            QApplication::activeWindow(), QString(), folder, QStringLiteral("*.rpr (*.rpr)"));
        // A cancelled dialog gives an empty name whose suffix is not "rpr", so null is returned.
        if (QFileInfo(fileName).suffix().toLower() != QLatin1String("rpr"))
            return nullptr;
    }
    QFile file(fileName);
    // A given file that cannot be opened also gives null.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    QString content = sys::decodeUtf8OrWindows1254(file.readAll());
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = content.split(u'\n');
    // Drops the empty piece that a final newline leaves after the split.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    auto r = std::make_unique<TVorReportDesigner>();
    if (!lines.isEmpty()) {
        // The file's order is dropped (the grid sorts), not a sub-query's nor one that
        // chooses the rows.
        r->FReportSql = db::splitTrailingOrderBy(lines.first()).body;
    }
    r->FRprName = QFileInfo(fileName).fileName();

    QStringList layout;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Lines without a ruler are only title candidates; because the scan goes on, the last
        // matching line becomes the caption.
        if (!line.contains(QStringLiteral("--"))) {
            const QString upper = upperAz(line);
            for (const QString &word : titleWords())
                if (upper.contains(word)) {
                    r->FReportCaption = line.trimmed();
                    break;
                }
            continue;
        }
        if (i + 1 >= lines.size())
            continue; // a ruler on the last line has no field slots below it
        // The line above a ruler holds the captions and the line below it the field slots, both
        // read at the ruler's column positions.
        const QString captions = lines.at(i - 1);
        const QString fieldLine = lines.at(i + 1);
        // Position starts at the first "--" and moves by each run's length plus one, so the runs
        // are taken as separated by single spaces. Example: ruler "----- ---" reads slots at 0 for
        // 5 characters and at 6 for 3.
        qsizetype position = line.indexOf(QStringLiteral("--"));
        for (const QString &run : line.split(u' ', Qt::SkipEmptyParts)) {
            const QString field = rprFieldName(fieldLine.mid(position, run.size()).trimmed());
            if (!field.isEmpty()) {
                // layout grows by six lines per column, so the numbers go 1, 7, 13 for Index and
                // 2, 8, 14 for ID.
                const int n = int(layout.size()) + 1;
                layout << u'[' + field + u']' << QStringLiteral("Index=%1").arg(n)
                       << QStringLiteral("ID=%1").arg(n + 1)
                       << QStringLiteral("Caption=") + captions.mid(position, run.size()).trimmed()
                       << QStringLiteral("FieldName=") + field << QStringLiteral("Visible=1");
            }
            position += run.size() + 1;
        }
    }
    // Built with the mark and CRLF line ends, the form layoutStreamOf gives a layout on loading.
    if (!layout.isEmpty())
        r->FGridDesign = QByteArray("\xEF\xBB\xBF")
            + (layout.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // Unlike CreateNewReport, a definition made from a file starts as designed.
    r->FDesigned = true;
    NewGuid(r->FReportId);
    if (!AMasterGuid.isEmpty())
        r->FMasterGuid = GuidFromText(AMasterGuid);
    r->FNew = true;
    r->Aktif_Modul = AAktif_Modul;
    return r;
}

std::unique_ptr<TVorReportDesigner> TVorReportDesigner::GetByRprName(int AAktif_Modul,
    db::Connection *ADB, const QString &ARprName, const QString &ADBName, bool AForPreview)
{
    Q_UNUSED(AAktif_Modul) // the module comes from the row
    if (!ADB)
        return nullptr;
    if (!ADB->isOpen())
        ADB->open();
    QString guid;
    {
        // The GUID is taken from the first row returned, whichever that is when several rows share
        // the file name.
        const std::unique_ptr<db::Query> q = readRows(ADB, RprNameSql(ADBName), { ARprName });
        if (q->isEmpty())
            return nullptr;
        guid = q->field(0)->asString();
    }
    auto r = std::make_unique<TVorReportDesigner>();
    r->FDBName = ADBName;
    // One connection serves as both the report's and the store's.
    r->FCnn = ADB;
    r->FCnnList = ADB;
    // LoadReport throws NoReport if the row vanished between the two reads.
    r->LoadReport(guid, AForPreview);
    return r;
}

// ---- tables

namespace {

struct ColumnDef
{
    const char *name;
    const char *server; // SQL Server type
    const char *sqlite;
};

QList<ColumnDef> reportTableColumns()
{
    static const char *const views[] = { "VIEW1", "VIEW2", "VIEW3", "VIEW4", "VIEW5" };
    static const char *const titles[]
        = { "VIEW1_TITLE", "VIEW2_TITLE", "VIEW3_TITLE", "VIEW4_TITLE", "VIEW5_TITLE" };
    static const char *const pivots[]
        = { "PIVOT_VIEW1", "PIVOT_VIEW2", "PIVOT_VIEW3", "PIVOT_VIEW4", "PIVOT_VIEW5" };
    // The nvarchar widths here are the limits SaveReport checks; REPORTID is the counter column,
    // while GUID is the server's primary key.
    QList<ColumnDef> c = { { "KULLANICI_ID", "[int] NULL", "INTEGER" },
        { "SOL", "[int] NULL", "INTEGER" }, { "UST", "[int] NULL", "INTEGER" },
        { "GENISLIK", "[int] NULL", "INTEGER" }, { "YUKSEKLIK", "[int] NULL", "INTEGER" },
        { "BASLIK", "[nvarchar] (50) NULL", "TEXT" }, { "MESAJ", "[ntext] NULL", "TEXT" },
        { "SILINDI", "[bit] NULL", "INTEGER" }, { "RENK", "[int] NULL", "INTEGER" },
        { "GORUNURLUK", "[int] NULL", "INTEGER" }, { "YENI_MI", "[int] NULL", "INTEGER" },
        { "TARIH", "[datetime] NULL", "DATETIME" }, { "FIRMAID", "[int] NULL", "INTEGER" },
        { "STAKIPID", "[int] NULL", "INTEGER" },
        { "REPORTID", "[int] IDENTITY (1, 1) NOT NULL", "INTEGER PRIMARY KEY AUTOINCREMENT" },
        { "REPORTTYPE", "[int] NULL", "INTEGER" }, { "MODULEID", "[int] NULL", "INTEGER" },
        { "TITLE", "[nvarchar] (100) NULL", "TEXT" }, { "SQL", "[ntext] NULL", "TEXT" },
        { "GRIDDESIGN", "[ntext] NULL", "TEXT" }, { "FRDESIGN", "[ntext] NULL", "TEXT" },
        { "PAGEDESIGN", "[ntext] NULL", "TEXT" }, { "STYLESNAME", "[nvarchar] (50) NULL", "TEXT" },
        { "DEFAULTFORMAT", "[int] NULL", "INTEGER" }, { "PARENTID", "[int] NULL", "INTEGER" } };
    for (const char *v : views)
        c << ColumnDef { v, "[ntext] NULL", "TEXT" };
    c << ColumnDef { "ORDERNO", "[int] NULL", "INTEGER" };
    for (const char *t : titles)
        c << ColumnDef { t, "[nvarchar] (50) NULL", "TEXT" };
    c << ColumnDef { "PIVOTDESIGN", "[ntext] NULL", "TEXT" };
    for (const char *p : pivots)
        c << ColumnDef { p, "[ntext] NULL", "TEXT" };
    c << ColumnDef { "GUID", "[nvarchar] (50) NOT NULL", "TEXT NOT NULL UNIQUE" }
      << ColumnDef { "MASTERGUID", "[nvarchar] (50) NULL", "TEXT" }
      << ColumnDef { "KEYFIELDS", "[nvarchar] (50) NULL", "TEXT" };
    return c;
}

// The tables as one server batch.
QStringList serverReportTables(const QString &db, const QStringList &reportColumns)
{
    // All three statements form one string separated by CRLF, so the server runs them as one
    // batch; %1 is the checked database name.
    QString batch = QStringLiteral(
        "CREATE TABLE [%1].[dbo].[RT_USERRIGHTS] ( [RT_USERRIGHTSID] [int] IDENTITY (1, 1) "
        "NOT NULL, [USERCODE] [varchar] (15) NOT NULL, [RIGHTS] [smallint] NOT NULL, "
        "[REPORTID] [int] NULL, CONSTRAINT [PK_RT_USERRIGHTS] PRIMARY KEY CLUSTERED "
        "([RT_USERRIGHTSID]) ON [PRIMARY] ) ON [PRIMARY]\r\n")
                        .arg(db);
    batch += QStringLiteral("CREATE TABLE [%1].[dbo].[RT_REPORTS] ( %2, CONSTRAINT "
                            "[PK_RT_REPORTS] PRIMARY KEY CLUSTERED ([GUID]) ON [PRIMARY] ) "
                            "ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\n")
                 .arg(db, reportColumns.join(QStringLiteral(", ")));
    batch += QStringLiteral("CREATE UNIQUE NONCLUSTERED INDEX [IX_RT_REPORTS] ON "
                            "[%1].[dbo].[RT_REPORTS] ([GUID]) ON [PRIMARY]")
                 .arg(db);
    return { batch };
}

// The tables as SQLite statements, one each.
QStringList sqliteReportTables(const QString &db, QStringList reportColumns)
{
    // The SQLite table gets an RPRNAME column in addition to the shared list.
    reportColumns << QStringLiteral("[RPRNAME] TEXT");
    return { QStringLiteral("CREATE TABLE %1..RT_USERRIGHTS ([RT_USERRIGHTSID] INTEGER PRIMARY KEY "
                            "AUTOINCREMENT, [USERCODE] TEXT NOT NULL, [RIGHTS] INTEGER NOT NULL, "
                            "[REPORTID] INTEGER)")
                 .arg(db),
        QStringLiteral("CREATE TABLE %1..RT_REPORTS (%2)")
            .arg(db, reportColumns.join(QStringLiteral(", "))) };
}

} // namespace

QStringList TVorReportDesigner::DBBakimSql(const db::Dialect &dialect, const QString &dbName)
{
    // The name is checked before it is pasted into any statement.
    const QString db = checkedDbName(dbName);
    QStringList reportColumns;
    for (const ColumnDef &c : reportTableColumns())
        reportColumns << QStringLiteral("[%1] %2").arg(
            QLatin1String(c.name), QLatin1String(dialect.pick(c.server, c.sqlite)));
    // The dialect picks the server column types and the server batch, or the SQLite types and
    // statements.
    return dialect.pick(
        serverReportTables(db, reportColumns), sqliteReportTables(db, reportColumns));
}

void TVorReportDesigner::DBBakim(db::Connection *Cnn, const QString &dbName)
{
    if (!Cnn->isOpen())
        Cnn->open();
    // The server batch is sent in one call; on SQLite each CREATE TABLE is sent on its own.
    for (const QString &statement : DBBakimSql(Cnn->dialect(), dbName))
        Cnn->execute(statement);
}
