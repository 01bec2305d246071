// The windows of the report framework.
#pragma once

#include <QString>

struct QMetaObject;

// Registers the archive window in the form registry; a second call registers nothing twice.
void RegisterReportsWindows();
// Enters a template report class in the report registry with the class operations of its
// family (the template reports or the fast template reports).
void RegisterTemplateReport(const QMetaObject *cls, const QString &caption);
// Enters the parameter report form in the form and report registries (part of
// RegisterReportsWindows); a second call registers nothing twice.
void RegisterReportParamForms();
