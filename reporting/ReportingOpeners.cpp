#include "reporting/ReportingOpeners.h"

#include "forms/FormLinks.h"
#include "reporting/Log.h"
#include "reporting/RaporTas.h"

void RegisterReportingOpeners()
{
    links::ReportDesignerOpener()
        = [](QWidget *opener, const QString &sql) { return ShowReportDesigner(opener, sql); };
    links::RecordLogOpener() = ShowRecordLog;
}
