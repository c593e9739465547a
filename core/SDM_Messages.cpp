/*
 * Shows messages, errors and questions through the ui presenter, and formats and translates
 * message texts. Error paths end in ShowErrorMsg(message, details), which shows the window and
 * then throws ui::SilentAbort. Callers rethrow that type, so an error already shown stops the flow
 * without a second message. When "Error Mesajlarini Kaydet" is "1", the default, ShowFailure and
 * the exception form of ShowErrorMsg write message and details to the error log before showing.
 * FilledMessage and TranslateFmt translate a format and fill it with FormatText, falling back to
 * the Turkish text when a translation does not fit the arguments.
 */
#include "core/SDM.h"

#include "core/LanguageDictionary.h"
#include "core/Openers.h"
#include "platform/db/Error.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Used wherever a message comes in empty.
const QString AbortText = QStringLiteral("Program Akışı Durduruldu");

// The message window's caption: the program name (empty in this station) and " Message".
QString messageCaption()
{
    return RunningProgramName + QStringLiteral(" Message");
}

// Returns the first top-level widget with that object name, or nullptr.
QWidget *topLevelNamed(const QString &name)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Panels of a status bar are its labels, in the order they were added.
bool setStatusPanel(QWidget *window, const QString &text, int index)
{
    if (!window)
        return false;
    // Only a status bar whose object name is "SB" is used.
    auto *bar = window->findChild<QStatusBar *>(QStringLiteral("SB"));
    if (!bar)
        return false;
    const auto panels = bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    // A bar without label panels shows index 0 as its temporary message.
    if (panels.isEmpty() && index == 0) {
        bar->showMessage(text);
    } else if (index >= 0 && index < panels.size()) {
        panels.at(index)->setText(text);
    } else {
        return false; // an index out of range is ignored
    }
    // Repainting at once lets the text appear during long work that does not return to the event
    // loop.
    bar->repaint();
    return true;
}

} // namespace

// Never returns: ShowErrorMsg throws SilentAbort after the window is shown.
void TFSDM::ShowErrorAndAbort(const QString &message)
{
    ShowErrorMsg(message.isEmpty() ? AbortText : message);
}

// Example: "%d kayıt" with {3} gives "3 kayıt" unless a fitting translation differs from the
// format.
QString TFSDM::FilledMessage(const QString &message, const QVariantList &args)
{
    // The dictionary holds the format, never one filled text: translate first, then fill. As in
    // the message window, a message without an entry (its folded key comes back) or with a
    // translation that does not fit the arguments is shown in Turkish.
    const QString format = message.isEmpty() ? AbortText : message;
    QString shown = FormatText(format, args);
    if (TranslationOn) {
        const QString translation = TranslateOrKeep(format, true);
        if (FoldTurkishLetters(translation).toUpper() != FoldTurkishLetters(format).toUpper()
            && FormatFitsArguments(translation, args))
            shown = FormatText(translation, args);
    }
    return shown;
}

void TFSDM::ShowErrorFmtAndAbort(const QString &message, const QVariantList &args)
{
    ShowErrorMsg(FilledMessage(message, args));
}

void TFSDM::ShowErrorFmtAndAbort(
    const QString &message, const QVariantList &args, const std::exception &error)
{
    ShowErrorMsg(FilledMessage(message, args), error);
}

void TFSDM::ShowErrorMsg(const QString &message, const QString &details)
{
    ui::showDetailedMessage(ui::MsgKind::Error, message, details, messageCaption());
    // Thrown only after the message window has been shown.
    throw ui::SilentAbort(message);
}

void TFSDM::ShowErrorMsg(
    const QString &message, const std::exception &error, const QString &statement)
{
    // Details are built first so that both the log and the window get them.
    const QString details = FailureDetails(error, statement, message);
    if (ReadConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Kaydet"),
            QStringLiteral("1"))
        == QLatin1String("1"))
        WriteErrorLog(details.isEmpty() ? message : message + QLatin1Char(' ') + details);
    ShowErrorMsg(message, details);
}

void TFSDM::ShowMsg(const QString &message)
{
    ui::showMessage(ui::MsgKind::Information, message, messageCaption());
}

void TFSDM::ShowFailure(
    int kind, const QString &message, const std::exception &error, const QString &statement)
{
    ShowFailure(kind, message, FailureDetails(error, statement, message));
}

// Unlike ShowErrorMsg, this returns after showing and throws nothing.
void TFSDM::ShowFailure(int kind, const QString &message, const QString &details)
{
    if (ReadConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Kaydet"),
            QStringLiteral("1"))
        == QLatin1String("1"))
        WriteErrorLog(details.isEmpty() ? message : message + QLatin1Char(' ') + details);
    ui::showDetailedMessage(ui::MsgKind(kind), message, details, messageCaption());
}

void TFSDM::ShowDetailedMsg(const QString &message, const QString &details)
{
    // Without details a plain information box is shown.
    if (details.isEmpty())
        ShowMsg(message);
    else
        ShowFailure(int(ui::MsgKind::Information), message, details);
}

void TFSDM::ShowFailureMsg(
    const QString &message, const std::exception &error, const QString &statement)
{
    ShowFailure(int(ui::MsgKind::Error), message, error, statement);
}

void TFSDM::ShowCaughtFailure(const std::exception &error)
{
    // Without the FSDM instance the message is shown directly and nothing is logged.
    if (FSDM)
        FSDM->ShowFailureMsg(FailureInWords(error), error);
    else
        ui::showDetailedMessage(ui::MsgKind::Error, FailureInWords(error), FailureDetails(error));
}

void TFSDM::ShowMsg(const QString &message, const std::exception &error, const QString &statement)
{
    ShowFailure(int(ui::MsgKind::Information), message, error, statement);
}

void TFSDM::ShowWarningMsg(
    const QString &message, const std::exception &error, const QString &statement)
{
    ShowFailure(int(ui::MsgKind::Warning), message, error, statement);
}

void TFSDM::ShowWarningMsg(const QString &message)
{
    ui::showMessage(ui::MsgKind::Warning, message, messageCaption());
}

bool TFSDM::ConfirmMsg(const QString &question)
{
    const int answer = ui::showMessage(
        ui::MsgKind::Confirmation, question, messageCaption(), { mrYes, mrNo }, mrYes);
    // OK counts as yes as well.
    return answer == mrYes || answer == mrOk;
}

bool TFSDM::AskYesNoCancel(const QString &question)
{
    // The platform's box under the application's title; the question is shown as given.
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Confirmation;
    request.caption = QGuiApplication::applicationDisplayName();
    request.text = question;
    request.buttons = { mrYes, mrNo, mrCancel };
    request.defaultButton = mrYes;
    request.platformBox = true;
    // No and Cancel both give false; only Yes gives true.
    return ui::presenter()->present(request) == mrYes;
}

void TFSDM::SetStatusText(const QString &text, int index)
{
    // The first panel stays blank while the interface is translated.
    const QString shown = (index == 0 && TranslationOn) ? QString() : text;
    // Both main windows are updated; one that is missing is skipped.
    try {
        setStatusPanel(topLevelNamed(QStringLiteral("FMain")), shown, index);
        setStatusPanel(topLevelNamed(QStringLiteral("FMainS")), shown, index);
    } catch (...) {
        // A status text is never worth stopping the caller for.
    }
}

QString TFSDM::TranslateOrKeep(const QString &text, bool isMessage)
{
    const QString translated = LookupTranslation(text, isMessage);
    // A blank or whitespace-only translation keeps the original text.
    return translated.trimmed().isEmpty() ? text : translated;
}

QString TFSDM::TranslateFmt(const QString &format, const QVariantList &args, bool isMessage)
{
    // A translation comes from the database and may not fit the arguments; the Turkish text does.
    const QString translated = TranslateOrKeep(format, isMessage);
    // Example: if "%s kayıt" translates to "%d records" and the argument does not suit it, the
    // Turkish format is filled instead.
    if (translated != format && !FormatFitsArguments(translated, args))
        return FormatText(format, args);
    return FormatText(translated, args);
}

// Fills a printf-like format. An index sets the next argument, and later items go on from it:
// "%1:s-%0:d" with {5, "a"} gives "a-5". "%5.3d" with 7 gives "  007". "%-4s|" with "ab" gives "ab
// |". Missing arguments format as 0 or as an empty string.
QString TFSDM::FormatText(const QString &format, const QVariantList &args)
{
    QString out;
    int next = 0;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        // "%%" writes one literal percent sign.
        if (i + 1 < n && format.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // "%" [index ":"] ["-"] [width] ["." precision] type
        int j = i + 1;
        auto readNumber = [&](int &value) {
            const int start = j;
            while (j < n && format.at(j).isDigit())
                ++j;
            if (j == start)
                return false;
            value = format.mid(start, j - start).toInt();
            return true;
        };
        int number = -1;
        const int save = j;
        // Digits followed by ':' form an index; otherwise j is rewound and the digits are read
        // again as a width.
        if (readNumber(number) && j < n && format.at(j) == u':')
            next = number, ++j;
        else
            j = save;
        bool left = false;
        if (j < n && format.at(j) == u'-')
            left = true, ++j;
        int width = 0;
        readNumber(width);
        int precision = -1;
        // A '.' with no digits after it means precision 0.
        if (j < n && format.at(j) == u'.') {
            ++j;
            precision = 0;
            readNumber(precision);
        }
        // "50%" stays "50%", and so does an unfinished item such as "%5" at the end.
        if (j >= n) { // a lone "%" at the end stays as written
            out += format.mid(i);
            break;
        }
        const QChar type = format.at(j).toLower();
        // An index beyond the list gives a null QVariant, which formats as 0 or as an empty
        // string.
        const QVariant arg = next < args.size() ? args.at(next) : QVariant();
        ++next;
        QString piece;
        switch (type.unicode()) {
        case 'd':
            piece = QString::number(arg.toLongLong());
            // The precision pads digits after the sign: -7 with ".3" gives "-007".
            if (precision > 0) {
                const bool negative = piece.startsWith(u'-');
                QString digits = negative ? piece.mid(1) : piece;
                digits = digits.rightJustified(precision, u'0');
                piece = negative ? u'-' + digits : digits;
            }
            break;
        case 'u':
            piece = QString::number(arg.toULongLong());
            break;
        case 'x':
            piece = QString::number(arg.toLongLong(), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, u'0');
            break;
        case 'f':
        case 'm':
            // f and m default to 2 decimals.
            piece = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'n':
            // The C locale keeps the decimal point as '.' whatever the user's settings.
            piece = QLocale::c().toString(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'e':
            // 15 digits by default, and the exponent letter is uppercased.
            piece = QString::number(arg.toDouble(), 'e', precision < 0 ? 15 : precision).toUpper();
            break;
        case 'g':
            piece = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
            break;
        case 's':
            piece = arg.toString();
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        // "%q" stays "%q", and decrementing next gives the argument back to the following item.
        default: // not a format item: keep it as written
            out += format.mid(i, j - i + 1);
            i = j;
            --next;
            continue;
        }
        // Width pads with spaces and never cuts the piece.
        out += left ? piece.leftJustified(width) : piece.rightJustified(width);
        i = j;
    }
    return out;
}

QSize TFSDM::AverageCharSize(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width is taken over the 52 letters; the height is the font's line height.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

// Modal dialog that asks for a replacement text and the replace-all choice. Cancel returns false
// and leaves text and replaceAll as they were. OK stores both and returns true. The layout uses
// dialog units: with an average character 8 pixels wide, dx(164) is 328 pixels.
bool TFSDM::AskReplaceText(
    const QString &caption, const QString &prompt, QString &text, bool &replaceAll)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("ReplaceTextDialog"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(
        (dialog.windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);

    // Dialog units: a quarter of the average character width, an eighth of its height.
    const QSize units = AverageCharSize(dialog.font());
    auto dx = [&](int v) { return v * units.width() / 4; };
    auto dy = [&](int v) { return v * units.height() / 8; };

    auto *label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    label->setFixedWidth(dx(164));
    label->adjustSize();
    label->move(dx(8), dy(8));

    auto *edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    // Input is limited to 255 characters.
    edit->setMaxLength(255);
    edit->setGeometry(dx(8), label->geometry().bottom() + 5, dx(164), edit->sizeHint().height());
    edit->selectAll();

    auto *check = new QCheckBox(QStringLiteral("Tüm aynı kelimeleri değiştir."), &dialog);
    check->setObjectName(QStringLiteral("ReplaceAll"));
    check->setGeometry(dx(8), edit->geometry().bottom() + 5, dx(164), check->sizeHint().height());

    const int buttonTop = check->geometry().bottom() + 15;
    auto *ok = new QPushButton(QStringLiteral("Tamam"), &dialog);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(dx(38), buttonTop, dx(50), dy(14));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("İptal"), &dialog);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(dx(92), buttonTop, dx(50), dy(14));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    // The height follows the buttons, which follow the wrapped prompt, so a long prompt makes a
    // taller dialog.
    dialog.setFixedSize(dx(180), buttonTop + dy(14) + 13);
    if (QScreen *screen = dialog.screen())
        dialog.move(screen->geometry().center() - dialog.rect().center());
    edit->setFocus();

    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    replaceAll = check->isChecked();
    return true;
}

// Appends a timestamped line to a memo on FMain only. An error goes to mmoSQLError when PCMain's
// second page is current, and to mmoSQL otherwise. Nothing happens when the window or the memo is
// missing.
void TFSDM::SqlMonitorTrace(const QString &text, bool isError)
{
    if (!SqlMonitorOn)
        return;
    QWidget *main = topLevelNamed(QStringLiteral("FMain"));
    if (!main)
        return;
    QString memoName = QStringLiteral("mmoSQL");
    if (isError) {
        auto *pages = main->findChild<QTabWidget *>(QStringLiteral("PCMain"));
        if (pages && pages->currentIndex() == 1)
            memoName = QStringLiteral("mmoSQLError");
    }
    auto *memo = main->findChild<QPlainTextEdit *>(memoName);
    if (!memo)
        return;
    // The memo is cleared after 5000 lines so that it can't grow without bound.
    if (memo->blockCount() > 5000)
        memo->clear();
    memo->appendPlainText(
        sys::Clock::now().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" : ") + text);
}
