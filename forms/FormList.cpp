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

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TFFormList *FFormList = nullptr;

} // namespace

TFFormList::TFFormList(QWidget *parent)
    : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FFormList"));
    setWindowTitle(QStringLiteral("Form Listesi"));
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("FORMLAR"));
    tDBG->seteOrder(QStringLiteral("FORMADI"));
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
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    auto page = [this](const char *name, const QString &title) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        cxPageControl1->addTab(w, title);
        return w;
    };
    QWidget *general = page("TSGenel", QStringLiteral("Genel"));
    QWidget *codes = page("TSKodlar", QStringLiteral("Kodlar"));
    QWidget *methods = page("TSMetodlar", QStringLiteral("Metodlar"));
    QWidget *detail = page("TSDetayTablo", QStringLiteral("Detay Tablo"));

    auto *grid = new QGridLayout(general);
    int row = 0;
    auto add = [this, grid, &row](const QString &label, const char *field, QWidget *editor) {
        const int column = (row % 2) * 2;
        auto *l = new QLabel(label, editor->parentWidget());
        l->setObjectName(QStringLiteral("lbl") + QLatin1String(field));
        grid->addWidget(l, row / 2, column);
        grid->addWidget(editor, row / 2, column + 1);
        Binder->bind(editor, QLatin1String(field));
        ++row;
    };
    auto line = [general] { return new QLineEdit(general); };
    auto number = [general] {
        auto *s = new QSpinBox(general);
        s->setRange(0, 1000000);
        return s;
    };
    auto check = [general](const QString &text) { return new QCheckBox(text, general); };
    add(QStringLiteral("Form Adı"), "FORMADI", line());
    add(QStringLiteral("Başlık"), "CAPTION", line());
    add(QStringLiteral("Maks. Kayıt Sayısı"), "MAXKAYIT", number());
    add(QStringLiteral("Liste Başlığı"), "LBASLIK", line());
    add(QStringLiteral("Kayıt Başlığı"), "KBASLIK", line());
    add(QStringLiteral("Detay Başlığı"), "DBASLIK", line());
    add(QStringLiteral("Açılış Tarih Alanı"), "TARIHALANI", line());
    add(QStringLiteral("Grup Alanı"), "TABALAN", line());
    add(QStringLiteral("Grup Genişliği"), "TABGENISLIK", number());
    add(QStringLiteral("Grup SQL"), "TABSQL", line());
    add(QStringLiteral("Gruplar"), "TABS", line());
    add(QStringLiteral("Tablo Adı"), "ETABLENAME", line());
    add(QStringLiteral("Filtre"), "EFILTER", line());
    add(QStringLiteral("Kolonlar"), "ECOLUMNS", line());
    add(QStringLiteral("Sıralama"), "EORDER", line());
    add(QStringLiteral("Zorunlu Alanlar"), "ZORUNLUALAN", line());
    add(QStringLiteral("Değişen Etiketler"), "ETIKETLER", line());
    add(QStringLiteral("Form Büyüklüğü"), "WSTATE", number());
    add(QStringLiteral("Sınıf Adı"), "CLASSNAME", line());
    add(QStringLiteral("Genişlik"), "WIDTH", number());
    add(QStringLiteral("Yükseklik"), "HEIGHT", number());
    add(QStringLiteral("Tarih Aralığı"), "TARIHARALIGI", number());
    add(QString(), "ETIKETPASIF", check(QStringLiteral("Etiket Pasif")));
    add(QString(), "TASARIMAKTIF", check(QStringLiteral("Tasarım Aktif")));
    add(QString(), "KAYITSAYFASIAKTIF", check(QStringLiteral("Kayıt Sayfası Aktif")));
    // The stored values say whether entry is allowed (1); these boxes say it is not.
    auto negated = [this, grid, &row](const char *field, QWidget *box) {
        grid->addWidget(box, row / 2, (row % 2) * 2 + 1);
        Binder->bindNegated(box, QLatin1String(field));
        ++row;
    };
    negated("LGIRIS", check(QStringLiteral("Listeden Giriş Yapılamasın")));
    negated("DGIRIS", check(QStringLiteral("Detay Listeden Giriş Yapılamasın")));

    auto text = [this](QWidget *pageWidget, const char *field) {
        auto *edit = new QPlainTextEdit(pageWidget);
        auto *l = new QVBoxLayout(pageWidget);
        l->addWidget(edit);
        Binder->bind(edit, QLatin1String(field));
    };
    text(codes, "FSCRIPT");
    text(methods, "SCRIPTEVENTS");
    auto *detailForm = new QFormLayout(detail);
    for (auto [label, field] :
        { std::pair { "Detay Tablo", "DETAYTABLO" }, std::pair { "Detay Anahtar", "DETAYKEY" },
            std::pair { "Ana Anahtar", "MASTERKEY" } }) {
        auto *edit = new QLineEdit(detail);
        detailForm->addRow(QString::fromUtf8(label), edit);
        Binder->bind(edit, QLatin1String(field));
    }
    ui->LCLayout->addWidget(cxPageControl1, 0, 0);
    ui->LC->setVisible(true);

    // The field designs below the definition; a click on the panel opens them.
    auto *panelLayout = new QVBoxLayout(ui->Panel5);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    cxButton1 = new QPushButton(QStringLiteral("Tüm Tasarlanan Alanları Sil"), ui->Panel5);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxGrid1 = new grid::GridView(ui->Panel5);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(dsFormDetay);
    panelLayout->addWidget(cxButton1, 0, Qt::AlignLeft);
    panelLayout->addWidget(cxGrid1, 1);
    ui->Panel5->installEventFilter(this);
    ui->Panel5->setMinimumHeight(160);
    connect(cxButton1, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { cxButton1Click(); }); });

    tDBG->OnNewRecord = [this](db::DataSet &) { tDBGNewRecord(); };
    tDBG->BeforePost = [this](db::DataSet &) { tDBGBeforePost(); };
    connect(dsDBG, &db::DataSource::scrolled, this, &TFFormList::followMaster);
    connect(dsDBG, &db::DataSource::dataChanged, this, &TFFormList::followMaster);
    connect(dsDBG, &db::DataSource::stateChanged, this,
        [this] { Binder->setReadOnly(QStringLiteral("TABSQL"), !HasAdminLevel(false)); });
}

TFFormList::~TFFormList()
{
    disconnect(dsDBG, nullptr, this, nullptr);
    tDBG->OnNewRecord = nullptr;
    tDBG->BeforePost = nullptr;
}

void TFFormList::FormCreate()
{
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

void TFFormList::tDBGBeforePost()
{
    db::Field *sql = tDBG->findField(QStringLiteral("TABSQL"));
    if (sql && sql->asString() != sql->oldValue().toString() && !HasAdminLevel(false))
        FSDM->ShowErrorAndAbort(QStringLiteral(
            "Grup SQL'ini yalnızca tasarım yetkisi olan kullanıcılar değiştirebilir."));
}

void TFFormList::followMaster()
{
    if (!tFormDetay->active())
        return;
    const QString form = tDBG->active() && !tDBG->isEmpty()
        ? tDBG->fieldByName(QStringLiteral("FORMADI"))->asString()
        : QString();
    if (form == m_detailForm)
        return;
    Panel5Click();
}

void TFFormList::Panel5Click()
{
    m_detailForm = tDBG->active() && !tDBG->isEmpty()
        ? tDBG->fieldByName(QStringLiteral("FORMADI"))->asString()
        : QString();
    tFormDetay->close();
    tFormDetay->seteFilter(QStringLiteral("FORMADI=") + TFSDM::SqlQuoted(m_detailForm));
    tFormDetay->open();
}

void TFFormList::cxButton1Click()
{
    if (!FSDM->ConfirmMsg(QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?")))
        return;
    Panel5Click();
    // One row at a time through the dataset, so each deletion leaves its audit row.
    tFormDetay->first();
    while (!tFormDetay->isEmpty())
        tFormDetay->deleteRecord();
}

bool TFFormList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Panel5 && event->type() == QEvent::MouseButtonPress)
        ui::guarded([this] { Panel5Click(); });
    return TFStdDev::eventFilter(watched, event);
}

int ShowFormListEditor(QWidget *opener, int mode, const QString &filter)
{
    if (!FSDM || !HasAdminLevel())
        return 0;
    return FSDM->ShowChildForm(FFormList, mode, opener, false, filter);
}
