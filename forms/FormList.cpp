/*
 * Shows the FORMLAR rows (the standard forms' definitions) in the inherited list and record page,
 * with a second dataset on FORMDETAY holding the field designs of the current form. A field binder
 * ties the editors on the definition pages to the master's data source. Master events drive the
 * rest: a new row gets defaults, posting checks the TABSQL change against the admin level, and
 * scrolling or editing reloads the designs. The designs stay closed until the panel is first
 * clicked; after that they follow the master's FORMADI.
 */
#include "forms/FormList.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/AdminRight.h"
#include "forms/FieldBinder.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"

#include "ui_FormList.h"

#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TFFormList *FFormList = nullptr;

} // namespace

TFFormList::TFFormList(QWidget *parent)
    : TFStdDev(parent)
    , definitionUi(std::make_unique<Ui::TFFormList>())
{
    setObjectName(QStringLiteral("FFormList"));
    setWindowTitle(QStringLiteral("Form Listesi"));
    // Without FSDM the datasets get no connection.
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("FORMLAR"));
    tDBG->seteOrder(QStringLiteral("FORMADI"));
    // The definition editors below live on the record page, so it is turned on.
    KayitSayfasiAktif = true;

    tFormDetay = new TDDSet(this);
    tFormDetay->setObjectName(QStringLiteral("tFormDetay"));
    tFormDetay->setConnection(FSDM ? FSDM->DB : nullptr);
    tFormDetay->seteTableName(QStringLiteral("FORMDETAY"));
    tFormDetay->seteOrder(QStringLiteral("SIRALAMA"));
    dsFormDetay = new db::DataSource(this);
    dsFormDetay->setObjectName(QStringLiteral("dsFormDetay"));
    dsFormDetay->setDataSet(tFormDetay);

    Binder = new TFieldBinder(dsDBG, this);
    cxPageControl1 = new QTabWidget(ui->LC);
    // The generated pages are laid out on the tab widget, not on a dialog of their own.
    definitionUi->setupUi(cxPageControl1);
    bindDefinition();
    ui->LCLayout->addWidget(cxPageControl1, 0, 0);
    ui->LC->setVisible(true);
    buildFieldDesigns();

    // These lambdas capture this; the destructor clears them and drops the connections, so the
    // datasets cannot call back into a destroyed form.
    tDBG->OnNewRecord = [this](db::DataSet &) { tDBGNewRecord(); };
    tDBG->BeforePost = [this](db::DataSet &) { tDBGBeforePost(); };
    connect(dsDBG, &db::DataSource::scrolled, this, &TFFormList::followMaster);
    connect(dsDBG, &db::DataSource::dataChanged, this, &TFFormList::followMaster);
    // TABSQL turns read-only on each state change unless the user holds the admin level.
    connect(dsDBG, &db::DataSource::stateChanged, this,
        [this] { Binder->setReadOnly(QStringLiteral("TABSQL"), !HasAdminLevel(false)); });
}

// Each editor of the pages is named after the FORMLAR column it shows.
void TFFormList::bindDefinition()
{
    Ui::TFFormList &pages = *definitionUi;
    for (QWidget *editor : std::initializer_list<QWidget *> { pages.FORMADI, pages.CAPTION,
             pages.MAXKAYIT, pages.LBASLIK, pages.KBASLIK, pages.DBASLIK, pages.TARIHALANI,
             pages.TABALAN, pages.TABGENISLIK, pages.TABSQL, pages.TABS, pages.ETABLENAME,
             pages.EFILTER, pages.ECOLUMNS, pages.EORDER, pages.ZORUNLUALAN, pages.ETIKETLER,
             pages.WSTATE, pages.CLASSNAME, pages.WIDTH, pages.HEIGHT, pages.TARIHARALIGI,
             pages.ETIKETPASIF, pages.TASARIMAKTIF, pages.KAYITSAYFASIAKTIF })
        Binder->bind(editor, editor->objectName());
    // The stored values say whether entry is allowed (1); these boxes say it is not.
    for (QWidget *box : { pages.LGIRIS, pages.DGIRIS })
        Binder->bindNegated(box, box->objectName());
    for (QWidget *text : { pages.FSCRIPT, pages.SCRIPTEVENTS })
        Binder->bind(text, text->objectName());
    for (QWidget *edit : { pages.DETAYTABLO, pages.DETAYKEY, pages.MASTERKEY })
        Binder->bind(edit, edit->objectName());
}

// The field designs below the definition; a click on the panel opens them.
void TFFormList::buildFieldDesigns()
{
    auto *panelLayout = new QVBoxLayout(ui->Panel5);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    cxButton1 = new QPushButton(QStringLiteral("Tüm Tasarlanan Alanları Sil"), ui->Panel5);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxGrid1 = new grid::GridView(ui->Panel5);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(dsFormDetay);
    panelLayout->addWidget(cxButton1, 0, Qt::AlignLeft);
    panelLayout->addWidget(cxGrid1, 1);
    // Mouse presses on the panel reach eventFilter, which loads the designs.
    ui->Panel5->installEventFilter(this);
    // The button and a few rows: more would push the form past the foot of a 1280x800 screen.
    ui->Panel5->setMinimumHeight(90);
    connect(cxButton1, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { cxButton1Click(); }); });
}

TFFormList::~TFFormList()
{
    disconnect(dsDBG, nullptr, this, nullptr);
    tDBG->OnNewRecord = nullptr;
    tDBG->BeforePost = nullptr;
}

void TFFormList::FormCreate()
{
    // The widening runs only on dialects that keep text to its declared size, and before the
    // base's FormCreate.
    db::Connection *c = tDBG->connection();
    if (FSDM && c && c->dialect().holdsTextToItsSize())
        FSDM->RunSqlTraced(WidenTabSqlText(), c);
    TFStdDev::FormCreate();
}

void TFFormList::tDBGNewRecord()
{
    tDBG->fieldByName(QStringLiteral("CLASSNAME"))->setAsString(QStringLiteral("TFStdDev"));
    tDBG->fieldByName(QStringLiteral("MAXKAYIT"))->setAsInteger(StdListRecordLimit);
    tDBG->fieldByName(QStringLiteral("TASARIMAKTIF"))->setAsInteger(1);
}

// A new row has no old value, so its old text reads as empty; any non-empty TABSQL on a new row
// needs the level too. ShowErrorAndAbort refuses the post.
void TFFormList::tDBGBeforePost()
{
    db::Field *sql = tDBG->findField(QStringLiteral("TABSQL"));
    if (sql && sql->asString() != sql->oldValue().toString() && !HasAdminLevel(false))
        FSDM->ShowErrorAndAbort(QStringLiteral(
            "Grup SQL'ini yalnızca tasarım yetkisi olan kullanıcılar değiştirebilir."));
}

void TFFormList::followMaster()
{
    // The designs load only after the first panel click; until then moving the master does nothing
    // here.
    if (!tFormDetay->active())
        return;
    const QString form = tDBG->active() && !tDBG->isEmpty()
        ? tDBG->fieldByName(QStringLiteral("FORMADI"))->asString()
        : QString();
    // dataChanged fires on edits of any field, so the detail reopens only when FORMADI itself
    // differs from the one loaded.
    if (form == m_detailForm)
        return;
    Panel5Click();
}

void TFFormList::Panel5Click()
{
    // With no master row the filter names an empty FORMADI, so the grid shows no designs.
    m_detailForm = tDBG->active() && !tDBG->isEmpty()
        ? tDBG->fieldByName(QStringLiteral("FORMADI"))->asString()
        : QString();
    // The filter is set while closed, then the dataset reopens on it.
    tFormDetay->close();
    tFormDetay->seteFilter(QStringLiteral("FORMADI=") + TFSDM::SqlQuoted(m_detailForm));
    tFormDetay->open();
}

void TFFormList::cxButton1Click()
{
    if (!FSDM->ConfirmMsg(QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?")))
        return;
    // Reloading first makes the detail hold exactly the current form's designs, whatever was shown
    // before.
    Panel5Click();
    // One row at a time through the dataset, so each deletion leaves its audit row.
    tFormDetay->first();
    // Each deletion moves the cursor on, so the loop runs until no row of this form is left.
    while (!tFormDetay->isEmpty())
        tFormDetay->deleteRecord();
}

bool TFFormList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Panel5 && event->type() == QEvent::MouseButtonPress)
        ui::guarded([this] { Panel5Click(); });
    // The press is not swallowed: the base filter still sees it.
    return TFStdDev::eventFilter(watched, event);
}

int ShowFormListEditor(QWidget *opener, int mode, const QString &filter)
{
    // Without FSDM or the admin level nothing opens and 0 is answered.
    if (!FSDM || !HasAdminLevel())
        return 0;
    return FSDM->ShowChildForm(FFormList, mode, opener, false, filter);
}
