#include "platform/ini/IniFile.h"
#include "platform/sys/CodePage.h"

#include "tests/support/TempProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(IniFile, RoundTripKeepsTurkishKeysBlanksAndOrder)
{
    TempProgramFolder folder;
    const QString path = folder.filePath("Database.Ini");
    {
        ini::IniFile f(path);
        f.writeString("Database", str("Veri Tabanı Dosyası"), str("C:\\Otel\\Şirket.mdb"));
        f.writeString("Database", "SQL Server 2000", "1");
        f.writeString("SQL Server Params", "Server Name", "sqlite:DBSQL");
        f.writeString("Otel", str("Otel Adı"), str("Çınar Işıklı Öğün"));
        f.writeString("Database", "Login Prompt", "0"); // new key in the first section
        f.writeString("Database", "SQL Server 2000", "0"); // rewrite keeps the key's place
    }
    ini::IniFile again(path);
    EXPECT_EQ(
        again.readString("Database", str("Veri Tabanı Dosyası")), str("C:\\Otel\\Şirket.mdb"));
    EXPECT_EQ(again.readString("Otel", str("Otel Adı")), str("Çınar Işıklı Öğün"));
    EXPECT_EQ(again.readSections(), QStringList({ "Database", "SQL Server Params", "Otel" }));
    EXPECT_EQ(again.readSection("Database"),
        QStringList({ str("Veri Tabanı Dosyası"), "SQL Server 2000", "Login Prompt" }));
    EXPECT_EQ(
        again.readSectionValues("SQL Server Params"), QStringList({ "Server Name=sqlite:DBSQL" }));
    // Written as UTF-8 text a person can read and edit.
    EXPECT_EQ(folder.readFile("Database.Ini"),
        QByteArray("[Database]\n"
                   "Veri Tabanı Dosyası=C:\\Otel\\Şirket.mdb\n"
                   "SQL Server 2000=0\n"
                   "Login Prompt=0\n"
                   "[SQL Server Params]\n"
                   "Server Name=sqlite:DBSQL\n"
                   "[Otel]\n"
                   "Otel Adı=Çınar Işıklı Öğün\n"));
}

TEST(IniFile, SectionsAndKeysMatchWithoutCase)
{
    TempProgramFolder folder;
    const QString path = folder.writeFile("a.ini",
        str("[Database]\n"
            "Server Name=HOTEL\\DARVOSQL\n"
            "Veri Tabanı Dosyası=otel.sqlite\n")
            .toUtf8());
    ini::IniFile f(path);
    struct Case
    {
        const char *section, *key, *expected;
    } cases[] = {
        { "DATABASE", "server name", "HOTEL\\DARVOSQL" },
        { "database", "SERVER NAME", "HOTEL\\DARVOSQL" },
        { "Database", "VERİ TABANI DOSYASI", "otel.sqlite" },
        { "Database", "VERI TABANI DOSYASI", "otel.sqlite" },
        { "Database", "veri tabanı dosyası", "otel.sqlite" },
        { " Database ", "  Server Name ", "HOTEL\\DARVOSQL" },
        { "Database", "Server", "<default>" },
        { "Otel", "Server Name", "<default>" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.readString(str(c.section), str(c.key), "<default>"), str(c.expected))
            << c.section << " / " << c.key;

    // Writing through another spelling changes the one key and keeps its stored spelling.
    f.writeString("DATABASE", "SERVER NAME", "other");
    EXPECT_EQ(f.readSectionValues("Database"),
        QStringList({ "Server Name=other", str("Veri Tabanı Dosyası=otel.sqlite") }));
    EXPECT_TRUE(f.sectionExists("dataBASE"));
    EXPECT_TRUE(f.valueExists("database", "server name"));
    EXPECT_FALSE(f.valueExists("database", "server"));
}

TEST(IniFile, ReadsWindowsFilesAndKeepsTheirLineEndsAndStrayLines)
{
    const QByteArray cp1254 = sys::encode(str("[Otel]\r\n"
                                              "; yorum satırı\r\n"
                                              "Otel Adı = Güneş Işığı \r\n"
                                              "bozuk satır\r\n"
                                              "\r\n"
                                              "[Diğer]\r\n"
                                              "Şehir=İzmir\r\n"),
        "CP1254");
    const QByteArray bomUtf8 = QByteArray("\xEF\xBB\xBF")
        + str("[Otel]\n"
              "; yorum satırı\n"
              "Otel Adı=Güneş Işığı\n"
              "bozuk satır\n"
              "\n"
              "[Diğer]\n"
              "Şehir=İzmir")
              .toUtf8();
    struct Case
    {
        const char *name;
        QByteArray input;
        QByteArray expectedAfterWrite;
    } cases[] = {
        // Written back in the code page it was read in, the untouched lines as they were.
        { "cp1254 with CRLF", cp1254,
            sys::encode(str("[Otel]\r\n"
                            "; yorum satırı\r\n"
                            "Otel Adı = Güneş Işığı \r\n"
                            "Yıldız=5\r\n"
                            "bozuk satır\r\n"
                            "\r\n"
                            "[Diğer]\r\n"
                            "Şehir=İzmir\r\n"),
                "CP1254") },
        { "UTF-8 with BOM and LF, no final line end", bomUtf8,
            QByteArray("\xEF\xBB\xBF")
                + str("[Otel]\n"
                      "; yorum satırı\n"
                      "Otel Adı=Güneş Işığı\n"
                      "Yıldız=5\n"
                      "bozuk satır\n"
                      "\n"
                      "[Diğer]\n"
                      "Şehir=İzmir")
                      .toUtf8() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString path = folder.writeFile("Otel.ini", c.input);
        ini::IniFile f(path);
        EXPECT_EQ(f.readString("Otel", str("Otel Adı")), str("Güneş Işığı"));
        EXPECT_EQ(f.readString(str("DİĞER"), str("ŞEHİR")), str("İzmir"));
        EXPECT_EQ(f.readSection("Otel"), QStringList({ str("Otel Adı") }));
        // A stray line is neither a key nor lost when the file is written again.
        f.writeString("Otel", str("Yıldız"), "5");
        EXPECT_EQ(folder.readFile("Otel.ini"), c.expectedAfterWrite);
    }
}

TEST(IniFile, WindowsFileIsLeftAsItIsUntilAValueChanges)
{
    TempProgramFolder folder;
    const QByteArray cp1254 = sys::encode(str("[Başlık]\r\nListe Başlığı = Kartlar\r\n"), "CP1254");
    const QString path = folder.writeFile("Kart.tnm", cp1254);
    ini::IniFile f(path);
    f.writeString(str("Başlık"), str("Liste Başlığı"), "Kartlar");
    EXPECT_EQ(folder.readFile("Kart.tnm"), cp1254);
    // A letter the code page lacks is kept: the file becomes UTF-8 rather than lose it.
    f.writeString(str("Başlık"), str("Liste Başlığı"), str("Карты"));
    EXPECT_EQ(folder.readFile("Kart.tnm"), str("[Başlık]\r\nListe Başlığı = Карты\r\n").toUtf8());
    EXPECT_EQ(ini::IniFile(path).readString(str("Başlık"), str("Liste Başlığı")), str("Карты"));
}

// Lines a person or another program wrote, each with its own quirk; a rewrite changes only the
// line of the value written and the line added.
TEST(IniFile, RewriteKeepsEveryByteItDoesNotChange)
{
    const QByteArray odd = sys::encode(str("[Database] ; Şirket bağlantısı\r\n"), "CP1254")
        + QByteArray("  SQL Server 2000 =\t1  \r\n"
                     "\t\r\n"
                     "[SQL Server Params]\n"
                     "Server Name=sqlite:DB\n")
        // Bytes that read as "ü" in UTF-8 but are "Ã¼" in the file's code page; a byte the code
        // page leaves undefined.
        + QByteArray("Aciklama=\xC3\xBC \x81 son\r\n")
        + sys::encode(str("   [Otel]   eski başlık\r\nOtel Adı=Çınar"), "CP1254");
    struct Case
    {
        const char *name;
        const char *section;
        const char *key;
        const char *value;
        QByteArray expected;
    } cases[] = {
        { "a value in the middle", "Database", "SQL Server 2000", "0",
            QByteArray(odd).replace("=\t1  \r\n", "=\t0  \r\n") },
        { "a key after a last line without its line end", "Otel", "Yıldız", "5",
            odd + "\r\n" + sys::encode(str("Yıldız=5\r\n"), "CP1254") },
        { "a key in a section after a header with text", "Database", "Login Prompt", "0",
            QByteArray(odd).replace("=\t1  \r\n", "=\t1  \r\nLogin Prompt=0\r\n") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString path = folder.writeFile("Database.Ini", odd);
        {
            ini::IniFile f(path);
            EXPECT_EQ(f.readString("Database", "SQL Server 2000"), "1");
            f.writeString(str(c.section), str(c.key), str(c.value));
        }
        EXPECT_EQ(folder.readFile("Database.Ini"), c.expected);
        // The file still reads in its code page: the bytes after the first header keep it
        // from reading as UTF-8.
        ini::IniFile again(path);
        EXPECT_EQ(again.readString("SQL Server Params", "Aciklama").left(2), str("Ã¼"));
        EXPECT_EQ(again.readString("Otel", str("Otel Adı")), str("Çınar"));
        EXPECT_EQ(again.readString(str(c.section), str(c.key)), str(c.value));
    }
}

TEST(IniFile, MissingKeysGiveDefaultsAndWrittenBackDefaultsJoinTheirSection)
{
    TempProgramFolder folder;
    const QString path
        = folder.writeFile("Database.Ini", "[Database]\nSQL Server 2000=1\n\n[Otel]\nKod=1\n");
    ini::IniFile f(path);
    // The way the station reads a setting: a marker default tells a missing key from an empty one.
    const QString marker = "xyz123";
    EXPECT_EQ(f.readString("Database", "Login Prompt", marker), marker);
    f.writeString("Database", "Login Prompt", "");
    EXPECT_EQ(f.readString("Database", "Login Prompt", marker), QString());
    EXPECT_EQ(folder.readFile("Database.Ini"),
        QByteArray("[Database]\nSQL Server 2000=1\nLogin Prompt=\n\n[Otel]\nKod=1\n"));

    struct Case
    {
        const char *value;
        int integerDefault;
        int expectedInteger;
        bool boolDefault;
        bool expectedBool;
    } cases[] = {
        { "12", 7, 12, false, true },
        { " -3 ", 7, -3, false, true },
        { "0", 7, 0, true, false },
        { "$1F", 7, 31, false, true },
        { "0x10", 7, 16, false, true },
        { "12abc", 7, 7, true, true },
        { "", 7, 7, false, false },
        { "Evet", 7, 7, false, false },
    };
    for (const Case &c : cases) {
        f.writeString("Sayılar", "Değer", str(c.value));
        EXPECT_EQ(f.readInteger(str("Sayılar"), str("Değer"), c.integerDefault), c.expectedInteger)
            << c.value;
        EXPECT_EQ(f.readBool(str("Sayılar"), str("Değer"), c.boolDefault), c.expectedBool)
            << c.value;
    }
    EXPECT_EQ(f.readInteger("Sayılar", "Yok", 42), 42);
}

TEST(IniFile, EraseAndDeleteRemoveEveryCopyOrTheFirstMatch)
{
    TempProgramFolder folder;
    const QString path
        = folder.writeFile("a.ini", "[Liste]\nA=1\nB=2\n[Liste]\nC=3\n[Kalan]\nA=1\nA=2\n");
    ini::IniFile f(path);
    // Like the profile API, the first copy of a section or key is the one read.
    EXPECT_EQ(f.readSections(), QStringList({ "Liste", "Kalan" }));
    EXPECT_EQ(f.readString("Liste", "C", "-"), "-");
    EXPECT_EQ(f.readSectionValues("Kalan"), QStringList({ "A=1" }));
    f.deleteKey("kalan", "a");
    EXPECT_EQ(f.readString("Kalan", "A"), "2");
    f.eraseSection("LISTE");
    EXPECT_EQ(folder.readFile("a.ini"), QByteArray("[Kalan]\nA=2\n"));
}

TEST(IniFile, AnotherObjectsSaveIsSeenAndAutoSaveCanWait)
{
    TempProgramFolder folder;
    const QString path = folder.filePath("Database.Ini");
    ini::IniFile reader(path);
    EXPECT_EQ(reader.readString("Database", "Server Name", "-"), "-");

    ini::IniFile writer(path);
    writer.writeString("Database", "Server Name", "A");
    EXPECT_EQ(reader.readString("Database", "Server Name"), "A");
    writer.writeString("Database", "Server Name", "B"); // same size, within one clock tick
    EXPECT_EQ(reader.readString("Database", "Server Name"), "B");

    writer.setAutoSave(false);
    writer.writeString("Database", "Server Name", "C");
    EXPECT_EQ(reader.readString("Database", "Server Name"), "B");
    EXPECT_EQ(writer.readString("Database", "Server Name"), "C");
    writer.updateFile();
    EXPECT_EQ(reader.readString("Database", "Server Name"), "C");
}

// New objects for the same file share what was read; a file written in place by another program
// is read again, whether its time has settled (an hour old) or is within the current clock tick.
TEST(IniFile, NewObjectsSeeAFileRewrittenInPlace)
{
    TempProgramFolder folder;
    const QString path = folder.writeFile("Database.Ini", "[Database]\nServer Name=A\n");
    const auto rewrite = [&](const QByteArray &bytes, bool settle) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place: the same inode and size
        file.write(bytes);
        if (settle) {
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                QFileDevice::FileModificationTime));
        }
    };
    const auto read = [&] { return ini::IniFile(path).readString("Database", "Server Name"); };

    rewrite("[Database]\nServer Name=A\n", true);
    EXPECT_EQ(read(), "A");
    EXPECT_EQ(read(), "A");
    rewrite("[Database]\nServer Name=B\n", true);
    EXPECT_EQ(read(), "B");
    for (const char *value : { "C", "D", "E" }) {
        rewrite(QByteArray("[Database]\nServer Name=") + value + "\n", false);
        EXPECT_EQ(read(), value);
    }
}

TEST(IniFile, RefusesNamesAndValuesThatWouldReadBackAsOtherEntries)
{
    TempProgramFolder folder;
    const QString path = folder.writeFile("Database.Ini", "[Database]\nServer Name=A\n");
    ini::IniFile f(path);
    const char *const sections[] = { "", "A]B", "A\nB" };
    const char *const keys[] = { "", "A=B", "A\r\nB", "[Sql]", ";x" };
    for (const char *s : sections)
        EXPECT_THROW(f.writeString(s, "Key", "v"), ini::Error) << s;
    for (const char *k : keys)
        EXPECT_THROW(f.writeString("Database", k, "v"), ini::Error) << k;
    try {
        f.writeString("Database", "Server Name", "x\n[SQL Server Params]\nPswd=1");
        FAIL() << "a value with a line break was written";
    } catch (const ini::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
    EXPECT_EQ(folder.readFile("Database.Ini"), QByteArray("[Database]\nServer Name=A\n"));
    EXPECT_EQ(f.readString("Database", "Server Name"), "A");
}

TEST(IniFile, FailedSaveLeavesTheOldFileWhole)
{
    TempProgramFolder folder;
    const QByteArray original = "[Database]\nServer Name=HOTEL\n";
    const QString path = folder.writeFile("Database.Ini", original);
    const QString big(100000, QLatin1Char('x'));

    // The new text cannot be written completely, as on a full disk.
    {
        ini::IniFile f(path);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        bool threw = false;
        QString message;
        try {
            f.writeString("Database", "Big", big);
        } catch (const ini::Error &e) {
            threw = true;
            message = QString::fromUtf8(e.what());
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(threw);
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
    }
    EXPECT_EQ(folder.readFile("Database.Ini"), original);
    EXPECT_EQ(filesIn(folder.path()), QStringList({ "Database.Ini" }));

    // A folder the station may not write to (root may write anywhere).
    if (geteuid() != 0) {
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ini::IniFile f(path);
        EXPECT_THROW(f.writeString("Database", "Server Name", "OTHER"), ini::Error);
        QFile::setPermissions(folder.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(folder.readFile("Database.Ini"), original);
    }
}

TEST(IniFile, SaveKeepsOrSetsTheFilesPermissions)
{
    TempProgramFolder folder;
    const QString path = folder.writeFile("Database.Ini", "[Database]\n");
    const auto groupRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(path, groupRead));
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

    ini::IniFile f(path);
    f.writeString("Database", "Server Name", "A");
    EXPECT_EQ(QFile::permissions(path) & mask, groupRead);

    f.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.writeString("SQL Server Params", "Pswd Encrypted", "k");
    EXPECT_EQ(QFile::permissions(path) & mask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Rewritten by root (an installer, a service), the file still belongs to its user.
    if (geteuid() == 0) {
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        f.writeString("Database", "Server Name", "B");
        struct stat st;
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, uid_t(65534));
        EXPECT_EQ(st.st_gid, gid_t(65534));
    }
}

TEST(IniFile, AFileThatCannotBeReadIsAnErrorNotAnEmptyFile)
{
    TempProgramFolder folder;
    const QString path = folder.makeFolder("Database.Ini");
    ini::IniFile f(path);
    try {
        f.readString("Database", "Server Name");
        FAIL() << "a folder was read as an INI file";
    } catch (const ini::Error &e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path));
    }
    // A missing file reads as empty and is created by the first write.
    ini::IniFile missing(folder.filePath("Yok.ini"));
    EXPECT_EQ(missing.readString("A", "B", "d"), "d");
    missing.writeString("A", "B", "c");
    EXPECT_EQ(folder.readFile("Yok.ini"), QByteArray("[A]\nB=c\n"));
    ini::IniFile noFolder(folder.filePath("Eksik/Yok.ini"));
    EXPECT_THROW(noFolder.writeString("A", "B", "c"), ini::Error);
}

TEST(IniFile, TextHeldInMemoryReadsAsAFileAndNeverReachesOne)
{
    // A layout as a report row holds it: UTF-8 with BOM, CRLF, a Turkish key in other case.
    ini::IniFile utf8 = ini::IniFile::fromBytes(
        QByteArray("\xEF\xBB\xBF[ADET]\r\nCaption=Adet Sayısı\r\nGenişlik=80\r\n\r\n[TUTAR]\r\n"));
    EXPECT_EQ(utf8.readSections(), QStringList({ "ADET", "TUTAR" }));
    EXPECT_EQ(utf8.readString("adet", "caption"), str("Adet Sayısı"));
    EXPECT_EQ(utf8.readInteger("ADET", str("GENİŞLİK"), 0), 80);
    EXPECT_TRUE(utf8.fileName().isEmpty());
    // Bytes that are not UTF-8 are the Windows station's code page, as in a file.
    ini::IniFile cp1254 = ini::IniFile::fromBytes(sys::encode(str("[Oda]\nAdı=Işık\n"), "CP1254"));
    EXPECT_EQ(cp1254.readString(str("Oda"), str("Adı")), str("Işık"));

    ini::IniFile memory = ini::IniFile::fromBytes({});
    memory.setAutoSave(true);
    memory.writeString("Grid", "ColumnCount", "2");
    EXPECT_EQ(memory.readInteger("Grid", "ColumnCount", 0), 2);
    EXPECT_THROW(memory.updateFile(), ini::Error);
    EXPECT_EQ(memory.readInteger("Grid", "ColumnCount", 0), 2);
}

// A file marked read-only stays as it is, though its folder could take a new file in its place;
// the refusal names the file, and a later read finds the old text.
TEST(IniFile, AReadOnlyFileIsRefusedWithItsNameAndLeftAsItWas)
{
    TempProgramFolder folder;
    const QByteArray original = "[Database]\r\nServer Name=HOTEL\r\n";
    const QString path = folder.writeFile("Database.Ini", original);
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ini::IniFile f(path);
    EXPECT_EQ(f.readString("Database", "Server Name"), "HOTEL");
    try {
        f.writeString("Database", "Server Name", "OTHER");
        FAIL() << "a read-only file was written";
    } catch (const ini::Error &e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_TRUE(e.message().contains(QStringLiteral("salt okunur"))) << e.what();
    }
    EXPECT_EQ(folder.readFile("Database.Ini"), original);
    EXPECT_EQ(filesIn(folder.path()), QStringList({ "Database.Ini" }));
    EXPECT_EQ(ini::IniFile(path).readString("Database", "Server Name"), "HOTEL");

    // Writable again, the same object saves.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    f.writeString("Database", "Server Name", "OTHER");
    EXPECT_EQ(ini::IniFile(path).readString("Database", "Server Name"), "OTHER");
}

// A file whose last line ends in a lone CR: Windows reads on to the next line feed, so a
// section written after it must start on a line of its own.
TEST(IniFile, ALastLineEndingInALoneCrKeepsTheNextSectionApart)
{
    const struct
    {
        const char *name;
        QByteArray input;
        QByteArray expected;
    } cases[] = {
        { "CRLF file", "[A]\r\nx=1\r\ny=2\r", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n" },
        { "LF file", "[A]\nx=1\ny=2\r", "[A]\nx=1\ny=2\r\n[B]\nz=3\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const QString path = folder.writeFile("Son.ini", c.input);
        {
            ini::IniFile f(path);
            f.writeString("B", "z", "3");
        }
        EXPECT_EQ(folder.readFile("Son.ini"), c.expected);
        ini::IniFile again(path);
        EXPECT_EQ(again.readString("B", "z"), "3");
        EXPECT_EQ(again.readSection("B"), QStringList { "z" });
    }
}
