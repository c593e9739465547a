/*
 * Sends a text template's expanded lines to their output and supplies the steps that read a
 * template before it is expanded. ChooseTextOutput maps the template's extension, OutputKind and
 * the folio setting to a TextOutput. TemplatePath, DecodeTemplateText and LoadTemplateFile turn a
 * name into lines. PrepareTemplateSql merges a window's extra condition into the template's SQL.
 * The show, print and save functions use a job's Lines or its detail dataset. Errors leave as
 * exceptions, except a failed raw print, which ends the caller silently.
 */
#include "output/PrintDispatcher.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "output/AdoXml.h"
#include "output/Cikti.h"
#include "output/DosCikti.h"
#include "output/RawPrint.h"
#include "output/Tranprn.h"
#include "platform/db/DataSet.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/PrivateFile.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QComboBox>
#include "platform/ui/MessagePresenter.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace output {

OutputNotAvailable::OutputNotAvailable(const QString &output)
    : errors::StationError(ui::notAvailableText(output))
{
}

bool IsFolioOrInvoiceTemplate(const QString &templateName)
{
    const QString upper = templateName.toUpper();
    // Matching is by containment in the upper-cased name, so a name such as Sub\FFatura.Rpf counts
    // too.
    return upper.contains(QLatin1String("TCIN.RPF")) || upper.contains(QLatin1String("FFATURA.RPF"))
        || upper.contains(QLatin1String("OZFAT.RPF"));
}

TextOutput ChooseTextOutput(const QString &templateName, int outputKind, int folioSetting)
{
    const QString upper = templateName.toUpper();
    // The folio check comes before the .RPF one, so these templates follow the computer's setting,
    // not OutputKind. A setting of 7, for example, gives None.
    if (IsFolioOrInvoiceTemplate(templateName)) {
        switch (folioSetting) {
        case 0:
        case 2:
            return TextOutput::Viewer;
        case 1:
            return TextOutput::TextPrinter;
        case 3:
            return TextOutput::ExcelCsv;
        case 4:
            return TextOutput::TextFile;
        default:
            return TextOutput::None;
        }
    }
    if (upper.contains(QLatin1String(".RPF"))) {
        // Other .RPF templates: kind 0 shows them, kind 9 sends them to the text printer, and
        // every other kind gives None.
        if (outputKind == 0)
            return TextOutput::Viewer;
        return outputKind == 9 ? TextOutput::TextPrinter : TextOutput::None;
    }
    const bool list = upper.contains(QLatin1String(".LST"));
    switch (outputKind) {
    case 0:
        return TextOutput::Viewer;
    case 1:
        return TextOutput::FastReportOfDesign;
    case 2:
        return TextOutput::ExcelCsv;
    case 3:
        return TextOutput::TextFile;
    case 5:
        // Kind 5 means Fast Report for a list, and an XML file of the data for any other template.
        return list ? TextOutput::FastReportForList : TextOutput::XmlFile;
    case 9:
        return list ? TextOutput::None : TextOutput::TextPrinter;
    default:
        // Kind 4 gives None here; for lists, printList handles it before any output is chosen.
        return TextOutput::None;
    }
}

QString DecodeTemplateText(const QByteArray &bytes)
{
    // A byte-order mark decides the encoding first.
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    // hasError reports any invalid sequence in the whole buffer; in that case the same bytes are
    // decoded again as CP1254.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return sys::decode(bytes, "CP1254");
}

QString TemplatePath(const QString &folder, const QString &templateName)
{
    // Template names come from form names and stored report definitions: none may reach
    // outside the templates' folder.
    QString name = templateName;
    // Backslashes become slashes first, so a Windows-style name such as ..\x is also caught
    // leaving the folder.
    name.replace(u'\\', u'/');
    const QString path = QDir::cleanPath(QDir(folder).filePath(name));
    // The trailing slash stops a sibling folder from passing the prefix check: with folder /a/Tsr,
    // the name ../Tsr2/x gives /a/Tsr2/x, which does not start with /a/Tsr/.
    const QString root = QDir::cleanPath(folder) + u'/';
    if (name.isEmpty() || QDir::isAbsolutePath(name) || !path.startsWith(root))
        throw errors::FileError(
            QStringLiteral("Geçersiz şablon adı: %1").arg(templateName), templateName);
    if (QFileInfo::exists(path))
        return path;
    // Names come from the Windows station, where "FRezerv.Lst" is "FREZERV.LST".
    const QFileInfo info(path);
    const QDir dir = info.dir();
    // Hidden and system entries are listed too. The first case-insensitive match in name order
    // wins.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // With no match, the unresolved path is returned, and the caller's existence check reports it.
    return path;
}

void LoadTemplateFile(TextPrintJob &job, const QString &folder)
{
    const QString path = TemplatePath(folder, job.TemplateName);
    QFile file(path);
    // A folder with the template's name fails isFile and is reported as a missing form file.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw errors::FileError(
            QStringLiteral("%1 Form Dosyasi Bulunamadi").arg(QDir::toNativeSeparators(path)), path);
    QString text = DecodeTemplateText(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CR LF is normalised first, so a Windows file splits into the same lines as a Unix one; a
    // lone CR stays inside its line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    job.Lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        job.Lines.removeLast(); // the last line's end, not an empty line of its own
}

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool wordAt(const QString &sql, int i, QLatin1StringView word, Qt::CaseSensitivity cs)
{
    // The word must match at i and stand alone, with no letter, digit or underscore just before or
    // after it. So WHERE inside NOWHERE or WHERE_X does not count.
    const int end = i + int(word.size());
    return QStringView(sql).mid(i, word.size()).compare(word, cs) == 0
        && (i == 0 || !isWordCharacter(sql.at(i - 1)))
        && (end >= sql.size() || !isWordCharacter(sql.at(end)));
}

// The first position from `from` outside quotes, names and brackets where `found` holds; -1 when
// there is none or a quote or name is not closed.
template <class Found> int findTopLevel(const QString &sql, int from, Found found)
{
    int depth = 0;
    for (int i = from; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Quotes and bracketed names are skipped to their closing character. A doubled quote, as
        // in 'O''Neil', closes and reopens, which still skips the same text.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const int end = int(sql.indexOf(close, i + 1));
            if (end < 0)
                return -1;
            i = end;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // An unmatched ) drives the depth below zero, and no position matches until the depth
            // returns to zero.
            --depth;
        } else if (depth == 0 && found(i)) {
            return i;
        }
    }
    return -1;
}

// Where the condition of a WHERE that ends at `from` stops: the clause after it, the next
// statement of a UNION, or the end of the text. The words are reserved in T-SQL, so a name
// spelled like one stands in brackets.
int conditionEnd(const QString &sql, int from)
{
    static const QLatin1StringView followers[] = { QLatin1StringView("GROUP"),
        QLatin1StringView("ORDER"), QLatin1StringView("HAVING"), QLatin1StringView("UNION"),
        QLatin1StringView("EXCEPT"), QLatin1StringView("INTERSECT"), QLatin1StringView("OPTION"),
        QLatin1StringView("FOR") };
    const int end = findTopLevel(sql, from, [&](int i) {
        // A semicolon at top level also ends the condition.
        if (sql.at(i) == u';')
            return true;
        for (const QLatin1StringView word : followers)
            if (wordAt(sql, i, word, Qt::CaseInsensitive))
                return true;
        return false;
    });
    // With no follower found, the condition runs to the end of the text.
    return end < 0 ? int(sql.size()) : end;
}

} // namespace

QString PrepareTemplateSql(QString sql, const QString &dateLiteral, const QString &extraCondition)
{
    // BUGUN is replaced everywhere, inside quotes and names too, before the WHERE is searched for.
    sql.replace(QLatin1String("BUGUN"), dateLiteral);
    if (extraCondition.isEmpty())
        return sql;
    // Only the upper-case word counts, as a whole word outside quotes and brackets. A subquery's
    // WHERE inside brackets is skipped, so the statement's own WHERE is found.
    const int where = findTopLevel(sql, 0,
        [&](int i) { return wordAt(sql, i, QLatin1StringView("WHERE"), Qt::CaseSensitive); });
    // Printing without the window's condition would list rows the user filtered out.
    if (where < 0)
        throw errors::InvalidInput(
            QStringLiteral("Şablonun SQL satırında ek koşulun ekleneceği WHERE bulunamadı, rapor "
                           "süzülmeden basılmaz: %1")
                .arg(sql));
    // Skips the word and at most one whitespace character after it.
    int at = where + 5;
    if (at < sql.size() && sql.at(at).isSpace())
        ++at;
    // For SELECT * FROM T WHERE A=1 ORDER BY B with extra X=2: the condition A=1 ends before
    // ORDER, the trailing space is trimmed, and the result is SELECT * FROM T WHERE (X=2) AND
    // (A=1) ORDER BY B.
    int end = conditionEnd(sql, at);
    while (end > at && sql.at(end - 1).isSpace())
        --end;
    // Both conditions in brackets: an OR in either must not reach into the other.
    const QString condition = QStringLiteral("(") + extraCondition + QStringLiteral(") AND (")
        + sql.mid(at, end - at) + QLatin1Char(')');
    const QString before = sql.left(at);
    // before ends in the word itself only when no whitespace followed it, as in WHERE(A=1). In
    // that case a space separates WHERE from the opening bracket.
    return before + (before.back().isSpace() ? QString() : QStringLiteral(" ")) + condition
        + sql.mid(end);
}

int PreselectPrinter(const QComboBox &box, const QString &target)
{
    // Returning -1 makes PrintTextReportRaw show the printer dialog.
    if (target.isEmpty())
        return -1;
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i) == target)
            return i;
    // The partial match searches from the end, so with items HP 1 and HP 2, the target HP picks HP
    // 2.
    for (int i = box.count() - 1; i >= 0; --i)
        if (box.itemText(i).contains(target))
            return i;
    return -1;
}

void ShowTextReport(TextPrintJob &job)
{
    TFCikti viewer(QApplication::activeWindow());
    viewer.setWindowTitle(job.TemplateName);
    viewer.setLines(job.Lines);
    viewer.exec();
}

void PrintTextReportRaw(TextPrintJob &job)
{
    TFDosCikti dialog(QApplication::activeWindow());
    // A matched printer skips the dialog entirely. Otherwise the user picks one, and cancelling
    // returns without printing.
    const int preselected = PreselectPrinter(*dialog.PCB, job.TargetPrinterName);
    if (preselected >= 0)
        dialog.PCB->setCurrentIndex(preselected);
    else if (dialog.exec() != QDialog::Accepted)
        return;
    // The failure was shown by the print itself; the caller still has to stop.
    if (!PrintLinesRaw(
            job.Lines, RawPrintCaptionLine, RawPrintRulerLine, dialog.PCB->currentText()))
        ui::abortSilently();
}

void SaveTextReportToFile(TextPrintJob &job)
{
    // Without FSDM, the dialog starts in a Text folder under the temp directory.
    const QString folder = FSDM ? FSDM->GetProgramFolder(QStringLiteral("Text"))
                                : QDir::temp().filePath(QStringLiteral("Text"));
    QFileDialog SD(QApplication::activeWindow());
    SD.setObjectName(QStringLiteral("SD"));
    SD.setAcceptMode(QFileDialog::AcceptSave);
    SD.setFileMode(QFileDialog::AnyFile);
    // The module's own dialog, so that it behaves the same on every desktop; the chosen file is
    // replaced, as a text output always was.
    SD.setOption(QFileDialog::DontUseNativeDialog);
    SD.setOption(QFileDialog::DontConfirmOverwrite);
    SD.setDefaultSuffix(QStringLiteral("Txt"));
    SD.setNameFilter(QStringLiteral("Text (*.txt)"));
    SD.setDirectory(folder);
    // Cancelling, or accepting with no file selected, saves nothing and raises nothing.
    if (SD.exec() != QDialog::Accepted || SD.selectedFiles().isEmpty())
        return;
    const QString path = SD.selectedFiles().constFirst();
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString &line : job.Lines)
        bytes += line.toUtf8() + "\r\n"; // as the viewer writes its lines
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw errors::FileError(QStringLiteral("Dosya kaydedilemedi: %1 (%2)")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()),
            path);
}

QString SaveDatasetAsXml(TextPrintJob &job)
{
    if (!job.DetailDataset)
        throw errors::InvalidInput(
            QStringLiteral("XML dosyasına yazılacak veri yok: %1").arg(job.TemplateName));
    QString folder;
    // A user folder takes precedence. Its EXPORT subfolder is made with makePrivateFolder, and
    // failing to make it throws before anything is written.
    if (!UserFolder.isEmpty()) {
        folder = QDir(UserFolder).filePath(QStringLiteral("EXPORT"));
        if (!sys::makePrivateFolder(folder))
            throw errors::FileError(
                QStringLiteral("Klasör oluşturulamadı: %1").arg(folder), folder);
    } else if (FSDM) {
        folder = FSDM->GetExportFolder();
    } else {
        folder = QDir::tempPath();
    }
    // The file name is fixed, so every save goes to the same path in the chosen folder.
    const QString path = QDir(folder).filePath(QStringLiteral("XMLDosya.XML"));
    SaveAdoXml(*job.DetailDataset, path);
    return path;
}

} // namespace output
