// The standard form's definition row and its opening: the FORMLAR row written once from the
// design, captions, sizes, labels and required fields read from it, the definition actions'
// statements, closing, the wheel and the bar colours.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdDevFixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

class StdDevForm : public StdDevFixture
{
};


} // namespace

TEST_F(StdDevForm, DatabaseWithoutDefinitionTableStillOpensTheList)
{
    // A company database that lacks FORMLAR: the failure is told once and the form opens on its
    // design with the table's rows.
    run("DROP TABLE FORMLAR");
    auto form = newForm();
    show(*form);
    EXPECT_EQ(codes(*form).size(), 6);
    EXPECT_EQ(form->CTSG, "Kartlar");
    // Exactly one message, so reporting the same failure twice, once on the read and again on a
    // write, would fail the check.
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().contains("FORMLAR"))
        << qPrintable(recorder().texts().first());
}

TEST_F(StdDevForm, FirstOpeningWritesOneDefinitionRowFromTheDesign)
{
    // The global limit is what the new row's MAXKAYIT and the form's FormMaxKayitSayisi take; the
    // test sets it back to 1000 at its end, the value the next test also starts from.
    StdListRecordLimit = 750;
    ASSERT_EQ(formRows("FKARTLAR"), 0);
    {
        auto form = newForm();
        form->resize(640, 480);
        show(*form);
        EXPECT_EQ(formRows("FKARTLAR"), 1);
        EXPECT_EQ(form->FormMaxKayitSayisi, "750");
        EXPECT_EQ(form->CTSG, "Kartlar");
        EXPECT_TRUE(form->TasarimAktif);
    }
    const QVariantList row
        = { value("SELECT TASARIMAKTIF FROM FORMLAR"), value("SELECT MAXKAYIT FROM FORMLAR"),
              value("SELECT CAPTION FROM FORMLAR"), value("SELECT ETABLENAME FROM FORMLAR"),
              value("SELECT EORDER FROM FORMLAR"), value("SELECT WIDTH FROM FORMLAR"),
              value("SELECT LBASLIK FROM FORMLAR"), value("SELECT KBASLIK FROM FORMLAR") };
    // Worked row: TASARIMAKTIF 1; MAXKAYIT 750 from the limit; CAPTION is the form's caption;
    // ETABLENAME is the list table; EORDER is its key field ID; WIDTH 640 comes from the resize.
    // LBASLIK and KBASLIK both repeat the caption.
    EXPECT_EQ(row, QVariantList({ 1, 750, "Kartlar", "KARTLAR", "ID", 640, "Kartlar", "Kartlar" }));

    // A second opening reads the row and writes nothing.
    auto again = newForm();
    show(*again);
    // The count covers the whole table, not only FKARTLAR, so a second row under any other key
    // would also fail here.
    EXPECT_EQ(value("SELECT COUNT(*) FROM FORMLAR").toInt(), 1);
    // The second opening must show no message at all, so a failed read or a duplicate insert would
    // be caught.
    EXPECT_TRUE(recorder().texts().isEmpty()) << qPrintable(recorder().texts().join('\n'));
    StdListRecordLimit = 1000;
}

TEST_F(StdDevForm, DefaultRowStatementIsTheServerText)
{
    StdListRecordLimit = 1000;
    auto form = newForm(QStringLiteral("FMüşteri"));
    form->setWindowTitle(QStringLiteral("O'Neil Kartı"));
    // The filter is 200 characters, but the statement below carries only its first 150, so EFILTER
    // is cut to that length.
    form->tDBG->seteFilter(QString(200, QLatin1Char('x')));
    form->resize(700, 500);
    // SDTP1Tag 2 becomes the last value, TARIHARALIGI, while TARIHALANI stays an empty literal.
    form->SDTP1Tag = 2;
    // Only a to z are raised in the key; quotes are doubled.
    EXPECT_EQ(form->FormKey(), QStringLiteral("FMüşTERI"));
    // Only the form name and the four caption values are N-quoted; ETABLENAME, EFILTER, ECOLUMNS
    // and EORDER are plain literals. WSTATE is 0, and 700 and 500 come from the resize before any
    // show.
    EXPECT_EQ(form->FormInsertSql().toStdString(),
        (QStringLiteral("INSERT INTO FORMLAR (FORMADI, TASARIMAKTIF,CAPTION, WSTATE, MAXKAYIT, "
                        "LBASLIK, KBASLIK, DBASLIK, LGIRIS, DGIRIS, ETABLENAME, EFILTER, ECOLUMNS, "
                        "EORDER,WIDTH,HEIGHT,TARIHALANI,TARIHARALIGI )VALUES (N'FMüşTERI',1,"
                        "N'O''Neil Kartı',0,1000,N'O''Neil Kartı',N'O''Neil Kartı',N'O''Neil Kartı',"
                        "1,1,'KARTLAR','")
            + QString(150, QLatin1Char('x')) + QStringLiteral("','','ID',700,500,'',2)"))
            .toStdString());
}

TEST_F(StdDevForm, DefinitionRowGivesCaptionsSizesAndState)
{
    // Each case is one FORMLAR row and what CTSG, CTSR, CTSD and the window state must be after
    // FormCreate reads it.
    struct Case
    {
        const char *name;
        const char *lbaslik, *kbaslik, *dbaslik;
        int wstate, width, height;
        const char *ctsr, *ctsd;
        bool maximized;
        QSize size; // after reading the row, before showing
    } cases[] = {
        { "own captions, size applied", "Liste", "Kayıt", "Detay", 0, 900, 600, "Kayıt", "Detay",
            false, QSize(900, 600) },
        { "record caption equal to list", "Liste", "Liste", "", 1, 300, 250, "Liste", "", false,
            QSize(300, 250) },
        { "maximized", "Liste", "", "", 2, 900, 600, "", "", true, QSize() },
        { "small values ignored when read", "Liste", "Liste", "Liste", 0, 100, 90, "Liste", "Liste",
            false, QSize(555, 444) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table first leaves exactly one row per case, so the count at the end also
        // proves FormCreate inserted nothing when a row exists.
        run("DELETE FROM FORMLAR");
        run("INSERT INTO FORMLAR (FORMADI, LBASLIK, KBASLIK, DBASLIK, WSTATE, WIDTH, HEIGHT, "
            "MAXKAYIT) VALUES ('FKARTLAR',?,?,?,?,?,?,50)",
            { c.lbaslik, c.kbaslik, c.dbaslik, c.wstate, c.width, c.height });
        auto form = newForm();
        // 555x444 is the size the form keeps when the row's pair is not applied, as the last case
        // shows with its 100x90.
        form->resize(555, 444);
        // FormCreate alone reads the row; the window is not shown, so no cut to the screen applies
        // yet.
        form->FormCreate();
        EXPECT_EQ(form->CTSG, QString::fromUtf8(c.lbaslik));
        EXPECT_EQ(form->CTSR, QString::fromUtf8(c.ctsr));
        EXPECT_EQ(form->CTSD, QString::fromUtf8(c.ctsd));
        EXPECT_EQ(
            form->isMaximized() || form->windowState().testFlag(Qt::WindowMaximized), c.maximized);
        // A maximized window has no stored size to compare.
        if (!c.maximized) {
            EXPECT_EQ(form->size(), c.size);
        }
        EXPECT_EQ(formRows("FKARTLAR"), 1);
    }
    // Showing applies any non-zero pair, cut to the screen's work area.
    run("UPDATE FORMLAR SET WSTATE=0, WIDTH=5000, HEIGHT=4000");
    auto form = newForm();
    show(*form);
    const QRect area = form->screen()->availableGeometry();
    // The frame too stays on the screen.
    EXPECT_TRUE(area.contains(form->frameGeometry()));
    // Worked: on a work area of 1920x1040 the frame becomes 1920x1040; a side of the area larger
    // than the stored value keeps that value.
    EXPECT_EQ(form->frameGeometry().size(),
        QSize(std::min(5000, area.width()), std::min(4000, area.height())));
    // The caption menu item shows LBASLIK, which is still Liste from the row left by the last
    // case.
    EXPECT_EQ(form->ui->mnuFormCaption->text(), "Liste");
}

TEST_F(StdDevForm, LabelsAndRequiredFieldsComeFromTheRow)
{
    // ETIKETLER holds name=text pairs split by ';'. Only pairs closed by ';' are applied, so of
    // the two labels that match, only lblAd changes.
    run("INSERT INTO FORMLAR (FORMADI, LBASLIK, ZORUNLUALAN, ETIKETLER) VALUES ('FKARTLAR', "
        "'Kartlar', 'XKODU,ADI,SEHIR', 'lblAd=Adı Soyadı;Yok=Hiç;bozuk;lblSon=Son')");
    auto form = newForm();
    // The labels are made on Panel5 before FormCreate, so the label pass can find them by their
    // object names.
    auto *first = new QLabel(QStringLiteral("Ad"), form->ui->Panel5);
    first->setObjectName(QStringLiteral("lblAd"));
    auto *last = new QLabel(QStringLiteral("Son hali"), form->ui->Panel5);
    last->setObjectName(QStringLiteral("lblSon"));
    // The list table is opened before FormCreate, so its fields exist and can take the required
    // flags.
    form->tDBG->open();
    form->FormCreate();
    EXPECT_EQ(first->text(), "Adı Soyadı");
    // The last pair lacks its ";".
    EXPECT_EQ(last->text(), "Son hali");
    EXPECT_EQ(form->ZorunluAlan, "XKODU,ADI,SEHIR");
    const struct
    {
        const char *field;
        bool required;
    } fields[] = { { "ADI", true }, { "SEHIR", true }, { "KODU", false }, { "ID", false } };
    // Matching is on whole names: XKODU in the list does not make KODU required, and ID, which is
    // not in the list, stays optional.
    for (const auto &f : fields)
        EXPECT_EQ(form->tDBG->fieldByName(f.field)->required(), f.required) << f.field;

    const struct
    {
        const char *list, *field;
        bool required;
    } names[] = { { "KODU,ADI,", "KODU", true }, { "KODU,ADI,", "KOD", false },
        { "KODU,ADI,", "adi", true }, { "XKODU,", "KODU", false }, { "", "KODU", false } };
    // IsRequiredName matches whole names without regard to case: adi matches ADI, KOD does not
    // match KODU, and an empty list makes no field required.
    for (const auto &n : names)
        EXPECT_EQ(TFStdDev::IsRequiredName(n.list, n.field), n.required)
            << n.list << " / " << n.field;
}

TEST_F(StdDevForm, TableListNameKeysTheRow)
{
    // A non-empty TableListFormName takes the place of the form's own name, both as its object
    // name and as its FORMADI key. It is cleared right after FormCreate so that later forms use
    // their own names.
    TableListFormName = QStringLiteral("SELECT");
    auto form = newForm(QStringLiteral("FStdDev"));
    form->FormCreate();
    TableListFormName.clear();
    EXPECT_EQ(form->objectName(), "SELECT");
    EXPECT_EQ(formRows("SELECT"), 1);
    // No row is written under the class name.
    EXPECT_EQ(formRows("FSTDDEV"), 0);
}

TEST_F(StdDevForm, DetailDefinitionBindsTheDetailGridToTheMaster)
{
    // Worked: master ID 1 has two detail rows and ID 2 has one; the counts below follow from this.
    run("CREATE TABLE KARTHAR (HARID INT NOT NULL PRIMARY KEY, KARTID INT, NOTU NVARCHAR(20))");
    run("INSERT INTO KARTHAR VALUES (1,1,'a'),(2,1,'b'),(3,2,'c')");
    run("INSERT INTO FORMLAR (FORMADI, LBASLIK, DETAYTABLO, DETAYKEY, MASTERKEY) VALUES "
        "('FKARTLAR','Kartlar','KARTHAR','KARTID','ID')");
    auto form = newForm();
    form->TDBD->setConnection(sdm().DB);
    show(*form);
    ASSERT_NE(form->ui->TSD, nullptr);
    EXPECT_EQ(form->tDetay, form->TDBD);
    // The filter ties the DETAYKEY column to the MASTERKEY value as a parameter, in the form
    // DETAYKEY=:MASTERKEY.
    EXPECT_EQ(form->TDBD->eFilter(), "KARTID=:ID");
    EXPECT_EQ(form->ui->DBD->dataSource(), form->dsDBD);
    form->tDBG->first();
    form->TDBD->open();
    EXPECT_EQ(form->TDBD->recordCount(), 2);
    // The detail follows the master row.
    form->tDBG->next();
    // Moving the master re-reads the detail without another open, so the count drops from 2 to 1.
    EXPECT_EQ(form->TDBD->recordCount(), 1);

    // Without a detail table the detail page goes; an empty record page goes too.
    auto plain = newForm(QStringLiteral("FDuz"));
    show(*plain);
    EXPECT_EQ(plain->ui->TSD, nullptr);
    EXPECT_EQ(plain->ui->TSR, nullptr);
    // With both the detail page and the empty record page removed, only the list page is left.
    EXPECT_EQ(plain->ui->PC->count(), 1);
}

// Descendants place their controls by these names and the page pruning counts what the record
// page holds: each component sits in its container, the bars hold their editors in order and
// the record area's layout keeps the style's margins.
TEST_F(StdDevForm, ComponentsSitInTheirContainers)
{
    auto form = newForm();
    // Each pair names a widget and the object name its direct parent must have; a missing widget
    // stops its case at the first check.
    const struct
    {
        const char *name;
        const char *container;
    } places[] = { { "TabG", "TSG" }, { "cxStdGrid", "TSG" }, { "DBG", "cxStdGrid" },
        { "GBAlt", "TSG" }, { "LCount", "GBAlt" }, { "LC", "TSR" }, { "Panel3", "TSR" },
        { "Panel5", "Panel3" }, { "cxStdRGrid", "Panel3" }, { "RDBD", "cxStdRGrid" },
        { "PAltToplam", "Panel3" }, { "cxStdDGrid", "TSD" }, { "DBD", "cxStdDGrid" },
        { "BESubelerCaption", "BMBarCaption" }, { "BESubeler", "BMBarCaption" },
        { "SDTP1", "PStdT" }, { "SDTP2", "PStdT" }, { "SBarPanel0", "SBar" } };
    for (const auto &p : places) {
        SCOPED_TRACE(p.name);
        auto *widget = form->findChild<QWidget *>(QLatin1String(p.name));
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(p.container));
    }
    // The menu sits on the form's layout as its menu bar, not among the page widgets.
    EXPECT_EQ(form->layout()->menuBar(), form->ui->StdMenu);
    QStringList pages;
    for (int i = 0; i < form->ui->PC->count(); ++i)
        pages << form->ui->PC->widget(i)->objectName() + QLatin1Char('=')
                + form->ui->PC->tabText(i);
    // This form is never shown, so no page has been pruned yet and all three pages are still
    // there, in this order.
    EXPECT_EQ(pages, (QStringList { "TSG=Liste", "TSR=Kayit", "TSD=Detay" }));

    // The date editors stand between the period buttons and the filter button.
    const QList<QAction *> dateBar = form->ui->PStdT->actions();
    QStringList order;
    for (QAction *a : dateBar) {
        QWidget *editor = form->ui->PStdT->widgetForAction(a);
        // An action with no widget, or with a tool button as its widget, counts as a button and is
        // named by the action; an embedded editor is named by its widget.
        const bool button = !editor || qobject_cast<QToolButton *>(editor);
        order << (button ? a->objectName() : editor->objectName());
    }
    // The empty first entry is the date setter's menu action, which has no object name.
    EXPECT_EQ(order,
        (QStringList { "", "BBBuay", "bbOncekGun", "SDTP1Caption", "SDTP1", "SDTP2Caption", "SDTP2",
            "AFilitre" }));
    EXPECT_EQ(dateBar.first(), form->ui->mnuDateSetter->menuAction());
    // The branch editor's action is the last one on the caption bar.
    EXPECT_EQ(form->ui->BMBarCaption->actions().last(), form->BESubelerItem);

    // A new grid layout under a parented widget takes the style's default margins, and LCLayout
    // has to keep those same margins.
    QWidget host;
    QWidget probe(&host);
    QGridLayout styled(&probe);
    EXPECT_EQ(form->ui->LCLayout->contentsMargins(), styled.contentsMargins());
}

TEST_F(StdDevForm, RecordPageWithControlsStays)
{
    // KAYITSAYFASIAKTIF 1 keeps the record page even though nothing has been put on it.
    run("INSERT INTO FORMLAR (FORMADI, LBASLIK, KAYITSAYFASIAKTIF) VALUES ('FKEEP','K',1)");
    auto kept = newForm(QStringLiteral("FKeep"));
    show(*kept);
    EXPECT_NE(kept->ui->TSR, nullptr);
    EXPECT_TRUE(kept->ui->cxStdRGrid->isHidden()); // no record grid without its data source

    // Here the page stays because two labels are placed on Panel3 before the form is shown.
    auto withControls = newForm(QStringLiteral("FCtl"));
    new QLabel(QStringLiteral("Kodu"), withControls->ui->Panel3);
    new QLabel(QStringLiteral("Adı"), withControls->ui->Panel3);
    show(*withControls);
    EXPECT_NE(withControls->ui->TSR, nullptr);
}

TEST_F(StdDevForm, FormSizeIsSavedUnderTheUpperCaseKey)
{
    auto form = newForm();
    show(*form);
    // showNormal comes first so the state written is 0 and not a maximized state.
    form->showNormal();
    form->resize(720, 530);
    // The key is the upper-case form name, the same one the row was written under when the form
    // was shown.
    EXPECT_EQ(form->FormSizeUpdateSql(),
        "UPDATE FORMLAR SET WSTATE=0, WIDTH = 720,HEIGHT = 530 WHERE FORMADI='FKARTLAR'");
    // Saving asks first; mrYes lets the UPDATE run.
    recorder().answer(mrYes);
    form->btnFormBoyutlariniKaydetClick();
    // Keyed as written, the SQLite comparison would have matched no row.
    EXPECT_EQ(value("SELECT WIDTH FROM FORMLAR WHERE FORMADI='FKARTLAR'").toInt(), 720);
    EXPECT_EQ(value("SELECT HEIGHT FROM FORMLAR WHERE FORMADI='FKARTLAR'").toInt(), 530);

    // With mrNo the stored width stays 720, although the form is now 800x600.
    recorder().answer(mrNo);
    form->resize(800, 600);
    form->btnFormBoyutlariniKaydetClick();
    EXPECT_EQ(value("SELECT WIDTH FROM FORMLAR").toInt(), 720);
}

TEST_F(StdDevForm, SettingsFilterKeepsThePercentInsideTheLiteral)
{
    RunningProgramName = QStringLiteral("Vorlane");
    auto form = newForm();
    form->setWindowTitle(QStringLiteral("Müşteri'ler"));
    // The section goes inside one N-quoted literal, with its quote doubled and the % added inside
    // it, so LIKE matches every section that starts with the caption.
    EXPECT_EQ(form->SettingsFilter(), "PROGNAME='Vorlane' AND SECTIONSTR LIKE N'Müşteri''ler%'");
    run("INSERT INTO CONFIG (PROGNAME, SECTIONSTR, KEYNAME, VALUESTR) VALUES "
        "('Vorlane','Müşteri''ler','A','1'),('Vorlane','Başka','B','2')");
    // Only the first inserted row matches; the other belongs to another section.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CONFIG WHERE " + form->SettingsFilter()).toInt(), 1);
    RunningProgramName.clear();
}

TEST_F(StdDevForm, WindowsOfLaterUnitsSayTheyAreNotThere)
{
    QStringList opened;
    // LinkGuard puts the lambda into the FormListOpener link; OpenFormList passes the mode and the
    // filter through to it as they are.
    LinkGuard<links::FormOpener> guard(
        links::FormListOpener(), [&opened](QWidget *, int mode, const QString &filter) {
            opened << QString::number(mode) + QLatin1Char(' ') + filter;
            return 0;
        });
    auto form = newForm();
    EXPECT_EQ(links::OpenFormList(form.get(), 1, "FORMADI='FKARTLAR'"), 0);
    EXPECT_EQ(opened, QStringList({ "1 FORMADI='FKARTLAR'" }));

    // Not installed: a clear message, never a silent success.
    LinkGuard<links::FormActionFn> noOutput(links::FormOutputHandler(), nullptr);
    LinkGuard<links::DocumentsOpenerFn> noDocuments(links::DocumentsOpener(), nullptr);
    LinkGuard<links::FormOpener> noLog(links::RecordLogOpener(), nullptr);
    recorder().clear();
    EXPECT_EQ(links::OpenRecordLog(form.get(), 0, "X"), 0);
    EXPECT_FALSE(links::OpenDocuments(form.get(), "/tmp", "*"));
    EXPECT_FALSE(links::RunFormOutput(form.get(), "AYazdir"));
    // One message for each of the three calls, and each call returns 0 or false.
    EXPECT_EQ(recorder().texts().size(), 3);
    EXPECT_TRUE(recorder().texts().value(0).contains("henüz kullanılamıyor"));
}

TEST_F(StdDevForm, ClosingHidesOrClosesByTheSetting)
{
    struct Case
    {
        const char *name;
        const char *keep;
        bool listOpenAfter;
    } cases[] = { { "kept in memory: hidden", "1", true }, { "closed", "0", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The value 1 makes closing only hide the form and keep its list open; 0 makes it a real
        // close that also closes the dataset.
        sdm().WriteConfig(
            "Sistem", QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), c.keep);
        auto form = newForm();
        show(*form);
        ASSERT_TRUE(form->tDBG->active());
        form->ui->Kapat->trigger();
        EXPECT_FALSE(form->isVisible());
        // The form is hidden in both cases; only the dataset's state tells them apart.
        EXPECT_EQ(form->tDBG->active(), c.listOpenAfter);
    }
}

TEST_F(StdDevForm, ClosingWithAPendingRecordAsks)
{
    auto form = newForm();
    show(*form);
    form->tDBG->first();
    form->tDBG->edit();
    // This leaves an edit on the first row that has not been posted.
    form->tDBG->fieldByName("ADI")->setAsString("YENİ");
    form->ui->PC->setCurrentWidget(form->ui->TSG);
    // On the list page the close posts after the question.
    recorder().answer(mrYes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The yes answer posts the edit before the window closes, so the table holds the new value.
    EXPECT_EQ(value("SELECT ADI FROM KARTLAR WHERE ID=1").toString(), "YENİ");
    EXPECT_TRUE(recorder().texts().value(0).contains("kaydedilecektir"));
}

TEST_F(StdDevForm, WheelStepsTheListOneRow)
{
    auto form = newForm();
    show(*form);
    form->tDBG->first();
    // Pending events are handled first, so the view holds its rows before the wheel event arrives.
    QApplication::processEvents();
    QTableView *view = form->ui->DBG->tableView();
    // The event is sent to the viewport, where the list turns each notch into a move of one row.
    auto wheel = [view](int delta) {
        QWheelEvent turn(QPointF(5, 5), view->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &turn);
    };
    // A delta of -120, one notch down, moves one row forward; +120 moves one row back.
    wheel(-120);
    EXPECT_EQ(form->tDBG->recNo(), 2);
    wheel(-120);
    EXPECT_EQ(form->tDBG->recNo(), 3);
    wheel(120);
    EXPECT_EQ(form->tDBG->recNo(), 2);
    // Never past the ends.
    form->tDBG->first();
    wheel(120);
    // On the first row a notch up leaves the record at 1.
    EXPECT_EQ(form->tDBG->recNo(), 1);
}

TEST_F(StdDevForm, BarsTakeTheProcessColourWhenTheSettingIsOn)
{
    // Indexes 0 and 8 give fixed colours, while index 15 comes back as an invalid QColor.
    EXPECT_EQ(StdBarColour(0), QColor(0xFF, 0xE6, 0xE6));
    EXPECT_EQ(StdBarColour(8), QColor(0x00, 0xFB, 0x00));
    EXPECT_FALSE(StdBarColour(15).isValid());
    // Index 3 picks the colour that both bars must show once the config switch is 1.
    BarColourIndex = 3;
    sdm().WriteConfig(
        "Genel", QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"), "1");
    auto form = newForm();
    form->FormCreate();
    EXPECT_EQ(form->ui->BMBarSmlStd->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(form->ui->BMBarCaption->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));
    sdm().WriteConfig(
        "Genel", QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"), "0");
    // With the switch at 0, a new form's bar does not take that colour.
    auto plain = newForm(QStringLiteral("FPlain"));
    plain->FormCreate();
    EXPECT_NE(plain->ui->BMBarSmlStd->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));
}

TEST_F(StdDevForm, MissingTableIsReportedAndTheFormStillOpens)
{
    auto form = newForm(QStringLiteral("FYok"), QStringLiteral("YOKTABLO"));
    // mrNo turns down the structure check, so the form opens with its list closed.
    recorder().answer(mrNo);
    show(*form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->tDBG->active());
    const QStringList texts = recorder().texts();
    // At least two messages: the first names the missing table, and the last is the question,
    // ending with the dataset's name.
    ASSERT_GE(texts.size(), 2) << qPrintable(texts.join('\n'));
    EXPECT_TRUE(texts.first().contains("YOKTABLO")) << qPrintable(texts.first());
    EXPECT_TRUE(texts.last().startsWith(
        "Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?\rHata Mesajı : "))
        << qPrintable(texts.last());
    EXPECT_TRUE(texts.last().endsWith(" tDBG")) << qPrintable(texts.last());
}

TEST_F(StdDevForm, DefinitionActionsAskTheSystemPasswordFirst)
{
    QStringList opened;
    LinkGuard<links::FormOpener> guard(
        links::FormListOpener(), [&opened](QWidget *, int mode, const QString &filter) {
            opened << QString::number(mode) + QLatin1Char(' ') + filter;
            return 0;
        });
    // The rights editor opener is replaced here by one that records its filter, and the old one is
    // put back at the end.
    const auto previous = RightsEditorOpener();
    RightsEditorOpener()
        = [&opened](QWidget *, const QString &filter) { opened << "rights " + filter; };
    // press uses onModal to click the named button on the prompt it is given, and does nothing if
    // the prompt lacks that button.
    auto press = [](const char *button) {
        onModal([button](QWidget *prompt) {
            if (auto *b = prompt ? prompt->findChild<QPushButton *>(button) : nullptr)
                b->click();
        });
    };
    auto form = newForm();
    form->setWindowTitle(QStringLiteral("Kart'lar"));
    // Each action is behind the password prompt. The first two are confirmed with BtnPost; the
    // third is cancelled with BtnVazgec, so only two entries reach opened.
    press("BtnPost");
    form->ui->AFormTasAc->trigger();
    press("BtnPost");
    form->ui->AYetkiler->trigger();
    press("BtnVazgec");
    form->ui->AFormTasAc->trigger();
    QCoreApplication::processEvents();
    // The rights filter uses the caption with its quote doubled, once alone and once with " Menu"
    // added.
    EXPECT_EQ(opened,
        QStringList(
            { "1 FORMADI='FKARTLAR'", "rights (FORM='Kart''lar' OR FORM='Kart''lar Menu')" }));
    // The caption given to the rights editor keeps its single quote.
    EXPECT_EQ(RightsEditorFormCaption, "Kart'lar");
    RightsEditorOpener() = previous;
}

TEST_F(StdDevForm, SmallFormsGrowToSeventyPercentOfTheMainWindow)
{
    // A main window that fits the screen (a larger one is fitted into it when shown).
    QMainWindow main;
    // Worked: 70% of 780x500 is 546x350, and a 400x300 form is smaller on both sides, so it grows
    // to exactly that.
    main.resize(780, 500);
    main.show();
    struct Case
    {
        const char *setting;
        QSize before, after;
    } cases[] = { { "1", QSize(400, 300), QSize(546, 350) },
        { "1", QSize(700, 450), QSize(700, 390) }, { "0", QSize(400, 300), QSize(400, 300) } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.before.width()));
        sdm().WriteConfig(
            "Sistem", QStringLiteral("Standart Ekran Boyutu %70 den kucukse buyut"), c.setting);
        auto form = newForm();
        show(*form);
        form->resize(c.before);
        QApplication::processEvents();
        EXPECT_EQ(form->size(), c.after);
        if (QString::fromLatin1(c.setting) == "1") {
            // With the switch on, the form is also moved to 10,100.
            EXPECT_EQ(form->pos(), QPoint(10, 100));
        }
    }
}

TEST_F(StdDevForm, WindowsOpenedFromAModalListComeInFrontOfItAndTakeInput)
{
    // MDI mode and user level 7 hold for the whole test, and MdiModeOn is switched off again at
    // its end.
    MdiModeOn = true;
    UserLevel = 7;
    // The tables of the TFDMSTDTABLO module are created before any action opens a window on them.
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    auto form = newForm();
    form->setWindowModality(Qt::ApplicationModal);
    show(*form);
    // The list itself is the active modal window, so each window opened from it has to come in
    // front of it.
    ASSERT_EQ(QApplication::activeModalWidget(), form.get());
    const struct
    {
        QAction *action;
        const char *opens;
    } cases[] = {
        { form->ui->btnFormCalismaParametreleri, "FCONFIG" },
        { form->ui->AYetkiler, "FYETKITDEV" },
        { form->ui->AFormTasAc, "FFORMLIST" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opens);
        recorder().clear();
        QString inFront;
        // The password prompt is confirmed; the window it leads to is looked at and closed.
        QTimer poll;
        poll.setInterval(10);
        // The timer fires while the action's own event loops run. It skips the list, confirms the
        // password prompt, then records the name of the next modal window and closes it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == form.get() || !modal->isVisible())
                return;
            if (modal->objectName() == QLatin1String("FSifreGir")) {
                modal->findChild<QPushButton *>(QStringLiteral("BtnPost"))->click();
                return;
            }
            // The modal window on top is the one that takes the keyboard and the mouse.
            inFront = modal->objectName();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
        ui::guarded([&] { c.action->trigger(); });
        // By the time the trigger returns, the poll has already closed the opened window.
        poll.stop();
        QApplication::processEvents();
        // If the check fails, the output lists every recorded message, such as an error shown in
        // place of the window.
        EXPECT_EQ(inFront, QString::fromLatin1(c.opens))
            << qPrintable(recorder().texts().join('\n'));
    }
    MdiModeOn = false;
}
