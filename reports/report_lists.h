// Where the report framework's text lists live, and the settings descriptions of Const.list.
#pragma once

#include <QString>

class TDMSession;
class TpdReportInfoConstList;

// Reports.list: the global setting REPORTS_LIST when it is set; else the bundle entry
// "Reports.list" in bundle mode; else the reports folder, "\" and "Reports.list".
QString GetReportsListPath(TDMSession *session);
// Nsi.list: the bundle entry "Nsi.list" in bundle mode, else in the reports folder.
QString GetNsiListPath();
void GetNsiListName(TDMSession *session, QString &name);
// Const.list: the bundle entry "Const.list" in bundle mode, else in the reports folder.
QString GetConstListPath();

// Frees the settings descriptions read before and reads Const.list anew (the login after
// connecting, the settings editor when it closes). The settings store learns from it which
// keys are stored encoded (EncodeType 1). The list is read through the main session and
// belongs to it.
void LoadSettingsDescriptions();
// The descriptions read last (none before the first reading).
TpdReportInfoConstList *SettingsDescriptions();
// Frees the descriptions; the settings store then encodes no key (program end, tests).
void FreeSettingsDescriptions();
