// The data session of a report: the main session, or the MS SQL Server session of the login.
#pragma once

#include <QString>

class TDMSession;
class TpdReportInfo;

// The process-wide MS SQL Server session (a TSDMSSession) that the shell's login makes from
// mssql.bin; none when the installation has no such connection. The slot does not own it.
TDMSession *ReportsSession();
void SetReportsSession(TDMSession *session);

// The session a report's queries run on. TypeSession 1 takes the reports session and
// connects it when it is not connected; when that fails (or there is no reports session),
// the reason goes to error as "Ошибка подключения: " + text and the reports session (or
// none) is still returned, so that the report's queries fail when they run. Any other
// TypeSession takes the main session given.
TDMSession *ChooseDataSession(const TpdReportInfo *info, TDMSession *mainSession, QString *error);

// The suffix of query scripts for a data session's class: "ib" (TSDIBSession), "ora"
// (TSDOraSession), "ms" (TSDMSSession), none for any other class.
QString QueryScriptSuffix(const TDMSession *session);
