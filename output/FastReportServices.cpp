/*
 * Provides the services behind designed reports. These fill named logo pictures and title memos
 * from station data, link SQLD detail queries to master fields, and map up to six datasets onto
 * the frDB names. They also resolve design file paths, export a prepared report to HTML or PDF,
 * and refresh design files over FTP. FRExport builds a DatasetBinding and collects its sources by
 * name through an engine over an empty report. ExportDesign then loads, fills, prepares and writes
 * the design. The FTP refresh records a version per file in the config, and its simpler overload
 * builds the client from the station's FTP settings and shows any message.
 */
#include "output/FastReportServices.h"

#include "core/Errors.h"
#include "core/FtpSiteSettings.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "output/FastReport3.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/db/SqlTokens.h"
#include "platform/net/FtpClient.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/Prepared.h"
#include "platform/report/RunProgress.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace output {

namespace {

void setPicture(report::Report &design, const char *name, const QString &file)
{
    // Missing objects and objects of another type are ignored. Embedded image and property data
    // are cleared so that the linked file is what shows.
    if (auto *picture = dynamic_cast<report::Picture *>(design.findObject(QLatin1String(name)))) {
        picture->fileLink = file;
        picture->imageData.clear();
        picture->propData.clear();
    }
}

void setMemo(report::Report &design, const char *name, const QString &text, bool always = false)
{
    // Empty text leaves the designed memo as it is unless always is set; with always, empty text
    // blanks the memo.
    if (!always && text.isEmpty())
        return;
    if (auto *memo = dynamic_cast<report::Memo *>(design.findObject(QLatin1String(name))))
        memo->text = text;
}

} // namespace

void FillNamedObjects(report::Report &design, const ReportFill &fill, FillScope scope)
{
    // Logo pictures change only when the file exists. Export sets only Picture1, Datasets adds
    // PictureLogo and PictureLogo2, and List adds Logo as well.
    const bool logo = !fill.logoFile.isEmpty() && QFileInfo::exists(fill.logoFile);
    if (logo) {
        setPicture(design, "Picture1", fill.logoFile);
        if (scope != FillScope::Export) {
            setPicture(design, "PictureLogo", fill.logoFile);
            setPicture(design, "PictureLogo2", fill.logoFile);
        }
        if (scope == FillScope::List)
            setPicture(design, "Logo", fill.logoFile);
    }
    // The two title lines are always overwritten, even with empty text.
    setMemo(design, "Unvan1", fill.companyTitle, true);
    setMemo(design, "Unvan2", fill.titleLine2, true);
    setMemo(design, "Kosullar", fill.conditions);
    setMemo(design, "Baslik", fill.title);
    setMemo(design, "YetkiliAdi", fill.userName);
    // Export fills only YetkiliAdi among the user memos.
    if (scope != FillScope::Export) {
        setMemo(design, "Yetkili", fill.userName);
        setMemo(design, "Yetkili2", fill.userName);
    }
}

bool IsSingleSelect(const QString &sql)
{
    return db::isSingleSelectText(sql);
}

bool MayDesignReport(int userLevel, const std::function<bool()> &askPassword)
{
    // An empty callback yields false, and the callback runs only for levels above 5.
    return userLevel > 5 && askPassword && askPassword();
}

DetailQueries::DetailQueries(db::Connection *connection)
    : m_connection(connection)
{
}

DetailQueries::~DetailQueries() = default;

db::DataSet *DetailQueries::query(int index) const
{
    // Valid indexes are 0 (SQLD) and 1 (SQLD2). A slot that bind skipped also returns null.
    return index >= 0 && index < 2 ? m_queries[index].get() : nullptr;
}

namespace {

QString variableText(const report::Report &design, report::Engine &engine, const char *name)
{
    const report::Variable *variable = design.findVariable(QLatin1String(name));
    if (!variable)
        return {};
    try {
        // A value that fails to evaluate is returned as written, so a plain field list still works
        // as text. A missing variable gives an empty string.
        return engine.evaluate(variable->value).toString();
    } catch (const std::exception &) {
        return variable->value;
    }
}

QStringList fieldList(const QString &text)
{
    QStringList out;
    // For example, " A; ;B;" gives ["A", "B"].
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

bool isIdentifier(const QString &name)
{
    // Letters, digits and underscore, not starting with a digit; "D.X" or "X Y" is rejected.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

QStringList DetailQueries::bind(const report::Report &design, report::Engine &engine)
{
    // SQLD feeds frDB2 and SQLD2 feeds frDB3; a design without one of them leaves that slot
    // untouched.
    static const char *const sqlNames[] = { "SQLD", "SQLD2" };
    static const char *const dataSetNames[] = { "frDB2", "frDB3" };
    QStringList messages;
    // Presence is tested on the variable itself, while the field lists come from its evaluated
    // text, so an empty MFIELD gives no message but also no link.
    const bool hasMaster = design.findVariable(QStringLiteral("MFIELD"));
    const bool hasDetail = design.findVariable(QStringLiteral("DFIELD"));
    const QStringList masterFields = fieldList(variableText(design, engine, "MFIELD"));
    const QStringList detailFields = fieldList(variableText(design, engine, "DFIELD"));
    for (int i = 0; i < 2; ++i) {
        if (!design.findVariable(QLatin1String(sqlNames[i])))
            continue;
        QString sql = variableText(design, engine, sqlNames[i]).trimmed();
        // The statement is checked before trailing semicolons are dropped, so only a single SELECT
        // is ever wrapped as a derived table. Anything else throws and ends the bind.
        if (!IsSingleSelect(sql))
            throw errors::InvalidInput(QStringLiteral("%1 yalnızca tek bir SELECT olabilir")
                                           .arg(QLatin1String(sqlNames[i])));
        while (sql.endsWith(QLatin1Char(';')))
            sql = sql.chopped(1).trimmed();
        const QString noMaster
            = QStringLiteral("Detay SQL İçin Master Field Tanımlayınız : MFIELD ?");
        const QString noDetail
            = QStringLiteral("Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?");
        // Each missing-variable message is added once, even when both detail queries lack it.
        if (!hasMaster && !messages.contains(noMaster))
            messages << noMaster;
        if (!hasDetail && !messages.contains(noDetail))
            messages << noDetail;
        // Linking needs equally long, non-empty lists. For MFIELD "ID;TYPE" and DFIELD "MID;KIND"
        // the filter is "D.MID = :MFIELD_1 AND D.KIND = :MFIELD_2". With counts of 2 and 1 the
        // query stays unlinked and is opened once over all rows.
        const bool linked = hasMaster && hasDetail && !masterFields.isEmpty()
            && masterFields.size() == detailFields.size();
        QStringList parameters;
        if (linked) {
            // The detail keeps the rows whose fields equal the master row's; the names come
            // from the design, so only plain field names go into the statement.
            QStringList conditions;
            for (int k = 0; k < detailFields.size(); ++k) {
                if (!isIdentifier(detailFields.at(k)))
                    throw errors::InvalidInput(
                        QStringLiteral("DFIELD alan adı geçersiz: %1").arg(detailFields.at(k)));
                const QString parameter = QStringLiteral("MFIELD_%1").arg(k + 1);
                conditions << QStringLiteral("D.%1 = :%2").arg(detailFields.at(k), parameter);
                parameters << parameter;
            }
            sql = db::selectFromDerivedTable(
                sql, QStringLiteral("D"), conditions.join(QStringLiteral(" AND ")));
        }
        // The query and source move into the members at the end, so the engine's raw pointers stay
        // valid while this object lives. A rebind replaces and frees the previous slot.
        auto query = std::make_unique<db::Query>();
        query->setReadOnlySql(true); // every open, each master row's included
        query->setConnection(m_connection);
        query->setCommandText(sql);
        auto source = std::make_unique<report::DbDataSource>(query.get());
        if (linked)
            engine.setDetailBinder(QLatin1String(dataSetNames[i]),
                report::DbDataSource::bindParameters(query.get(),
                    masterFields.join(QLatin1Char(';')), parameters.join(QLatin1Char(';'))));
        else
            query->open();
        engine.setDataSource(QLatin1String(dataSetNames[i]), source.get());
        m_sources[i] = std::move(source);
        m_queries[i] = std::move(query);
    }
    return messages;
}

QString ReportDesignPath(const QString &fr3Folder, const QString &name)
{
    // Names written on the Windows station separate folders with a backslash as well.
    QString plain = name.trimmed();
    // For example, "sub\\a.fr3" becomes "sub/a.fr3", whose file name "a.fr3" differs and so
    // throws. A plain "a.fr3" gives fr3Folder/a.fr3.
    plain.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = QFileInfo(plain).fileName();
    if (file.isEmpty() || file != plain || file == QLatin1String("..")
        || file == QLatin1String("."))
        throw errors::FileError(QStringLiteral("Geçersiz rapor dizaynı adı: %1").arg(name), name);
    return QDir(fr3Folder).filePath(file);
}

void CreateEmptyDesign(const QString &path)
{
    // An existing file is never overwritten.
    if (QFileInfo::exists(path))
        return;
    report::Report design;
    design.pages.push_back(std::make_unique<report::Page>());
    // The new design declares frDB, frDB2, frDB3 and frDB6 only.
    design.dataSets = { QStringLiteral("frDB"), QStringLiteral("frDB2"), QStringLiteral("frDB3"),
        QStringLiteral("frDB6") };
    report::saveDesign(design, path);
}

DatasetBinding::DatasetBinding(const std::array<db::DataSet *, 6> &dataSets, db::DataSet *branches)
{
    for (int i = 0; i < 6; ++i) {
        db::DataSet *set = dataSets[i];
        // Only the sixth slot (frDB6) falls back to the branch table, opening it if closed.
        if (i == 5 && !set) {
            set = branches;
            if (set && !set->active())
                set->open();
        }
        // Null slots keep a null entry so that index i always matches frDB(i+1).
        m_sources.push_back(set ? std::make_unique<report::DbDataSource>(set) : nullptr);
    }
}

DatasetBinding::~DatasetBinding() = default;

void DatasetBinding::bind(report::Engine &engine) const
{
    for (int i = 0; i < 6; ++i)
        if (m_sources[i])
            engine.setDataSource(
                i == 0 ? QStringLiteral("frDB") : QStringLiteral("frDB%1").arg(i + 1),
                m_sources[i].get());
}

db::DataSet *DatasetBinding::dataSet(int n) const
{
    // n is one-based like the frDB names, so 1 means frDB.
    return n >= 1 && n <= 6 && m_sources[n - 1] ? m_sources[n - 1]->dataSet() : nullptr;
}

ReportAction ReportActionFromChoice(int modalResult)
{
    switch (modalResult) {
    case 12:
        return ReportAction::Cancel;
    case 13:
        return ReportAction::Design;
    case 14:
        return ReportAction::Print;
    case 15:
        return ReportAction::Mail;
    default:
        return ReportAction::Preview;
    }
}

ExportType ExportTypeFromText(const QString &text)
{
    // Only "HTML", in any case and trimmed, picks HTML; everything else, including empty text,
    // picks PDF.
    return text.trimmed().compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0
        ? ExportType::Html
        : ExportType::Pdf;
}

QString ExportDesign(const QString &designPath, const QString &exportFolder,
    const QString &fileName, ExportType type,
    const std::map<QString, report::DataSource *> &dataSources, const ReportFill &fill)
{
    QString given = fileName;
    given.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = QFileInfo(given).fileName();
    // The file name must be a bare name; folders, "." and ".." throw before anything is written.
    if (name.isEmpty() || name != given || name == QLatin1String("..")
        || name == QLatin1String("."))
        throw errors::FileError(QStringLiteral("Geçersiz dosya adı: %1").arg(fileName), fileName);
    // The export folder is created when missing; a failure throws FileError.
    if (!QDir().mkpath(exportFolder))
        throw errors::FileError(
            QStringLiteral("%1 klasörü oluşturulamadı").arg(QDir::toNativeSeparators(exportFolder)),
            exportFolder);
    report::Report design = report::loadDesign(designPath);
    // A filling fault must not keep the export from being written.
    try {
        FillNamedObjects(design, fill, FillScope::Export);
    } catch (const std::exception &) {
    }
    report::Engine engine(design);
    // The engine runs under the same limits as the report host.
    engine.setLimits(TFFastReport3::RunLimits());
    for (const auto &[dataSetName, source] : dataSources)
        engine.setDataSource(dataSetName, source);
    // "Durdur" is offered while preparing and writing; a stopped export writes no file.
    report::RunProgress progress(QString::fromUtf8("Rapor dışa aktarılıyor"));
    progress.watch(engine);
    const report::PreparedReport prepared = engine.prepare();
    if (prepared.stopped)
        throw errors::Stopped(QString::fromUtf8("Dışa aktarma durduruldu"));
    // The path is built only after preparation finished unstopped.
    const QString path = QDir(exportFolder).filePath(name);
    if (type == ExportType::Html)
        report::exportHtml(prepared, path, QFileInfo(designPath).completeBaseName(),
            progress.pages(QStringLiteral("HTML")));
    else
        report::exportPdf(prepared, path,
            { {}, QStringLiteral("Vorlane"), progress.pages(QStringLiteral("PDF")) });
    return path;
}

ReportFill StationReportFill(TFSDM &sdm)
{
    ReportFill fill;
    // The logo is always looked for at LOGO/LOGO.JPG under the program folder.
    fill.logoFile = QDir(sdm.GetProgramFolder()).filePath(QStringLiteral("LOGO/LOGO.JPG"));
    fill.companyTitle = sdm.GetCompanyTitle();
    fill.titleLine2 = ReportTitleLine2;
    fill.conditions = ReportConditions;
    fill.title = ReportTitle;
    fill.userName = sdm.UserName;
    return fill;
}

QString FRExport(TFSDM &sdm, const QString &FRName, const QString &fileName,
    const QString &exportType, db::DataSet *tFR, db::DataSet *tFR2, db::DataSet *tFR3)
{
    const QString exportFolder = sdm.GetProgramFolder(QStringLiteral("Export"));
    // Only three datasets are given, so frDB6 always comes from the branch table. The binding must
    // outlive ExportDesign because the collected sources point into it.
    const DatasetBinding binding({ tFR, tFR2, tFR3, nullptr, nullptr, nullptr }, sdm.tSube);
    std::map<QString, report::DataSource *> sources;
    report::Report none;
    // An engine over an empty report serves only to read back the bound sources by name.
    report::Engine collect(none);
    binding.bind(collect);
    for (const char *name : { "frDB", "frDB2", "frDB3", "frDB6" })
        if (report::DataSource *source = collect.dataSource(QLatin1String(name)))
            sources[QLatin1String(name)] = source;
    return ExportDesign(ReportDesignPath(sdm.GetFr3Folder(), FRName), exportFolder, fileName,
        ExportTypeFromText(exportType), sources, StationReportFill(sdm));
}

net::FtpSettings ReportFtpSettings(TFSDM &sdm)
{
    return FtpSiteSettings(sdm);
}

ReportUpdate UpdateReportFromFtp(TFSDM &sdm, net::FtpClient &client, const QString &file,
    const QString &folder, const QString &version)
{
    ReportUpdate result;
    // Updates are on unless this setting is exactly "0".
    if (sdm.ReadConfig(QStringLiteral("ftp"),
            QStringLiteral("Raporlari Otomatik ftp sitesinden guncelle"), QStringLiteral("1"))
        == QStringLiteral("0"))
        return result;

    QString dir = folder;
    // A bare folder such as "FR3" becomes "FR3\\" and then "FR3/", so it joins directly with the
    // file name.
    if (!dir.contains(QLatin1Char('\\')) && !dir.contains(QLatin1Char('/')))
        dir += QLatin1Char('\\');
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the text before the first ';' names the remote file; a name that safeFileName rejects
    // yields a message and no download.
    const QString remoteName = file.section(QLatin1Char(';'), 0, 0);
    const QString name = net::FtpClient::safeFileName(remoteName);
    if (name.isEmpty()) {
        result.message = QStringLiteral("\"%1\" geçerli bir dosya adı değil.").arg(file);
        return result;
    }
    result.localFile = sdm.GetProgramFolder(dir) + name;

    const QString versionSection = QStringLiteral("Rapor Versiyon");
    // A missing version entry defaults to the requested version, so the download is needed only
    // when the file is missing or the stored version differs.
    const QString stored = sdm.ReadConfig(versionSection, name, version);
    result.needed = !QFileInfo::exists(result.localFile) || stored != version;
    if (!result.needed)
        return result;

    // An existing file gets a backup name suffixed with the current day, month, year and time,
    // which is passed to the download.
    const QString keepOld = QFileInfo::exists(result.localFile) ? result.localFile
            + QDateTime::currentDateTime().toString(QStringLiteral("_dd_MM_yyyy__hh_mm_ss"))
                                                                : QString();
    // Without an FTP host the update is reported but not tried.
    if (client.settings().host.isEmpty()) {
        result.message = result.localFile
            + QStringLiteral(" alınamadı..Nedeni: [ftp params] \"host II\" boş.");
        return result;
    }
    try {
        client.download(dir + name, result.localFile, keepOld);
    } catch (const net::FtpError &e) {
        result.message = e.missingFile()
            ? result.localFile + QStringLiteral(" alınamadı..Nedeni: FTP sitesinde bu dosya yok ")
            : result.localFile + QStringLiteral(" alınamadı..Nedeni: ") + e.text();
        return result;
    }
    // The version is stored only when the file exists after the download, so a failed download is
    // retried on the next call.
    if (QFileInfo::exists(result.localFile)) {
        sdm.WriteConfig(versionSection, name, version);
        result.replaced = true;
    }
    return result;
}

bool UpdateReportFromFtp(
    TFSDM &sdm, const QString &file, const QString &folder, const QString &version)
{
    net::FtpClient client;
    client.setSettings(ReportFtpSettings(sdm));
    const ReportUpdate result = UpdateReportFromFtp(sdm, client, file, folder, version);
    if (!result.message.isEmpty())
        sdm.ShowMsg(result.message);
    // Reports whether an update was needed, not whether it succeeded.
    return result.needed;
}

} // namespace output
