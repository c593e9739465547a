// The standard form's column layouts, its form-design reset and the paste from a spreadsheet.
#include "core/Errors.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/StdDevFixture.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file cannot be opened, so a missing caption file reaches the
// test as an empty list and fails its assertion instead of crashing.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StdDevLayout : public StdDevFixture
{
protected:
    void SetUp() override
    {
        StdDevFixture::SetUp();
        // Every layout test runs as this user; the first test checks that the saved layout path
        // carries this user's folder.
        sdm().User = QStringLiteral("AYSE");
    }
    // Walks the header in visual order and maps each position to its logical column, so a moved
    // section is reported where it is shown; hidden columns are skipped.
    QStringList shownFields(TFStdDev &form)
    {
        QStringList fields;
        const QHeaderView *header = form.ui->DBG->tableView()->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int col = header->logicalIndex(v);
            if (form.ui->DBG->columnVisible(col))
                fields << form.ui->DBG->columnField(col)->fieldName();
        }
        return fields;
    }
    // The condition is pasted into the SQL as text; the default 1=1 counts every KARTLAR row.
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM KARTLAR WHERE ") + where).toInt();
    }
};

} // namespace

TEST_F(StdDevLayout, SavedLayoutComesBackWithOrderHiddenColumnsAndFooterTotals)
{
    {
        // The first form lives only in this block, so it is gone before the second one is built,
        // and the second must take its layout from the saved file.
        auto form = newForm();
        show(*form);
        QHeaderView *header = form->ui->DBG->tableView()->horizontalHeader();
        header->moveSection(header->visualIndex(form->ui->DBG->columnOf(QStringLiteral("ADI"))), 0);
        form->ui->DBG->setColumnVisible(form->ui->DBG->columnOf(QStringLiteral("SEHIR")), false);
        form->ui->DBG->setColumnSummary(QStringLiteral("FIYAT"), grid::SummaryKind::Sum);
        form->ui->AAltBilgi->trigger();
        ASSERT_TRUE(form->ui->DBG->footerVisible());
        form->ui->AFormTasKaydet->trigger();
        // Saving the layout should show no message; any recorded text is printed when it does.
        EXPECT_TRUE(recorder().texts().isEmpty()) << recorder().texts().join('\n').toStdString();
        ASSERT_TRUE(QFile::exists(form->TnmFile2));
        EXPECT_TRUE(form->TnmFile2.contains(QStringLiteral("/Tnm/AYSE/")));
        // The caption list: the shown columns, in the order shown.
        const QStringList captions = readText(form->TnmFile2 + QStringLiteral(".ini"))
                                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Lines are split on CRLF with empty parts skipped, so a trailing line break adds no empty
        // caption; ADI= leads because it was moved to the front.
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_TRUE(captions.first().startsWith(QStringLiteral("ADI=")));
        EXPECT_FALSE(captions.join(' ').contains(QStringLiteral("SEHIR=")));
    }
    auto again = newForm();
    show(*again);
    const QStringList fields = shownFields(*again);
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(fields.first(), QStringLiteral("ADI"));
    EXPECT_FALSE(fields.contains(QStringLiteral("SEHIR")));
    EXPECT_EQ(again->ui->DBG->columnSummary(QStringLiteral("FIYAT")), grid::SummaryKind::Sum);
    // The footer sum skips the null FIYAT of row 5: 5.5 + 12 + 5 + 100 + 1250.75 = 1373.25.
    EXPECT_DOUBLE_EQ(again->ui->DBG->footerValue(QStringLiteral("FIYAT")).toDouble(), 1373.25);
    // The footer that showed the total is shown again, its menu item checked.
    EXPECT_TRUE(again->ui->DBG->footerVisible());
    EXPECT_TRUE(again->ui->AAltBilgi->isChecked());

    // "Kolon Tasarımını Sil" drops the file; the next form shows one column per field.
    again->ui->AKolonTasSifirla->trigger();
    EXPECT_FALSE(QFile::exists(again->TnmFile2));
    auto fresh = newForm();
    show(*fresh);
    // With the layout file gone the columns fall back to field order, so ID leads and SEHIR is
    // shown again.
    EXPECT_EQ(shownFields(*fresh).first(), QStringLiteral("ID"));
    EXPECT_TRUE(shownFields(*fresh).contains(QStringLiteral("SEHIR")));
}

TEST_F(StdDevLayout, LayoutFilesArePerUserOnlyWhileTheSettingSaysSo)
{
    struct Case
    {
        const char *perUser;
        bool separate;
    };
    // Both cases share one database, so each writes the setting again before its two forms are
    // made; only the current user changes between them.
    for (const Case c : { Case { "1", true }, Case { "0", false } }) {
        SCOPED_TRACE(c.perUser);
        sdm().WriteConfig(QStringLiteral("Formlar"),
            QStringLiteral("Kolon Dizaynlari Kullaniciya Gore Degissin"),
            QString::fromLatin1(c.perUser));
        sdm().User = QStringLiteral("AYSE");
        auto first = newForm();
        show(*first);
        sdm().User = QStringLiteral("MEHMET");
        auto second = newForm();
        show(*second);
        // With the setting on, two users get different layout paths; with it off, they share one.
        EXPECT_EQ(first->TnmFile2 != second->TnmFile2, c.separate)
            << first->TnmFile2.toStdString() << " " << second->TnmFile2.toStdString();
    }
}

TEST_F(StdDevLayout, SavingAskedThroughTheSystemPasswordWhenTheSettingSaysSo)
{
    sdm().WriteConfig(QStringLiteral("Genel"), QStringLiteral("Form Tasarımını Kaydet Şifreli"),
        QStringLiteral("1"));
    auto form = newForm();
    show(*form);
    // The file is removed first, so its absence afterwards can only come from the refused prompt.
    QFile::remove(form->TnmFile2);
    // The password prompt is cancelled: nothing is written.
    const openers::PasswordPromptFn previous = openers::PasswordPrompt();
    // The prompt is swapped through the reference PasswordPrompt() returns and put back right
    // after the save, so later tests see the previous prompt.
    openers::PasswordPrompt() = [](const QString &, QString &) { return false; };
    form->ListeAlanlariniKaydet();
    openers::PasswordPrompt() = previous;
    EXPECT_FALSE(QFile::exists(form->TnmFile2));
}

TEST_F(StdDevLayout, FormDesignResetDeletesItsRowsAndOnYesTheColumnLayout)
{
    auto form = newForm();
    show(*form);
    // Writes the layout file so that its removal by the reset can be checked.
    form->ListeAlanlariniKaydet();
    run(QStringLiteral("INSERT INTO FORMDETAY (FORMDETAYID, FORMADI) VALUES (1, 'FKARTLAR')"));
    // The one FORMLAR row of the key comes from showing the form; the key is stored in capitals
    // although the form's object name is mixed case.
    ASSERT_EQ(formRows(QStringLiteral("FKARTLAR")), 1);
    recorder().clear();
    recorder().answer(mrYes); // delete the design
    recorder().answer(mrYes); // and the column layout
    form->ui->AFormSil->trigger();
    EXPECT_EQ(formRows(QStringLiteral("FKARTLAR")), 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM FORMDETAY WHERE FORMADI='FKARTLAR'")).toInt(),
        0);
    EXPECT_FALSE(QFile::exists(form->TnmFile2));
    // Three texts: the two questions answered above, then a closing note that needs no answer.
    const QStringList texts = recorder().texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.at(0), QStringLiteral("Kullanıcı Form Dizaynı Silinecektir; Emin misiniz ?"));
    EXPECT_EQ(texts.at(1), QStringLiteral("Kolon Tasarımları da Silinsin mi ?"));
    EXPECT_EQ(texts.at(2), QStringLiteral("Lütfen Formu Kapatıp Tekrar Açınız"));
}

TEST_F(StdDevLayout, PasteWithHeadersMatchesFieldsAndFillsStockFromItsName)
{
    run(QStringLiteral(
        "CREATE TABLE STOK (STOKID INT PRIMARY KEY, KODU NVARCHAR(10), ADI NVARCHAR(50))"));
    run(QStringLiteral("INSERT INTO STOK VALUES (41,'S41','VİDA'),(42,'S42','SOMUN')"));
    run(QStringLiteral(
        "CREATE TABLE KALEM (ID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10), STOKID INT)"));
    // KALEM keeps a STOKID key, but the paste names the stock by its name under the header "Stok
    // Adı".
    auto form = newForm(QStringLiteral("FKalem"), QStringLiteral("KALEM"));
    show(*form);
    recorder().clear();
    recorder().answer(mrYes); // paste
    recorder().answer(mrYes); // headers on the first line
    recorder().answer(mrYes); // go on without XYZ
    // The header line maps ID and KODU to fields directly, resolves "Stok Adı" through STOK.ADI
    // and finds no field for XYZ, which brings the third question.
    form->ExceldenOku(
        QStringLiteral("ID\tKODU\tStok Adı\tXYZ\r\n1\tA1\tSOMUN\tx\r\n2\tA2\tYOK\ty\r\n"));
    const QStringList texts = recorder().texts();
    ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.at(0),
        QStringLiteral("Excelden Kolon Başlıkları ile  Hafızaya Aldığınız Satırları Kartlar ne  "
                       "Kopyalacaktır ; Emin misiniz ?"));
    EXPECT_EQ(texts.at(2),
        QStringLiteral("Aşağıdaki alanlar bulunamadı. Bu alanlar aktarılmadan devam edilsin mi "
                       "?\r\r [XYZ]"));
    // SOMUN is STOK row 42, so its name becomes that key.
    EXPECT_EQ(value(QStringLiteral("SELECT STOKID FROM KALEM WHERE ID=1")).toInt(), 42);
    // A name that is not in STOK leaves the field empty.
    EXPECT_TRUE(value(QStringLiteral("SELECT STOKID FROM KALEM WHERE ID=2")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT KODU FROM KALEM WHERE ID=2")).toString(),
        QStringLiteral("A2"));
}

TEST_F(StdDevLayout, PasteWithoutHeadersFillsTheShownColumnsInTheirOrder)
{
    auto form = newForm();
    show(*form);
    QHeaderView *header = form->ui->DBG->tableView()->horizontalHeader();
    // Shown: KODU, ID, ADI (the rest hidden).
    for (int col = 0; col < form->ui->DBG->columnCount(); ++col) {
        const QString name = form->ui->DBG->columnField(col)->fieldName();
        form->ui->DBG->setColumnVisible(col,
            name == QLatin1String("ID") || name == QLatin1String("KODU")
                || name == QLatin1String("ADI"));
    }
    // Moving KODU to the front makes the shown order KODU, ID, ADI, so the cells K20, 20 and YENİ
    // land in those fields.
    header->moveSection(header->visualIndex(form->ui->DBG->columnOf(QStringLiteral("KODU"))), 0);
    recorder().clear();
    recorder().answer(mrYes);
    recorder().answer(mrNo); // no headers
    form->ExceldenOku(QStringLiteral("K20\t20\tYENİ\n"));
    EXPECT_EQ(value(QStringLiteral("SELECT KODU FROM KARTLAR WHERE ID=20")).toString(),
        QStringLiteral("K20"));
    EXPECT_EQ(value(QStringLiteral("SELECT ADI FROM KARTLAR WHERE ID=20")).toString(),
        QStringLiteral("YENİ"));
}

TEST_F(StdDevLayout, PasteWithABadRowInTheMiddleStoresNothingAndNamesTheRow)
{
    auto form = newForm();
    show(*form);
    // Counted before the paste so that the rollback can be checked against it.
    const int before = rows();
    recorder().clear();
    recorder().answer(mrYes);
    recorder().answer(mrYes);
    // Line 3 repeats the key of line 2.
    EXPECT_THROW(
        form->ExceldenOku(QStringLiteral("ID\tKODU\n30\tA30\n31\tA31\n31\tA32\n32\tA33\n")),
        ui::SilentAbort);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(rows(QStringLiteral("ID >= 30")), 0);
    const QString last = recorder().texts().last();
    EXPECT_TRUE(last.startsWith(
        QStringLiteral("Excelden aktarma durdu, hiçbir satır kaydedilmedi. Satır 4: ")))
        << last.toStdString();
    // The list shows what is stored.
    EXPECT_EQ(codes(*form).size(), before);
}

TEST_F(StdDevLayout, PasteRefusesEmptyTextLinesOverTheCellLimitAndAStoppedQuestion)
{
    auto form = newForm();
    show(*form);
    const int before = rows();
    struct Case
    {
        QString text;
        QList<int> answers;
        QString message;
    };
    // 51 cells in one line: ID plus fifty X cells, one more than the limit of 50.
    const QString wide = QStringLiteral("ID") + QStringLiteral("\tX").repeated(50);
    // Each case ends in a SilentAbort whose last message is checked: whitespace only, a line too
    // wide, and a No to the question about the unknown field XYZ.
    const Case cases[] = {
        { QStringLiteral(" \r\n "), { mrYes },
            QStringLiteral("Önce aktarmak istediğiniz satırları excelden kolon başlıkları ile "
                           "birlikte hafızaya kopyalayınız!") },
        { wide, { mrYes },
            QStringLiteral("Satır 1: en fazla 50 hücre aktarılabilir (51 hücre var).") },
        { QStringLiteral("ID\tXYZ\n40\ta\n"), { mrYes, mrYes, mrNo },
            QStringLiteral("Kullanıcı İsteği İle İptal Edildi.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        recorder().clear();
        for (int a : c.answers)
            recorder().answer(a);
        EXPECT_THROW(form->ExceldenOku(c.text), ui::SilentAbort);
        ASSERT_FALSE(recorder().texts().isEmpty());
        EXPECT_EQ(recorder().texts().last(), c.message);
        // The stored row count never changes, whichever step stopped the paste.
        EXPECT_EQ(rows(), before);
    }
    // Cells are cut to 100 characters.
    const QList<QStringList> cells = TFStdDev::PastedCells(QString(150, QLatin1Char('a')));
    EXPECT_EQ(cells.first().first().size(), 100);
    // 50 cells to a line go in; the 51st makes the paste input the form refuses.
    const QList<QStringList> widest
        = TFStdDev::PastedCells(QStringLiteral("a") + QStringLiteral("\ta").repeated(49));
    // One a followed by 49 tab-separated a's is exactly 50 cells, the most a line may have.
    ASSERT_EQ(widest.size(), 1);
    EXPECT_EQ(widest.first().size(), 50);
    EXPECT_THROW(TFStdDev::PastedCells(wide), errors::InvalidInput);
}

// A pasted line is a row of "Ekle" saved by "Kaydet": where either would refuse it, the paste
// does, and where "Ekle" is off the paste is off too.
TEST_F(StdDevLayout, PasteGoesThroughEkleWithItsRightItsDefinitionAndItsRequiredFields)
{
    {
        // The form is only shown and dropped, so that the FORMLAR row the cases update exists.
        auto made = newForm();
        show(*made); // writes the form's FORMLAR row
    }
    const QString paste = QStringLiteral("ID\tKODU\tADI\n50\tA50\tELİF\n51\tA51\t\n");
    const struct
    {
        const char *name;
        const char *rights; // USERD row of the group for "Kartlar", or null for the level's
        const char *definition; // the FORMLAR change
        bool enabled;
        const char *message; // the first thing said after the questions
        int stored; // rows of ID >= 50
    } cases[] = {
        { "no add right", "LISTE,YENILE,SIL,SEC,COGALT", "LGIRIS=1", false, "Yetkiniz Yok", 0 },
        { "no entry from the list", nullptr, "LGIRIS=0", false, "Yetkiniz Yok", 0 },
        { "a required field left empty", nullptr, "LGIRIS=1, ZORUNLUALAN='ADI,'", true,
            "ADI Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu Alanı Doldurunuz",
            0 },
        { "everything allowed", nullptr, "LGIRIS=1, ZORUNLUALAN=''", true, nullptr, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM KARTLAR WHERE ID >= 50"));
        run(QStringLiteral("DELETE FROM USERD"));
        if (c.rights) {
            const QString columns = QString::fromLatin1(c.rights);
            // One ",1" per listed column: five columns hold four commas, so ",1" is repeated five
            // times and every listed right is set; a right left out, such as EKLE in the first
            // case, is not given.
            run(QStringLiteral("INSERT INTO USERD (KODU,FORM,%1) VALUES ('TEST','Kartlar'%2)")
                    .arg(columns, QStringLiteral(",1").repeated(columns.count(u',') + 1)));
        }
        // The new USERD rows are read only after the cached rights are dropped.
        sdm().ClearRightsCache();
        run(QStringLiteral("UPDATE FORMLAR SET %1 WHERE FORMADI='FKARTLAR'")
                .arg(QString::fromLatin1(c.definition)));
        auto form = newForm();
        show(*form);
        EXPECT_EQ(form->ui->AExceldenOku->isEnabled(), c.enabled);
        EXPECT_EQ(form->ui->AEkle->isEnabled(), c.enabled);
        recorder().clear();
        recorder().answer(mrYes); // paste
        recorder().answer(mrYes); // headers
        if (c.message) {
            EXPECT_THROW(form->ExceldenOku(paste), ui::SilentAbort);
            const QStringList texts = recorder().texts();
            ASSERT_GE(texts.size(), 2) << texts.join('\n').toStdString();
            // When the actions are enabled both questions come first and the refusal is the third
            // text; when they are disabled the refusal follows the first question.
            const int said = c.enabled ? 2 : 1;
            ASSERT_GT(texts.size(), said);
            EXPECT_EQ(texts.at(said), QString::fromUtf8(c.message))
                << texts.join('\n').toStdString();
        } else {
            form->ExceldenOku(paste);
        }
        EXPECT_EQ(rows(QStringLiteral("ID >= 50")), c.stored);
        // Whether the paste is refused or stored, the form stays on its list page.
        EXPECT_TRUE(form->isListPage());
    }
}
