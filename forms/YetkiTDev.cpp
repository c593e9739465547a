/*
 * Edits USERD, the table of rights flags per user or group code and form caption, through the
 * standard list form. Before each open, the USER table is read into a name map and a group map,
 * and the calculated columns ADI and GECERSIZ look these up row by row. The menu commands either
 * insert missing rows for users or groups under the editor's caption and its " Menu" form and then
 * reload, or set every flag of the current row on or off and step to the next. Posting, the insert
 * commands and ShowRightsEditor require admin level.
 */
#include "forms/YetkiTDev.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/AdminRight.h"
#include "forms/StdDevUi.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"

#include "ui_YetkiTDev.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {

// These are the nine flags the bulk commands set. GORUNTULE has a caption but is not among them,
// so it is left as it is.
const char *const RightColumns[]
    = { "LISTE", "EKLE", "YENILE", "SIL", "SEC", "COGALT", "YAZDIR", "DETAY", "RAPOR" };

QString menuCaption(const QString &caption, bool menu)
{
    // The insert commands use both forms of a caption. For example, caption "A" with menu gives "A
    // Menu".
    return menu ? caption + QStringLiteral(" Menu") : caption;
}

// No row of the same code has this caption yet. NOT EXISTS, unlike NOT IN, still holds when
// some USERD row has no code.
QString missingCondition(const QString &caption)
{
    return QStringLiteral("NOT EXISTS (SELECT KODU FROM USERD WHERE USERD.KODU=[USER].KODU AND")
        + RightsFormWord + QLatin1Char('=') + TFSDM::SqlQuoted(caption) + QStringLiteral(")");
}

TFYetkiTDev *FYetkiTDev = nullptr;

} // namespace

TFYetkiTDev::TFYetkiTDev(QWidget *parent)
    : TFStdDev(parent)
    , rightsUi(std::make_unique<Ui::TFYetkiTDev>())
{
    setObjectName(QStringLiteral("FYetkiTDev"));
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("USERD"));
    // The list's column captions.
    FieldCaptions = {
        { QStringLiteral("KODU"), QStringLiteral("Grup Kodu") },
        { QStringLiteral("ADI"), QStringLiteral("Grup Adı") },
        { QStringLiteral("FORM"), QStringLiteral("Form Adı") },
        { QStringLiteral("LISTE"), QStringLiteral("Liste") },
        { QStringLiteral("EKLE"), QStringLiteral("Ekle") },
        { QStringLiteral("YENILE"), QStringLiteral("Yenile") },
        { QStringLiteral("SIL"), QStringLiteral("Sil") },
        { QStringLiteral("SEC"), QStringLiteral("Seç") },
        { QStringLiteral("COGALT"), QStringLiteral("Çoğalt") },
        { QStringLiteral("YAZDIR"), QStringLiteral("Yazdır") },
        { QStringLiteral("DETAY"), QStringLiteral("Detay") },
        { QStringLiteral("RAPOR"), QStringLiteral("Listele") },
        { QStringLiteral("GORUNTULE"), QStringLiteral("Görüntüle") },
        { QStringLiteral("GECERSIZ"), QStringLiteral("Not") },
    };
    tDBG->seteOrder(QStringLiteral("KODU"));

    rightsUi->setupUi(this);
    ui->TSGLayout->insertWidget(0, rightsUi->Panel1);
    addCommands();
    setUpListEvents();
}

// The rights commands are the "İşlemler" menu and stand in the list's menu too.
void TFYetkiTDev::addCommands()
{
    const Ui::TFYetkiTDev &r = *rightsUi;
    // Pairing each action with its handler lets one loop add it to both menus and wire it, so a
    // new command needs only one more entry.
    const std::pair<QAction *, void (TFYetkiTDev::*)()> commands[] = {
        { r.KullanclarEkle1, &TFYetkiTDev::KullanclarEkle1Click },
        { r.GruplarEkle1, &TFYetkiTDev::GruplarEkle1Click },
        { r.HepsiniVer1, &TFYetkiTDev::HepsiniVer1Click },
        { r.mYetkileriAl1, &TFYetkiTDev::mYetkileriAl1Click },
        { r.KullancTanmlarFormu1, &TFYetkiTDev::KullancTanmlarFormu1Click },
    };
    for (const auto &[action, handler] : commands) {
        ui->bbislem->addAction(action);
        ui->DBGPopup->addAction(action);
        ui::connectGuarded(action, &QAction::triggered, this, handler);
    }
}

void TFYetkiTDev::setUpListEvents()
{
    // The user's name beside the code; the name only, never the password column.
    tDBG->addCalculatedField(QStringLiteral("ADI"), db::ftString, 30);
    // Rights are read under the user's group: a row of a user in a group is never read.
    tDBG->addCalculatedField(QStringLiteral("GECERSIZ"), db::ftString, 80);
    // Names and groups are reloaded before every open, so the CloseOpen after the insert commands
    // refreshes them too, and OnCalcFields finds the maps filled.
    tDBG->BeforeOpen = [this](db::DataSet &) { loadUserNames(); };
    tDBG->OnCalcFields = [this](db::DataSet &set) {
        // A row without a code belongs to no user, whatever a user without a code is called.
        if (db::Field *code = set.findField(QStringLiteral("KODU")); code && !code->isNull()) {
            set.fieldByName(QStringLiteral("ADI"))
                ->setAsString(m_userNames.value(code->asString()));
            set.fieldByName(QStringLiteral("GECERSIZ"))
                ->setAsString(OverriddenByGroupText(m_userGroups.value(code->asString())));
        }
    };
    tDBG->OnNewRecord = [](db::DataSet &set) {
        // A new row is put under this editor's own caption until the user changes it.
        set.fieldByName(QStringLiteral("FORM"))->setAsString(RightsEditorFormCaption);
    };
    tDBG->BeforePost = [](db::DataSet &) {
        // Throwing stops the post, so rows are saved only at admin level, whether they were edited
        // by hand or by the all-rights commands.
        if (!HasAdminLevel())
            throw ui::SilentAbort();
    };
}

TFYetkiTDev::~TFYetkiTDev()
{
    // The callbacks capture this. tDBG belongs to the base part, which is torn down after this
    // body and after the maps, so the callbacks are cleared first to keep any event fired then
    // from reaching destroyed members.
    tDBG->BeforeOpen = nullptr;
    tDBG->OnCalcFields = nullptr;
    tDBG->OnNewRecord = nullptr;
    tDBG->BeforePost = nullptr;
}

void TFYetkiTDev::loadUserNames()
{
    m_userNames.clear();
    m_userGroups.clear();
    if (!FSDM)
        return;
    auto users = FSDM->OpenQuery(
        QStringLiteral("SELECT KODU,ADI,GRUBU FROM [USER] ORDER BY ADI "), tDBG->connection());
    for (users->first(); !users->eof(); users->next()) {
        // A user without a code is skipped, matching OnCalcFields, which leaves such rows blank.
        if (users->field(0)->isNull())
            continue;
        const QString code = users->field(0)->asString();
        m_userNames.insert(code, users->field(1)->asString());
        // The login reads rights under the group code whenever the user has one.
        const QString group = users->field(2)->asString().trimmed();
        // A group equal to the user's own code, in any letter case, is not recorded, so such a
        // user gets no note. Example: code U1 with group G1 shows "Geçersiz: G1 grubunun yetkileri
        // uygulanır".
        if (!group.isEmpty() && group.compare(code, Qt::CaseInsensitive) != 0)
            m_userGroups.insert(code, group);
    }
}

void TFYetkiTDev::FormShow()
{
    TFStdDev::FormShow();
    // The name is worked out after the table's columns, so it would stand last: it belongs
    // beside the code it names.
    grid::GridView *list = ui->DBG;
    const int code = list->columnOf(QStringLiteral("KODU"));
    const int name = list->columnOf(QStringLiteral("ADI"));
    if (code >= 0 && name >= 0) {
        QHeaderView *header = list->tableView()->horizontalHeader();
        const int from = header->visualIndex(name);
        // When the code comes first, the target is just after it. When the name comes first,
        // removing it shifts the code left, so the code's own index is the target. Example: code 0
        // and name 14 give to 1. Code 5 and name 2 give to 5, leaving the name at 5 right after
        // the code at 4.
        const int to = header->visualIndex(code) + (header->visualIndex(code) < from ? 1 : 0);
        if (from != to)
            header->moveSection(from, to);
    }
    rightsUi->Panel1->setText(RightsEditorFormCaption + QLatin1Char(' ')
        + (FSDM ? FSDM->TranslateOrKeep(QStringLiteral("Yetkileri"), false)
                : QStringLiteral("Yetkileri")));
}

QString TFYetkiTDev::UsersInsertSql(const QString &caption, bool menu)
{
    const QString name = menuCaption(caption, menu);
    // Every non-group user with a code and no row yet for this form gets one with all nine rights
    // on, so running it twice adds nothing.
    return QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,"
                          "DETAY,RAPOR)  SELECT KODU,")
        + TFSDM::SqlQuoted(name)
        + QStringLiteral(",1,1,1,1,1,1,1,1,1 FROM [USER] WHERE (YGRUBU=0 OR YGRUBU IS NULL ) AND "
                         "ISNULL(KODU,'')<>'' AND  ")
        + missingCondition(name);
}

QString TFYetkiTDev::GroupsInsertSql(const QString &caption, bool menu)
{
    const QString name = menuCaption(caption, menu);
    // Rights follow YETKISI: LISTE from 1, EKLE from 2, YENILE and COGALT from 3, and SIL from 4,
    // while SEC, YAZDIR, DETAY and RAPOR are always on. Example: YETKISI 2 gives LISTE, EKLE and
    // those four. A null YETKISI falls to ELSE and gives only those four.
    return QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,"
                          "DETAY,RAPOR)  SELECT KODU,")
        + TFSDM::SqlQuoted(name)
        + QStringLiteral(",CASE WHEN YETKISI>=1 THEN 1 ELSE 0 END, CASE WHEN YETKISI>=2 THEN 1 "
                         "ELSE 0 END, CASE WHEN YETKISI>=3 THEN 1 ELSE 0 END, CASE WHEN "
                         "YETKISI>=4 THEN 1 ELSE 0 END,1,CASE WHEN YETKISI>=3 THEN 1 ELSE 0 "
                         "END,1,1,1 FROM [USER] WHERE ISNULL(YGRUBU,0)<>0 AND ISNULL(KODU,'')<>'' "
                         "AND  ")
        + missingCondition(name);
}

void TFYetkiTDev::KullanclarEkle1Click()
{
    if (!HasAdminLevel()
        || !FSDM->ConfirmMsg(
            QStringLiteral("Listede Olmayan Kullanıcılar Eklenecektir; Emin misiniz ?")))
        return;
    // Both the plain and the " Menu" form get rows. The reload then shows them with their names.
    FSDM->RunSql(UsersInsertSql(RightsEditorFormCaption, false), tDBG->connection());
    FSDM->RunSql(UsersInsertSql(RightsEditorFormCaption, true), tDBG->connection());
    tDBG->CloseOpen();
}

void TFYetkiTDev::GruplarEkle1Click()
{
    if (!HasAdminLevel()
        || !FSDM->ConfirmMsg(
            QStringLiteral("Listede Olmayan Gruplar Eklenecektir; Emin misiniz ?")))
        return;
    FSDM->RunSql(GroupsInsertSql(RightsEditorFormCaption, false), tDBG->connection());
    FSDM->RunSql(GroupsInsertSql(RightsEditorFormCaption, true), tDBG->connection());
    tDBG->CloseOpen();
}

void TFYetkiTDev::setAllRights(bool on, const QString &emptyMessage)
{
    // An empty or closed list has no row to set, so the user is told to add groups and users
    // first.
    if (!tDBG->active() || tDBG->isEmpty())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(emptyMessage));
    if (tDBG->state() == db::dsBrowse)
        tDBG->edit();
    for (const char *column : RightColumns)
        tDBG->fieldByName(QLatin1String(column))->setAsBoolean(on);
    PostListDataSet();
    // Moving on lets repeated clicks work down the list one row at a time.
    tDBG->next();
}

void TFYetkiTDev::HepsiniVer1Click()
{
    setAllRights(true, QStringLiteral("Önce Grup ve Kullanıcıları Ekleyiniz..."));
}

void TFYetkiTDev::mYetkileriAl1Click()
{
    // The key's spelling is the dictionary's.
    setAllRights(false, QStringLiteral("Önce Grup ve Kullaıcıları Ekleyiniz..."));
}

QString TFYetkiTDev::OverriddenByGroupText(const QString &group)
{
    // A user without a separate group shows an empty note.
    if (group.isEmpty())
        return {};
    return QStringLiteral("Geçersiz: %1 grubunun yetkileri uygulanır").arg(group);
}

void ShowRightsEditor(QWidget *opener, const QString &filter)
{
    // Without admin level the call does nothing and shows no message.
    if (!FSDM || !HasAdminLevel())
        return;
    FSDM->ShowChildForm(FYetkiTDev, 0, opener, false, filter);
}
