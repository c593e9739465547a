#include "forms/Config.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/AdminRight.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TFConfig *FConfig = nullptr;

} // namespace

TFConfig::TFConfig(QWidget *parent)
    : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Konfigürasyon Tablosu"));
    tDBG->setConnection(FSDM ? FSDM->DB : nullptr);
    tDBG->seteTableName(QStringLiteral("CONFIG"));
    // The list's column captions.
    FieldCaptions = {
        { QStringLiteral("CONFIGID"), QStringLiteral("Config ID") },
        { QStringLiteral("PROGNAME"), QStringLiteral("Program Adı") },
        { QStringLiteral("SECTIONSTR"), QStringLiteral("Bölüm") },
        { QStringLiteral("KEYNAME"), QStringLiteral("Parametre Adı") },
        { QStringLiteral("VALUESTR"), QStringLiteral("Değeri") },
    };
    tDBG->seteColumns(QStringLiteral("CONFIGID, PROGNAME, SECTIONSTR, KEYNAME, VALUESTR"));
    tDBG->seteFilter(HiddenPasswordsCondition());
    // A setting is found by its texts: an empty program name must stay '' and not become NULL.
    tDBG->seteEmptyStringsToNull(false);

    LDB = new QLabel(ui->TSG);
    LDB->setObjectName(QStringLiteral("LDB"));
    if (auto *layout = qobject_cast<QVBoxLayout *>(ui->TSG->layout()))
        layout->insertWidget(0, LDB);

    SifreleriGoster1 = new QAction(QStringLiteral("Şifre Değerlerini Göster"), this);
    SifreleriGoster1->setObjectName(QStringLiteral("SifreleriGoster1"));
    ui->bbislem->addAction(SifreleriGoster1);
    ui->DBGPopup->addAction(SifreleriGoster1);
    connect(SifreleriGoster1, &QAction::triggered, this,
        [this] { ui::guarded([this] { SifreleriGoster1Click(); }); });

    tDBG->AfterPost = [this](db::DataSet &) { tDBGAfterPost(); };
    tDBG->BeforePost = [](db::DataSet &) {
        if (!HasAdminLevel())
            throw ui::SilentAbort();
    };
    tDBG->BeforeDelete = tDBG->BeforePost;
}

TFConfig::~TFConfig()
{
    tDBG->AfterPost = nullptr;
    tDBG->BeforePost = nullptr;
    tDBG->BeforeDelete = nullptr;
}

QString TFConfig::HiddenPasswordsCondition()
{
    // LIKE ignores the case of ASCII letters on both engines; "ifre" is the part of "Şifre",
    // "şifre" and "Sifre" that is ASCII in every spelling.
    QStringList terms;
    for (const char *word : { "ifre", "assword", "pswd", "arola" })
        terms << QStringLiteral("ISNULL(KEYNAME,'') LIKE ")
                + TFSDM::SqlQuoted(QLatin1Char('%') + QLatin1String(word) + QLatin1Char('%'));
    return QStringLiteral("NOT (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void TFConfig::FormShow()
{
    TFStdDev::FormShow();
    LDB->setText(tDBG->connection() ? tDBG->connection()->databaseName() : QString());
    if (!m_columnsFitted) {
        m_columnsFitted = true;
        fitTextColumns();
    }
}

void TFConfig::fitTextColumns()
{
    // A layout the user saved keeps its widths.
    if (QFile::exists(TnmFile2) && ini::IniFile(TnmFile2).sectionExists(ui->DBG->objectName()))
        return;
    // A setting is known by its section and key: they get the room their texts need, up to a
    // limit that leaves the value in view.
    QTableView *table = ui->DBG->tableView();
    const int limit = table->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48;
    for (const char *name : { "SECTIONSTR", "KEYNAME" }) {
        const int column = ui->DBG->columnOf(QLatin1String(name));
        if (column < 0)
            continue;
        table->resizeColumnToContents(column);
        table->setColumnWidth(column, std::min(table->columnWidth(column), limit));
    }
}

void TFConfig::SifreleriGoster1Click()
{
    if (m_passwordsShown || !ConfirmAdministrator())
        return;
    m_passwordsShown = true;
    QString filter = tDBG->eFilter();
    filter.replace(HiddenPasswordsCondition(), QStringLiteral("1=1"));
    tDBG->seteFilter(filter);
    tDBG->CloseOpen();
}

void TFConfig::tDBGAfterPost()
{
    if (!FSDM)
        return;
    auto text
        = [this](const char *name) { return tDBG->fieldByName(QLatin1String(name))->asString(); };
    // The edited value replaces a cached one at once, so reads before closing see it.
    FSDM->RemoveConfigCacheEntry(text("SECTIONSTR"), text("KEYNAME"), text("PROGNAME"));
    FSDM->CacheConfigValue(text("SECTIONSTR"), text("KEYNAME"), text("VALUESTR"), text("PROGNAME"));
}

void TFConfig::FormClose()
{
    TFStdDev::FormClose();
    if (FSDM)
        FSDM->ClearConfigCache();
}

int ShowConfigEditor(QWidget *opener, int mode, const QString &filter)
{
    if (!FSDM || !HasAdminLevel())
        return 0;
    return FSDM->ShowChildForm(FConfig, mode, opener, false, filter);
}
