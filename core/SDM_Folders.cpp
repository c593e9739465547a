/*
 * Resolves, and creates on demand, folders under the program folder, and holds small file, form
 * and grid helpers built on them. GetProgramFolder is the hub, and the named getters pass it a
 * fixed name. It splits the name into parts and maps each part to a known spelling or to a folder
 * that already exists. It makes the first private folder on the path with sys::makePrivateFolder
 * and then creates the whole path. LoadComboItems and EnsureLanguageFile use it to seed files in
 * OPT and in language folders through CopyFileStream. CopyFileStream writes through QSaveFile, so
 * a failed copy leaves the destination as it was.
 */
#include "core/SDM.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/AmountInWordsTr.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include "platform/sys/PrivateFile.h"

#include <QSaveFile>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <QWidget>

#include <cmath>
#include <stdexcept>

namespace {

// Folder names as the station spells them; another spelling of one of them is the same folder.
const QStringList KnownFolders
    = { "MNU", "RPR", "FR3", "FRF", "RPRTSR", "TSR", "DBSQL", "OPT", "EXPORT", "Errors", "Actions",
          "Tnm", "Users", "BELGELER", "Lng", "LOGO", "Temp", "Text", "Help" };

// A known name wins first, so "export" becomes "EXPORT" even if a folder "export" already exists
// on disk. Otherwise the first entry of parent, the path built so far, that matches without regard
// to case is used. Failing both, the part is kept as given.
QString canonicalPart(const QString &part, const QString &parent)
{
    for (const QString &known : KnownFolders)
        if (known.compare(part, Qt::CaseInsensitive) == 0)
            return known;
    // An existing folder of another case is the one meant.
    const QStringList existing = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : existing)
        if (e.compare(part, Qt::CaseInsensitive) == 0)
            return e;
    return part;
}

// Folders whose files hold guests' names or what users did: for the station's account only.
bool isPrivateFolder(const QString &part)
{
    // The callers pass the canonical spelling, but the test ignores case as well.
    static const QStringList names = { "EXPORT", "Errors", "Actions", "Users", "Temp" };
    return names.contains(part, Qt::CaseInsensitive);
}

} // namespace

// Returns an absolute path that always ends in '/'. Example: "Users\\ali" gives parts "Users" and
// "ali"; base/Users/ is made private, then mkpath creates base/Users/ali/. An empty name returns
// the program folder itself. A "." or ".." part, or a folder that can't be made, throws FileError.
QString TFSDM::GetProgramFolder(const QString &name)
{
    QString path = ProgramFolderPath();
    // The trailing slash lets each part be appended with a plain concatenation.
    if (!path.endsWith(u'/'))
        path += u'/';
    QString relative = name;
    // Backslashes count as separators, so Windows-style names resolve to the same folders.
    relative.replace(u'\\', u'/');
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    bool isPrivate = false;
    for (const QString &part : parts) {
        // Refusing dot parts keeps every result inside the program folder.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            throw errors::FileError(QStringLiteral("Geçersiz klasör adı: %1").arg(name), name);
        const QString canonical = canonicalPart(part, path);
        path += canonical + u'/';
        // Only the first private folder on the path goes through makePrivateFolder. Folders below
        // it are created by mkpath inside it, and the flag stops further calls.
        if (!isPrivate && isPrivateFolder(canonical)) {
            isPrivate = true;
            if (!sys::makePrivateFolder(path))
                throw errors::FileError(
                    QStringLiteral("Klasör oluşturulamadı: %1").arg(path), path);
        }
    }
    // mkpath also succeeds when the whole path already exists.
    if (!QDir().mkpath(path))
        throw errors::FileError(QStringLiteral("Klasör oluşturulamadı: %1").arg(path), path);
    return path;
}

QString TFSDM::GetRprFolder()
{
    return GetProgramFolder(RprFolderName);
}

QString TFSDM::GetFr3Folder()
{
    return GetProgramFolder(Fr3FolderName);
}

QString TFSDM::GetFrfFolder()
{
    return GetProgramFolder(FrfFolderName);
}

QString TFSDM::GetRprTsrFolder()
{
    return GetProgramFolder(QStringLiteral("RPRTSR"));
}

QString TFSDM::GetTsrFolder()
{
    return GetProgramFolder(QStringLiteral("TSR"));
}

QString TFSDM::GetDbSqlFolder()
{
    return GetProgramFolder(QStringLiteral("DBSQL"));
}

QString TFSDM::GetOptFolder()
{
    return GetProgramFolder(QStringLiteral("OPT"));
}

QString TFSDM::GetExportFolder()
{
    return GetProgramFolder(QStringLiteral("EXPORT"));
}

// Stores the window state (0 normal, 1 minimized, 2 maximized) and the geometry under the form's
// class name. It tries an UPDATE first and inserts only when no row changed. A null form is
// ignored.
void TFSDM::FormBoyutlariniKaydet(QWidget *form)
{
    if (!form)
        return;
    // The key is the class name, so every instance of a form class shares one row.
    const QString name = QString::fromLatin1(form->metaObject()->className());
    int state = 0;
    if (form->isMinimized())
        state = 1;
    else if (form->isMaximized())
        state = 2;
    const QRect g = form->geometry();
    // The UPDATE binds sizes then name, and the INSERT binds name then sizes, so this one list
    // serves both.
    const QVariantList sizes = { state, g.width(), g.height(), g.left(), g.top() };
    // Class names are plain ASCII, so UPPER on both sides matches as the server's collation does.
    const int updated = DB->execute(
        QStringLiteral("UPDATE FORMLAR SET WSTATE=?,WIDTH=?,HEIGHT=?,FLEFT=?,FTOP=? WHERE "
                       "UPPER(FORMADI)=UPPER(?)"),
        sizes + QVariantList { name });
    // Zero changed rows means this form has no row yet.
    if (updated == 0)
        DB->execute(QStringLiteral("INSERT INTO FORMLAR (FORMADI,WSTATE,WIDTH,HEIGHT,FLEFT,FTOP) "
                                   "VALUES (?,?,?,?,?,?)"),
            QVariantList { name } + sizes);
}

// Fills the combo from a text list in OPT. The name defaults to the combo's objectName plus
// ".txt", and ".txt" is added when missing (e.g. "Sehir" becomes "Sehir.txt", while "a.TXT" is
// kept). If the list can't be opened for reading, the combo's current items are written to it
// instead.
void TFSDM::LoadComboItems(QComboBox *combo, const QString &fileName)
{
    if (!combo)
        return;
    QString name = fileName.isEmpty() ? combo->objectName() + QStringLiteral(".txt") : fileName;
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name += QStringLiteral(".txt");
    // Any folder part is dropped, so the list is always the one in OPT.
    name = QFileInfo(name).fileName();
    const QString target = GetOptFolder() + name;
    const QString beside = ProgramFolderPath() + name;
    // A list in the program folder is copied only while OPT has none, so an edited OPT list is
    // never overwritten. A failed copy throws out of this method.
    if (!QFileInfo::exists(target) && QFileInfo::exists(beside))
        CopyFileStream(beside, target);

    QFile file(target);
    if (file.open(QIODevice::ReadOnly)) {
        // Lists written by the Windows programs are in their code page.
        const QString text = sys::decodeUtf8OrWindows1254(file.readAll());
        // "a\nb\n" splits into "a", "b" and "", and the trailing empty piece is removed. An empty
        // file leaves no items, so the combo ends up cleared.
        QStringList items = text.split(u'\n');
        if (text.isEmpty() || text.endsWith(u'\n'))
            items.removeLast(); // the last line's end, not an empty item
        // Removes the '\r' of CRLF line ends.
        for (QString &item : items)
            if (item.endsWith(u'\r'))
                item.chop(1);
        combo->clear();
        combo->addItems(items);
        return;
    }
    // No list yet: the control's own items start the file.
    QSaveFile out(target);
    // If the file can't be written, the combo simply keeps its own items.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream stream(&out);
    for (int i = 0; i < combo->count(); ++i)
        stream << combo->itemText(i) << '\n';
    stream.flush();
    // The target appears only after commit, with every line written.
    out.commit();
}

// Copies a file into the folder for the user's language, e.g. folder "RPR" and language "de" give
// RPR_de/. Nothing happens when translation is off or the code is not 2 or 3 letters. An existing
// target is never replaced. The source is the copy in folder_en if there is one, otherwise the
// base folder's copy; if neither exists, nothing is copied. Each folder resolved here is also
// created.
void TFSDM::EnsureLanguageFile(const QString &file, const QString &folder)
{
    if (!TranslationOn)
        return;
    const QString language = UserLanguage.toLower();
    // The code becomes part of a folder name: only a plain language code may.
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
    if (!code.match(language).hasMatch())
        return;
    // The file may carry a path with either separator; only its name is used.
    const QString name = QFileInfo(QString(file).replace(u'\\', u'/')).fileName();
    const QString target = GetProgramFolder(folder + u'_' + language) + name;
    if (QFileInfo::exists(target))
        return;
    QString source;
    // For "en" the _en folder is the target itself, so it is not read as a source.
    if (language != QLatin1String("en")) {
        const QString english = GetProgramFolder(folder + QStringLiteral("_en")) + name;
        if (QFileInfo::exists(english))
            source = english;
    }
    if (source.isEmpty())
        source = GetProgramFolder(folder) + name;
    if (QFileInfo::exists(source))
        CopyFileStream(source, target);
}

// Keeps the folder part as written and uppercases the name and the new extension. The extension is
// appended right after the stem, so it must carry its own dot: "c:\\a\\rapor.fr3" with ".pdf"
// gives "c:\\a\\RAPOR.PDF". A name without a dot is returned uppercased and gets no extension.
QString TFSDM::ReplaceFileExtension(const QString &file, const QString &extension)
{
    // With no separator slash is -1, so the folder is empty and the name is the whole string.
    const int slash = int(qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')));
    const QString folder = file.left(slash + 1);
    const QString name = file.mid(slash + 1).toUpper();
    const int dot = int(name.lastIndexOf(u'.'));
    if (dot < 0)
        return folder + name;
    return folder + name.left(dot) + extension.toUpper();
}

// Copies in 64 KiB blocks and throws FileError if opening, reading, writing or committing fails.
// The destination is replaced only at commit.
void TFSDM::CopyFileStream(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw errors::FileError(
            QStringLiteral("Dosya açılamadı: %1 (%2)").arg(source, in.errorString()), source);
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw errors::FileError(
            QStringLiteral("Dosya oluşturulamadı: %1 (%2)").arg(destination, out.errorString()),
            destination);
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // read gives -1 on error and 0 at end; a short write counts as a failure.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            const QString reason = n < 0 ? in.errorString() : out.errorString();
            // Discards the partly written temporary file, so the destination keeps its old
            // contents.
            out.cancelWriting();
            throw errors::FileError(QStringLiteral("Dosya kopyalanamadı: %1 -> %2 (%3)")
                                        .arg(source, destination, reason),
                destination);
        }
        // End of file is tested after the error test, so a zero-length read writes nothing.
        if (n == 0)
            break;
    }
    if (!out.commit())
        throw errors::FileError(QStringLiteral("Dosya kopyalanamadı: %1 -> %2 (%3)")
                                    .arg(source, destination, out.errorString()),
            destination);
}

bool TFSDM::OpenInNotepad(const QString &file)
{
    // The editor is the desktop's handler of the file; no shell line is ever built.
    return sys::openFile(file);
}

bool TFSDM::RunCalculator()
{
    const QString program = ReadDatabaseIni(QStringLiteral("Programlar"),
        QStringLiteral("Hesap Makinesi"), QStringLiteral("gnome-calculator"));
    // The setting may carry spaces around the program name.
    return sys::startProgram(program.trimmed());
}

QString TFSDM::AskText(const QString &heading)
{
    // The question window refuses an empty answer itself and stays open for another.
    return openers::AskText(heading);
}

double TFSDM::GirilenRakamiGetir(const QString &message)
{
    // The pad reads the number in the station's format ("1.234,5" with Turkish settings).
    return openers::AskNumber(message);
}

QString TFSDM::AmountInWords(double amount)
{
    // The amount is taken to six decimals (what the user typed, without binary noise: 2.675 is
    // stored as 2.67499...) and rounded once to whole kuruş, halves away from zero.
    const qint64 cents = std::llround(std::round(amount * 1e6) / 1e4);
    const qint64 lira = cents / 100;
    const qint64 kurus = cents % 100;
    QString text = sys::AmountInWordsTr(double(lira)) + QStringLiteral(" TL");
    // Zero kuruş adds no " KR" part, so the result is "<lira words> TL" alone.
    if (kurus > 0)
        text += QStringLiteral("-") + sys::AmountInWordsTr(double(kurus)) + QStringLiteral(" KR");
    text = text.trimmed();
    // The Turkish locale makes a leading "i" the dotted capital "İ".
    if (!text.isEmpty())
        text[0] = QLocale(QLocale::Turkish).toUpper(text.left(1)).at(0);
    return text;
}

// Rows with even record numbers get a light grey background and odd ones the palette's base
// colour. Selected cells are left as they are, so the selection colour shows. The text is then
// drawn by a temporary QStyledItemDelegate with the adjusted option.
void TFSDM::DrawStripedGridCell(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int recordNumber)
{
    QStyleOptionViewItem cell(option);
    if (!(option.state & QStyle::State_Selected)) {
        const QColor background = recordNumber % 2 == 0 ? QColor(0xE6, 0xE6, 0xE6)
                                                        : option.palette.color(QPalette::Base);
        painter->fillRect(option.rect, background);
        cell.backgroundBrush = background;
        cell.palette.setColor(QPalette::Text, option.palette.color(QPalette::WindowText));
    }
    QStyledItemDelegate delegate;
    delegate.paint(painter, cell, index);
}

QString TFSDM::GetCompanyTitle()
{
    return {}; // only other modules of the family read a title from OTEL
}
