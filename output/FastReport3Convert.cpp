// A text list design (its caption lines above a field line of [markers] between braces) turned
// into a banded report: one column per marker, laid out on the template design's bands.
#include "output/FastReport3.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "output/FastReportServices.h"
#include "output/PrintDispatcher.h"
#include "output/TextTemplate.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Fr3.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace output {

namespace {

// Only the letters a to z are raised, as the design's titles were matched.
QString upperAscii(const QString &text)
{
    // Works on a copy and shifts only a to z down by 32, so a Turkish letter such as "ı" or "i̇"
    // stays as it is: "listesi" becomes "LISTESI" and matches the title word "LIST" but not
    // "LİSTESİ".
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

// Each word is a plain substring test, so "LIST" also matches "LISTESI"; an empty word list gives
// false.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

// Turns a bracketed marker into a field name. For "[~2TUTAR]" with selector '~', the '2' at index
// 2 goes, then any underscores right after '[' go, then '[', ']', blanks and the format signs are
// dropped, giving "TUTAR". A colon is dropped together with the character after it, so "[A:BC]"
// gives "AC".
QString fieldNameOf(QString marker, QChar selector)
{
    // A digit after "~" or "|" is the number of decimals, not part of the name.
    if ((selector == QLatin1Char('~') || selector == QLatin1Char('|')) && marker.size() > 2
        && marker.at(2).isDigit())
        marker.remove(2, 1);
    for (int i = 0; i < 2 && i < marker.size();)
        if (marker.at(i) == QLatin1Char('_'))
            marker.remove(i, 1);
        else
            ++i;
    QString name;
    for (qsizetype i = 0; i < marker.size(); ++i) {
        const QChar c = marker.at(i);
        if (c == QLatin1Char(':')) {
            ++i; // the character after a colon goes with it
            continue;
        }
        if (QStringLiteral("$€>~|^+ []").contains(c))
            continue;
        name += c;
    }
    return name;
}

} // namespace

// Walks the lines top down. The caption of a field line is the line two above it, cut to the same
// columns as the braces. Title words and markers are read on every line until the
// "&gt;&gt;&gt;&gt;&gt;&gt;&gt;&gt;&gt;" line, which is still read before the loop stops.
TsrLayout ReadTsrLayout(const QStringList &lines, const std::function<QString(int)> &fieldNameAt)
{
    TsrLayout layout;
    QString captionLine;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        // Only from index 3 on is the caption line taken, so a field line at index 2 or above
        // keeps the earlier (empty) caption line.
        if (i > 2)
            captionLine = lines.at(i - 2);
        const bool braces = line.contains(QLatin1Char('{')) && line.contains(QLatin1Char('}'));
        const QString upper = upperAscii(line);
        // A later title line overwrites an earlier one. The analysis words below are checked on
        // brace lines too.
        if (!braces
            && containsAny(upper,
                { "LİSTESİ", "R A P O R U", "RAPORU", "L İ S T E S İ", "L I S T", "LIST",
                    "R E P O R T", "REPORT" }))
            layout.title = line.trimmed();
        if (containsAny(upper, { "A N A L İ Z İ", "ANALİZİ", "A N A L Y ", "ANALY" }))
            layout.title = line.trimmed();
        if (braces) {
            // Only the first brace pair of a line is read. seg and cap keep the braces, so
            // positions inside them match.
            const qsizetype from = line.indexOf(QLatin1Char('{'));
            const qsizetype to = line.indexOf(QLatin1Char('}'), from);
            if (to > from) {
                QString seg = line.mid(from, to - from + 1);
                QString cap = captionLine.mid(from, to - from + 1);
                // The caption is padded to the segment's length so that the positions of later
                // markers can be used on both strings.
                if (cap.size() < seg.size())
                    cap = cap.leftJustified(seg.size(), QLatin1Char(' '));
                qsizetype p = seg.indexOf(QLatin1Char('['));
                while (p >= 0) {
                    const qsizetype q = seg.indexOf(QLatin1Char(']'), p);
                    if (q < 0)
                        break;
                    // The width counts both brackets: "[ADI   ]" is 8 wide.
                    const int width = int(q - p + 1);
                    const QString marker = seg.mid(p, width);
                    const QChar c = marker.size() > 1 ? marker.at(1) : QChar();
                    const QChar next = marker.size() > 2 ? marker.at(2) : QChar();
                    TsrMarkerColumn column;
                    // The caption runs from just after the last blank at or before the marker's
                    // '[' to its ']'. A caption word starting left of the marker with no blank
                    // between them is taken whole.
                    const qsizetype blank = cap.lastIndexOf(QLatin1Char(' '), p);
                    const qsizetype start = blank < 0 ? 0 : blank + 1;
                    column.caption
                        = start <= q ? cap.mid(start, q - start + 1).trimmed() : QString();
                    // The selector decides the column. '&gt;' is right-aligned with "###,###" and
                    // no sum. '+' is the same but summed. '~' is right-aligned and summed with two
                    // decimals, or 1, 3 or 4 when the next digit says so. '|' formats like '~' but
                    // is not summed. '$' is right-aligned and summed with two decimals. '€' has
                    // that format but no sum.
                    column.alignRight = QStringLiteral(">+~$€|").contains(c);
                    if (QStringLiteral(">+~|").contains(c))
                        column.displayFormat = QStringLiteral("###,###");
                    if (c == QLatin1Char('~') || c == QLatin1Char('|')) {
                        column.displayFormat = QStringLiteral("###,###.##");
                        if (next == QLatin1Char('1'))
                            column.displayFormat = QStringLiteral("###,###.#");
                        else if (next == QLatin1Char('3'))
                            column.displayFormat = QStringLiteral("###,###.###");
                        else if (next == QLatin1Char('4'))
                            column.displayFormat = QStringLiteral("###,###.####");
                    }
                    if (c == QLatin1Char('$') || c == QString::fromUtf8("€").at(0))
                        column.displayFormat = QStringLiteral("###,###.##");
                    column.sum = QStringLiteral("+~$").contains(c);
                    column.width = width;
                    QString name = fieldNameOf(marker, c);
                    // A name ".NN" is an index into the first dataset. ".03" asks fieldNameAt(3).
                    // Without a callback, or when the digits are no number, the name is empty. The
                    // column is still listed but skipped when laid out.
                    if (name.startsWith(QLatin1Char('.'))) {
                        bool ok = false;
                        const int index = name.mid(1, 2).toInt(&ok);
                        name = ok && fieldNameAt ? fieldNameAt(index) : QString();
                    }
                    column.fieldName = name;
                    // A '^' anywhere in the marker makes its field the group field. The last such
                    // marker wins.
                    if (marker.contains(QLatin1Char('^')))
                        layout.groupField = name;
                    layout.columns.push_back(column);
                    // The name, cut or padded to the marker's width, replaces the marker in both
                    // strings. The lengths stay equal, so later markers keep their positions.
                    const QString padded = name.leftJustified(width, QLatin1Char(' '), true);
                    seg.replace(p, width, padded);
                    cap.replace(p, width, padded);
                    p = seg.indexOf(QLatin1Char('['), p + width);
                }
            }
        }
        // The break comes after the line's markers have been read, so the marker line's own
        // columns count.
        if (line.contains(QLatin1String(">>>>>>>>>")))
            break;
    }
    return layout;
}

namespace {

// A null field (not found in the dataset) is neither date nor float, so the column gets no display
// format.
bool isDateTime(db::Field *f)
{
    if (!f)
        return false;
    const auto t = f->dataType();
    return t == db::ftDate || t == db::ftTime || t == db::ftDateTime || t == db::ftTimeStamp
        || t == db::ftOraTimeStamp;
}

bool isFloat(db::Field *f)
{
    if (!f)
        return false;
    const auto t = f->dataType();
    return t == db::ftFloat || t == db::ftCurrency || t == db::ftBCD || t == db::ftFMTBcd
        || t == db::ftExtended;
}

// Only the first band of that name, over all pages, is removed. The return right after erase keeps
// the invalidated iterator from being used.
void removeBand(report::Report &design, const QString &name)
{
    for (auto &page : design.pages)
        for (auto it = page->bands.begin(); it != page->bands.end(); ++it)
            if ((*it)->name == name) {
                page->bands.erase(it);
                return;
            }
}

// A template missing one of the bands the layout needs stops the build with errors::InvalidInput
// naming the band.
report::Band *requireBand(report::Report &design, const char *name)
{
    report::Band *band = design.findBand(QLatin1String(name));
    if (!band)
        throw errors::InvalidInput(
            QStringLiteral("Rapor şablonunda %1 bandı yok").arg(QLatin1String(name)));
    return band;
}

} // namespace

void BuildListReport(report::Report &design, const TsrLayout &layout, db::DataSet *dataSet,
    const QString &userCode, const QString &userName, const QString &companyTitle,
    const QString &conditions, const QString &designName)
{
    // Only columns with a field name count toward the width, matching the columns laid out below.
    int sum = 0;
    for (const TsrMarkerColumn &c : layout.columns)
        if (!c.fieldName.isEmpty())
            sum += c.width;
    // Without a column there is nothing to scale the page to.
    if (sum <= 0)
        throw errors::InvalidInput(
            QString::fromUtf8("%1 dizaynında alan tanımı yok; rapor oluşturulamadı.")
                .arg(designName));

    // The group bands stay only when there is both a group field and a GroupHeader1. Otherwise
    // both group bands are removed, so groupFooter below is then null.
    report::Band *groupHeader = design.findBand(QStringLiteral("GroupHeader1"));
    if (!layout.groupField.isEmpty() && groupHeader) {
        groupHeader->condition = QStringLiteral("frDB.\"%1\"").arg(layout.groupField);
        if (auto *g = dynamic_cast<report::Memo *>(design.findObject(QStringLiteral("GMemo"))))
            g->text = QStringLiteral("[frDB.\"%1\"]").arg(layout.groupField);
    } else {
        removeBand(design, QStringLiteral("GroupHeader1"));
        removeBand(design, QStringLiteral("GroupFooter1"));
    }

    // Sums of 140 and above turn a portrait Page1 to landscape, and the scale below switches to
    // 1060 px at the same point.
    if (sum > 139)
        for (auto &page : design.pages)
            if (page->name == QLatin1String("Page1") && !page->landscape)
                page->setLandscape(true);
    const int lastIndex = int(layout.columns.size()) - 1;
    // The page width less 3 px between neighbouring columns is shared out by marker width.
    // lastIndex counts unnamed columns as well. Example: widths 20, 30 and 50 give (718 − 6) / 100
    // = 7.12, so 142, 214 and 356 px.
    const double scale = ((sum < 140 ? 718.0 : 1060.0) - 3.0 * lastIndex) / sum;

    auto setText = [&design](const char *name, const QString &text) {
        if (auto *m = dynamic_cast<report::Memo *>(design.findObject(QLatin1String(name))))
            m->text = text;
    };
    // The signature prefix is translated when the module exists and is used for both the user code
    // and the user name memos.
    const QString signature
        = FSDM ? FSDM->TranslateOrKeep(QStringLiteral("Yetkili:")) : QStringLiteral("Yetkili:");
    setText("Memo1", layout.title);
    setText("Yetkili", signature + userCode);
    setText("YetkiliAdi", signature + userName);
    if (!conditions.isEmpty())
        setText("Kosullar", conditions);
    // A template without Unvan1 gets one in ReportTitle1, made the way the built-in template
    // places it.
    auto *unvan = dynamic_cast<report::Memo *>(design.findObject(QStringLiteral("Unvan1")));
    if (!unvan) {
        report::Band *title = requireBand(design, "ReportTitle1");
        unvan = title->add<report::Memo>(QStringLiteral("Unvan1"));
        unvan->geometry = QRectF(0, 0, 400, 32);
        unvan->font.size = 8;
        unvan->wordWrap = false;
    }
    unvan->text = QStringLiteral("Vorlane \n") + companyTitle;

    report::Band *header = requireBand(design, "Header1");
    report::Band *master = requireBand(design, "MasterData1");
    report::Band *footer = requireBand(design, "Footer1");
    report::Band *groupFooter = design.findBand(QStringLiteral("GroupFooter1"));
    double left = 0;
    // Columns are placed left to right. left only moves for named columns, by the column's width
    // plus the 3 px gap.
    for (const TsrMarkerColumn &c : layout.columns) {
        if (c.fieldName.isEmpty())
            continue;
        const double w = std::round(c.width * scale);
        db::Field *field = dataSet ? dataSet->findField(c.fieldName) : nullptr;
        const report::HAlign align = c.alignRight ? report::HAlign::Right : report::HAlign::Left;

        auto *caption = header->add<report::Memo>(design.uniqueName(QStringLiteral("Memo")));
        caption->geometry = QRectF(left, 1, w, 16);
        caption->text = c.caption;
        caption->fill = QColor(0x80, 0, 0);
        caption->font.color = Qt::white;
        caption->font.size = 8;
        caption->wordWrap = false;

        auto *data = master->add<report::Memo>(design.uniqueName(QStringLiteral("Memo")));
        data->geometry = QRectF(left, 2, w, 15);
        // The field "#" prints the running line number instead of a dataset field.
        data->text = c.fieldName == QLatin1String("#")
            ? QStringLiteral("[Line]")
            : QStringLiteral("[frDB.\"%1\"]").arg(c.fieldName);
        if (isDateTime(field)) {
            data->displayFormat.kind = report::DisplayFormat::DateTime;
            const QString &n = c.fieldName;
            // A date/time field shows as HH:MM only when its name suggests a time and not a date.
            // Other date/time fields keep the display format's default.
            if ((n.contains(QLatin1String("TIME")) || n.contains(QLatin1String("Time"))
                    || n.contains(QLatin1String("SAAT")))
                && !n.contains(QLatin1String("Date")) && !n.contains(QLatin1String("Tarih"))
                && !n.contains(QString::fromUtf8("Tarıh")))
                data->displayFormat.formatStr = QStringLiteral("HH:MM");
        } else if (isFloat(field) && !c.displayFormat.isEmpty()) {
            data->displayFormat.kind = report::DisplayFormat::Numeric;
            // Numeric formatting is used only for float fields with a display format: two decimals
            // when the text design's format has a '.', none otherwise.
            data->displayFormat.formatStr = c.displayFormat.contains(QLatin1Char('.'))
                ? QStringLiteral("%2.2n")
                : QStringLiteral("%2.0n");
        }
        data->font.size = 8;
        data->wordWrap = false;
        data->hAlign = align;

        // A summed column gets a SUM over MasterData1 in Footer1 and, when grouping, in
        // GroupFooter1. The group total always uses two decimals, and only float fields are
        // formatted.
        if (c.sum) {
            auto total = [&](report::Band *band, const QString &floatFormat) {
                auto *m = band->add<report::Memo>(design.uniqueName(QStringLiteral("Memo")));
                m->geometry = QRectF(left, 2, w, 16);
                m->text = QStringLiteral("[SUM(<frDB.\"%1\">,MasterData1)]").arg(c.fieldName);
                if (isFloat(field)) {
                    m->displayFormat.kind = report::DisplayFormat::Numeric;
                    m->displayFormat.formatStr = floatFormat;
                }
                m->font.size = 8;
                m->wordWrap = false;
                m->hAlign = align;
            };
            total(footer,
                c.displayFormat.contains(QLatin1Char('.')) ? QStringLiteral("%2.2f")
                                                           : QStringLiteral("%2.0f"));
            if (!layout.groupField.isEmpty() && groupFooter)
                total(groupFooter, QStringLiteral("%2.2f"));
        }
        left += w + 3;
    }
}

void ConvertTsrToFastReport(TextPrintJob &job)
{
    if (!FSDM)
        throw errors::MissingService(QString::fromUtf8("ConvertTsrToFastReport: no module"));
    TFSDM &sdm = *FSDM;
    // The host lives only for this call. The preview it opens outlives it, as the host's own
    // comments say.
    TFFastReport3 host;
    host.bindDataSet(QStringLiteral("frDB"), job.HeaderDataset);
    host.TSRFile = job.TemplateName;
    report::PreparedReport prepared;
    // On an error the message is shown and prepared stays default-built. The design is still saved
    // and the preview still opened.
    try {
        host.Duzenle();
        prepared = host.PrepareReport();
    } catch (const std::exception &e) {
        // A design error is ours to tell; a data or engine failure is told in words.
        sdm.ShowErrorMsg(TFSDM::FailureInWords(e), e);
    }
    // The design made from the text design is kept for the designer, never over one there.
    QString path;
    try {
        // Backslashes are turned to slashes first so that QFileInfo finds the base name of a
        // Windows-style path: "Tsr\SATIS.TSR" gives "SATIS.FR3".
        path = ReportDesignPath(sdm.GetFr3Folder(),
            QFileInfo(QString(job.TemplateName).replace(QLatin1Char('\\'), QLatin1Char('/')))
                    .completeBaseName()
                + QStringLiteral(".FR3"));
        if (!QFileInfo::exists(path))
            host.SaveToFile(path);
    } catch (const std::exception &e) {
        // When ReportDesignPath itself threw, path is empty and so is the file name in the
        // message.
        sdm.ShowMsg(QFileInfo(path).fileName() + QString::fromUtf8(" Tasarımı Kaydedilemedi"), e);
    }
    // designPath is set whether the file was saved now, already existed, or could not be written.
    host.designPath = path;
    host.ShowPreparedReport(std::move(prepared));
}

} // namespace output

// The bands are stacked at fixed tops in printing order. A memo given width −1 spans the page's
// printable width.
report::Report TFFastReport3::BuiltInTemplate()
{
    report::Report r;
    r.dataSets = { QStringLiteral("frDB") };
    auto page = std::make_unique<report::Page>();
    page->name = QStringLiteral("Page1");
    const double width = page->printableWidthPx();
    auto memo = [width](report::Band *band, const char *name, const QString &text, double left,
                    double top, double w, double h, double size = 8) {
        auto *m = band->add<report::Memo>(QLatin1String(name));
        m->text = text;
        m->geometry = QRectF(left, top, w < 0 ? width : w, h);
        m->font.size = size;
        m->wordWrap = false;
        return m;
    };
    report::Band *title
        = page->addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 64);
    memo(title, "Unvan1", QString(), 0, 0, 400, 32);
    report::Memo *memo1 = memo(title, "Memo1", QString(), 0, 36, -1, 24, 14);
    memo1->font.bold = true;
    memo1->hAlign = report::HAlign::Center;
    memo1->extra.append({ QStringLiteral("Style"), QStringLiteral("Title") });
    report::Band *header
        = page->addBand(report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 90, 20);
    memo(header, "Kosullar", QString(), 0, 1, -1, 18);
    // The column captions stand on every page.
    page->addBand(report::BandKind::Header, QStringLiteral("Header1"), 130, 18)->reprintOnNewPage
        = true;
    report::Band *group
        = page->addBand(report::BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 170, 20);
    memo(group, "GMemo", QString(), 0, 2, -1, 16)->font.bold = true;
    report::Band *master
        = page->addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 210, 19);
    master->dataSet = QStringLiteral("frDB");
    report::Memo *stripe = memo(master, "Memo4", QString(), 0, 0, -1, 19);
    report::Highlight h;
    // Even lines get a light grey fill behind the row. applyFont false leaves the text's font as
    // it is.
    h.condition = QStringLiteral("<Line#> mod 2 = 0");
    h.applyFont = false;
    h.fill = QColor(0xEE, 0xEE, 0xEE);
    stripe->highlights << h;
    report::Band *groupFooter
        = page->addBand(report::BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 250, 20);
    // A 1 px memo with only its top side framed draws a rule across the group footer.
    report::Memo *memo2 = memo(groupFooter, "Memo2", QString(), 0, 0, -1, 1);
    memo2->frame.sides = report::Frame::Top;
    report::Band *footer
        = page->addBand(report::BandKind::Footer, QStringLiteral("Footer1"), 290, 36);
    memo(footer, "Memo3", QStringLiteral("Listelenen : [COUNT(MasterData1)]"), 0, 20, 300, 16);
    report::Band *pageFooter
        = page->addBand(report::BandKind::PageFooter, QStringLiteral("PageFooter1"), 340, 20);
    memo(pageFooter, "Memo36", QStringLiteral("[Date] [Time]"), 0, 2, 200, 16);
    memo(pageFooter, "Yetkili", QString(), 220, 2, 300, 16);
    report::Memo *pageNo = memo(pageFooter, "Memo34",
        QStringLiteral("Sayfa : [Page#]/[TotalPages#]"), width - 150, 2, 150, 16);
    pageNo->hAlign = report::HAlign::Right;
    // Memo5 sits on the page's objects, outside any band.
    auto loose = std::make_unique<report::Memo>();
    loose->name = QStringLiteral("Memo5");
    loose->geometry = QRectF(0, 400, 100, 16);
    page->objects.push_back(std::move(loose));
    r.pages.push_back(std::move(page));
    return r;
}

void TFFastReport3::Duzenle()
{
    if (!FSDM)
        throw errors::MissingService(QString::fromUtf8("Duzenle: no module"));
    output::TextPrintJob job;
    job.TemplateName = TSRFile;
    output::LoadTemplateFile(
        job, FSDM->GetTsrFolder()); // the missing file's error goes to the caller
    db::DataSet *master = dataSet(QStringLiteral("frDB"));
    // Indexes outside the first dataset's fields, or no dataset bound as "frDB", give an empty
    // name.
    const output::TsrLayout layout = output::ReadTsrLayout(job.Lines, [master](int index) {
        return master && index >= 0 && index < master->fieldCount()
            ? master->field(index)->fieldName()
            : QString();
    });

    // The installation's template, or the built-in one (saved there for the next time).
    report::Report design;
    bool loaded = false;
    const QString templatePath = QDir(FSDM->GetFr3Folder()).filePath(QStringLiteral("Sablon.FR3"));
    try {
        // A missing Sablon.FR3 is first written from the built-in template. Any failure to save or
        // load, or a loaded design without MasterData1, falls back to the built-in template in
        // memory.
        if (!QFileInfo::exists(templatePath))
            report::saveDesign(BuiltInTemplate(), templatePath);
        design = report::loadDesign(templatePath);
        loaded = design.findBand(QStringLiteral("MasterData1")) != nullptr;
    } catch (const std::exception &) {
    }
    if (!loaded)
        design = BuiltInTemplate();

    // The destructor clears the shared ReportConditions and ReportTitle when Duzenle leaves, also
    // when BuildListReport throws, so a later report does not reuse them.
    struct ClearTexts
    {
        ~ClearTexts()
        {
            ReportConditions.clear();
            ReportTitle.clear();
        }
    } clear;
    output::BuildListReport(design, layout, master, FSDM->User, FSDM->UserName,
        FSDM->GetCompanyTitle(), ReportConditions, TSRFile);
    // fr is replaced only after the build succeeded. designPath is cleared because the new design
    // has not been loaded from or saved to any file.
    fr = std::move(design);
    designPath.clear();
}
