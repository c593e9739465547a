// The standard form's record cycle on a small customer table: add, edit, copy, delete, cancel
// and select through the form's handlers, checked in the database; the required fields, the
// post errors by code with the counter repair, the record grid's master rule, the record
// history filter and the documents folder.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/DBLookupCombo.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/grid/GridView.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/HotelFixture.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <memory>

namespace {

} // namespace

// Fixture that adds the module tables and a three-row MUSTERI table with its SAYACLAR counter at
// 4, so every test starts from keys 1, 2 and 3 with 4 as the next key.
class StdDevRecord : public HotelFixture
{
protected:
    void SetUp() override
    {
        // Runs first, because each line below goes through sdm() and its database.
        HotelFixture::SetUp();
        sdm().CreateTablesFromModule<TFDMSTDTABLO>();
        // UNVANOTOID and ID exist for the copy rules, and NOTU exists for the copy ignore list;
        // none of them is required.
        run("CREATE TABLE MUSTERI (MUSTERIID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10), "
            "ADI NVARCHAR(50), UNVANOTOID INT, ID INT, NOTU NVARCHAR(50))");
        run("INSERT INTO MUSTERI VALUES (1,'A1','Ahmet',7,70,'not 1')");
        run("INSERT INTO MUSTERI VALUES (2,'B2','Ayşe',8,80,NULL)");
        // The doubled quote stores O'Brien, so one row's name holds an apostrophe.
        run("INSERT INTO MUSTERI VALUES (3,'C3','Liam O''Brien',9,90,'x')");
        // The counter is one past the largest key, so the first insert gets 4
        // (AddSavesTheRowAndReturnsToTheList checks this).
        // CounterRepairIsReportedFixedOnlyWhenItRan lowers it on purpose.
        run("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('MUSTERI', 4)");
        // SelectedRecordKey is written by ASecExecute in selection mode. Clearing it keeps a key
        // left over from an earlier test from passing SelectReturnsTheKeyOnlyInSelectionMode.
        SelectedRecordKey.clear();
    }

    // Runs a statement and ignores any result; used for schema changes and seed rows.
    void run(const char *sql) { sdm().DB->execute(QString::fromUtf8(sql)); }
    // Returns the one value a query yields; the tests read COUNT(*) and single fields with it.
    QVariant value(const char *sql) { return sdm().DB->scalar(QString::fromUtf8(sql)); }

    // A plain standard form over a table, its list open and the list page current.
    std::unique_ptr<TFStdDev> listForm(const QString &table = QStringLiteral("MUSTERI"))
    {
        auto form = std::make_unique<TFStdDev>();
        // The object name F plus the table name becomes the documents folder, for example FMUSTERI
        // in BELGELER/FMUSTERI/1.
        form->setObjectName(QStringLiteral("F") + table);
        form->tDBG->setConnection(sdm().DB);
        form->tDBG->seteTableName(table);
        // Only MUSTERI has a MUSTERIID column, so KART lists get no order. With the MUSTERIID
        // order, grid row 1 is key 2.
        form->tDBG->seteOrder(form->tDBG->eTableName() == QLatin1String("MUSTERI")
                ? QStringLiteral("MUSTERIID")
                : QString());
        form->tDBG->open();
        // The list page TSG is current at the start; the handlers are checked for moving to the
        // record page TSR and back.
        form->ui->PC->setCurrentWidget(form->ui->TSG);
        return form;
    }

    static void locate(TFStdDev &form, int id)
    {
        // ASSERT_TRUE returns from this helper only. After a failed locate the calling test goes
        // on, on whatever row is current.
        ASSERT_TRUE(form.tDBG->locate(QStringLiteral("MUSTERIID"), id));
    }

    // The error messages shown, one per line.
    std::string errors()
    {
        // Keeps only Error messages, so questions and information notes do not count.
        QStringList list;
        for (const ui::MessageRequest &m : recorder().messages)
            if (m.kind == ui::MsgKind::Error)
                list << m.text;
        // No errors gives "". Two errors give two lines, as in "Kayıt Yok!\nKayıt Yok!".
        return list.join(u'\n').toStdString();
    }
};

TEST_F(StdDevRecord, AddSavesTheRowAndReturnsToTheList)
{
    auto form = listForm();
    // Adding puts tDBG in insert, moves to the record page and fills the key from the counter.
    form->AEkleExecute();
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);

    // The counter gives the key; the user fills the rest.
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("MUSTERIID"))->asInteger(), 4);
    form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("D4"));
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Şükrü"));
    // A successful save goes back to browse and to the list page, with the row in the database.
    form->AKaydetExecute();

    EXPECT_EQ(form->tDBG->state(), db::dsBrowse);
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSG);
    EXPECT_EQ(
        value("SELECT ADI FROM MUSTERI WHERE MUSTERIID=4").toString(), QStringLiteral("Şükrü"));
    EXPECT_EQ(errors(), "");
}

// A save the database refuses: the user reads what failed in words, the form keeps the edit, and
// the engine's text, the database file and the statement are the message's details.
TEST_F(StdDevRecord, ARefusedSaveSaysWhyInWordsAndKeepsTheEngineTextInTheDetails)
{
    // Each case makes the database refuse the insert with prepare and restores the schema with
    // undo. This lets the next case start from the fixture's tables.
    const struct
    {
        const char *name;
        const char *prepare; // what the database is given before the save
        const char *undo;
        const char *shown;
        const char *engine;
    } cases[] = {
        { "a code that is there already", "CREATE UNIQUE INDEX MUSTERI_KODU ON MUSTERI (KODU)",
            "DROP INDEX MUSTERI_KODU",
            "Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da zorunlu bir alan boş.",
            "UNIQUE constraint failed" },
        { "a table gone under the form", "ALTER TABLE MUSTERI RENAME TO MUSTERI_ESKI",
            "ALTER TABLE MUSTERI_ESKI RENAME TO MUSTERI",
            "Veritabanında MUSTERI tablosu bulunamadı.", "no such table: MUSTERI" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = listForm();
        form->AEkleExecute();
        form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("A1"));
        form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Şükrü"));
        // The database is changed only after the insert has begun, so the form opened and took its
        // key against the intact table.
        run(c.prepare);
        recorder().clear();
        // A duplicate may first ask about the counter repair. Answering No keeps the recorded
        // messages down to the error alone.
        recorder().answer(mrNo); // a duplicate may offer the counter repair first: not now
        // The form shows its message and then throws SilentAbort. The test expects the throw, not
        // a return.
        EXPECT_THROW(form->AKaydetExecute(), ui::SilentAbort);
        ASSERT_FALSE(recorder().messages.isEmpty());
        const ui::MessageRequest &m = recorder().messages.back();
        EXPECT_EQ(m.kind, ui::MsgKind::Error);
        // No newline in the joined errors means exactly one error was shown.
        EXPECT_EQ(errors().find('\n'), std::string::npos) << errors(); // told once
        EXPECT_EQ(m.text, QString::fromUtf8(c.shown));
        // The engine's own text, the "[SQLite" tag and the INSERT statement must each be in the
        // details and absent from the shown text.
        for (const QString &hidden :
            { QString::fromUtf8(c.engine), QStringLiteral("[SQLite"), QStringLiteral("INSERT") }) {
            EXPECT_FALSE(m.text.contains(hidden)) << m.text.toStdString();
            EXPECT_TRUE(m.details.contains(hidden)) << m.details.toStdString();
        }
        // The data set's object name must not reach the user either.
        EXPECT_FALSE(m.text.contains(QStringLiteral("tDBG"))) << m.text.toStdString();
        // The form stays in insert, so the user's typed values survive the refusal.
        EXPECT_EQ(form->tDBG->state(), db::dsInsert);
        // The pending insert is cancelled before the schema is restored. The next case then builds
        // a fresh form over the original table.
        form->tDBG->cancel();
        run(c.undo);
    }
}

TEST_F(StdDevRecord, EditSavesOnlyAfterKaydetAndCancelKeepsTheDatabase)
{
    auto form = listForm();
    locate(*form, 2);
    // AYenileExecute opens the current row, key 2, for editing.
    form->AYenileExecute();
    ASSERT_EQ(form->tDBG->state(), db::dsEdit);
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ayşe Kaya"));

    // "No" to the question keeps the edit as it is.
    recorder().answer(mrNo);
    // Cancelling an edit asks first; answering No leaves the data set in edit with the change
    // still in it.
    form->BtnVazgecClick();
    EXPECT_EQ(form->tDBG->state(), db::dsEdit);
    EXPECT_EQ(recorder().texts().last(),
        QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?"));

    // Answering Yes drops the change: the database still holds "Ayşe" and the list page is current
    // again.
    recorder().answer(mrYes);
    form->BtnVazgecClick();
    EXPECT_EQ(form->tDBG->state(), db::dsBrowse);
    EXPECT_EQ(
        value("SELECT ADI FROM MUSTERI WHERE MUSTERIID=2").toString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSG);

    locate(*form, 2);
    form->AYenileExecute();
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ayşe Kaya"));
    // Only saving writes the new name. Cancel never reaches the database.
    form->AKaydetExecute();
    EXPECT_EQ(
        value("SELECT ADI FROM MUSTERI WHERE MUSTERIID=2").toString(), QStringLiteral("Ayşe Kaya"));
}

TEST_F(StdDevRecord, EditAndViewOfAnEmptyListSayThereIsNoRecord)
{
    auto form = listForm();
    // The filter is changed with the data set closed and takes effect on open. The filter 1=0
    // gives an empty list.
    form->tDBG->close();
    form->tDBG->seteFilter(QStringLiteral("1=0"));
    form->tDBG->open();
    // Editing and viewing an empty list each show one error and throw. That is why the joined text
    // has exactly two lines.
    EXPECT_THROW(form->AYenileExecute(), ui::SilentAbort);
    EXPECT_THROW(form->AGorExecute(), ui::SilentAbort);
    EXPECT_EQ(errors(), "Kayıt Yok!\nKayıt Yok!");

    // A list that allows no change opens nothing for editing.
    auto readOnly = listForm();
    // An empty set of update kinds allows no change. Adding then leaves the data set in browse and
    // shows exactly one message, of whatever kind.
    readOnly->tDBG->seteAllowedUpdateKinds(TDDSet::TUpdateKinds());
    recorder().clear();
    readOnly->AEkleExecute();
    EXPECT_EQ(readOnly->tDBG->state(), db::dsBrowse);
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Sadece Okuma Modu Aktif") });
}

TEST_F(StdDevRecord, DeleteAsksWithTheCountAndDeletesTheSelectedRows)
{
    auto form = listForm();
    form->show();
    form->ui->DBG->setFocusedRow(0);
    form->ui->DBG->selectAll();
    // All three rows are selected, so the question should carry the count 3.
    ASSERT_EQ(form->ui->DBG->selectedRowCount(), 3);

    // Answering No shows the count in the question and deletes nothing.
    recorder().answer(mrNo);
    form->ASilExecute();
    EXPECT_EQ(recorder().texts().last(),
        QStringLiteral("3 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI").toInt(), 3);

    // One row: the focused row is the one deleted.
    form->ui->DBG->clearSelection();
    form->ui->DBG->setFocusedRow(1);
    recorder().answer(mrYes);
    form->ASilExecute();
    EXPECT_EQ(recorder().texts().last(),
        QStringLiteral("1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI WHERE MUSTERIID=2").toInt(), 0);
    form->hide();
}

TEST_F(StdDevRecord, CopyLeavesKeysAndIgnoredFieldsEmpty)
{
    auto form = listForm();
    // NOTU is put on the ignore list before copying. Row 1's 'not 1' must therefore not reach the
    // copy.
    form->AddCloneIgnore(QStringLiteral("NOTU"));
    locate(*form, 1);
    // Copying fills a new insert from the current row, key 1.
    form->ACogaltExecute();
    ASSERT_EQ(form->tDBG->state(), db::dsInsert);

    struct Case
    {
        const char *field;
        QVariant expected;
    };
    // From row 1 (1, 'A1', 'Ahmet', 7, 70, 'not 1'), only KODU and ADI are carried over. The key
    // comes from the counter as 4, and 7, 70 and 'not 1' become null.
    const Case cases[] = {
        { "MUSTERIID", 4 }, // first field with ID: the counter's key, not the source's 1
        { "KODU", QStringLiteral("A1") }, { "ADI", QStringLiteral("Ahmet") },
        { "UNVANOTOID", QVariant() }, // OTOID in the name
        { "ID", QVariant() }, // the field named ID
        { "NOTU", QVariant() }, // on the ignore list
    };
    for (const Case &c : cases) {
        const QVariant v = form->tDBG->fieldByName(QString::fromLatin1(c.field))->value();
        // Null expectations are tested with isNull. Every other value is compared as text, so an
        // integer field and a string expectation still match.
        if (c.expected.isNull())
            EXPECT_TRUE(v.isNull()) << c.field << " = " << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.field;
    }
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    // The copy saves beside row 1 because MUSTERI has no unique index on KODU here. This leaves
    // two rows with code A1.
    form->AKaydetExecute();
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI WHERE KODU='A1'").toInt(), 2);
}

TEST_F(StdDevRecord, SelectReturnsTheKeyOnlyInSelectionMode)
{
    auto form = listForm();
    locate(*form, 3);
    // Outside selection mode, selecting only moves to the record page; it neither sets Secildi nor
    // writes a key.
    form->ASecExecute();
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    EXPECT_FALSE(form->Secildi);
    EXPECT_TRUE(SelectedRecordKey.isEmpty());

    form->ui->PC->setCurrentWidget(form->ui->TSG);
    // In selection mode the form ends with result 99, sets Secildi and turns SecModu back off. The
    // key is handed over as text, "3".
    form->SecModu = true;
    form->ASecExecute();
    EXPECT_EQ(form->result(), 99);
    EXPECT_TRUE(form->Secildi);
    EXPECT_FALSE(form->SecModu);
    EXPECT_EQ(SelectedRecordKey, QStringLiteral("3"));
}

TEST_F(StdDevRecord, RequiredFieldStopsTheSaveWithItsLabel)
{
    auto form = listForm();
    form->show();
    form->YetkiEkle = true;
    // The required list is comma separated with a trailing comma. ZorunluAlanlar later holds just
    // KODU and ADI, so the empty last entry is dropped.
    form->ZorunluAlan = QStringLiteral("KODU,ADI,");
    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("E5"));
    // KODU is filled and ADI left empty, so only ADI is reported, by its display label "Adı" and
    // not its field name.
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setDisplayLabel(QStringLiteral("Adı"));
    EXPECT_THROW(form->AKaydetExecute(), ui::SilentAbort);
    EXPECT_EQ(
        errors(), "Adı Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz");
    // The required-field check stops the save before the database: the form stays in insert and
    // MUSTERI still has 3 rows.
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI").toInt(), 3);
    EXPECT_EQ(
        form->ZorunluAlanlar, (QStringList { QStringLiteral("KODU"), QStringLiteral("ADI") }));
    form->tDBG->cancel();
    form->hide();
}

TEST_F(StdDevRecord, DatabaseErrorsAreClassifiedByCode)
{
    using E = db::Engine;
    struct Case
    {
        E engine;
        const char *code;
        const char *message;
        TFStdDev::TDbFault fault;
    };
    // SQL Server 547 counts as a reference fault, 2627 and 2601 as duplicates, and 8152 as other.
    // For SQLite, 787 is a reference, 1555 and 2067 are duplicates, and 1299 is other.
    const Case cases[] = {
        { E::SqlServer, "547",
            "The DELETE statement conflicted with the REFERENCE constraint \"FK_R\". The conflict "
            "occurred in database \"OTEL\", table \"dbo.REZKISI\", column 'KNO'.",
            TFStdDev::dfReference },
        { E::SqlServer, "547;3621", "", TFStdDev::dfReference },
        { E::SqlServer, "2627", "Violation of PRIMARY KEY constraint", TFStdDev::dfDuplicateKey },
        { E::SqlServer, "2601", "Cannot insert duplicate key row", TFStdDev::dfDuplicateKey },
        { E::SqlServer, "8152", "String or binary data would be truncated", TFStdDev::dfOther },
        { E::SQLite, "787", "FOREIGN KEY constraint failed", TFStdDev::dfReference },
        { E::SQLite, "1555", "UNIQUE constraint failed: MUSTERI.MUSTERIID",
            TFStdDev::dfDuplicateKey },
        { E::SQLite, "2067", "UNIQUE constraint failed: MUSTERI.KODU", TFStdDev::dfDuplicateKey },
        { E::SQLite, "1299", "NOT NULL constraint failed", TFStdDev::dfOther },
        // The words alone decide nothing.
        { E::SQLite, "", "PRIMARY KEY DELETE statement conflicted with COLUMN REFERENCE",
            TFStdDev::dfOther },
    };
    for (const Case &c : cases) {
        const db::Error e(c.engine, QString::fromLatin1(c.code), QString::fromUtf8(c.message));
        EXPECT_EQ(TFStdDev::DbFaultOf(e), c.fault) << c.code << " " << c.message;
    }
    // An exception that is not a db::Error is always other, whatever its text.
    EXPECT_EQ(TFStdDev::DbFaultOf(std::runtime_error("PRIMARY KEY")), TFStdDev::dfOther);

    // The SQL Server message quotes the table in double quotes with its schema, giving
    // dbo.REZKISI. The older wording in single quotes gives REZKISI. The second argument, "RES",
    // is in neither answer.
    const db::Error newer(E::SqlServer, QStringLiteral("547"), QString::fromUtf8(cases[0].message));
    EXPECT_EQ(
        TFStdDev::ReferringTable(newer, QStringLiteral("RES")), QStringLiteral("dbo.REZKISI"));
    const db::Error older(E::SqlServer, QStringLiteral("547"),
        QStringLiteral("DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_R'. The "
                       "conflict occurred in database 'OTEL', table 'REZKISI', column 'KNO'."));
    EXPECT_EQ(TFStdDev::ReferringTable(older, QStringLiteral("RES")), QStringLiteral("REZKISI"));

    // SQLite does not name the table: the catalogue does.
    run("CREATE TABLE MUSTERINOT (NOTID INT PRIMARY KEY, MUSTERIID INT REFERENCES MUSTERI "
        "(MUSTERIID))");
    // For SQLite the answer comes from the schema: MUSTERINOT is the table whose column references
    // MUSTERI.
    const db::Error lite(E::SQLite, QStringLiteral("787"), QStringLiteral("FOREIGN KEY"));
    EXPECT_EQ(
        TFStdDev::ReferringTable(lite, QStringLiteral("MUSTERI")), QStringLiteral("MUSTERINOT"));
}

TEST_F(StdDevRecord, DeleteOfAReferredRowNamesTheReferringTable)
{
    run("CREATE TABLE MUSTERINOT (NOTID INT PRIMARY KEY, MUSTERIID INT REFERENCES MUSTERI "
        "(MUSTERIID))");
    run("INSERT INTO MUSTERINOT VALUES (1, 2)");
    sdm().DB->execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    ASSERT_EQ(value("PRAGMA foreign_keys").toInt(), 1);
    auto form = listForm();
    form->show();
    locate(*form, 2);
    // With no selection the delete acts on the located row, key 2, which MUSTERINOT's row refers
    // to.
    form->ui->DBG->clearSelection();
    recorder().answer(mrYes);
    // The refused delete names the referring table and throws, and row 2 stays in MUSTERI.
    EXPECT_THROW(form->ASilExecute(), ui::SilentAbort);
    EXPECT_EQ(errors(),
        "Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! İlişkili tablo: "
        "MUSTERINOT");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MUSTERI WHERE MUSTERIID=2").toInt(), 1);
    form->hide();
}

TEST_F(StdDevRecord, CounterRepairIsReportedFixedOnlyWhenItRan)
{
    // The counter fell behind the table: the next key is taken.
    run("UPDATE SAYACLAR SET SIRANO=2 WHERE TABLENAME='MUSTERI'");
    const QString question = QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?");

    auto form = listForm();
    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Yeni"));
    ASSERT_EQ(form->tDBG->fieldByName(QStringLiteral("MUSTERIID"))->asInteger(), 2);

    // Refused: the failure is an error, nothing is called fixed and the counter is as it was.
    recorder().answer(mrNo);
    EXPECT_THROW(form->AKaydetExecute(), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_EQ(recorder().messages[0].text, question);
    EXPECT_EQ(recorder().messages[1].kind, ui::MsgKind::Error);
    EXPECT_FALSE(recorder().messages[1].text.contains(QStringLiteral("Düzeltildi")));
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    // The counter reads 3 because adding took 2 and moved it on. Refusing the repair leaves it
    // there.
    EXPECT_EQ(value("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='MUSTERI'").toInt(), 3);

    // Accepted: the counter starts again after the table's largest key, the record gets it, and
    // the next save goes through.
    recorder().clear();
    // Answering Yes restarts the counter after the largest key, 3, and gives the record 4. The
    // save still throws, with an information message after the question.
    recorder().answer(mrYes);
    EXPECT_THROW(form->AKaydetExecute(), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_EQ(recorder().messages[1].kind, ui::MsgKind::Information);
    EXPECT_TRUE(recorder().messages[1].text.endsWith(QStringLiteral(" Hatası Düzeltildi")));
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("MUSTERIID"))->asInteger(), 4);
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    // The repeated save, with key 4, goes through.
    form->AKaydetExecute();
    EXPECT_EQ(
        value("SELECT ADI FROM MUSTERI WHERE MUSTERIID=4").toString(), QStringLiteral("Yeni"));
}

TEST_F(StdDevRecord, DuplicateTextKeyIsAnErrorWithoutTheRepairQuestion)
{
    // KART's key is text with no counter. A duplicate code gets one error and no repair question.
    run("CREATE TABLE KART (KODU NVARCHAR(10) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    run("INSERT INTO KART VALUES ('K1','Bir')");
    auto form = listForm(QStringLiteral("KART"));
    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("K1"));
    EXPECT_THROW(form->AKaydetExecute(), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages[0].kind, ui::MsgKind::Error);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KART").toInt(), 1);
}

TEST_F(StdDevRecord, RecordGridRowIsNotInsertedWhenTheMasterFails)
{
    run("CREATE TABLE KART (KODU NVARCHAR(10) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    run("CREATE TABLE KARTSATIR (SATIRID INTEGER PRIMARY KEY AUTOINCREMENT, KODU NVARCHAR(10), "
        "TUTAR INT)");
    run("INSERT INTO KART VALUES ('K1','Bir')");
    auto form = listForm(QStringLiteral("KART"));
    // The detail data set belongs to the form and starts empty through the filter 1=0.
    // BeforeInsert counts how often the design's own hook runs.
    auto *rows = new TDDSet(form.get());
    rows->setObjectName(QStringLiteral("tSatir"));
    rows->setConnection(sdm().DB);
    rows->seteTableName(QStringLiteral("KARTSATIR"));
    rows->seteFilter(QStringLiteral("1=0"));
    int previousHookRuns = 0;
    rows->BeforeInsert = [&](db::DataSet &) { ++previousHookRuns; };
    // After setRecordDataSet, appending a row first requires the master record to post.
    form->setRecordDataSet(rows);
    rows->open();

    form->AEkleExecute();
    form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("K1"));
    // K1 already exists, so the master fails. The append throws before the hook, the rows stay in
    // browse and the master stays in insert.
    EXPECT_THROW(rows->append(), ui::SilentAbort);
    EXPECT_EQ(rows->state(), db::dsBrowse);
    EXPECT_EQ(previousHookRuns, 0);
    EXPECT_EQ(form->tDBG->state(), db::dsInsert);
    EXPECT_NE(errors(), "");

    // With a master that posts, the row follows it and the design's own hook still runs.
    form->tDBG->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("K2"));
    // With K2 the master posts and goes to browse; only then does the row append and the hook run
    // once.
    rows->append();
    EXPECT_EQ(previousHookRuns, 1);
    EXPECT_EQ(form->tDBG->state(), db::dsBrowse);
    rows->fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("K2"));
    rows->fieldByName(QStringLiteral("TUTAR"))->setAsInteger(5);
    // The row posts on its own, leaving one KART and one KARTSATIR row for K2.
    rows->post();
    EXPECT_EQ(value("SELECT COUNT(*) FROM KART WHERE KODU='K2'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM KARTSATIR WHERE KODU='K2'").toInt(), 1);
}

TEST_F(StdDevRecord, RecordHistoryFilterQuotesTheKey)
{
    run("CREATE TABLE KART (KODU NVARCHAR(10) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    // The key O'B holds an apostrophe to test the quoting.
    run("INSERT INTO KART VALUES ('O''B','x')");
    QString filter;
    // The opener never returns a negative mode here, so -5 shows whether the opener ran.
    int mode = -5;
    // LinkGuard sets RecordLogOpener to this lambda, which keeps the mode and filter the form
    // hands it.
    LinkGuard<links::FormOpener> guard(
        links::RecordLogOpener(), [&](QWidget *, int m, const QString &f) {
            mode = m;
            filter = f;
            return 0;
        });
    auto form = listForm(QStringLiteral("KART"));
    form->KaytTarihesiLog1Click();
    EXPECT_EQ(mode, 0);
    // The apostrophe is doubled in the key literal, and the table name is bracketed.
    EXPECT_EQ(filter, QStringLiteral("KAYITNO='O''B' AND [TABLOADI]='KART'"));

    // Without its window the entry says so.
    links::RecordLogOpener() = nullptr;
    recorder().clear();
    form->AKayitGecmisiExecute();
    EXPECT_EQ(recorder().messages.size(), 1);
}

TEST_F(StdDevRecord, DocumentsKeyBecomesOneSafeFolderName)
{
    struct Case
    {
        const char *key;
        const char *component;
    };
    // Slashes, backslashes, '*', '?', '[' and ']' each become '_', and dots and spaces are trimmed
    // from both ends. "../../etc" becomes ".._.._etc" and then "_.._etc", while " .gizli. "
    // becomes "gizli" and ".." becomes "".
    const Case cases[] = {
        { "12", "12" },
        { "Ünal 5", "Ünal 5" },
        { "../../etc", "_.._etc" },
        { "a/b\\c", "a_b_c" },
        { "*?[x]", "___x_" },
        { "..", "" },
        { " .gizli. ", "gizli" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFStdDev::SafeFileNameComponent(QString::fromUtf8(c.key)),
            QString::fromUtf8(c.component))
            << c.key;
}

TEST_F(StdDevRecord, DocumentsAreThoseOfTheCurrentRecord)
{
    QString folder, nameFilter;
    // The lambda keeps the folder and name filter the form hands to the documents opener.
    LinkGuard<links::DocumentsOpenerFn> guard(
        links::DocumentsOpener(), [&](QWidget *, const QString &f, const QString &n) {
            folder = f;
            nameFilter = n;
            return true;
        });
    auto form = listForm();

    // One folder per record under the form's folder.
    locate(*form, 1);
    // By default each record gets its own folder, BELGELER, then F plus the table, then the key.
    // The folder exists after the call, and no name filter is given.
    form->ABelgelerExecute();
    EXPECT_EQ(QDir(folder).canonicalPath(),
        QDir(path(QStringLiteral("BELGELER/FMUSTERI/1"))).canonicalPath());
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(nameFilter.isEmpty());

    // One shared folder: the record's files by name, "1" not matching "10".
    sdm().WriteConfig(QStringLiteral("Belgeler"),
        QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"), QStringLiteral("1"));
    locate(*form, 2);
    form->ABelgelerExecute();
    EXPECT_EQ(form->FBelgeBelgeNo, QStringLiteral("2"));
    locate(*form, 1);
    form->ABelgelerExecute();
    EXPECT_EQ(form->FBelgeBelgeNo, QStringLiteral("1"));
    // The files are created in the shared folder from the last call, which was made for key 1.
    for (const char *name : { "1.pdf", "1_fatura.pdf", "10.pdf", "11-a.pdf", "2.pdf" }) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Under the name filter for key 1, 1.pdf and 1_fatura.pdf are listed. 10.pdf, 11-a.pdf and
    // 2.pdf are not.
    const QStringList listed = QDir(folder).entryList({ nameFilter }, QDir::Files, QDir::Name);
    EXPECT_EQ(listed, (QStringList { QStringLiteral("1.pdf"), QStringLiteral("1_fatura.pdf") }));
}

TEST_F(StdDevRecord, ConstantsComboNarrowsTheConstantsToItsSection)
{
    // The setup database is opened and the module data sets are created before OPTIONS is filled.
    sdm().DBSetup->open();
    sdm().CreateModuleDataSets();
    // Row 'Eski' is deleted, and row 'Ankara' belongs to another section. Neither may appear in
    // the list.
    sdm().DBSetup->execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS OPTIONS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME "
        "NVARCHAR(200), VALUE NVARCHAR(50), SECTION NVARCHAR(200), ACTIVE BIT, DELETED BIT)"));
    sdm().DBSetup->execute(
        QStringLiteral("INSERT INTO OPTIONS (NAME,VALUE,SECTION,ACTIVE,DELETED) VALUES "
                       "('Türkiye','TR','TDBG.ULKE',1,0),('Almanya','DE','TDBG.ULKE',1,0),"
                       "('Eski','XX','TDBG.ULKE',1,1),('Ankara','06','TDBG.SEHIR',1,0)"));
    // ULKE holds the constant's VALUE, for example DE.
    run("ALTER TABLE MUSTERI ADD ULKE NVARCHAR(5)");

    auto form = listForm();
    auto *constants = new db::DataSource(form.get());
    constants->setDataSet(sdm().TSABITLER);
    auto *combo = new TDBLookupComboBox(form->ui->TSR);
    combo->setObjectName(QStringLiteral("cbUlke"));
    combo->setDataSource(form->dsDBG);
    combo->setDataField(QStringLiteral("ULKE"));
    combo->setKeyField(QStringLiteral("VALUE"));
    combo->setListField(QStringLiteral("NAME"));
    combo->setListSource(constants);
    // Wiring is called after the combo exists. The checks after it show TSABITLER opened, the list
    // header off and the F3 tooltip set.
    form->WireConstantsLookups();
    EXPECT_TRUE(sdm().TSABITLER->active());
    EXPECT_FALSE(combo->listHeader());
    EXPECT_EQ(combo->toolTip(), QStringLiteral("Kayıt seçimi için F3 e basınız"));

    // Entering the combo sets the section to the data set and field name, "tDBG.ULKE". The filter
    // uses it upper-cased, leaving 2 of the 4 rows.
    emit combo->entered();
    EXPECT_EQ(TFStdDev::ConstantsSection, QStringLiteral("tDBG.ULKE"));
    EXPECT_EQ(sdm().TSABITLER->filter(),
        QStringLiteral("SECTION = 'TDBG.ULKE' AND ACTIVE = 1 AND DELETED = 0"));
    combo->refreshList();
    EXPECT_EQ(combo->count(), 2);

    // Choosing a country writes its key into the record.
    locate(*form, 1);
    // Choosing Almanya writes its key DE into ULKE, which puts the row in edit; saving then stores
    // DE.
    combo->setKeyValue(combo->itemData(combo->findText(QStringLiteral("Almanya")), Qt::UserRole));
    EXPECT_EQ(form->tDBG->state(), db::dsEdit);
    form->AKaydetExecute();
    EXPECT_EQ(value("SELECT ULKE FROM MUSTERI WHERE MUSTERIID=1").toString(), QStringLiteral("DE"));
}
