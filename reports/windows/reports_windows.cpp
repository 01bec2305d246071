// The windows of the report framework.
#include "reports_windows.h"

#include "flow_reports_forms.h"
#include "form_base_report.h"
#include "form_base_report_fast.h"
#include "form_base_report_pattern_int.h"
#include "form_base_report_pattern.h"
#include "report_info_forms.h"

#include <reports/report_functions.h>
#include <reports/report_registry.h>

#include <forms/base/form_base_mdi.h>

#include <flow/flow_reports.h>

// Fills the form registry and the report registry with the framework's report windows, and gives
// each report entry the class operations its family is opened with. RegisterReportsWindows is the
// entry point and calls RegisterReportParamForms itself; the entries these two make directly are
// looked up by class name first, so both can run again.
void RegisterReportsWindows()
{
    RegisterReportsClasses();
    if (!LookupFormClass(QLatin1String(TFormFlowReports::staticMetaObject.className())))
        RegisterFormClass(
            &TFormFlowReports::staticMetaObject, QStringLiteral("Архив печатных форм"));
    if (!LookupFormClass(QLatin1String(TFormBaseReportPatternInt::staticMetaObject.className())))
        RegisterFormClass(&TFormBaseReportPatternInt::staticMetaObject, QStringLiteral("Шаблон отчета"));
    if (!LookupReportClass(QLatin1String(TFormBaseReportPatternInt::staticMetaObject.className())))
        RegisterReportForm(&TFormBaseReportPatternInt::staticMetaObject, QStringLiteral("Шаблон отчета"),
                           TFormBaseReportPatternInt::ClassOps());
    RegisterFunctionsReport();
    RegisterReportParamForms();
    RegisterReportInfoForms();
}

void RegisterTemplateReport(const QMetaObject *cls, const QString &caption)
{
    // The family is tested by inheritance, so a class derived from TFormBaseReportFast at any
    // depth gets the fast operations and the rest fall to TFormBaseReport. No lookup is made here
    // before registering.
    const bool fast = cls->inherits(&TFormBaseReportFast::staticMetaObject);
    RegisterReportForm(
        cls, caption, fast ? TFormBaseReportFast::ClassOps() : TFormBaseReport::ClassOps());
}

// The parameter report form, which the task tree opens for report nodes without a form class.
void RegisterReportParamForms()
{
    // Each registry has its own check, so a class already in one of them is still entered in the
    // other.
    if (!LookupFormClass(QLatin1String(TFormBaseReportPattern::staticMetaObject.className())))
        RegisterFormClass(&TFormBaseReportPattern::staticMetaObject, QStringLiteral("Отчет с параметрами"));
    if (!LookupReportClass(QLatin1String(TFormBaseReportPattern::staticMetaObject.className())))
        RegisterReportForm(&TFormBaseReportPattern::staticMetaObject, QStringLiteral("Отчет с параметрами"),
                           TFormBaseReportPatternInt::ClassOps());
}
