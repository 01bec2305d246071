// The mappers of the ticket office's proformas and their lines.
#include "scs_dm_sql_sp_proforma.h"

#include "scs_invoice_common.h"
#include "scs_sp_proforma.h"

#include <core/base/fw_ids.h>
#include <refbooks/sprstd_bound.h>

namespace {

// Paid by a money document out of work and taken by no executive invoice yet.
const char PaidNotInvoiced[] =
    " and p.money_control_id is not null"
    " and exists (select 1 from fin_money_doc_contract c join fin_money_doc d on d.money_doc_id = c.money_doc_id"
    " where c.money_control_id = p.money_control_id and d.status <> 1)"
    " and not exists (select 1 from scs_sp_account a where a.money_control_id = p.money_control_id)";

} // namespace

// Some properties and columns have different names: Rem is kept in info, and CurrencyOplID in
// currency_prod_id. The conditions below are written with the column names. They also test num,
// dat and status, which are not among the fields added here.
TdmScsSpProforma::TdmScsSpProforma(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    const QMetaObject *c = &TpdScsSpProforma::staticMetaObject;
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("pdr"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("OrgPlatId"), QStringLiteral("org_plat_id"), QStringLiteral("org"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("fin_contract"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("BankAccInId"), QStringLiteral("bank_acc_in_id"), QStringLiteral("org_bank_acc"));
    AddField(c, QStringLiteral("BankAccOutId"), QStringLiteral("bank_acc_out_id"), QStringLiteral("org_bank_acc"));
    // The queries below judge payment through this link, following it to the balance in
    // money_control, to the money documents and to the executive invoices. A proforma where it is
    // null counts as not settled in OpenByBankAccounts and as not paid in PaidNotInvoiced.
    AddField(c, QStringLiteral("MoneyControlID"), QStringLiteral("money_control_id"), QStringLiteral("money_control"));
    AddField(c, QStringLiteral("CurrencyOplID"), QStringLiteral("currency_prod_id"), QStringLiteral("currency"));
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("BankAccCorrID"), QStringLiteral("bank_acc_corr_id"), QStringLiteral("bank_acc_corr"));
    AddField(c, QStringLiteral("PSumOpl"), QStringLiteral("psum_opl"));
    AddField(c, QStringLiteral("PSumRent"), QStringLiteral("psum_rent"));
    AddField(c, QStringLiteral("CoursePay"), QStringLiteral("CoursePay"));
    AddField(c, QStringLiteral("CrossCourse"), QStringLiteral("CrossCourse"));
    AddField(c, QStringLiteral("PeopleClientId"), QStringLiteral("people_client_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("EmployeeId"), QStringLiteral("employee_id"), QStringLiteral("EMPLOYES"));
}

// Lists the proformas between the two bank accounts that are not settled yet and whose status is
// other than 1. Both accounts always take part in the condition.
void TdmScsSpProforma::OpenByBankAccounts(bool withoutPaymentCheck, TObjectID bankAccInId, TObjectID bankAccOutId)
{
    // A balance with 500 paid and 500 put on it gives 0, so its proforma drops out; 500 against
    // 300 gives 200, and the proforma stays. Null sums count as 0, so a balance with neither sum
    // filled in is settled too. The separate null test on money_control_id is needed because null
    // compared by "not in" with a filled list is not true, and proformas without a balance would
    // be lost.
    QString where = QStringLiteral("p.bank_acc_in_id = ") + IDToStr(bankAccInId)
                    + QStringLiteral(" and p.bank_acc_out_id = ") + IDToStr(bankAccOutId)
                    // Settled: paid as much as was put on the balance (the debt-control table keeps
                    // no separate confirmed sum).
                    + QStringLiteral(" and p.status <> 1 and (p.money_control_id is null or p.money_control_id not in "
                                     "(select m.money_control_id from money_control m "
                                     "where coalesce(m.psum_opl, 0) - coalesce(m.psum_account, 0) = 0))");
    // The flag works in reverse: false adds the payment test. That test demands a
    // money_control_id, so the proformas let through above for having none are returned just when
    // the flag is true.
    if (!withoutPaymentCheck)
        where += QLatin1String(PaidNotInvoiced);
    // The alias p is set directly behind SelectSQL(), so that text has to end with the table name.
    // The alias itself cannot be changed here alone, as PaidNotInvoiced refers to p from inside
    // its subqueries.
    OpenBound(this, SelectSQL() + QStringLiteral(" p where ") + where + QStringLiteral(" order by p.scs_sp_proforma_id"), {});
}

// Applies the same payment test as OpenByBankAccounts, but for all bank accounts and without
// leaving out settled balances. PaidNotInvoiced begins with "and", so some condition has to come
// before it, here the one on the status.
void TdmScsSpProforma::OpenPaidWithoutInvoice()
{
    OpenBound(this,
              SelectSQL() + QStringLiteral(" p where p.status <> 1") + QLatin1String(PaidNotInvoiced)
                  + QStringLiteral(" order by p.scs_sp_proforma_id"),
              {});
}

// The organisation and datTo always limit the list, while the currency and the two ends of the
// period are optional. datTo and periodEnd apply together, so the earlier one decides: with datTo
// on 20 March and periodEnd on 31 March, the last proformas are those of 20 March.
void TdmScsSpProforma::OpenByOrgCurrencyPeriod(TObjectID orgId, TObjectID currencyOplId, TDateTime datTo,
                                               TDateTime periodBegin, TDateTime periodEnd)
{
    QString where = QStringLiteral("status <> 1 and org_id = ") + IDToStr(orgId) + QStringLiteral(" and dat < :DAT_TO");
    // The bound is the start of the following day and is compared with <, so proformas written at
    // any hour of the last day are included.
    TBoundValues values {{QStringLiteral("DAT_TO"), ScsNextDayStart(datTo)}};
    if (!currencyOplId.isNull())
        where += QStringLiteral(" and currency_prod_id = ") + IDToStr(currencyOplId);
    // A date value of 0 or less means that this end of the period is open.
    if (periodBegin.value > 0) {
        where += QStringLiteral(" and dat >= :PERIOD_BEGIN");
        // The placeholder and its value are added in the same branch, so that the statement never
        // names a value that is not in the list.
        values.append({QStringLiteral("PERIOD_BEGIN"), ScsDayStart(periodBegin)});
    }
    if (periodEnd.value > 0) {
        where += QStringLiteral(" and dat < :PERIOD_END");
        values.append({QStringLiteral("PERIOD_END"), ScsNextDayStart(periodEnd)});
    }
    // Proformas with an equal dat are put in order by id, which keeps their sequence fixed.
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by dat, scs_sp_proforma_id"), values);
}

// Searches within one organisation and one payment currency, whatever the status. An empty number
// or an unset date drops its condition, so with all three left out every proforma of that
// organisation and currency is listed. False is returned before any query is run, so test the
// result before reading the dataset.
bool TdmScsSpProforma::OpenByNumOrgCurrency(const QString &numText, TObjectID orgId, TObjectID currencyOplId,
                                            TDateTime datFrom, TDateTime datTo)
{
    QString where = QStringLiteral("org_id = ") + IDToStr(orgId) + QStringLiteral(" and currency_prod_id = ")
                    + IDToStr(currencyOplId);
    TBoundValues values;
    if (!numText.trimmed().isEmpty()) {
        bool isNumber = false;
        const double num = numText.trimmed().toDouble(&isNumber);
        if (!isNumber)
            return false;
        where += QStringLiteral(" and num = :NUM");
        values.append({QStringLiteral("NUM"), num});
    }
    // Whole days, the dates bound.
    if (datFrom.value > 0) {
        where += QStringLiteral(" and dat >= :DAT_FROM");
        values.append({QStringLiteral("DAT_FROM"), ScsDayStart(datFrom)});
    }
    if (datTo.value > 0) {
        where += QStringLiteral(" and dat < :DAT_TO");
        values.append({QStringLiteral("DAT_TO"), ScsNextDayStart(datTo)});
    }
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by scs_sp_proforma_id"), values);
    return true;
}

// The owner column and table go to the base class, so the link from a line to its proforma is not
// mapped again below.
TdmScsSpProformaLine::TdmScsSpProformaLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("scs_sp_proforma_id"), QStringLiteral("scs_sp_proforma"))
{
    const QMetaObject *c = &TpdScsSpProformaLine::staticMetaObject;
    AddField(c, QStringLiteral("Kol"), QStringLiteral("kol"));
    AddField(c, QStringLiteral("ScsSpUslugiId"), QStringLiteral("scs_sp_uslugi_id"), QStringLiteral("SCS_SP_USLUGI"));
    AddField(c, QStringLiteral("Description"), QStringLiteral("info"));
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    // The cost properties come in two sets: plain names go to the _curr columns and names ending
    // in Nde to the _nde columns. TarifSNds is kept in cost_tarif_s_nds_curr and TarifSNdsNde in
    // cost_tarif_s_nds_nde. A mix-up would still compile and would store amounts in the wrong set.
    AddField(c, QStringLiteral("TarifSNds"), QStringLiteral("cost_tarif_s_nds_curr"));
    AddField(c, QStringLiteral("TarifNoblNds"), QStringLiteral("cost_tarif_nobl_nds_curr"));
    AddField(c, QStringLiteral("Tax"), QStringLiteral("cost_tax_curr"));
    AddField(c, QStringLiteral("TarifSNdsNde"), QStringLiteral("cost_tarif_s_nds_nde"));
    AddField(c, QStringLiteral("TarifNoblNdsNde"), QStringLiteral("cost_tarif_nobl_nds_nde"));
    AddField(c, QStringLiteral("TaxNde"), QStringLiteral("cost_tax_nde"));
    AddField(c, QStringLiteral("PSumNde"), QStringLiteral("psum_nde"));
    AddField(c, QStringLiteral("PSumNdsNde"), QStringLiteral("psum_nds_nde"));
    AddField(c, QStringLiteral("PSumSNdsNde"), QStringLiteral("psum_s_nds_nde"));
    AddField(c, QStringLiteral("KodAvia"), QStringLiteral("kod_avia"));
    AddField(c, QStringLiteral("FioPass"), QStringLiteral("fio_pass"));
    AddField(c, QStringLiteral("OrigDist"), QStringLiteral("Orig_dist"));
}
