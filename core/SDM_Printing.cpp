/*
 * Passes TFSDM's printing, field-list, export and report calls on to the openers functions.
 * PrintList and CreateRpfFieldList also pass the module itself; the other calls pass only datasets
 * and names.
 */
#include "core/SDM.h"

#include "core/Openers.h"

std::function<QString()> TFSDM::ReportWindowExtraSql;

bool TFSDM::PrintList(const QString &TemplateName, db::DataSet *HeaderDataset,
    db::DataSet *DetailDataset, const QString &TargetPrinterName)
{
    // The returned flag is the openers result, unchanged.
    return openers::PrintList(*this, TemplateName, HeaderDataset, DetailDataset, TargetPrinterName);
}

void TFSDM::CreateRpfFieldList(db::DataSet *dataset, const QString &formName)
{
    openers::WriteFieldList(*this, dataset, formName);
}

QString TFSDM::ExportDatasetToExcel(db::DataSet *dataset, const QString &title)
{
    return openers::ExportToExcel(dataset, title);
}

QString TFSDM::ExportDatasetToExcelOrCsv(db::DataSet *dataset, const QString &title)
{
    return openers::ExportToExcelOrCsv(dataset, title);
}

void TFSDM::RunFastReportForList(const QString &designName, db::DataSet *dataset)
{
    openers::RunReportForList(designName, dataset);
}

void TFSDM::RunFastReportOnDatasets(const QString &designName, db::DataSet *dataSet1,
    db::DataSet *dataSet2, db::DataSet *dataSet3, db::DataSet *dataSet4, db::DataSet *dataSet5,
    db::DataSet *dataSet6)
{
    // The six datasets go as one list in their given order, with null entries included.
    openers::RunReportOnDatasets(
        designName, { dataSet1, dataSet2, dataSet3, dataSet4, dataSet5, dataSet6 });
}
