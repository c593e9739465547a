#include "reporting/ReportingOpeners.h"

#include "platform/report/Fr3.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportToolDM.h"
#include "reporting/frmDesign.h"

#include "forms/FormLinks.h"
#include "reporting/Log.h"
#include "reporting/RaporTas.h"

// Fills the lower layers' opener hooks with this layer's designer window, record log and band
// design generator, so those layers reach reporting code through the hooks alone.
void RegisterReportingOpeners()
{
    links::ReportDesignerOpener()
        = [](QWidget *opener, const QString &sql) { return ShowReportDesigner(opener, sql); };
    links::RecordLogOpener() = ShowRecordLog;
    // The design frame's "create" and "show as report" make their band design from its grid.
    TfrmDesign::DesignGenerator()
        = [](TVorReportDesigner *designer, TVorReportGridView *grid, int type) {
              TfReportToolDM *dm = TfReportToolDM::Instance();
              // The shared tool instance is pointed at the frame's grid and its filter text is
              // cleared, so a filter from an earlier report does not end up in this title.
              dm->DBG = grid;
              dm->FilterText.clear();
              return report::writeDesign(dm->CreateDesign(designer, type));
          };
}
