#include "forms/StdDev.h"

#include "core/DDSet.h"
#include "core/SDM.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"

#include <QTabWidget>

void TFStdDev::BtnVazgecClick(QObject *)
{
    if (tGrid->active() && tGrid->state() != db::dsBrowse)
        tGrid->cancel();
    if (PC)
        PC->setCurrentWidget(TSG);
}

void TFStdDev::RecordShow()
{
    if (TSR) {
        PC->setCurrentWidget(TSR);
        PCChange(this);
    } else {
        DBG->focusFirstVisibleColumn();
    }
}

void TFStdDev::PCChange(QObject *) { }

void TFStdDev::ADetayExecute(QObject *)
{
    if (TSD) {
        PC->setCurrentWidget(TSD);
        PCChange(this);
    }
}

void TFStdDev::AddCloneIgnore(const QString &name)
{
    FIgnoreList << name;
}

QString TFStdDev::CTSD_Olustur() const
{
    return CTSR;
}

void TFStdDev::setRecordDataSet(db::DataSet *dataset)
{
    FtRec = dataset;
}

void TFStdDev::WireConstantsLookups() { }
void TFStdDev::tDBGPostError(db::DataSet &, const std::exception &) { }
void TFStdDev::tRecBeforeInsert(db::DataSet &) { }

void TFStdDev::AEkleExecute()
{
    if (!tGrid->active())
        tGrid->open();
    tGrid->insert();
    RecordShow();
}

void TFStdDev::AYenileExecute()
{
    if (tGrid->active() && !tGrid->isEmpty()) {
        tGrid->edit();
        RecordShow();
    }
}

void TFStdDev::AGorExecute()
{
    RecordShow();
}

void TFStdDev::ASilExecute() { }
void TFStdDev::ACogaltExecute() { }

void TFStdDev::ASecExecute()
{
    if (!SecModu) {
        RecordShow();
        return;
    }
    SelectedRecordKey
        = tGrid->active() && !tGrid->isEmpty() ? tGrid->field(0)->asString() : QString();
    SecModu = false;
    Secildi = true;
    done(99);
}

void TFStdDev::AKaydetExecute()
{
    if (tGrid->active() && tGrid->state() != db::dsBrowse)
        tGrid->post();
}

void TFStdDev::ZorunluAlanKontrol() { }
void TFStdDev::AZorunluExecute() { }
void TFStdDev::tDBGAfterCancel()
{
    CancelBatch_DigerDetayTablolar();
}
void TFStdDev::ADYenileExecute() { }
void TFStdDev::ADYazdirExecute() { }
void TFStdDev::ADexcelExecute() { }
void TFStdDev::RDBDDblClick() { }
void TFStdDev::ARecSatirSilExecute() { }
void TFStdDev::BBDosyadanOkuClick() { }
void TFStdDev::RDBDNavigatorButtonsButtonClick(int, bool *) { }
void TFStdDev::DBDNavigatorButtonsButtonClick(int, bool *) { }
void TFStdDev::AKayitGecmisiExecute() { }
void TFStdDev::ABelgelerExecute() { }
void TFStdDev::KayitSil() { }
void TFStdDev::CloneRecClick() { }
void TFStdDev::BtnDEkleClick() { }
void TFStdDev::BtnDSilClick() { }
void TFStdDev::BtnDCogaltClick() { }
void TFStdDev::BtnDExcelClick() { }
void TFStdDev::DBDExit() { }
void TFStdDev::RDBDEnter() { }
void TFStdDev::KYazClick() { }
void TFStdDev::DBGCellDblClick() { }
void TFStdDev::BtnPostClick() { }
void TFStdDev::SpeedButton2Click() { }
void TFStdDev::cxBtnHazirlaClick() { }
void TFStdDev::KaytTarihesiLog1Click() { }
void TFStdDev::YetkiTanmlar1Click() { }
void TFStdDev::elefonRehberi1Click() { }
void TFStdDev::HesapMakinesi1Click() { }
void TFStdDev::Manual1Click() { }
void TFStdDev::LanguageDesign1Click() { }
void TFStdDev::HepsiniSe1Click() { }
void TFStdDev::mnuTarihEsitleClick() { }
void TFStdDev::mnuilktarihesitleClick() { }
void TFStdDev::PersianDateExit() { }
void TFStdDev::RaporFormat1Click() { }
void TFStdDev::YazdrFormat1Click() { }
void TFStdDev::DetayRaporFormu1Click() { }
void TFStdDev::DetayYazdrFormu1Click() { }
void TFStdDev::ReportClick() { }
