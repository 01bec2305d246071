// The mappers of the proformas, their lines and the service rates.
#include "fin_dm_sql_proforma.h"

#include "fin_proforma.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>

// Maps proformas, their lines and the service rates to their tables and builds the selects that
// open them. Proformas and lines register property and column pairs in their constructors, on top
// of what their flow bases bring, while the rates copy their columns by hand in LoadFields and
// SaveFields. The queries append their condition to SelectSQL(), so each condition brings its own
// leading space and the word where.
TdmFinProforma::TdmFinProforma(TDMSession *session)
    : TdmFlowDocSum3(session)
{
    const QMetaObject *c = &TpdFinProforma::staticMetaObject;
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("OrgPlatId"), QStringLiteral("org_plat_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    // OpenByMoneyControl and OpenNotInvoicedByOrg both filter on this column, so a renamed column
    // has to change in their texts too.
    AddField(c, QStringLiteral("MoneyControlID"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
    AddField(c, QStringLiteral("BankAccInId"), QStringLiteral("bank_acc_in_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("BankAccOutId"), QStringLiteral("bank_acc_out_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("TypeCostId"), QStringLiteral("fin_type_cost_id"), QStringLiteral("FIN_TYPE_COST"));
    AddField(c, QStringLiteral("PeopleClientId"), QStringLiteral("people_client_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("EmployeeId"), QStringLiteral("employee_id"), QStringLiteral("EMPLOYES"));
}

void TdmFinProforma::OpenAll()
{
    OpenSQL(SelectSQL(), QString());
}

void TdmFinProforma::OpenByMoneyControl(TObjectID id)
{
    OpenSQL(SelectSQL() + QStringLiteral(" where money_control_id=") + IDToStr(id), QString());
}

void TdmFinProforma::OpenNotInvoicedByOrg(TObjectID orgId)
{
    // The alias a directly follows the text of SelectSQL(), which therefore has to end with the
    // table name. The sub-select only tests membership, so a proforma comes back once however many
    // records match. A proforma with a null money_control_id never matches.
    OpenSQL(SelectSQL() + QStringLiteral(" a where  a.money_control_id in ")
                + QStringLiteral("(select money_control_id from money_control b ") + QStringLiteral("where b.org_id = ")
                + IDToStr(orgId) + QStringLiteral("  and b.id_account is null)"),
            QString());
}

// The two names handed to the base are the same as the IdFieldName() and TableName() of
// TdmFinProforma and have to change together with them.
TdmFinProformaLine::TdmFinProformaLine(TDMSession *session)
    : TdmFlowLineSumNde3Kol(session, QStringLiteral("fin_proforma_id"), QStringLiteral("fin_proforma"))
{
    const QMetaObject *c = &TpdFinProformaLine::staticMetaObject;
    AddField(c, QStringLiteral("UslugaInfo"), QStringLiteral("usluga_info"), QString(), 500);
    AddField(c, QStringLiteral("UslugiId"), QStringLiteral("fin_uslugi_id"), QStringLiteral("fin_uslugi"));
    AddField(c, QStringLiteral("EdIzId"), QStringLiteral("ediz_id"), QStringLiteral("ediz"));
}

void TdmFinUslugiCost::LoadFields(TPDObject *object)
{
    // The cast is not checked at run time, so the caller has to pass a rate object and no other
    // class.
    auto *r = static_cast<TpdFinUslugiCost *>(object);
    r->SetCostCur(GetFloat(QStringLiteral("cost_curr")));
    r->SetCurrencyId(GetObjectID(QStringLiteral("currency_id")));
    r->SetTypeCostId(GetObjectID(QStringLiteral("fin_type_cost_id")));
    r->SetUslugiId(GetObjectID(QStringLiteral("fin_uslugi_id")));
}

void TdmFinUslugiCost::SaveFields(TPDObject *object)
{
    auto *r = static_cast<TpdFinUslugiCost *>(object);
    SetDateTime(QStringLiteral("changetime"), r->ChangeTime());
    SetString(QStringLiteral("owner"), r->Owner());
    // The amount goes through the helper SetMoneyParam instead of the mapper's own setters; the
    // row's key fin_uslugi_cost_id is not set in this method.
    SetMoneyParam(this, QStringLiteral("cost_curr"), r->CostCur());
    SetObjectID(QStringLiteral("currency_id"), r->CurrencyId());
    SetObjectID(QStringLiteral("fin_type_cost_id"), r->TypeCostId());
    SetObjectID(QStringLiteral("fin_uslugi_id"), r->UslugiId());
}

void TdmFinUslugiCost::OpenAll()
{
    ExecSQL(SelectSQL(), nullptr);
}

void TdmFinUslugiCost::OpenByKeys(TObjectID currencyId, TObjectID typeCostId, TObjectID uslugiId)
{
    // All three keys have to match at once, and a rate with a null in one of these columns is not
    // found by the equality. Nothing limits the result to one row.
    ExecSQL(SelectSQL() + QStringLiteral(" where currency_id=") + IDToStr(currencyId)
                + QStringLiteral(" and fin_type_cost_id=") + IDToStr(typeCostId) + QStringLiteral(" and fin_uslugi_id=")
                + IDToStr(uslugiId),
            nullptr);
}
