// The mappers of the executive invoices and their lines.
#include "scs_dm_sql_sp_account.h"

#include "scs_invoice_common.h"
#include "scs_sp_account.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <refbooks/sprstd_bound.h>

// Maps the invoices and their lines to columns and holds the queries that find them. The query
// methods build a condition, add it to the mapper's own select and open the result through
// OpenBound, leaving the rows to be read from the mapper afterwards. Ids are joined into the text,
// while dates and the invoice number are bound. A date range runs from the start of its first day
// up to, but not including, the start of the day after its last.
TdmScsSpAccount::TdmScsSpAccount(TDMSession *session)
    : TdmFlowDocSum3(session)
{
    const QMetaObject *c = &TpdScsSpAccount::staticMetaObject;
    // The third text names the table the id points to. Plain values leave it out, as do the two
    // balance article ids below.
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("org"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("fin_contract"));
    AddField(c, QStringLiteral("NumProf"), QStringLiteral("num_prof"));
    AddField(c, QStringLiteral("DatProf"), QStringLiteral("dat_prof"));
    AddField(c, QStringLiteral("PSumNerasp"), QStringLiteral("psum_nerasp"));
    AddField(c, QStringLiteral("OplPsumCurr"), QStringLiteral("opl_psum_curr"));
    AddField(c, QStringLiteral("OplPsumNde"), QStringLiteral("opl_psum_nde"));
    AddField(c, QStringLiteral("PrPsumCurr"), QStringLiteral("pr_psum_curr"));
    AddField(c, QStringLiteral("PrPsumNde"), QStringLiteral("pr_psum_nde"));
    AddField(c, QStringLiteral("BankAccInId"), QStringLiteral("bank_acc_in_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("BankAccOutId"), QStringLiteral("bank_acc_out_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("MoneyControlID"), QStringLiteral("MONEY_CONTROL_ID"), QStringLiteral("MONEY_CONTROL"));
    AddField(c, QStringLiteral("BalanceArticleID"), QStringLiteral("BALANCE_ARTICLE_ID"));
    AddField(c, QStringLiteral("NumBso"), QStringLiteral("num_bso"));
    // Parent and child both refer to the invoice table itself, so an invoice can be linked to
    // other invoices in either direction.
    AddField(c, QStringLiteral("AccountParentId"), QStringLiteral("account_parent_ID"), QStringLiteral("scs_sp_Account"));
    AddField(c, QStringLiteral("AccountChildId"), QStringLiteral("account_child_ID"), QStringLiteral("scs_sp_Account"));
    AddField(c, QStringLiteral("BalanceArticleKtID"), QStringLiteral("BALANCE_ARTICLE_KT_ID"));
    AddField(c, QStringLiteral("DatWire"), QStringLiteral("dat_wire"));
    AddField(c, QStringLiteral("BankAccCorrID"), QStringLiteral("bank_acc_corr_id"), QStringLiteral("BANK_ACC_CORR"));
    AddField(c, QStringLiteral("ProformaID"), QStringLiteral("scs_sp_proforma_id"), QStringLiteral("SCS_SP_PROFORMA"));
    AddField(c, QStringLiteral("PeopleClientId"), QStringLiteral("people_client_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("EmployeeId"), QStringLiteral("employee_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("NumPay"), QStringLiteral("num_pay"), QString(), 20);
    AddField(c, QStringLiteral("DatPay"), QStringLiteral("dat_pay"));
}

// Finds invoices by a number given as text. Several may share the number, so the result is a set
// of rows ordered by key.
void TdmScsSpAccount::OpenByNum(const QString &numText)
{
    bool isNumber = false;
    const double num = numText.trimmed().toDouble(&isNumber);
    if (!isNumber) {
        // Text that is not a number leads to a closed dataset and not to an error. Without this,
        // the rows of an earlier query could be taken for the answer.
        Dataset()->Close();
        return;
    }
    OpenBound(this, SelectWhere(this, QStringLiteral("num = :NUM")) + QStringLiteral(" order by scs_sp_account_id"),
              {{QStringLiteral("NUM"), num}});
}

// The text goes into the statement as it stands and no values are bound with it. It must therefore
// be a complete condition, without the word where and without placeholders, and the caller answers
// for its quoting.
void TdmScsSpAccount::OpenByPeriodWhere(const QString &whereText)
{
    // An empty condition would leave the where clause without content; 0=0 is true for every row
    // and so selects all invoices.
    OpenBound(this, SelectWhere(this, whereText.isEmpty() ? QStringLiteral("0=0") : whereText), {});
}

// Takes invoices with status 1, the very ones that OpenByBankAccInOrg and the line query by period
// leave out. A date of 0 or less means no date condition.
void TdmScsSpAccount::OpenInWorkByCurrency(TObjectID currencyId, TDateTime dat)
{
    QString where = QStringLiteral("status = 1 and currency_id = ") + IDToStr(currencyId);
    TBoundValues values;
    // The whole day, bound: a stored time does not hide the invoice.
    if (dat.value > 0) {
        where += QStringLiteral(" and dat >= :DAT_FROM and dat < :DAT_TO");
        // Filled together with the placeholders, so that without a date both the text and the
        // values stay free of them.
        values = {{QStringLiteral("DAT_FROM"), ScsDayStart(dat)}, {QStringLiteral("DAT_TO"), ScsNextDayStart(dat)}};
    }
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by dat, scs_sp_account_id"), values);
}

void TdmScsSpAccount::OpenByBankAccInOrg(TObjectID bankAccInId, TObjectID orgId)
{
    // Besides status 1, the test also drops invoices whose status is null, since a comparison with
    // null is not true in SQL.
    OpenBound(this,
              SelectWhere(this, QStringLiteral("status <> 1 and bank_acc_in_id = ") + IDToStr(bankAccInId)
                                    + QStringLiteral(" and org_id = ") + IDToStr(orgId))
                  + QStringLiteral(" order by dat, scs_sp_account_id"),
              {});
}

// The date is required here: the day limits are applied whatever dat holds, unlike in
// OpenInWorkByCurrency. The status is not tested.
void TdmScsSpAccount::OpenByOrgCurrencyDat(TObjectID orgId, TObjectID currencyId, TObjectID moneyControlId,
                                           TDateTime dat)
{
    // A null id asks for invoices that have no money control record; it does not mean any record.
    // It needs its own wording because = null matches nothing in SQL.
    const QString record = moneyControlId.isNull() ? QStringLiteral(" and MONEY_CONTROL_ID is null")
                                                   : QStringLiteral(" and MONEY_CONTROL_ID = ") + IDToStr(moneyControlId);
    OpenBound(this,
              SelectWhere(this, QStringLiteral("org_id = ") + IDToStr(orgId) + QStringLiteral(" and currency_id = ")
                                    + IDToStr(currencyId) + QStringLiteral(" and dat >= :DAT_FROM and dat < :DAT_TO")
                                    + record)
                  + QStringLiteral(" order by scs_sp_account_id"),
              {{QStringLiteral("DAT_FROM"), ScsDayStart(dat)}, {QStringLiteral("DAT_TO"), ScsNextDayStart(dat)}});
}

// Goes from the invoice line to its payment, from there to the sale, and compares the sale's
// report. Lines without a payment fall out at the inner join, so an invoice made up of such lines
// is not found.
void TdmScsSpAccount::OpenByKassirReport(TObjectID kassirReportId)
{
    // Each invoice once, however many of its lines belong to the report.
    OpenBound(this,
              SelectSQL() + QStringLiteral(" a where a.scs_sp_account_id in (select l.scs_sp_account_id "
                                           "from scs_sp_account_line l join scs_pay p on p.scs_pay_id = l.scs_pay_id "
                                           "join scs_sale s on s.scs_sale_id = p.scs_sale_id "
                                           "where s.SCS_REPORT_TO_KASSIR_ID = ")
                  + IDToStr(kassirReportId) + QStringLiteral(") order by a.dat, a.scs_sp_account_id"),
              {});
}

// The base is given the column that holds the invoice key and the invoice table, which ties a line
// to its invoice.
TdmScsSpAccountLine::TdmScsSpAccountLine(TDMSession *session)
    : TdmFlowLineSumNde3(session, QStringLiteral("scs_sp_account_id"), QStringLiteral("scs_sp_account"))
{
    const QMetaObject *c = &TpdScsSpAccountLine::staticMetaObject;
    // A dotted name reaches a value inside the line's Sum, while names such as ScsPayID are
    // properties of the line itself. The columns are spelt differently from the properties, so
    // both have to be checked when one changes.
    AddField(c, QStringLiteral("Sum.ScsPSum"), QStringLiteral("psum_nobl_nds_curr"));
    AddField(c, QStringLiteral("Sum.ScsPSumNde"), QStringLiteral("psum_nobl_nds_nde"));
    AddField(c, QStringLiteral("ScsPayID"), QStringLiteral("scs_pay_id"), QStringLiteral("scs_pay"));
    AddField(c, QStringLiteral("LinesAccounts"), QStringLiteral("lines_accounts"));
    AddField(c, QStringLiteral("Sum.OplPSum"), QStringLiteral("opl_psum_curr"));
    AddField(c, QStringLiteral("Sum.OplPSumNde"), QStringLiteral("opl_psum_nde"));
}

// Selects lines by the date and status of their invoice, not by anything stored in the line. Both
// end days count: from the 1st to the 3rd covers three days, and equal dates cover one.
void TdmScsSpAccountLine::OpenByPeriod(TDateTime datBeg, TDateTime datEnd, TObjectID orgId, TObjectID currencyId,
                                       TObjectID processInId)
{
    QString where = QStringLiteral("a.status <> 1 and a.dat >= :DAT_FROM and a.dat < :DAT_TO");
    // Here a null id lifts the condition, so that three null ids give the lines of all invoices in
    // the period except those left out by status. The prefix a belongs to the invoice in the
    // subselect below.
    if (!orgId.isNull())
        where += QStringLiteral(" and a.org_id = ") + IDToStr(orgId);
    if (!currencyId.isNull())
        where += QStringLiteral(" and a.currency_id = ") + IDToStr(currencyId);
    if (!processInId.isNull())
        where += QStringLiteral(" and a.flow_process_in_id = ") + IDToStr(processInId);
    // The invoice conditions sit in a subselect, so the outer select returns line columns alone
    // and each line once. The order keeps the lines of one invoice together.
    OpenBound(this,
              SelectSQL() + QStringLiteral(" l where l.scs_sp_account_id in (select a.scs_sp_account_id from "
                                           "scs_sp_account a where ")
                  + where + QStringLiteral(") order by l.scs_sp_account_id, l.scs_sp_account_line_id"),
              {{QStringLiteral("DAT_FROM"), ScsDayStart(datBeg)}, {QStringLiteral("DAT_TO"), ScsNextDayStart(datEnd)}});
}

// Gives the invoice lines that name a payment, whatever the status or date of their invoices,
// which are not looked at here.
void TdmScsSpAccountLine::OpenByPayID(TObjectID payId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("scs_pay_id = ") + IDToStr(payId))
                  + QStringLiteral(" order by scs_sp_account_line_id"),
              {});
}
