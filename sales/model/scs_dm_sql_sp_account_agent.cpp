// The mappers of the agent invoices' service lines, payment lines and transfer lists.
#include "scs_dm_sql_sp_account_agent.h"

#include "scs_sp_account_agent.h"
#include "scs_sp_account_line_oplata.h"

#include <core/base/fw_ids.h>
#include <finance/model/fin_bound.h>

// Builds the column maps of three mappers and the SQL of their queries. Each constructor ties the
// properties of a business class, taken from its staticMetaObject, to the columns of the mapper's
// table. The Open methods give a condition to SelectWhere, append an order and pass the text to
// OpenBound, while the sums are read as one value through BoundScalar. Ids are written into the
// text by IDToStr, which is why the lists of bound values are empty.
TdmScsSpAccountLineDopUslugi::TdmScsSpAccountLineDopUslugi(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsSpAccountLineDopUslugi::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    // QString() holds the place where the id fields pass a table name, so that 32 reaches the
    // parameter after it.
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ScsSpUslugiId"), QStringLiteral("scs_sp_uslugi_id"), QStringLiteral("SCS_SP_USLUGI"));
    AddField(c, QStringLiteral("ScsSpAccountId"), QStringLiteral("scs_sp_account_id"), QStringLiteral("SCS_SP_ACCOUNT"));
    // The dotted names reach into the object held by SumObject: the amounts of a service line sit
    // in a nested object, but in the table they are plain columns of the same row.
    AddField(c, QStringLiteral("SumObject.PCost"), QStringLiteral("Cost"));
    AddField(c, QStringLiteral("SumObject.Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("SumObject.PSum"), QStringLiteral("PSum"));
    AddField(c, QStringLiteral("SumObject.NdsPercent"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("SumObject.PSumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("SumObject.TaxPercent"), QStringLiteral("tax_percent"));
    AddField(c, QStringLiteral("SumObject.PSumTax"), QStringLiteral("psum_tax"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
}

// The order names scs_sp_account_line_dop_uslugi, which here is the id column: unlike the other
// tables of this mapper group, this one has no _id at the end of it. Adding the ending by analogy
// would break the statement.
void TdmScsSpAccountLineDopUslugi::OpenByAccount(TObjectID accountId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("scs_sp_account_id = ") + IDToStr(accountId))
                  + QStringLiteral(" order by scs_sp_account_line_dop_uslugi"),
              {});
}

// The base class receives the column and the table of the owner document, so as a line a payment
// belongs to a list of checks. The invoice and the proforma are mapped below as ordinary links,
// and the lines of either are found with the queries that follow.
TdmScsSpAccountLineOplata::TdmScsSpAccountLineOplata(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("scs_sp_list_check_id"), QStringLiteral("scs_sp_list_check"))
{
    const QMetaObject *c = &TpdScsAgentSpAccountLineOplata::staticMetaObject;
    AddField(c, QStringLiteral("ScsSpAccountId"), QStringLiteral("scs_sp_account_id"), QStringLiteral("SCS_SP_ACCOUNT"));
    AddField(c, QStringLiteral("CurFareId"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PsumCurrOpl"), QStringLiteral("psum_curr_opl"));
    AddField(c, QStringLiteral("Kurs"), QStringLiteral("Kurs"));
    AddField(c, QStringLiteral("ScsTypePayId"), QStringLiteral("scs_type_pay_id"));
    AddField(c, QStringLiteral("NumDoc"), QStringLiteral("num_doc"));
    AddField(c, QStringLiteral("DatDoc"), QStringLiteral("dat_doc"));
    AddField(c, QStringLiteral("BankDoc"), QStringLiteral("bank_doc"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("AddInf"), QStringLiteral("add_inf"));
    AddField(c, QStringLiteral("ScsSpCreditCheckId"), QStringLiteral("scs_sp_credit_check_id"),
             QStringLiteral("SCS_SP_CREDIT_CHECK"));
    AddField(c, QStringLiteral("AddNum"), QStringLiteral("add_num"), QString(), 20);
    AddField(c, QStringLiteral("Reason"), QStringLiteral("Reason"));
    AddField(c, QStringLiteral("AddDat"), QStringLiteral("add_dat"));
    AddField(c, QStringLiteral("ScsSpProformaId"), QStringLiteral("scs_sp_proforma_id"), QStringLiteral("SCS_SP_PROFORMA"));
}

void TdmScsSpAccountLineOplata::OpenByAccount(TObjectID accountId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("scs_sp_account_id = ") + IDToStr(accountId))
                  + QStringLiteral(" order by scs_sp_account_line_oplata_id"),
              {});
}

// Goes by the proforma's id in the payment line itself and does not pass through the invoice. The
// order by id keeps the sequence of the lines the same from one opening to the next.
void TdmScsSpAccountLineOplata::OpenByProforma(TObjectID proformaId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("scs_sp_proforma_id = ") + IDToStr(proformaId))
                  + QStringLiteral(" order by scs_sp_account_line_oplata_id"),
              {});
}

// Adds up Psum in the database over the rows whose column equals the id. A column name cannot be
// bound as a value, so it is joined into the text, and the two callers below pass literals. A sum
// over no rows is null in SQL; coalesce turns it into 0, so an invoice without payments gives 0,
// and one with lines of 100 and 50.5 gives 150.5.
double TdmScsSpAccountLineOplata::psumWhere(const QString &column, TObjectID id)
{
    return BoundScalar(Session(), &TpdScsAgentSpAccountLineOplata::staticMetaObject,
                       QStringLiteral("select coalesce(sum(Psum), 0) from scs_sp_account_line_oplata where ") + column
                           + QStringLiteral(" = ") + IDToStr(id),
                       {})
        .toDouble();
}

double TdmScsSpAccountLineOplata::PsumOfAccount(TObjectID accountId)
{
    return psumWhere(QStringLiteral("scs_sp_account_id"), accountId);
}

double TdmScsSpAccountLineOplata::PsumOfProforma(TObjectID proformaId)
{
    return psumWhere(QStringLiteral("scs_sp_proforma_id"), proformaId);
}

TdmScsSpListCheck::TdmScsSpListCheck(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdScsAgentSpListCheck::staticMetaObject;
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ScsTypePayID"), QStringLiteral("scs_type_pay_id"));
}

// Newest means the highest id here, not the latest date. With lists 5, 7 and 9 and exceptId 9 the
// rows come as 7, 5. The number of rows is not limited, so a caller that wants just the last list
// takes the first row.
void TdmScsSpListCheck::OpenLastExcept(TObjectID exceptId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("scs_sp_list_check_id <> ") + IDToStr(exceptId))
                  + QStringLiteral(" order by scs_sp_list_check_id desc"),
              {});
}
