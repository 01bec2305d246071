// The report framework's model: registration of its domain classes.
#pragma once

// Registers the report-definition classes with the domain-class registry; calling it again
// registers nothing twice.
void RegisterReportClasses();
