/*
 * TFHelp shows a form's manual page and the user's notes page in two tabs, both loaded on FormShow
 * from files in the program's Help folder named after LDosya's text. Each page is read as RTF,
 * HTML or plain text, and the detected format is kept per page so that a save writes back the same
 * format. The manual stays read-only until Yazlabilir1Click passes the system password. Saves go
 * through saveIfEdited, which writes only modified documents and uses QSaveFile. Closing only
 * hides the viewer, and the Close button first offers to save edited notes.
 */
#include "forms/Help.h"

#include "core/SDM.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessagePresenter.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cctype>

TFHelp::TFHelp(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FHelp"));
    setWindowTitle(
        TFSDM::IsSystemLanguageTurkish() ? QStringLiteral("Yardım") : QStringLiteral("Help"));
    auto *layout = new QVBoxLayout(this);
    LDosya = new QLabel(QStringLiteral("DosyaAdı"), this);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    layout->addWidget(LDosya);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab pages are created without a parent; addTab reparents them to the tab widget.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    HelpText = new QTextEdit(TabSheet1);
    HelpText->setObjectName(QStringLiteral("HelpText"));
    KullaniciText = new QTextEdit(TabSheet2);
    KullaniciText->setObjectName(QStringLiteral("KullaniciText"));
    (new QVBoxLayout(TabSheet1))->addWidget(HelpText);
    (new QVBoxLayout(TabSheet2))->addWidget(KullaniciText);
    PageControl1->addTab(TabSheet1, QStringLiteral("Manual"));
    PageControl1->addTab(TabSheet2, QStringLiteral("User Notes"));
    layout->addWidget(PageControl1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->addStretch(1);
    BtnKapat = new QPushButton(QStringLiteral("&Close"), Panel1);
    BtnKapat->setObjectName(QStringLiteral("BtnKapat"));
    // With auto-default off, the button does not become the dialog's default when it takes focus.
    BtnKapat->setAutoDefault(false);
    bar->addWidget(BtnKapat);
    layout->addWidget(Panel1);

    PM = new QMenu(this);
    PM->setObjectName(QStringLiteral("PM"));
    Kaydet = PM->addAction(QStringLiteral("Kaydet"));
    Kaydet->setObjectName(QStringLiteral("Kaydet"));
    Yazlabilir1 = PM->addAction(QStringLiteral("Yazılabilir Yap"));
    Yazlabilir1->setObjectName(QStringLiteral("Yazlabilir1"));
    // Both editors share the one PM menu, shown at the click point mapped to screen coordinates.
    // Kaydet acts on both pages, whichever editor opened the menu.
    for (QWidget *w : { static_cast<QWidget *>(HelpText), static_cast<QWidget *>(KullaniciText) }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint &p) { PM->popup(w->mapToGlobal(p)); });
    }
    connect(BtnKapat, &QPushButton::clicked, this, &TFHelp::BtnKapatClick);
    connect(Kaydet, &QAction::triggered, this, &TFHelp::KaydetClick);
    connect(Yazlabilir1, &QAction::triggered, this, &TFHelp::Yazlabilir1Click);
    resize(640, 480);
}

// For "FCari" the result is the Help folder followed by "FCari". An empty name, "../x" or "a b"
// fails the pattern, and a missing FSDM also gives an empty path, which loadInto shows as an empty
// page and saveFrom refuses.
QString TFHelp::manualPath() const
{
    const QString name = LDosya->text();
    // A form name, never a path: anything else shows no page.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!FSDM || !plainName.match(name).hasMatch())
        return QString();
    return FSDM->GetProgramFolder(QStringLiteral("Help")) + name;
}

QString TFHelp::notesPath() const
{
    const QString manual = manualPath();
    // "FCari" gives the manual path plus "Ek"; an empty manual path stays empty.
    return manual.isEmpty() ? QString() : manual + QStringLiteral("Ek");
}

// skipStack holds the skip state of each enclosing group: '{' pushes it and '}' restores it, so a
// destination hides only its own group. The bottom entry is never popped, so an unmatched '}'
// resets to showing text. Trace "{\rtf1 {\fonttbl x}Hi\par}": rtf1 and its space are consumed,
// fonttbl sets skip, so 'x' is dropped, '}' restores showing, "Hi" is kept and \par adds '\n',
// giving "Hi\n".
QString TFHelp::rtfToPlainText(const QByteArray &rtf)
{
    QString out;
    QList<bool> skipStack { false };
    bool skip = false;
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            skipStack << skip;
        } else if (c == '}') {
            skip = skipStack.size() > 1 ? skipStack.takeLast() : false;
        } else if (c == '\\') {
            // A backslash as the last byte ends the text.
            if (i + 1 >= n)
                break;
            const char next = rtf.at(i + 1);
            if (next == '\\' || next == '{' || next == '}') {
                if (!skip)
                    out += QLatin1Char(next);
                ++i;
            } else if (next == '\'') {
                if (!skip && i + 3 < n)
                    out += QString::fromLatin1(
                        QByteArray(1, char(rtf.mid(i + 2, 2).toInt(nullptr, 16))));
                i += 3;
            } else if (next == '*') {
                skip = true;
                ++i;
            } else {
                int j = i + 1;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                int k = j;
                if (k < n
                    && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k)))))
                    ++k;
                while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                    ++k;
                const int number = rtf.mid(j, k - j).toInt();
                if (k < n && rtf.at(k) == ' ')
                    ++k;
                static const QList<QByteArray> destinations { "fonttbl", "colortbl", "stylesheet",
                    "info", "pict", "header", "footer" };
                if (destinations.contains(word))
                    skip = true;
                else if (!skip && (word == "par" || word == "line"))
                    out += QLatin1Char('\n');
                else if (!skip && word == "tab")
                    out += QLatin1Char('\t');
                else if (word == "u") {
                    if (!skip)
                        out += QChar(char16_t(number < 0 ? number + 65536 : number));
                    // The character after \u is the fallback for readers without Unicode.
                    if (k < n && rtf.at(k) != '\\' && rtf.at(k) != '{' && rtf.at(k) != '}')
                        ++k;
                }
                // i stops one before k because the loop's ++i moves it onto k.
                i = k - 1;
            }
        } else if (c != '\r' && c != '\n' && !skip) {
            out += QLatin1Char(c);
        }
    }
    return out;
}

QByteArray TFHelp::plainTextToRtf(const QString &text)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1254 ";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            rtf += '\\';
            rtf += char(u);
        } else if (u == u'\n') {
            rtf += "\\par\r\n";
        } else if (u == u'\t') {
            rtf += "\\tab ";
        } else if (u < 0x80) {
            rtf += char(u);
        } else {
            // Signed 16-bit, as RTF readers expect; "?" for readers without Unicode.
            rtf += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    rtf += '}';
    return rtf;
}

// The editor is cleared first, so a failed open shows an empty page. The RTF signature is tested
// on the raw bytes; other content is decoded as UTF-8 or Windows-1254, and HTML is chosen by
// Qt::mightBeRichText. RTF is shown as plain text, so its formatting is not kept, and a save
// builds a new RTF from the text.
TFHelp::PageFormat TFHelp::loadInto(QTextEdit *edit, const QString &path)
{
    edit->clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return PageFormat::Plain; // a missing page is an empty page
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("{\\rtf")) {
        edit->setPlainText(rtfToPlainText(bytes));
        return PageFormat::Rtf;
    }
    const QString text = sys::decodeUtf8OrWindows1254(bytes);
    if (Qt::mightBeRichText(text)) {
        edit->setHtml(text);
        return PageFormat::Html;
    }
    edit->setPlainText(text);
    return PageFormat::Plain;
}

// HTML and plain pages are written as UTF-8, even when they were read as Windows-1254. QSaveFile
// replaces the target only on commit, so a failed write leaves the old file in place. The message
// names the file, and the details give the native path and the system's reason.
bool TFHelp::saveFrom(QTextEdit *edit, const QString &path, PageFormat format)
{
    QString error, details;
    if (path.isEmpty()) {
        error = QStringLiteral("Yardım dosyasının adı geçersiz.");
    } else {
        QByteArray bytes;
        switch (format) {
        case PageFormat::Html:
            bytes = edit->toHtml().toUtf8();
            break;
        case PageFormat::Rtf:
            bytes = plainTextToRtf(edit->toPlainText());
            break;
        case PageFormat::Plain:
            bytes = edit->toPlainText().toUtf8();
            break;
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
            // The help folder and the system's reason are details.
            error = QStringLiteral("%1 kaydedilemedi.").arg(QFileInfo(path).fileName());
            details = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        }
    }
    if (error.isEmpty())
        return true;
    ui::showDetailedMessage(
        ui::MsgKind::Error, error, details, RunningProgramName + QStringLiteral(" Message"));
    return false;
}

bool TFHelp::saveIfEdited(QTextEdit *edit, const QString &path, PageFormat format)
{
    // An unedited page is what its file holds; writing it again could only lose something.
    if (!edit->document()->isModified())
        return true;
    if (!saveFrom(edit, path, format))
        return false;
    // The flag is cleared only after a successful write, so after a failed save LeaveNotes asks
    // again.
    edit->document()->setModified(false);
    return true;
}

// Every show reloads both pages, so edits left after reject are dropped, and the manual is made
// read-only again. The modified flags are cleared after loading so that the loaded text counts as
// unedited.
void TFHelp::FormShow()
{
    TFormML::FormShow();
    m_manualFormat = loadInto(HelpText, manualPath());
    HelpText->setReadOnly(true);
    m_notesFormat = loadInto(KullaniciText, notesPath());
    KullaniciText->document()->setModified(false);
    HelpText->document()->setModified(false);
    PageControl1->setCurrentIndex(0);
}

// One confirmation covers both pages. The manual is written only while editable, and the notes
// only when edited; without FSDM nothing is saved.
void TFHelp::KaydetClick()
{
    if (!FSDM || !FSDM->ConfirmMsg(QStringLiteral("Değişiklikler Kaydedilecektir; Emin misiniz ?")))
        return;
    if (!HelpText->isReadOnly())
        saveIfEdited(HelpText, manualPath(), m_manualFormat);
    saveIfEdited(KullaniciText, notesPath(), m_notesFormat);
}

void TFHelp::Yazlabilir1Click()
{
    // The manual is shared by every user: editing it takes the system password.
    if (FSDM && FSDM->AskSystemPassword())
        HelpText->setReadOnly(false);
}

// Unedited notes return true without asking. Without FSDM, or when the user declines, the result
// is false and the edits stay on screen.
bool TFHelp::LeaveNotes()
{
    if (!KullaniciText->document()->isModified())
        return true;
    if (!FSDM
        || !FSDM->ConfirmMsg(QStringLiteral("Kullanıcı Notlarında Yaptığınız Değişiklikler "
                                            "Kaydedilecektir; Emin misiniz ?")))
        return false;
    return saveIfEdited(KullaniciText, notesPath(), m_notesFormat);
}

void TFHelp::BtnKapatClick()
{
    // The viewer stays visible when the notes could not be left.
    if (LeaveNotes())
        hide();
}

void TFHelp::FormClose()
{
    // The viewer is kept for the whole run; closing only hides it.
}

// The viewer is hidden without asking; unsaved edits stay in the editors until the next FormShow
// reloads them.
void TFHelp::reject()
{
    hide();
}
