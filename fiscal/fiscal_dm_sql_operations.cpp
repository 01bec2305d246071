// The mapper of the registrars' operations.
#include "fiscal_dm_sql_operations.h"

#include <finance/model/fin_pd_fiscal_operations.h>

// Builds the field map through which TpdFiscalOperations objects are read from and written to the
// database. Each call pairs a property of the class with its column, and the two names often
// differ, so a renamed property or column has to be changed here as well. The constructor only
// fills the map; the work with it is left to the TSQLObject3 base.
TdmFiscalOperations::TdmFiscalOperations(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFiscalOperations::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    // The path goes through the TypeOper property to its ValueIndex, so the column holds the index
    // rather than a text.
    AddField(c, QStringLiteral("TypeOper.ValueIndex"), QStringLiteral("type_oper"));
    AddField(c, QStringLiteral("FrDat"), QStringLiteral("fr_dat"));
    AddField(c, QStringLiteral("PSumm"), QStringLiteral("PSumm"));
    AddField(c, QStringLiteral("PSummNde"), QStringLiteral("PSumm_NDE"));
    AddField(c, QStringLiteral("Course"), QStringLiteral("Course"));
    AddField(c, QStringLiteral("CurrencyKod"), QStringLiteral("currency_kod"), QString(), 3);
    AddField(c, QStringLiteral("RegisterNum"), QStringLiteral("register_num"), QString(), 20);
    AddField(c, QStringLiteral("NumCheck"), QStringLiteral("num_check"));
    AddField(c, QStringLiteral("FiscalRestID"), QStringLiteral("fiscal_rest_id"), QStringLiteral("FISCAL_REST"));
    AddField(c, QStringLiteral("ReportID"), QStringLiteral("report_id"), QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    // Links the operation to its check, which the answer file and the XML export rely on.
    AddField(c, QStringLiteral("FinCheckId"), QStringLiteral("fin_check_id"), QStringLiteral("FIN_CHECK"));
    AddField(c, QStringLiteral("TypeOpl"), QStringLiteral("type_opl"));
    AddField(c, QStringLiteral("TypeRec"), QStringLiteral("ftype"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
}
