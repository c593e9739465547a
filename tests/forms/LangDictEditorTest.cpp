// The dictionary editor: its XML file read back into the same rows (messages included), keys
// merged by their folded form, translations exchanged with the central copy without
// overwriting, and machine translation against a local HTTPS service.

#include "forms/LangDictEditorUi.h"
#include "forms/MachineTranslate.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/AdoXml.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "tests/forms/EditorsFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HttpServer.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

class LangDictEditor : public EditorsFixture
{
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        setup().execute("DELETE FROM LANGDICT");
        setup().execute(
            "INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN,DE,NOTE) VALUES "
            "('OTEL',0,'Kayıt','Record',NULL,'not'),('OTEL',0,'Çıkış','Exit','Ausgang',NULL),"
            "(NULL,1,'Kayıt bulunamadı','Not found',NULL,NULL),"
            "(NULL,0,'Kayıt bulunamadı',NULL,'Nicht gefunden',NULL)");
        m_language = UserLanguage;
        m_translation = TranslationOn;
    }
    void TearDown() override
    {
        UserLanguage = m_language;
        TranslationOn = m_translation;
        TFLangDict::fileChooser() = m_chooser;
        EditorsFixture::TearDown();
    }
    db::Connection &setup()
    {
        if (!sdm().DBSetup->isOpen())
            sdm().DBSetup->open();
        return *sdm().DBSetup;
    }
    QStringList dictionary(db::Connection &c, const QString &columns = "APPNAME,TYPE,TR,EN,DE,NOTE")
    {
        QStringList lines;
        QSqlQuery q = c.run("SELECT " + columns + " FROM LANGDICT");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
            lines << cells.join('|');
        }
        lines.sort();
        return lines;
    }
    QStringList rows(const QString &sql, db::Connection &c)
    {
        QStringList lines;
        QSqlQuery q = c.run(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
            lines << cells.join('|');
        }
        return lines;
    }
    std::unique_ptr<TFLangDict> openEditor()
    {
        auto form = std::make_unique<TFLangDict>();
        show(*form);
        return form;
    }
    void answerFile(const QString &file)
    {
        TFLangDict::fileChooser() = [file](bool, const QString &, const QString &) { return file; };
    }
    // The central copy: a second set-up database with its own LANGDICT.
    db::Connection &central()
    {
        setup().close();
        QFile::remove(path("DB/MERKEZ.sqlite"));
        EXPECT_TRUE(QFile::copy(path("DB/DARVOSETUP.sqlite"), path("DB/MERKEZ.sqlite")));
        setup().open();
        sdm().dbVORLANE->BeforeConnect = nullptr;
        QString text = sdm().DBSetup->connectionString();
        text.replace(QRegularExpression("Initial Catalog=[^;]*"), "Initial Catalog=MERKEZ");
        sdm().dbVORLANE->setConnectionString(text);
        sdm().dbVORLANE->open();
        return *sdm().dbVORLANE;
    }

private:
    QString m_language;
    bool m_translation = false;
    TFLangDict::FileChooser m_chooser = TFLangDict::fileChooser();
};

} // namespace

// The menu bar's rights go by position: the editor's entries follow the standard ones, "Diğer"
// last, in the list's menu too; each command is found by its component name.
TEST_F(LangDictEditor, TheCommandsKeepTheirNamesAndTheirPlaces)
{
    TFLangDict form;
    const Ui::TFLangDict &d = *form.dictionaryUi;
    const QList<QAction *> own
        = { d.FormdakiKelimeleriEkle1, d.SunucudanBul1, d.Dier1->menuAction() };
    for (QWidget *menu :
        { static_cast<QWidget *>(form.ui->StdMenu), static_cast<QWidget *>(form.ui->DBGPopup) }) {
        const QList<QAction *> entries = menu->actions();
        EXPECT_EQ(entries.mid(entries.size() - 3), own) << menu->objectName().toStdString();
    }
    QStringList names;
    for (QAction *a : own.mid(0, 2) + d.Dier1->actions())
        names << a->objectName();
    EXPECT_EQ(names,
        QStringList({ "FormdakiKelimeleriEkle1", "SunucudanBul1", "AnaFormdakiKelimeleriEkle1",
            "DataModldekiKelimeleriEkle1", "XMLOlarakSakla1", "XMLdenGncelle1", "FixDictonary1",
            "SeiliOlanlarGoogledanevir1", "Seillikelimelerisunucudagncelle1" }));
    for (const QString &name : std::as_const(names))
        EXPECT_NE(form.findChild<QAction *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(form.findChild<QMenu *>("Dier1"), d.Dier1);
}

TEST_F(LangDictEditor, XmlExportThenImportGivesTheSameRowsMessagesIncluded)
{
    const QStringList before = dictionary(setup());
    auto form = openEditor();
    answerFile(path("sozluk.xml"));
    form->dictionaryUi->XMLOlarakSakla1->trigger();
    ASSERT_TRUE(QFile::exists(path("sozluk.xml")));

    // Importing into the same table changes nothing; into an empty one gives every row back.
    form->dictionaryUi->XMLdenGncelle1->trigger();
    EXPECT_EQ(dictionary(setup()), before);
    setup().execute("DELETE FROM LANGDICT");
    form->dictionaryUi->XMLdenGncelle1->trigger();
    EXPECT_EQ(dictionary(setup()), before);
    EXPECT_EQ(form->tDBG->recordCount(), 4);
}

TEST_F(LangDictEditor, ImportUpdatesWithTheFilesNonEmptyFieldsAndNeverTheId)
{
    QFile file(path("gelen.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='ID' rs:number='1'/><s:AttributeType name='APPNAME' rs:number='2'/>
<s:AttributeType name='TYPE' rs:number='3'/><s:AttributeType name='TR' rs:number='4'/>
<s:AttributeType name='EN' rs:number='5'/><s:AttributeType name='DE' rs:number='6'/>
<s:AttributeType name='c6' rs:name='FR' rs:number='7'/>
</s:ElementType></s:Schema>
<rs:data>
<z:row ID='999' APPNAME='OTEL' TYPE='0' TR='Kayıt' EN='' DE='Datensatz'/>
<z:row ID='998' TYPE='1' TR='Kayıt bulunamadı' c6='Introuvable'/>
<z:row TYPE='0' TR='Yeni &amp; &quot;tırnak&quot;' EN='New'/>
</rs:data></xml>)");
    file.close();
    auto form = openEditor();
    answerFile(file.fileName());
    form->dictionaryUi->XMLdenGncelle1->trigger();
    EXPECT_EQ(dictionary(setup(), "APPNAME,TYPE,TR,EN,DE,FR"),
        sorted(QStringList({ "OTEL|0|Kayıt|Record|Datensatz|NULL",
            // the message row took the French text; the word of the same text did not
            "NULL|0|Kayıt bulunamadı|NULL|Nicht gefunden|NULL",
            "NULL|1|Kayıt bulunamadı|Not found|NULL|Introuvable", "OTEL|0|Çıkış|Exit|Ausgang|NULL",
            "NULL|0|Yeni & \"tırnak\"|New|NULL|NULL" })));
    EXPECT_EQ(setup().scalar("SELECT COUNT(*) FROM LANGDICT WHERE ID IN (998,999)").toInt(), 0);

    // A file that is not the format changes nothing and says why.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<xml><rs:data><z:row TR='x'");
    file.close();
    const QStringList before = dictionary(setup());
    recorder().clear();
    form->dictionaryUi->XMLdenGncelle1->trigger();
    EXPECT_EQ(dictionary(setup()), before);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().contains("XML"))
        << qPrintable(recorder().texts().first());
}

TEST_F(LangDictEditor, FixingMergesKeysByTheirFoldedFormKeepingTheGreaterTranslation)
{
    // A table from before the unique key, holding keys that differ in case only.
    setup().execute("DROP INDEX IF EXISTS LANGDICT_IDX");
    setup().execute("INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN,DE,NOTE) VALUES "
                    "('OTEL',0,'çıkış','Exit2',NULL,'n'),('OTEL',0,'DARBE','',NULL,NULL),"
                    "('OTEL',0,'darbe','Blow','Schlag',NULL),('POS',0,'darbe','Hit',NULL,NULL)");
    auto form = openEditor();
    form->dictionaryUi->FixDictonary1->trigger();
    EXPECT_EQ(recorder().texts(), QStringList { "Dictonary is fixed !" });
    EXPECT_EQ(dictionary(setup()),
        sorted(QStringList({ "OTEL|0|CIKIS|Exit2|Ausgang|n", "OTEL|0|DARBE|Blow|Schlag|",
            "POS|0|DARBE|Hit||", "OTEL|0|KAYIT|Record||not",
            "NULL|0|KAYIT BULUNAMADI||Nicht gefunden|", "NULL|1|KAYIT BULUNAMADI|Not found||" })));
    EXPECT_EQ(TFLangDict::FoldedKeySql("TR", db::dialectFor(db::Engine::SqlServer)),
        "dbo.ENGCAPITAL(TR)");
}

TEST_F(LangDictEditor, TheCentralCopyNeverOverwritesEitherSide)
{
    db::Connection &server = central();
    server.execute("DELETE FROM LANGDICT");
    server.execute("INSERT INTO LANGDICT (APPNAME,[TYPE],TR,EN,DE,FR) VALUES "
                   "(NULL,0,'Kayıt','Entry','Eintrag','Fiche')");
    auto form = openEditor();
    ASSERT_TRUE(form->tDBG->locate("TR", "Kayıt"));
    form->dictionaryUi->SunucudanBul1->trigger();
    EXPECT_EQ(rows("SELECT EN,DE,FR FROM LANGDICT WHERE TR='Kayıt'", setup()),
        QStringList { "Record|Eintrag|Fiche" });

    // To the central copy only after the technician's answer.
    ASSERT_TRUE(form->tDBG->locate("TR", "Çıkış"));
    int challenges = 0;
    whenDialogShows("TechnicianCodeDialog", [&](QDialog *d) {
        ++challenges;
        d->reject();
    });
    form->dictionaryUi->Seillikelimelerisunucudagncelle1->trigger();
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(dictionary(server, "TR,EN").size(), 1);
}

TEST_F(LangDictEditor, MachineTranslationNeedsAForeignLanguage)
{
    auto form = openEditor();
    UserLanguage = "TR";
    form->dictionaryUi->SeiliOlanlarGoogledanevir1->trigger();
    UserLanguage = "";
    form->dictionaryUi->SeiliOlanlarGoogledanevir1->trigger();
    TranslationOn = false;
    form->dictionaryUi->FormdakiKelimeleriEkle1->trigger();
    EXPECT_EQ(recorder().texts(),
        QStringList({ "Login olurken lütfen yabancı bir dil seçiniz",
            "Login olurken lütfen yabancı bir dil seçiniz", "Türkçe olduğu için çevrilmez." }));
}

namespace {

class MachineTranslation : public LangDictEditor
{
protected:
    void SetUp() override
    {
        LangDictEditor::SetUp();
        ASSERT_TRUE(server.start()) << qPrintable(server.error());
        service.url = server.url("/language/translate/v2");
        service.key = "AIzaTestKey-123456789012345678901234567";
        service.caFile = server.caFile();
        service.timeoutSeconds = 5;
    }
    // The form fields of the last request.
    QUrlQuery lastForm()
    {
        const auto requests = server.requests();
        return requests.isEmpty() ? QUrlQuery()
                                  : QUrlQuery(QString::fromUtf8(requests.last().body));
    }
    HttpServer server { HttpServer::Mode::Tls };
    TTranslationService service;
};

} // namespace

TEST_F(MachineTranslation, PlaceholdersAndTurkishLettersGoThereAndBackIntact)
{
    const struct
    {
        const char *text;
        const char *reply; // the service's JSON
        const char *result; // empty: refused
        const char *why; // part of the reason when refused
    } cases[] = {
        { "Dil dosyası aktarılıyor...(%d / %d)",
            R"j({"data":{"translations":[{"translatedText":"Loading language file...(%d / %d)"}]}})j",
            "Loading language file...(%d / %d)", "" },
        { "Şüpheli çığ & öğün #1 + İĞNE 100%",
            R"j({"data":{"translations":[{"translatedText":"Şüpheli \"çığ\" ü\u00fc"}]}})j",
            "Şüpheli \"çığ\" üü", "" },
        { "Kayıt %s silinsin mi?",
            R"j({"data":{"translations":[{"translatedText":"Delete record?"}]}})j", "",
            "yer tutucu" },
        { "Kapı", R"j({"error":{"code":403,"message":"API key not valid"}})j", "",
            "API key not valid" },
        { "Kapı", R"j(<html>bakımda</html>)j", "", "çeviri yok" },
    };
    for (const auto &c : cases) {
        const bool error = QByteArray(c.reply).contains("\"error\"");
        server.reply("/language/translate/v2", error ? 403 : 200, QString::fromUtf8(c.reply));
        QString why;
        const QString result = MachineTranslateWith(service, "TR", "EN", c.text, &why);
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.text;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << qPrintable(why);
        EXPECT_FALSE(why.contains(service.key)) << qPrintable(why);
        // The service got the text whole, in UTF-8, and the key only in the body.
        const QUrlQuery form = lastForm();
        EXPECT_EQ(form.queryItemValue("q", QUrl::FullyDecoded), QString::fromUtf8(c.text));
        EXPECT_EQ(form.queryItemValue("source"), "tr");
        EXPECT_EQ(form.queryItemValue("target"), "en");
        EXPECT_EQ(form.queryItemValue("key"), service.key);
        EXPECT_FALSE(server.requests().last().path.contains("key"));
    }
    EXPECT_EQ(EscapeTurkishForUrl("ü Ü#+&"), "%C3%BC%20%C3%9C%23%2B%26");
}

TEST_F(MachineTranslation, AnUntrustedCertificateOrASilentServerIsAFailureThatSaysWhy)
{
    server.reply("/language/translate/v2", 200, R"({"translatedText":"Door"})");
    TTranslationService untrusted = service;
    untrusted.caFile.clear();
    QString why;
    EXPECT_TRUE(MachineTranslateWith(untrusted, "TR", "EN", "Kapı", &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    // A server that takes the connection (the kernel's backlog) and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length);
    TTranslationService slow = service;
    slow.url = QString("https://127.0.0.1:%1/language/translate/v2").arg(ntohs(address.sin_port));
    slow.timeoutSeconds = 1;
    EXPECT_TRUE(MachineTranslateWith(slow, "TR", "EN", "Kapı", &why).isEmpty());
    EXPECT_TRUE(why.contains("ulaşılamadı")) << qPrintable(why);
    ::close(silent);
    EXPECT_EQ(MachineTranslateWith(service, "TR", "EN", "Kapı", &why), "Door");
}

TEST_F(MachineTranslation, TheMenuFillsOnlyEmptyColumnsFromTheKeyFileSettings)
{
    // The key lives in a file only the station's account may read.
    QFile key(path("Ceviri.key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(service.key.toUtf8() + "\n");
    key.close();
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    sdm().WriteDatabaseIni("Makine Ceviri", "Adres", service.url);
    sdm().WriteDatabaseIni("Makine Ceviri", "CA Dosyasi", service.caFile);
    server.reply("/language/translate/v2", 200,
        R"({"data":{"translations":[{"translatedText":"Übersetzt"}]}})");
    UserLanguage = "de";
    auto form = openEditor();
    form->ui->DBG->selectAll();
    form->dictionaryUi->SeiliOlanlarGoogledanevir1->trigger();
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().contains("0600"))
        << qPrintable(recorder().texts().first());

    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    form->dictionaryUi->SeiliOlanlarGoogledanevir1->trigger();
    // Only "Kayıt" (both) and the message lacked German: "Çıkış" and the word kept theirs.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(dictionary(setup(), "TYPE,TR,DE"),
        sorted(QStringList({ "0|Kayıt|Übersetzt", "0|Kayıt bulunamadı|Nicht gefunden",
            "1|Kayıt bulunamadı|Übersetzt", "0|Çıkış|Ausgang" })));
}
