// What the sales reports' benchmarks share: the model classes registered, a database made from the
// schema with a session on it as the main session, and the named texts of the modules read from
// their source folders.
#pragma once

#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>
#include <testing/bench_database.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <initializer_list>

// The named texts of the modules (source folders such as "/sales/reports/sql/") come from
// ZELMAR_SOURCE_DIR.
inline TSDSession *OpenSalesReportsBench(const QString &database, std::initializer_list<const char *> textFolders)
{
    RegisterCommonClasses();
    RegisterSysClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    TSDSession *session = OpenBenchDatabase(database);
    SetMainSession(session);
    SetBundleMode(true);
    SetupNamedSQL();
    for (const char *folder : textFolders)
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(folder));
    return session;
}
