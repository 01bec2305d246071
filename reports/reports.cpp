// The report framework's model: registration of its domain classes.
#include "reports.h"

#include "form_pd_nsi_info.h"
#include "form_pd_report_columns.h"
#include "form_pd_report_info.h"
#include "form_pd_report_params.h"

#include <core/model/fw_registry.h>

// Hands the meta-object and caption of each report-definition class to the domain-class registry,
// which can then find the class by name. A new definition class has to be added to the array to
// become known.
void RegisterReportClasses()
{
    const QMetaObject *classes[] = {
        &TpdReportInfo::staticMetaObject,     &TpdNsiInfo::staticMetaObject,
        &TpdReportInfoBase::staticMetaObject, &TpdReportInfoLine::staticMetaObject,
        &TpdReportInfoConst::staticMetaObject, &TpdReportColumn::staticMetaObject,
        &TpdReportBand::staticMetaObject,     &TpdReportVColumn::staticMetaObject,
    };
    for (const QMetaObject *cls : classes)
        RegisterPDClassOnce(cls, TPDObject::GetClassCaption(cls));
}
