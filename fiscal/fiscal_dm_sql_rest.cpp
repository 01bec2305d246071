// The mapper of the registrars' cash rests.
#include "fiscal_dm_sql_rest.h"

#include <finance/model/fin_pd_fiscal_rest.h>

// Ties the properties of TpdFiscalRest to the columns of the balance table, which is how the
// generic SQL mapper learns what to load and save. The compiler checks neither string of a pair,
// so a renamed property or column has to be changed here too.
TdmFiscalRest::TdmFiscalRest(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFiscalRest::staticMetaObject;
    AddField(c, QStringLiteral("FrDat"), QStringLiteral("fr_dat"));
    AddField(c, QStringLiteral("PSumm"), QStringLiteral("PSumm"));
    AddField(c, QStringLiteral("PSummNde"), QStringLiteral("PSumm_Nde"));
    AddField(c, QStringLiteral("CurrencyKod"), QStringLiteral("currency_kod"), QString(), 3);
    AddField(c, QStringLiteral("RegisterNum"), QStringLiteral("register_num"), QString(), 20);
    AddField(c, QStringLiteral("ScsReportID"), QStringLiteral("scs_report_id"), QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    AddField(c, QStringLiteral("Section"), QStringLiteral("Section"));
    AddField(c, QStringLiteral("FiscalDat"), QStringLiteral("fiscal_dat"));
}
