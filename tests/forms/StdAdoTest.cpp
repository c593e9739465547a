// The older standard form: its layout file (read as the Windows programs wrote it and left
// byte-equal, the first-run file, column values, the chooser's widths, saving widths), opening
// (pages, limits, the record operation, translation), rights and the detail title.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "forms/KolonD.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/CodePage.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdAdoFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Tests the older standard form's layout file, its opening, its rights and its detail title. The
// StdAdo fixture adds two readers. shownColumns lists the visible grid columns in screen order as
// "field=caption,width", and boxNames lists the line edits directly inside the filter panel. Most
// tests write a layout with writeLayout, open the form with newAdo and show, and then compare the
// grid, the filter row, the raw file bytes or its ini sections. The pure helpers
// AdoSplitColumnValue, AdoChosenWidths and AdoExpandTitle are checked against tables of cases.
// Globals such as UserLevel and TranslationOn are set before the form opens; the password prompt
// is replaced only around the call that needs it.
class StdAdo : public StdAdoFixture
{
protected:
    static QStringList shownColumns(grid::GridView *view)
    {
        QStringList names;
        QHeaderView *header = view->tableView()->horizontalHeader();
        // logicalIndex walks the columns in screen order, so moved columns are listed where they
        // appear.
        for (int v = 0; v < header->count(); ++v) {
            const int col = header->logicalIndex(v);
            if (view->columnVisible(col))
                names << view->columnField(col)->fieldName() + QLatin1Char('=')
                        + view->columnCaption(col) + QLatin1Char(',')
                        + QString::number(view->columnWidth(col));
        }
        return names;
    }
    static QStringList boxNames(TTestAdo &form)
    {
        QStringList names;
        // Only direct children of PFilter are counted.
        for (QObject *child : form.ui->PFilter->children())
            if (auto *edit = qobject_cast<QLineEdit *>(child))
                names << edit->objectName();
        return names;
    }
};

TEST_F(StdAdo, WindowsLayoutFileOpensWithItsColumnsAndIsLeftByteEqual)
{
    writeLayout(layoutText());
    const QByteArray before = layoutBytes();
    ASSERT_TRUE(before.contains("Ba\xFEl\xFD\x6B")); // "Başlık" in Windows-1254
    // The file has CRLF line ends before the form touches it.
    ASSERT_TRUE(before.contains("\r\n"));
    {
        auto form = newAdo();
        show(*form);
        EXPECT_EQ(shownColumns(form->ui->DBG),
            QStringList({ "KODU=Kodu,60", "ADI=Adı Soyadı,150", "SEHIR=Şehir,90", "TARIH=Tarih,80",
                "FIYAT=Fiyat,70", "ADET=Adet,50" }));
        EXPECT_EQ(
            boxNames(*form), QStringList({ "KODU", "ADI", "SEHIR", "TARIH", "FIYAT", "ADET" }));
        EXPECT_EQ(form->CTSG, QStringLiteral("Kart Listesi"));
        EXPECT_EQ(form->ui->Panel1Caption->text(), QStringLiteral("Kart Listesi"));
        EXPECT_EQ(codes(*form), QStringList({ "K01", "K02", "K03", "K04", "K05", "K06" }));
        form->close();
    }
    // Opening and closing without changes leave the file byte for byte as it was.
    EXPECT_EQ(layoutBytes(), before);
}

TEST_F(StdAdo, ChangedWindowsLayoutIsWrittenBackInItsCodePageAndLineEnds)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    // ADI is widened to 200 so that the save has a change to write.
    form->ui->DBG->tableView()->horizontalHeader()->resizeSection(
        form->ui->DBG->columnOf("ADI"), 200);
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    form->ListeAlanlarnKaydet1Click();
    openers::PasswordPrompt() = savedPrompt;
    const QByteArray after = layoutBytes();
    // The new width is written in the file's one-byte code page, with a CRLF ending.
    EXPECT_TRUE(after.contains("ADI=Ad\xFD Soyad\xFD,200\r\n")) << after.constData();
    EXPECT_FALSE(after.contains("\xC4\xB1")); // no UTF-8 letters
    // Equal counts mean every line feed belongs to a CRLF.
    EXPECT_EQ(sys::decode(after, "CP1254").count(QStringLiteral("\r\n")),
        sys::decode(after, "CP1254").count(QLatin1Char('\n')));
}

// A layout file marked read-only (the columns frozen by an administrator) still opens the form
// with its columns and its missing keys' defaults; saving the widths is refused naming the file,
// which stays as it was, and the form goes on.
TEST_F(StdAdo, ReadOnlyLayoutOpensTheFormAndRefusesToSaveInWords)
{
    // Without the date filter's key, which the form writes when it is missing.
    QString text = layoutText();
    // The key is removed to check that a missing key is not written into a read-only file.
    text.remove(QRegularExpression(QStringLiteral("Tarih Filitresi Aktif=[^\\r\\n]*\\r?\\n")));
    writeLayout(text);
    // Owner and group may only read.
    ASSERT_TRUE(QFile::setPermissions(layoutPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = layoutBytes();
    auto form = newAdo();
    show(*form);
    EXPECT_EQ(codes(*form), QStringList({ "K01", "K02", "K03", "K04", "K05", "K06" }));
    EXPECT_GE(form->ui->DBG->columnOf("ADI"), 0);
    // Opening raises no message.
    EXPECT_EQ(takeMessages(), QStringList());
    EXPECT_FALSE(before.contains("Tarih Filitresi Aktif"));
    form->ui->DBG->tableView()->horizontalHeader()->resizeSection(
        form->ui->DBG->columnOf("ADI"), 200);
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    bool refused = false;
    // ini::Error carries both the message and the file it concerns.
    try {
        form->ListeAlanlarnKaydet1Click();
    } catch (const ini::Error &e) {
        refused = true;
        EXPECT_TRUE(e.message().contains(QStringLiteral("salt okunur"))) << e.what();
        EXPECT_EQ(e.fileName(), layoutPath());
    }
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_TRUE(refused);
    EXPECT_EQ(layoutBytes(), before);
    EXPECT_EQ(codes(*form), QStringList({ "K01", "K02", "K03", "K04", "K05", "K06" }));
    form->close();
    // Closing the form does not write the file either.
    EXPECT_EQ(layoutBytes(), before);
}

TEST_F(StdAdo, FirstShowWritesTheLayoutAndTheSecondBuildsTheFilterRow)
{
    run("UPDATE KARTLAR SET ADI=ADI"); // the table as it is
    {
        auto form = newAdo();
        show(*form);
        EXPECT_TRUE(QFile::exists(layoutPath()));
        // The first run builds no filter boxes.
        EXPECT_TRUE(boxNames(*form).isEmpty());
        EXPECT_EQ(codes(*form).size(), 6);
        form->close();
    }
    ini::IniFile file(layoutPath());
    // The written Alanlar section lists every table field in table order.
    EXPECT_EQ(file.readSection("Alanlar"),
        QStringList({ "ID", "KODU", "ADI", "SEHIR", "TARIH", "FIYAT", "ADET", "AKTIF", "SKODU" }));
    auto again = newAdo();
    show(*again);
    // The second open builds one box for each of the nine fields.
    EXPECT_EQ(boxNames(*again).size(), 9);
}

TEST_F(StdAdo, ColumnValuesSplitAtTheFirstComma)
{
    struct Case
    {
        const char *value;
        const char *caption;
        int width;
    };
    // The value is split at the first comma. For example, "Adı,120" gives caption Adı and width
    // 120, and a bare number is only a width. Text alone gives no caption and width 30. "Tutar,
    // TL,80" gives caption Tutar, but " TL,80" is not a number, so the width is 30.
    const Case cases[] = {
        { "Adı,120", "Adı", 120 },
        { "75", "", 75 },
        { "Kodu", "", 30 },
        { "Tutar, TL,80", "Tutar", 30 },
        { "Kodu,", "Kodu", 30 },
        { "", "", 30 },
    };
    for (const Case &c : cases) {
        QString caption;
        int width = 0;
        AdoSplitColumnValue(QString::fromUtf8(c.value), caption, width);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.value;
        EXPECT_EQ(width, c.width) << c.value;
    }
}

TEST_F(StdAdo, ChooserWidthsShareTheGrid)
{
    // The columns share a total of 594: 200 + 200 + 194, so the last column takes what remains; a
    // single column takes all 594.
    EXPECT_EQ(AdoChosenWidths(3, 639), QList<int>({ 200, 200, 194 }));
    EXPECT_EQ(AdoChosenWidths(1, 639), QList<int>({ 594 }));
    EXPECT_TRUE(AdoChosenWidths(0, 639).isEmpty());
    // 16 to 19 columns: each gets a twentieth, nobody the remainder.
    const QList<int> seventeen = AdoChosenWidths(17, 639);
    EXPECT_EQ(seventeen.size(), 17);
    // First and last are equal, so no column gets the remainder.
    EXPECT_EQ(seventeen.first(), 30);
    EXPECT_EQ(seventeen.last(), 30);
}

// The column designer offers the fields without a column on the left and the columns in their
// order on the right; what is chosen, in the order given there, becomes the list's columns.
TEST_F(StdAdo, ColumnDesignerChoosesAndOrdersTheListColumns)
{
    // The required-field section follows Alanlar, so that rewriting Alanlar can be checked not to
    // move it.
    writeLayout(layoutText("[Zorunlu Alanlar]\nADI=Adı Soyadı\n"));
    auto form = newAdo();
    show(*form);
    form->ui->DBG->setFixedWidth(639); // the designer's event loop lays the form out again
    const openers::PasswordPromptFn savedPrompt = openers::PasswordPrompt();
    openers::PasswordPrompt() = [](const QString &, QString &) { return true; };
    auto texts = [](QListWidget *list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    };
    auto select = [](QListWidget *list, const QStringList &names) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(names.contains(list->item(i)->text()));
    };
    QStringList offered, columns;
    // "Vazgeç" leaves the file as it was.
    const QByteArray before = layoutBytes();
    // The "Vazgeç" run only reads both lists and checks that the remove buttons are enabled.
    onModalAs<TFKolonD>([&](TFKolonD *design) {
        ASSERT_NE(design, nullptr);
        offered = texts(design->SrcList);
        columns = texts(design->DstList);
        EXPECT_TRUE(design->ExcludeBtn->isEnabled());
        EXPECT_TRUE(design->ExAllBtn->isEnabled());
        design->BtnVazgec->click();
    });
    form->AlanlarListedenSe1Click();
    EXPECT_TRUE(offered.contains("AKTIF"));
    EXPECT_FALSE(offered.contains("KODU"));
    EXPECT_EQ(columns, QStringList({ "KODU", "ADI", "SEHIR", "TARIH", "FIYAT", "ADET" }));
    EXPECT_EQ(layoutBytes(), before);

    // Removes four columns, adds AKTIF, then moves ADI above KODU.
    onModalAs<TFKolonD>([&](TFKolonD *design) {
        ASSERT_NE(design, nullptr);
        select(design->DstList, { "SEHIR", "TARIH", "FIYAT", "ADET" });
        design->ExcludeBtn->click();
        select(design->SrcList, { "AKTIF" });
        design->IncludeBtn->click();
        select(design->DstList, { "ADI" });
        design->UpBtn->click();
        columns = texts(design->DstList);
        design->OkBtn->click();
    });
    form->AlanlarListedenSe1Click();
    openers::PasswordPrompt() = savedPrompt;
    EXPECT_EQ(columns, QStringList({ "ADI", "KODU", "AKTIF" }));
    ini::IniFile file(layoutPath());
    EXPECT_EQ(file.readSection("Alanlar"), QStringList({ "ADI", "KODU", "AKTIF" }));
    // The widths come from sharing 639 among three columns (200, 200, 194); captions are kept, and
    // AKTIF, which has none, shows its field name.
    EXPECT_EQ(file.readString("Alanlar", "ADI"), QString::fromUtf8("Adı Soyadı,200"));
    EXPECT_EQ(file.readString("Alanlar", "KODU"), QStringLiteral("Kodu,200"));
    EXPECT_EQ(file.readString("Alanlar", "AKTIF"), QStringLiteral("AKTIF,194"));
    // The section stays where it was in the file.
    const QStringList sections = file.readSections();
    // Alanlar is still immediately before Zorunlu Alanlar.
    EXPECT_EQ(sections.indexOf("Alanlar") + 1, sections.indexOf("Zorunlu Alanlar"));
    EXPECT_EQ(shownColumns(form->ui->DBG),
        QStringList({ "ADI=Adı Soyadı,200", "KODU=Kodu,200", "AKTIF=AKTIF,194" }));
    // The search follows the new first column.
    EXPECT_EQ(form->ui->LBul->text(), QStringLiteral("ADI"));
}

TEST_F(StdAdo, SavingWidthsDropsNarrowColumnsAndKeepsTitles)
{
    writeLayout(layoutText());
    auto form = newAdo();
    show(*form);
    QHeaderView *header = form->ui->DBG->tableView()->horizontalHeader();
    // The minimum section size is lowered, or the header would not let SEHIR shrink to 10.
    header->setMinimumSectionSize(1);
    header->resizeSection(form->ui->DBG->columnOf("SEHIR"), 10);
    header->resizeSection(form->ui->DBG->columnOf("ADET"), 11);
    form->ListeAlanlarnKaydet1Click();
    ini::IniFile file(layoutPath());
    // SEHIR at 10 is dropped and ADET at 11 is kept, so the cut lies between these widths.
    EXPECT_EQ(
        file.readSection("Alanlar"), QStringList({ "KODU", "ADI", "TARIH", "FIYAT", "ADET" }));
    EXPECT_EQ(file.readString("Alanlar", "ADI"), QString::fromUtf8("Adı Soyadı,150"));
    // ADET keeps its caption and its new width of 11.
    EXPECT_EQ(file.readString("Alanlar", "ADET"), QStringLiteral("Adet,11"));
}

TEST_F(StdAdo, LayoutWithoutColumnsShowsAnEmptyGridAndFilterRow)
{
    QString text = layoutText();
    // Everything from [Alanlar] on is cut away, and an empty section is put back.
    text = text.left(text.indexOf("[Alanlar]"));
    writeLayout(text + "[Alanlar]\n");
    auto form = newAdo();
    show(*form);
    EXPECT_TRUE(shownColumns(form->ui->DBG).isEmpty());
    EXPECT_TRUE(boxNames(*form).isEmpty());
}

TEST_F(StdAdo, DateColumnsWiderThan55GetADateBox)
{
    // TARIH becomes 56 wide and TARIH2 50 wide, on either side of the 55 limit.
    writeLayout(layoutText()
                    .replace("TARIH=Tarih,80", "TARIH=Tarih,56")
                    .replace("FIYAT=Fiyat,70", "FIYAT=Fiyat,70\nTARIH2=,50"));
    // TARIH2 has to exist in the table for its column to load.
    run("ALTER TABLE KARTLAR ADD COLUMN TARIH2 DATETIME");
    auto form = newAdo();
    show(*form);
    // Tag 99 marks the date box; at 50, TARIH2 keeps a plain box.
    EXPECT_EQ(form->FilterBox("TARIH")->property("Tag").toInt(), 99);
    EXPECT_EQ(form->FilterBox("TARIH2")->property("Tag").toInt(), 0);
    // Each box stands over its column, after the row numbers, and moves as the grid scrolls.
    QHeaderView *header = form->ui->DBG->tableView()->horizontalHeader();
    // The header's left edge in PFilter coordinates, plus the section's position in the viewport,
    // gives where the column starts on screen.
    auto columnLeft = [&](const char *field) {
        return header->mapTo(form.get(), QPoint(0, 0)).x()
            - form->ui->PFilter->mapTo(form.get(), QPoint(0, 0)).x()
            + header->sectionViewportPosition(form->ui->DBG->columnOf(field));
    };
    EXPECT_GT(columnLeft("KODU"), form->ui->SBSil->geometry().right());
    for (const char *field : { "KODU", "ADI", "SEHIR", "TARIH" }) {
        SCOPED_TRACE(field);
        EXPECT_EQ(form->FilterBox(field)->x(), columnLeft(field));
        // Each box is one pixel narrower than its column.
        EXPECT_EQ(form->FilterBox(field)->width(),
            header->sectionSize(form->ui->DBG->columnOf(field)) - 1);
    }
    // A narrow form forces the grid to scroll horizontally.
    form->resize(300, form->height());
    QApplication::processEvents();
    QTableView *table = form->ui->DBG->tableView();
    table->scrollTo(table->model()->index(0, form->ui->DBG->columnOf("SEHIR")),
        QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    ASSERT_GT(table->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(form->FilterBox("KODU")->isVisible()); // scrolled out with its column
    EXPECT_EQ(form->FilterBox("SEHIR")->x(), columnLeft("SEHIR"));
    // Widening a column moves the boxes after it.
    header->resizeSection(form->ui->DBG->columnOf("SEHIR"), 150);
    QApplication::processEvents();
    // The box after the widened column moved with it.
    EXPECT_EQ(form->FilterBox("TARIH")->x(), columnLeft("TARIH"));
}

TEST_F(StdAdo, DateFilterPutsAPickerOverTheDateBox)
{
    // Turns the date filter on for TARIH, with a time part stored in the field.
    writeLayout(layoutText().replace("Tarih Filitresi Aktif=0",
        "Tarih Filitresi Aktif=1\nTablodaki Tarih Alaninin Adi=TARIH\n"
        "Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor=1"));
    auto form = newAdo();
    show(*form);
    ASSERT_TRUE(form->DatePicker());
    EXPECT_EQ(form->DatePicker()->objectName(), QStringLiteral("dtpTARIH"));
    EXPECT_TRUE(form->ui->cbTarihFiltreVar->isVisibleTo(form.get()));
    // Today is the business date; K04 is of that day at 08:00.
    form->DatePicker()->setDate(QDate(2024, 5, 17));
    // Closing the picker applies the date, which leaves the one row of that day.
    form->dtpEFiltreCloseUp();
    EXPECT_EQ(codes(*form), QStringList({ "K04" }));
    form->ui->cbTarihFiltreVar->setChecked(false);
    // Unchecking the box and running its handler removes the date filter.
    form->cbTarihFiltreVarClick();
    EXPECT_EQ(codes(*form).size(), 6);
}

TEST_F(StdAdo, PagesWithoutContentAreRemoved)
{
    writeLayout(layoutText());
    {
        auto form = newAdo();
        show(*form);
        EXPECT_TRUE(form->ui->TSR);
        EXPECT_FALSE(form->ui->TSD); // no detail data source
        // The detail page is removed and two pages remain.
        EXPECT_EQ(form->ui->PC->count(), 2);
    }
    {
        auto form = newAdo();
        // Without EADI the record page is left with no field editor.
        delete form->EADI;
        form->EADI = nullptr;
        form->addDetail();
        show(*form);
        EXPECT_FALSE(form->ui->TSR); // Panel3 holds only its own parts
        EXPECT_TRUE(form->ui->TSD);
        EXPECT_EQ(form->ui->PC->count(), 2);
    }
}

TEST_F(StdAdo, OneFormsRecordLimitBecomesEveryFormsLimit)
{
    // The layout limits the opening load to three records.
    writeLayout(layoutText().replace(
        QString::fromUtf8("Açılırken Max Kayıt=100"), QString::fromUtf8("Açılırken Max Kayıt=3")));
    {
        auto form = newAdo();
        show(*form);
        // The limit is stored in a global, so other forms see it.
        EXPECT_EQ(StdListRecordLimit, 3);
        EXPECT_EQ(codes(*form).size(), 3);
        EXPECT_EQ(form->ui->LCount->text(),
            QString::fromUtf8("İlk 3 Kayıt ... Hepsi İçin % İle Filitreleyiniz... "));
    }
    // A second form with its own layout writes that limit into its file.
    auto other = newAdo("FOther");
    show(*other);
    EXPECT_EQ(ini::IniFile(layoutPath("FOther"))
                  .readString("Max", QString::fromUtf8("Açılırken Max Kayıt")),
        QStringLiteral("3"));
}

TEST_F(StdAdo, RecordPageOnAnInsertingListStartsAnAdd)
{
    writeLayout(layoutText());
    auto form = newAdo();
    // The list is already inserting before the form is shown on its record page.
    form->tDBG->open();
    form->tDBG->insert();
    form->AP = 1;
    // OldRecord is filled first to check that showing the form clears it.
    for (QVariant &v : form->OldRecord)
        v = QStringLiteral("x");
    show(*form);
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSR);
    EXPECT_EQ(form->IslemMode, QStringLiteral("EKLE"));
    for (const QVariant &v : form->OldRecord)
        ASSERT_TRUE(v.isNull());
    EXPECT_EQ(form->ui->Panel1Caption->text(), QStringLiteral("Kart Bilgisi"));
}

TEST_F(StdAdo, RightsWithoutARowFollowTheUserLevel)
{
    writeLayout(layoutText());
    // Level 3 with no USERD row: deletion is off and every other listed button stays on.
    UserLevel = 3;
    auto form = newAdo();
    form->addDetail();
    show(*form);
    EXPECT_FALSE(form->ui->DeleteRec->isEnabled());
    for (QPushButton *b : { form->ui->NewRec, form->ui->EditRec, form->ui->SelectRec,
             form->ui->CloneRec, form->ui->PrintRec, form->ui->Report, form->ui->BtnDetay })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(StdAdo, RightsRowOfTheFoldedCaptionSetsTheButtonsAndMenus)
{
    writeLayout(layoutText());
    // Columns run LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, DETAY. This row gives EKLE
    // 0 (NewRec off), YENILE 1, SIL 1, SEC 0, RAPOR 1 and DETAY 0; the MENU row sets the StdMenu
    // entries.
    run("INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, "
        "DETAY) VALUES ('TEST','KART LISTESI',1,0,1,1,0,1,0,1,0)");
    run("INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, "
        "DETAY) VALUES ('TEST','KART LISTESI MENU',0,1,0,0,0,0,0,0,0)");
    auto form = newAdo();
    // The "&" is dropped and the caption is upper-cased to find the KART LISTESI rows.
    form->setWindowTitle(QString::fromUtf8("Kart &Listesi"));
    QAction *first = form->ui->StdMenu->addMenu("Bir")->menuAction();
    QAction *second = form->ui->StdMenu->addMenu("İki")->menuAction();
    show(*form);
    EXPECT_FALSE(form->ui->NewRec->isEnabled());
    EXPECT_TRUE(form->ui->EditRec->isEnabled());
    EXPECT_TRUE(form->ui->DeleteRec->isEnabled());
    EXPECT_FALSE(form->ui->SelectRec->isEnabled());
    EXPECT_TRUE(form->ui->Report->isEnabled());
    EXPECT_FALSE(form->ui->BtnDetay->isEnabled());
    EXPECT_FALSE(first->isEnabled()); // LISTE of the menu row
    EXPECT_TRUE(second->isEnabled()); // EKLE
}

TEST_F(StdAdo, RightsQuoteTheGroupAndTheFormKey)
{
    writeLayout(layoutText());
    sdm().UserG = QStringLiteral("O'NEIL");
    auto form = newAdo();
    form->setWindowTitle(QStringLiteral("Kart'lar"));
    show(*form); // a quote in either value must not break the query
    EXPECT_TRUE(form->ui->NewRec->isEnabled());
    // No SQL error reached the messages.
    EXPECT_FALSE(takeMessages().join("\n").contains("SQL"));
}

TEST_F(StdAdo, TranslationShowsPelvanButRightsUseTheDesignCaption)
{
    writeLayout(layoutText());
    // This row turns EKLE off; with translation on, the shown title changes, but the rights still
    // come from the design caption.
    run("INSERT INTO USERD (KODU, FORM, LISTE, EKLE, YENILE, SIL, SEC, COGALT, YAZDIR, RAPOR, "
        "DETAY) VALUES ('TEST','KART LISTESI',1,0,0,0,0,0,0,0,0)");
    TranslationOn = true;
    auto form = newAdo();
    show(*form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PELVAN"));
    EXPECT_FALSE(form->ui->NewRec->isEnabled());
    EXPECT_TRUE(form->ui->BBul->text().startsWith("&Find "));
    EXPECT_TRUE(form->ui->LCount->text().startsWith("Total : 6 Records"));
}

TEST_F(StdAdo, DetailTitleReplacesEachFieldOnce)
{
    // ADI's value itself starts with ":", so a replaced value must not be expanded again.
    const QHash<QString, QString> record { { "HESAPKODU", "120.01" }, { "SAAT", "12:30" },
        { "ADI", ":ADI" } };
    auto valueOf = [&record](const QString &name, QString &value) {
        if (!record.contains(name))
            return false;
        value = record.value(name);
        return true;
    };
    struct Case
    {
        const char *pattern;
        const char *title;
    };
    // A known field is replaced, and an unknown one becomes empty. ":ADI" gives ":ADI" because its
    // value is not scanned again. A colon with no name after it is dropped.
    const Case cases[] = {
        { "Hesap :HESAPKODU Hareketleri", "Hesap 120.01 Hareketleri" },
        { "Hesap :YOK Hareketleri", "Hesap  Hareketleri" },
        { "Saat :SAAT", "Saat 12:30" },
        { ":ADI", ":ADI" },
        { "Düz başlık", "Düz başlık" },
        { "Sonda :", "Sonda " },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdoExpandTitle(QString::fromUtf8(c.pattern), valueOf), QString::fromUtf8(c.title))
            << c.pattern;
}

TEST_F(StdAdo, DetailPageShowsItsTitleAndBalance)
{
    writeLayout(layoutText());
    auto form = newAdo();
    form->addDetail();
    // The detail filter keeps only K01's movements.
    form->tDetay->seteFilter("KODU='K01'");
    show(*form);
    form->BtnDetayClick();
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSD);
    // The title pattern is expanded with the current record's fields.
    EXPECT_EQ(form->ui->Panel1Caption->text(), QString::fromUtf8("Hareketler K01 ADI ALİ"));
    EXPECT_FALSE(form->ui->DBakiye->text().isEmpty());
    // The balance was computed, not the failure text.
    EXPECT_NE(form->ui->DBakiye->text(), QString::fromUtf8("Bakiye Hesaplanamadı "));
    // BitBtn1 returns to the list and closes the detail dataset.
    form->BitBtn1Click();
    EXPECT_EQ(form->ui->PC->currentWidget(), form->ui->TSG);
    EXPECT_FALSE(form->tDetay->active());
}

TEST_F(StdAdo, BaseFormDoesNotTranslateOrSaveSizesForThisForm)
{
    writeLayout(layoutText());
    // Automatic size saving is on, yet closing this form writes no FORMLAR row.
    sdm().WriteConfig("StdForm", QString::fromUtf8("Form Boyutlarını Otomatik Kaydet"), "1");
    auto form = newAdo();
    show(*form);
    form->close();
    EXPECT_EQ(value("SELECT COUNT(*) FROM FORMLAR WHERE UPPER(FORMADI)='TTESTADO'").toInt(), 0);
    // The button keeps its design text, untranslated.
    EXPECT_EQ(form->ui->NewRec->text(), QStringLiteral("&Ekle"));
}

} // namespace
