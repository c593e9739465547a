/*
 * Implements the text report viewer window, where lines() of the editor feed every output path and
 * the text comes from setLines or from a file. F1–F9 reach FormKeyDown through both the window's
 * keyPressEvent and an event filter on the editor, and each key triggers the same slot as its
 * toolbar button. A page print takes the lazily created printer(), asks CheckPrintOrientation, and
 * then prints through either the document's own print or the PrintLinesToWindowsPrinter paginator.
 * Settings are read and written under the Printer section of the computer configuration when FSDM
 * exists. The constructor registers the window in FCikti.
 */
#include "output/Cikti.h"

#include "core/SDM.h"
#include "output/DosCikti.h"
#include "output/PrnSetup.h"
#include "output/RawPrint.h"
#include "output/Tranprn.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"

#include "ui_Cikti.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

// Set by the constructor; being a QPointer, it reads as null once the window is destroyed.
QPointer<TFCikti> FCikti;

namespace {

// Every setting this viewer reads or writes is kept under this section of the computer
// configuration.
const QString Section = QStringLiteral("Printer");
// Shown in the status bar by FormShow, after translation.
const QString Hint = QStringLiteral("Sag tus menüsü ile fontu degistirebilirsiniz.");
// Job name given to the printer by both page print paths.
const QString DocName = QStringLiteral("Ekrandan Yazıcıya");

// Falls back to the default when FSDM is absent, so the viewer still opens with built-in values.
QString readSetting(const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadComputerConfig(Section, key, def) : def;
}

// Whitespace is trimmed first, so " 12 " gives 12, while "" or "12a" gives def.
int toIntOr(const QString &text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

QString tr_(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

// A line of blanks and at least one `mark`.
bool isRulerOf(const QString &line, QChar mark)
{
    // An empty or all-blank line gives false, since seen stays false; "  --  -" gives true for
    // '-', and "--x" gives false.
    bool seen = false;
    for (QChar c : line) {
        if (c == mark)
            seen = true;
        else if (c != u' ')
            return false;
    }
    return seen;
}

// Text files of the station are UTF-8 or, from older installations, Windows-1254.
QString decodeText(const QByteArray &bytes)
{
    // A strict UTF-8 pass comes first; any invalid sequence sets hasError, and then the raw bytes
    // are decoded again as Windows-1254.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return sys::decode(bytes, "CP1254");
}

} // namespace

TFCikti::TFCikti(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFCikti>())
{
    setObjectName(QStringLiteral("FCikti"));
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Both filters lead to eventFilter, which handles double clicks on the toolbar and F-keys
    // typed while the editor has focus.
    ui->ToolBar1->installEventFilter(this);
    ui->M->installEventFilter(this);

    // Created once and reused by btnAcClick for every open.
    OD = new QFileDialog(this);
    OD->setObjectName(QStringLiteral("OD"));
    OD->setFileMode(QFileDialog::ExistingFile);
    OD->setAcceptMode(QFileDialog::AcceptOpen);
    OD->setNameFilters({ QStringLiteral("Text (*.txt *.TXT)"), QStringLiteral("* (*)") });
    FD = new QFontDialog(this);
    FD->setObjectName(QStringLiteral("FD"));

    connectSignals();
    // Registered only after the setup, so a holder of FCikti never sees a half-built window.
    FCikti = this;
}

void TFCikti::connectSignals()
{
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the mouse.
    connect(ui->M, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { ui->PopupMenu1->exec(ui->M->viewport()->mapToGlobal(pos)); });
    connect(ui->FontuDegistir1, &QAction::triggered, this, &TFCikti::FontuDegistir1Click);
    // Passes the window title and the line list stored on the action; without FSDM the action does
    // nothing.
    connect(ui->SendMail1, &QAction::triggered, this, [this] {
        if (FSDM)
            FSDM->SendMail({}, windowTitle(), {}, ui->SendMail1->data().toStringList(), false);
    });
    connect(ui->btnKaydet, &QToolButton::clicked, this, &TFCikti::btnKaydetClick);
    connect(ui->btnBuyut, &QToolButton::clicked, this, &TFCikti::btnBuyutClick);
    connect(ui->btnAc, &QToolButton::clicked, this, &TFCikti::btnAcClick);
    connect(ui->btnGrafik, &QToolButton::clicked, this, &TFCikti::btnGrafikClick);
    connect(ui->btnText, &QToolButton::clicked, this, &TFCikti::btnTextClick);
    connect(ui->btnEMail, &QToolButton::clicked, this, &TFCikti::btnEMailClick);
    connect(ui->btnAyarlar, &QToolButton::clicked, this, &TFCikti::btnAyarlarClick);
    connect(ui->btnKapat, &QToolButton::clicked, this, &TFCikti::btnKapatClick);
}

TFCikti::~TFCikti() = default;

// Each text block of the document becomes one line, so a trailing newline in the text yields a
// trailing empty line.
QStringList TFCikti::lines() const
{
    QStringList out;
    const QTextDocument *doc = ui->M->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    // An empty viewer holds no line, not one empty line.
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

void TFCikti::setLines(const QStringList &lines)
{
    ui->M->setPlainText(lines.join(u'\n'));
    // Keeps the action's data in step with the text, so mail sends the new lines.
    ui->SendMail1->setData(lines);
}

void TFCikti::FormShow()
{
    TFormML::FormShow();
    ui->ESS->setText(
        readSetting(QStringLiteral("Windows Çıktısında Satır Sayısı"), QStringLiteral("75")));
    ui->EFB->setText(
        readSetting(QStringLiteral("Windows Çıktısındaki Font Büyüklüğü"), QStringLiteral("9")));
    QFont font = ui->M->font();
    font.setFamily(readSetting(QStringLiteral("Ekran Çıktı Font Adı"), QStringLiteral("Courier")));
    // The TypeWriter hint lets a monospaced font stand in when the configured family is missing.
    font.setStyleHint(QFont::TypeWriter);
    const int size = toIntOr(
        readSetting(QStringLiteral("Ekran Çıktı Font Büyüklüğü"), QStringLiteral("9")), 9);
    // A size of zero, a negative size or one that is not a number keeps the editor's current size.
    if (size > 0)
        font.setPointSize(size);
    ui->M->setFont(font);
    // Editability follows ScreenOutputLocked each time the window is shown.
    ui->M->setReadOnly(ScreenOutputLocked);
    ui->SendMail1->setData(lines());
    ui->StatusBar1->showMessage(tr_(Hint));
}

// Unlike FormShow, this applies the family only together with a valid size.
void TFCikti::RefreshFromSettings()
{
    bool ok = false;
    const int size
        = readSetting(QStringLiteral("Ekran Çıktı Font Büyüklüğü"), QStringLiteral("9")).toInt(&ok);
    // A size that is not a number leaves the font as it is.
    if (ok && size > 0) {
        QFont font = ui->M->font();
        font.setPointSize(size);
        font.setFamily(
            readSetting(QStringLiteral("Ekran Çıktı Font Adı"), QStringLiteral("Courier")));
        ui->M->setFont(font);
    }
    ui->ESS->setText(
        readSetting(QStringLiteral("Windows Çıktısında Satır Sayısı"), QStringLiteral("75")));
    ui->EFB->setText(
        readSetting(QStringLiteral("Windows Çıktısındaki Font Büyüklüğü"), QStringLiteral("9")));
}

// Two lines of each page are reserved, and integer division drops the rest: 120 lines with a
// length of 55 give 120 / 53 = 2. A length of zero or below also falls into the single-page case.
int TFCikti::EstimatedPageCount(int lineCount, int dosPageLength)
{
    if (lineCount <= 0)
        return 0;
    // Pages of one or two lines are not paged at all.
    if (dosPageLength <= 2)
        return 1;
    return lineCount / (dosPageLength - 2);
}

void TFCikti::ToolBar1DblClick()
{
    const int count = int(lines().size());
    // A setting that is not a number gives 0, so the estimate becomes 1 page.
    const int n
        = toIntOr(readSetting(QStringLiteral("DOS Çıktı Satır Sayısı"), QStringLiteral("55")), 0);
    const QString text = tr_(QStringLiteral("Satir Sayisi:")) + QString::number(count)
        + QStringLiteral("  ") + tr_(QStringLiteral("Yaklaşık Sayfa Sayısı:"))
        + QString::number(EstimatedPageCount(count, n));
    if (FSDM)
        FSDM->ShowMsg(text);
    else
        ui::showMessage(ui::MsgKind::Information, text);
}

void TFCikti::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Alt alone with an F-key does nothing here, with the keypad flag ignored; other modifiers do
    // not stop the action.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::AltModifier)
        return;
    switch (key) {
    case Qt::Key_F1:
        btnKaydetClick();
        break;
    case Qt::Key_F2:
        btnBuyutClick();
        break;
    case Qt::Key_F3:
        btnAcClick();
        break;
    case Qt::Key_F4:
        btnGrafikClick();
        break;
    case Qt::Key_F5:
        btnTextClick();
        break;
    case Qt::Key_F6:
        // F6 has no action of its own and only shows this advice.
        ui::showMessage(ui::MsgKind::Information,
            QStringLiteral("Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"));
        break;
    case Qt::Key_F7:
        MailToClick();
        break;
    case Qt::Key_F8:
        btnAyarlarClick();
        break;
    case Qt::Key_F9:
        btnKapatClick();
        break;
    default:
        break;
    }
}

void TFCikti::keyPressEvent(QKeyEvent *event)
{
    // Qt's F1..F9 key codes are consecutive, so one range test catches all nine keys.
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F9) {
        FormKeyDown(event->key(), event->modifiers());
        event->accept();
        return;
    }
    TFormML::keyPressEvent(event);
}

bool TFCikti::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the editor from handling the F-keys itself.
    if (watched == ui->M && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F9) {
            FormKeyDown(key->key(), key->modifiers());
            return true;
        }
    }
    if (watched == ui->ToolBar1 && event->type() == QEvent::MouseButtonDblClick) {
        ToolBar1DblClick();
        return true;
    }
    return TFormML::eventFilter(watched, event);
}

void TFCikti::btnKaydetClick()
{
    // Without FSDM the save dialog starts in the home directory.
    const QString folder = FSDM ? FSDM->GetProgramFolder(QStringLiteral("Text")) : QDir::homePath();
    QFileDialog dlg(this, QStringLiteral("Kaydet"), folder, QStringLiteral("Text (*.txt)"));
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("TXT"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    QString path = dlg.selectedFiles().constFirst();
    // Covers a typed name without an extension, in case the dialog left it as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".TXT");
    const QString question = path + QLatin1Char(' ') + tr_(QStringLiteral("Kaydedilsin mi ?"));
    // Only Yes saves; No and Cancel both leave without writing.
    const int answer = ui::showMessage(
        ui::MsgKind::Confirmation, question, {}, { mrYes, mrNo, mrCancel }, mrYes);
    if (answer != mrYes)
        return;
    // QSaveFile writes to a temporary file, and commit replaces the target only on success, so a
    // failed write leaves an existing file as it was.
    QSaveFile file(path);
    QByteArray bytes;
    // Always written as UTF-8 with CRLF endings, whatever encoding the opened file had.
    for (const QString &line : lines())
        bytes += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("Dosya kaydedilemedi: %1 (%2)").arg(path, file.errorString()));
    }
}

void TFCikti::btnBuyutClick()
{
    // Starts the dialog from the editor's font, while the context menu entry starts from a default
    // QFont.
    chooseFont(ui->M->font());
}

void TFCikti::FontuDegistir1Click()
{
    chooseFont(QFont());
}

// The font dialog starting from `start`; the chosen font is shown and kept for this computer.
void TFCikti::chooseFont(const QFont &start)
{
    // Nothing changes unless the dialog is accepted, and the choice is stored only when FSDM
    // exists.
    FD->setCurrentFont(start);
    if (FD->exec() != QDialog::Accepted)
        return;
    const QFont font = FD->selectedFont();
    ui->M->setFont(font);
    if (FSDM) {
        FSDM->WriteComputerConfig(Section, QStringLiteral("Ekran Çıktı Font Adı"), font.family());
        FSDM->WriteComputerConfig(Section, QStringLiteral("Ekran Çıktı Font Büyüklüğü"),
            QString::number(font.pointSize()));
    }
}

void TFCikti::btnAcClick()
{
    if (OD->exec() != QDialog::Accepted || OD->selectedFiles().isEmpty())
        return;
    const QString path = OD->selectedFiles().constFirst();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("Dosya açılamadı: %1 (%2)").arg(path, file.errorString()));
        return;
    }
    // The line endings are normalised and one trailing newline is dropped, so "a\r\nb\r\n" becomes
    // the two lines "a" and "b" rather than three.
    QString text = decodeText(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    setLines(text.split(u'\n'));
}

bool TFCikti::CheckPrintOrientation(QPrinter &printer)
{
    const QStringList all = lines();
    int width = 0;
    // The width is measured over the first 16 lines only, where captions and rulers usually stand.
    for (qsizetype i = 0; i < all.size() && i < 16; ++i)
        width = std::max(width, int(all.at(i).size()));
    const int limit
        = toIntOr(readSetting(QStringLiteral("Windows Çıktısında Yatay Baskıya Geçiş Sınırı"),
                      QStringLiteral("105")),
            105);
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    QString question;
    QPageLayout::Orientation onYes = QPageLayout::Portrait;
    // With a limit of 105, a portrait page and a width of 132 ask about landscape. A landscape
    // page with a width of 80 and an EFB under 10 asks about portrait. A width equal to the limit
    // asks nothing.
    if (!landscape && width > limit) {
        question = QString::number(width) + QStringLiteral(" : ")
            + tr_(QStringLiteral("Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"));
        onYes = QPageLayout::Landscape;
    } else if (landscape && width < limit && toIntOr(ui->EFB->text(), 9) < 10) {
        question = QString::number(width) + QStringLiteral(" : ")
            + tr_(QStringLiteral(
                "Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? "));
        onYes = QPageLayout::Portrait;
    }
    if (question.isEmpty())
        return true;
    const int answer = ui::showMessage(
        ui::MsgKind::Confirmation, question, {}, { mrYes, mrNo, mrCancel }, mrYes);
    // Cancel aborts the print, No keeps the current orientation, and Yes switches to it.
    if (answer == mrCancel)
        return false;
    if (answer == mrYes)
        printer.setPageOrientation(onYes);
    return true;
}

namespace {

// The printer as the user chose it: its queue, or the file a print to file goes to.
QString printerLabel(const QPrinter &printer)
{
    // A print to file has an output file name and is named by its path; otherwise the queue name
    // is used.
    return printer.outputFileName().isEmpty() ? printer.printerName()
                                              : QDir::toNativeSeparators(printer.outputFileName());
}

} // namespace

bool TFCikti::PrintLinesToWindowsPrinter(QPrinter &printer)
{
    const QStringList all = lines();
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    const int ess = toIntOr(ui->ESS->text(), 75);
    // Landscape scales the page length by 210/297, so an ESS of 75 gives 75 * 210 / 297 = 53
    // lines.
    auto pageLines = [&] { return landscape ? ess * 210 / 297 : ess; };
    // Too few lines for the footer and the repeated captions: no paging.
    int n = pageLines() > 3 ? pageLines() : 0;

    QFont font(readSetting(
        QStringLiteral("Windows Çıktısındaki Font Adı"), QStringLiteral("Courier New")));
    font.setStyleHint(QFont::TypeWriter);
    // The setting defaults to "1", so fixed pitch applies unless it is turned off.
    if (readSetting(QStringLiteral("Font Genişliğini Sabitle"), QStringLiteral("1"))
        == QLatin1String("1"))
        font.setFixedPitch(true);
    const int size = toIntOr(ui->EFB->text(), 9);
    font.setPointSize(size > 0 ? size : 9);
    // Lines print bold until the first dash ruler turns bold off, so the heading above the
    // captions stands out.
    font.setBold(true);

    printer.setDocName(DocName);
    QPainter painter;
    if (!painter.begin(&printer)) {
        ui::showMessage(
            ui::MsgKind::Error, QStringLiteral("Yazıcı açılamadı: %1").arg(printerLabel(printer)));
        return false;
    }
    // Only the height of the viewport is used; every line starts at x = 0.
    const QRect area = painter.viewport();
    int y = 0;
    auto newPage = [&] {
        printer.newPage();
        y = 0;
    };
    // A text device: a line that does not fit starts a new sheet, a form feed ends one.
    auto write = [&](const QString &text) {
        painter.setFont(font);
        const QFontMetrics fm(font, &printer);
        // The y > 0 guard lets a line taller than the page print on an empty page instead of
        // starting endless new pages.
        if (y > 0 && y + fm.height() > area.height())
            newPage();
        QString shown = text;
        // Character 12 is the form feed: it is removed from the text and the sheet is ended after
        // the line.
        const bool feed = shown.endsWith(QChar(12));
        if (feed)
            shown.chop(1);
        painter.drawText(0, y + fm.ascent(), shown);
        y += fm.lineSpacing();
        if (feed)
            newPage();
    };

    // The footer is a blank line, a rule and the page number; with feed, the trailing form feed
    // ends the sheet. Bold stays on after it until the loop turns it off.
    auto footer = [&](int page, bool feed) {
        write(QString());
        font.setBold(true);
        write(QStringLiteral(" ___________"));
        write(QStringLiteral(" Sayfa : ") + QString::number(page)
            + (feed ? QStringLiteral(" ") + QChar(12) : QString()));
    };

    QString caption;
    QString ruler;
    bool captionsKnown = false;
    int page = 0;
    int lastBreak = -1;
    const int count = int(all.size());
    for (int i = 0; i < count; ++i) {
        const QString &line = all.at(i);
        // An '=' ruler after the captions switches bold on for the lines that follow, up to the
        // next dash ruler or page break.
        if (captionsKnown && isRulerOf(line, u'='))
            font.setBold(true);
        // A dash ruler records the line above it as the caption and itself as the ruler, both
        // repeated after each break; a later dash ruler replaces them.
        if (isRulerOf(line, u'-')) {
            caption = i > 0 ? all.at(i - 1) : QString();
            ruler = line;
            captionsKnown = true;
            font.setBold(false);
        }
        write(line);
        // A page length of zero or less (a bad setting) prints without page footers.
        if (captionsKnown && i != 0 && n > 0 && i % n == 0) {
            page = (i - 1) / n + 1;
            footer(page, true);
            // After the very last line, no captions are repeated on an empty following sheet.
            if (i != count - 1) {
                write(QString());
                write(QString());
                write(QString());
                write(caption);
                write(ruler);
            }
            font.setBold(false);
            n = pageLines() - 3;
            lastBreak = i;
        }
    }
    // The last page is filled up to where its footer would stand on a full page; a page the
    // last line just closed has its footer already.
    const int remaining = count - 1 - lastBreak;
    if (captionsKnown && n > 0 && remaining > 0 && remaining < n - 3) {
        // Example with no break, 50 lines and n = 75: nextBreak = (49 / 75 + 1) * 75 = 75, so
        // indices 50..75 write 26 blank lines before the page 1 footer.
        const int nextBreak = ((count - 1) / n + 1) * n;
        for (int j = count; j <= nextBreak; ++j)
            write(QString());
        footer(page + 1, false);
    }
    // Page errors surface only on end or through the printer's state, so both are checked once at
    // the end.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("Yazıcıya gönderilemedi: %1").arg(printerLabel(printer)));
        return false;
    }
    return true;
}

QPrinter &TFCikti::printer()
{
    // Created on first use at high resolution and kept, so the dialog's choices carry over to the
    // next print.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TFCikti::btnGrafikClick()
{
    QPrinter &prn = printer();
    QPrintDialog psd(&prn, this);
    psd.setObjectName(QStringLiteral("PSD"));
    // The whole text prints: no page ranges or selection.
    psd.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies
        | QAbstractPrintDialog::PrintShowPageSize);
    if (psd.exec() != QDialog::Accepted)
        return;
    if (!CheckPrintOrientation(prn))
        return;
    // With this setting the editor's own document layout prints, with no paging, captions or
    // footers of this viewer.
    if (readSetting(QStringLiteral("Rich Editten Direk Yazdır"), QStringLiteral("0"))
        == QLatin1String("1")) {
        prn.setDocName(DocName);
        // The editor's print gives no result: the printer's state tells whether it failed.
        ui->M->document()->print(&prn);
        if (prn.printerState() == QPrinter::Error || prn.printerState() == QPrinter::Aborted)
            ui::showMessage(
                ui::MsgKind::Error, QStringLiteral("Yazdırılamadı: %1").arg(printerLabel(prn)));
        return;
    }
    // A failure has shown its message; nothing else is left to do.
    (void)PrintLinesToWindowsPrinter(prn);
}

void TFCikti::btnTextClick()
{
    auto *dlg = new TFDosCikti(this);
    const int result = dlg->exec();
    // The printer name is read before the dialog is deleted.
    const QString printer = dlg->PCB->currentText();
    delete dlg;
    if (result != QDialog::Accepted)
        return;
    // The caption and ruler are the ones last recorded by the detail-block expander.
    PrintLinesRaw(lines(), RawPrintCaptionLine, RawPrintRulerLine, printer);
}

void TFCikti::btnEMailClick()
{
    // The data is refreshed first, because the text may have been edited since it was loaded.
    ui->SendMail1->setData(lines());
    ui->SendMail1->trigger();
}

void TFCikti::MailToClick()
{
    if (!sys::openUrl(QStringLiteral("mailto:")))
        ui::showMessage(ui::MsgKind::Error,
            QStringLiteral("E-posta programı başlatılamadı: %1").arg(sys::mailCommand()));
}

void TFCikti::btnAyarlarClick()
{
    // The static pointer lives across calls and is handed to ShowFormWithRights each time.
    static TFPrnSetup *FPrnSetup = nullptr;
    if (FSDM)
        FSDM->ShowFormWithRights(FPrnSetup, 0, this);
}

void TFCikti::btnKapatClick()
{
    close();
}
