#include "forms/StdDev.h"

#include "core/DDSet.h"
#include "core/SDM.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMenuBar>

QString TFStdDev::GridFilterSql() const
{
    return FGridFilter;
}

QString TFStdDev::BranchConditionFor(const QString &) const
{
    return QString();
}

void TFStdDev::SetDateRange(int) { }

bool TFStdDev::PeriodDates(const QString &, const QDate &, QDate &, QDate &)
{
    return false;
}

bool TFStdDev::TabCondition(const QString &, QString &condition) const
{
    condition.clear();
    return true;
}

void TFStdDev::PrepareTabs() { }
void TFStdDev::UpdateActionStates() { }
void TFStdDev::AktifGridBul() { }
void TFStdDev::AktifTblViewBul() { }
void TFStdDev::AktifTableBul() { }

QString TFStdDev::ShowSqlText() const
{
    return tDBG->commandText();
}

QString TFStdDev::DataSetStateText(int)
{
    return QString();
}

void TFStdDev::RecordNoShow() { }

void TFStdDev::Filitrele()
{
    if (!tGrid->active())
        tGrid->open();
}

void TFStdDev::AFilitreExecute()
{
    Filitrele();
}

void TFStdDev::DBGDataControllerFilterBeforeChange() { }
void TFStdDev::DBGDataControllerSortingChanged() { }
void TFStdDev::DBGDblClick() { }
void TFStdDev::DBGEditKeyDown(QKeyEvent *, bool *) { }
void TFStdDev::DBGFocusedItemChanged() { }
void TFStdDev::tDBGAfterScroll() { }
void TFStdDev::tDBGAfterOpen() { }
void TFStdDev::dsDBGStateChange() { }
void TFStdDev::Yetkilendirme(const QString &, const QString &, QMenuBar *) { }
void TFStdDev::AIlkKayitExecute() { }
void TFStdDev::AOncekiExecute() { }
void TFStdDev::ASonrakiExecute() { }
void TFStdDev::ASonKayitExecute() { }
void TFStdDev::AGruplamaExecute() { }
void TFStdDev::AAltBilgiExecute() { }
void TFStdDev::AGrupAltBilgiExecute() { }
void TFStdDev::AGFilitreExecute() { }
void TFStdDev::AHizliModExecute() { }
void TFStdDev::AOtoKolonGenisExecute() { }
void TFStdDev::AEkranaSigExecute() { }
void TFStdDev::ATumunuSecExecute() { }
void TFStdDev::ATumBirakExecute() { }
void TFStdDev::ACopyClipExecute() { }
void TFStdDev::AOtoEditExecute() { }
void TFStdDev::BESubelerPropertiesButtonClick() { }
void TFStdDev::bbislemPopup() { }
void TFStdDev::ADilTabloExecute() { }
void TFStdDev::AShowSQLExecute() { }
void TFStdDev::AYetkilerExecute() { }
void TFStdDev::mnuDatePeriodsClick(QAction *) { }
void TFStdDev::BBBuayClick() { }
void TFStdDev::bbOncekGunClick() { }
void TFStdDev::SDTP1Change() { }
void TFStdDev::TabGChange(int) { }
