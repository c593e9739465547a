#include "output/FastReportServices.h"

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/Prepared.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace output {

namespace {

void setPicture(report::Report &design, const char *name, const QString &file)
{
    if (auto *picture = dynamic_cast<report::Picture *>(design.findObject(QLatin1String(name)))) {
        picture->fileLink = file;
        picture->imageData.clear();
        picture->propData.clear();
    }
}

void setMemo(report::Report &design, const char *name, const QString &text, bool always = false)
{
    if (!always && text.isEmpty())
        return;
    if (auto *memo = dynamic_cast<report::Memo *>(design.findObject(QLatin1String(name))))
        memo->text = text;
}

// Text between quotes and comments does not count as statement text.
QString withoutLiteralsAndComments(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < sql.size() && sql.at(i) != close)
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('-') && i + 1 < sql.size()
            && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < sql.size()
            && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void FillNamedObjects(report::Report &design, const ReportFill &fill, FillScope scope)
{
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
    setMemo(design, "Unvan1", fill.companyTitle, true);
    setMemo(design, "Unvan2", fill.titleLine2, true);
    setMemo(design, "Kosullar", fill.conditions);
    setMemo(design, "Baslik", fill.title);
    setMemo(design, "YetkiliAdi", fill.userName);
    if (scope != FillScope::Export) {
        setMemo(design, "Yetkili", fill.userName);
        setMemo(design, "Yetkili2", fill.userName);
    }
}

bool IsSingleSelect(const QString &sql)
{
    QString text = withoutLiteralsAndComments(sql).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    if (text.contains(QLatin1Char(';')))
        return false;
    static const QRegularExpression start(
        QStringLiteral("^\\(*\\s*(SELECT|WITH)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!start.match(text).hasMatch())
        return false;
    // A SELECT ... INTO makes a table, and a WITH may lead into any statement.
    static const QRegularExpression writes(
        QStringLiteral(
            "\\b(INSERT|UPDATE|DELETE|MERGE|DROP|ALTER|CREATE|EXEC|EXECUTE|INTO|ATTACH|DETACH|"
            "PRAGMA|REPLACE|TRUNCATE|GRANT|REVOKE|VACUUM)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !writes.match(text).hasMatch();
}

bool MayDesignReport(int userLevel, const std::function<bool()> &askPassword)
{
    return userLevel > 5 && askPassword && askPassword();
}

ExportType ExportTypeFromText(const QString &text)
{
    return text.trimmed().compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0
        ? ExportType::Html
        : ExportType::Pdf;
}

QString ExportDesign(const QString &designPath, const QString &exportFolder,
    const QString &fileName, ExportType type,
    const std::map<QString, report::DataSource *> &dataSources, const ReportFill &fill)
{
    const QString name = QFileInfo(QDir::fromNativeSeparators(fileName)).fileName();
    if (name.isEmpty() || name != QDir::fromNativeSeparators(fileName)
        || name == QLatin1String("..") || name == QLatin1String("."))
        throw std::runtime_error(
            QStringLiteral("Geçersiz dosya adı: %1").arg(fileName).toStdString());
    if (!QDir().mkpath(exportFolder))
        throw std::runtime_error(QStringLiteral("%1 klasörü oluşturulamadı")
                                     .arg(QDir::toNativeSeparators(exportFolder))
                                     .toStdString());
    report::Report design = report::loadDesign(designPath);
    // A filling fault must not keep the export from being written.
    try {
        FillNamedObjects(design, fill, FillScope::Export);
    } catch (const std::exception &) {
    }
    report::Engine engine(design);
    for (const auto &[dataSetName, source] : dataSources)
        engine.setDataSource(dataSetName, source);
    const report::PreparedReport prepared = engine.prepare();
    const QString path = QDir(exportFolder).filePath(name);
    if (type == ExportType::Html)
        report::exportHtml(prepared, path, QFileInfo(designPath).completeBaseName());
    else
        report::exportPdf(prepared, path);
    return path;
}

} // namespace output
