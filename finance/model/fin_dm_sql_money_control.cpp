// The mapper of the debt-control records.
#include "fin_dm_sql_money_control.h"

#include "fin_bound.h"
#include "fin_money_control.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <refbooks/sprstd_bound.h>

#include <memory>

// Maps the debt-control records to their columns and selects them by source document, contract,
// organization, currency, period or the remaining sum psum_ost. The constructor sets up the field
// map; the open methods add conditions to SelectSQL and run the result on the mapper. Ids enter
// the text through IDToStr and dates through FinDateText, while the source table name and the paid
// sum are bound. The last two methods return plain values taken from the payment lines in
// fin_money_doc_contract.
TdmMoneyControl::TdmMoneyControl(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdMoneyControl::staticMetaObject;
    // Takes the property first, then the column, the referenced table and the size. A null
    // refTable becomes an empty string, which is how a field without a reference is passed on.
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("FlowProcessInId", "flow_process_in_id", "FLOW_PROCESS_IN");
    field("ChangeTime", "Changetime");
    field("Owner", "owner", nullptr, 32);
    field("CurrencyId", "currency_id", "CURRENCY");
    field("PsumAccount", "psum_account");
    field("PsumOst", "psum_ost");
    field("IdAccount", "id_account");
    field("ContractId", "contract_id", "FIN_CONTRACT");
    field("Info", "Info");
    // Refers back to MONEY_CONTROL, so records can form a tree; OpenByParent reads one level of
    // it.
    field("ParentId", "parent_id", "MONEY_CONTROL");
    field("DatInvoice", "dat_invoice");
    // The property and column names differ here, as they do for ArticleID, which is kept in
    // fin_article_id. The conditions below use the column names.
    field("TypeDKFull", "type_dk", nullptr, 1);
    field("NumDoc", "num_doc");
    field("OrgID", "org_id", "ORG");
    field("FineDatEnd", "fine_dat_end");
    field("Fine", "Fine");
    field("FineMax", "fine_max");
    field("X", "X");
    field("OrgSobstvID", "org_sobstv_id", "ORG");
    field("ArticleID", "fin_article_id", "FIN_ARTICLE");
    // The dotted name reaches into TypeOpl: its ValueIndex is what the column holds.
    field("TypeOpl.ValueIndex", "type_opl", nullptr, 1);
    field("Course", "Course");
    field("TableName", "table_name");
}

// Shared by the openers that start from a document. The document's row holds the key of its
// record, and the subquery fetches it: for accounts_doc and id 5 it reads money_control_id from
// accounts_doc where accounts_doc_id = 5. The table and column become part of the SQL text, so
// pass constants, as the callers here do.
void TdmMoneyControl::openByDocTable(const QString &table, const QString &idColumn, TObjectID docId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where money_control_id in (select money_control_id from ") + table
                + QStringLiteral(" where ") + idColumn + QStringLiteral(" = ") + IDToStr(docId)
                + QStringLiteral(") order by money_control_id desc"),
            nullptr);
}

void TdmMoneyControl::OpenByAccount(TObjectID accountId)
{
    openByDocTable(QStringLiteral("scs_sp_account"), QStringLiteral("scs_sp_account_id"), accountId);
}

// Searches from the other side than openByDocTable: here the record names its source row. It takes
// the pair of id_account and table_name to do so, because an id identifies a row only within its
// own table.
void TdmMoneyControl::OpenByAccountRow(const QString &tableName, TObjectID idAccount)
{
    // The table name is a value, never part of the text.
    OpenBound(this,
              SelectSQL() + QStringLiteral(" where id_account = ") + IDToStr(idAccount)
                  + QStringLiteral(" and table_name = :TABLE_NAME"),
              {{QStringLiteral("TABLE_NAME"), tableName}});
}

void TdmMoneyControl::OpenByAccountsDoc(TObjectID docId)
{
    openByDocTable(QStringLiteral("accounts_doc"), QStringLiteral("accounts_doc_id"), docId);
}

void TdmMoneyControl::OpenByRentDoc(TObjectID docId)
{
    openByDocTable(QStringLiteral("jkk_account_rent_doc"), QStringLiteral("jkk_account_rent_doc_id"), docId);
}

void TdmMoneyControl::OpenByCostsDoc(TObjectID docId)
{
    openByDocTable(QStringLiteral("jkk_account_costs_doc"), QStringLiteral("jkk_account_costs_doc_id"), docId);
}

void TdmMoneyControl::OpenByCreditCheck(TObjectID checkId)
{
    openByDocTable(QStringLiteral("scs_sp_credit_check"), QStringLiteral("scs_sp_credit_check_id"), checkId);
}

void TdmMoneyControl::OpenByProforma(TObjectID proformaId)
{
    openByDocTable(QStringLiteral("scs_sp_proforma"), QStringLiteral("scs_sp_proforma_id"), proformaId);
}

// Sorted by descending key, so the record with the highest id comes first.
void TdmMoneyControl::OpenByContract(TObjectID contractId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where contract_id = ") + IDToStr(contractId)
                + QStringLiteral(" order by money_control_id desc"),
            nullptr);
}

// Returns direct children; records further down need a call for each level.
void TdmMoneyControl::OpenByParent(TObjectID parentId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id = ") + IDToStr(parentId), nullptr);
}

// Joins two selections: records dated within the period, and records from before it that still
// have a remaining sum. A null bound drops its conditions, and a null organization means all of
// them.
void TdmMoneyControl::OpenForPeriod(bool onlyOpen, TDateTime datBeg, TDateTime datEnd, TObjectID orgId)
{
    const QString beg = FinDateText(Session(), datBeg);
    const QString end = FinDateText(Session(), datEnd);
    const QString org = orgId.isNull() ? QString() : QStringLiteral(" and org_id = ") + IDToStr(orgId);
    // The neutral 0=0 lets each optional condition below start with "and", whichever of them are
    // present.
    QString w1 = QStringLiteral(" where 0=0 ");
    if (onlyOpen)
        w1 += QStringLiteral("and psum_ost <> 0 ");
    w1 += org;
    // Both the invoice date and dat_opl have to satisfy the bound, not just one of them.
    if (!datBeg.isNull())
        w1 += QStringLiteral(" and dat_invoice >= ") + beg + QStringLiteral(" and dat_opl >= ") + beg;
    if (!datEnd.isNull())
        w1 += QStringLiteral(" and dat_invoice <= ") + end + QStringLiteral(" and dat_opl <= ") + end;
    // Carries over older debts: with a start of 1 March, a record invoiced on 20 February with 300
    // remaining comes in through this half. Without a start date this half has no date limit at
    // all, even if datEnd is set.
    QString w2 = QStringLiteral(" where psum_ost<>0") + org;
    if (!datBeg.isNull())
        w2 += QStringLiteral(" and dat_invoice < ") + beg;
    // Without a start date a record can match both halves; union returns it once, where union all
    // would repeat it.
    ExecSQL(SelectSQL() + w1 + QStringLiteral(" union ") + SelectSQL() + w2, nullptr);
}

// Unlike OpenForPeriod, one of the two dates falling in the period is enough here, and the older
// open debts are an alternative within the same condition instead of a second select.
void TdmMoneyControl::OpenForContracts(const QString &contracts, bool onlyClosed, TObjectID orgId, TDateTime datBeg,
                                       TDateTime datEnd)
{
    const QString beg = FinDateText(Session(), datBeg);
    const QString end = FinDateText(Session(), datEnd);
    QString sql = SelectSQL() + QStringLiteral(" where 0=0 ");
    // The outer parentheses hold the alternatives together; without them the conditions appended
    // later would apply to the last alternative alone. For 1 to 31 March this takes a record
    // invoiced on 20 February with dat_opl on 5 March, and also one invoiced on 20 February with
    // 300 remaining, but not one with both dates in February and nothing remaining.
    if (!datBeg.isNull() && !datEnd.isNull())
        sql += QStringLiteral(" and(( dat_invoice between ") + beg + QStringLiteral(" and ") + end
            + QStringLiteral(") or ( dat_opl between ") + beg + QStringLiteral(" and ") + end
            + QStringLiteral(") or (psum_ost<>0 and dat_invoice<") + beg + QStringLiteral("))");
    else if (!datBeg.isNull())
        sql += QStringLiteral(" and( dat_invoice >= ") + beg + QStringLiteral(" or dat_opl >= ") + beg
            + QStringLiteral("  or (psum_ost<>0 and dat_invoice<") + beg + QStringLiteral("))");
    else if (!datEnd.isNull())
        sql += QStringLiteral(" and( dat_invoice <= ") + end + QStringLiteral(" or dat_opl <= ") + end
            + QStringLiteral("  or (psum_ost<>0 and dat_invoice<") + end + QStringLiteral("))");
    // Together with a period this cancels the older-debts alternative above, which asks for a
    // nonzero psum_ost.
    if (onlyClosed)
        sql += QStringLiteral(" and psum_ost = 0 ");
    if (!orgId.isNull())
        sql += QStringLiteral(" and org_id = ") + IDToStr(orgId);
    // A blank list means no restriction by contract.
    if (!contracts.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("contract_id"), contracts);
    ExecSQL(sql + QStringLiteral(" order by org_id, dat_invoice, contract_id"), nullptr);
}

// An empty string and a null both count as a missing number. Contract and organization are both
// applied here; neither is optional.
void TdmMoneyControl::OpenWithoutNumber(TObjectID contractId, TObjectID orgId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where org_id = ") + IDToStr(orgId) + QStringLiteral(" and contract_id = ")
                + IDToStr(contractId) + QStringLiteral(" and (num_doc = '' or num_doc is null)"),
            nullptr);
}

// Takes remaining sums of either sign, latest invoice first. The contract may be null and is then
// ignored; the type and the organization are always applied.
void TdmMoneyControl::OpenUnsettled(int typeDK, TObjectID contractId, TObjectID orgId)
{
    QString sql = SelectSQL() + QStringLiteral(" where org_id = ") + IDToStr(orgId) + QStringLiteral(" and type_dk = ")
        + QString::number(typeDK) + QStringLiteral(" and psum_ost <> 0");
    if (!contractId.isNull())
        sql += QStringLiteral(" and contract_id = ") + IDToStr(contractId);
    ExecSQL(sql + QStringLiteral(" order by dat_invoice desc"), nullptr);
}

void TdmMoneyControl::OpenByOrgContract(TObjectID contractId, TObjectID orgId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where org_id = ") + IDToStr(orgId) + QStringLiteral(" and contract_id = ")
                + IDToStr(contractId),
            nullptr);
}

// Offers the organization's records that moneyDocId could still be spread over: settled ones and
// those already on a line of that document are left out.
void TdmMoneyControl::OpenForAllocation(int typeDK, bool withoutAccountSum, TObjectID orgId, TObjectID moneyDocId)
{
    QString sql = SelectSQL() + QStringLiteral(" where  org_id = ") + IDToStr(orgId) + QStringLiteral(" and  type_dk=")
        + QString::number(typeDK);
    if (withoutAccountSum)
        sql += QStringLiteral(" and psum_account=0 ");
    // Settled means a nonzero psum_account with nothing remaining: 100 with 0 remaining is
    // dropped, while 0 with 0 remaining is kept. The "is not null" tests matter, because a single
    // null in the list would keep "not in" from ever being true, and no record would be returned.
    sql += QStringLiteral(" and money_control_id not in (select money_control_id from money_control "
                          " where psum_account<>0 and psum_ost=0 and money_control_id is not null)"
                          " and money_control_id not in (select money_control_id from fin_money_doc_contract "
                          " where money_doc_id=")
        + IDToStr(moneyDocId) + QStringLiteral(" and money_control_id is not null)");
    ExecSQL(sql, nullptr);
}

// The organization and a nonzero remaining sum are required; the other filters drop out on a null
// id, a zero typeDK or sign, or a negative x.
void TdmMoneyControl::OpenForPayment(int typeDK, int x, int sign, TObjectID moneyDocId, TObjectID currencyId,
                                     TObjectID contractId, TObjectID orgId)
{
    // OpenWhere is given the bare condition, so unlike the texts passed to ExecSQL this one has no
    // "where" in front.
    QString where = QStringLiteral(" org_id=") + IDToStr(orgId);
    if (!contractId.isNull())
        where += QStringLiteral(" and contract_id=") + IDToStr(contractId);
    if (!currencyId.isNull())
        where += QStringLiteral(" and currency_id=") + IDToStr(currencyId);
    if (typeDK != 0)
        where += QStringLiteral(" and type_dk=") + QString::number(typeDK);
    // The sign is reversed on purpose of the comparison: 1 selects a remaining sum of -50 and not
    // 50, -1 selects 50 and not -50, and 0 accepts both.
    if (sign > 0)
        where += QStringLiteral(" and psum_ost<0");
    else if (sign < 0)
        where += QStringLiteral(" and psum_ost>0");
    // a negative marker leaves the marker out of the filter
    if (x >= 0)
        where += QStringLiteral(" and x=") + QString::number(x);
    // Leaves out records that already stand on a line of this document, so they are not offered
    // twice. The null test guards "not in" as it does in OpenForAllocation.
    if (!moneyDocId.isNull())
        where += QStringLiteral(" and money_control_id not in (select money_control_id from fin_money_doc_contract "
                                "where money_doc_id = ")
            + IDToStr(moneyDocId) + QStringLiteral(" and money_control_id is not null)");
    OpenWhere(where + QStringLiteral(" and psum_ost <> 0 "));
}

// A null id_account and a zero one both mean that no account row is attached. Type and currency
// are required, while a null organization or contract is ignored.
void TdmMoneyControl::OpenUnbilled(int typeDK, TObjectID currencyId, TObjectID contractId, TObjectID orgId)
{
    QString where = QStringLiteral(" type_dk=") + QString::number(typeDK) + QStringLiteral(" and currency_id=")
        + IDToStr(currencyId);
    if (!orgId.isNull())
        where += QStringLiteral(" and org_id=") + IDToStr(orgId);
    if (!contractId.isNull())
        where += QStringLiteral(" and contract_id=") + IDToStr(contractId);
    OpenWhere(where + QStringLiteral(" and psum_ost <> 0 and (id_account is null or id_account = 0)"));
}

// Finds records without an account sum whose psum_opl equals the paid sum. It is an equality, not
// a range: 100.50 does not find 100.49.
void TdmMoneyControl::OpenByPaidSum(int typeDK, double paidSum, TObjectID currencyId, TObjectID orgId)
{
    // The sum is bound as an exact decimal: no text of it, so the separator setting plays no part.
    TSQLParams params;
    TSQLParam *sum = AddParam(params, QStringLiteral("PAID_SUM"), TFieldType::Float, paidSum);
    // Eighteen digits with six after the point leave twelve before it. AddParam returns a pointer
    // to the parameter, so its precision and scale are set before the query is run.
    sum->Precision = 18;
    sum->NumericScale = 6;
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where org_id=") + IDToStr(orgId) + QStringLiteral(" and type_dk=")
                          + QString::number(typeDK) + QStringLiteral(" and currency_id=") + IDToStr(currencyId)
                          + QStringLiteral(" and (psum_account = 0 or psum_account is null) and psum_opl = :PAID_SUM"),
                      QString(), params);
}

// Mode 0 looks before datBeg and does not use datEnd; any other mode looks between the two dates,
// ends included. Either date of a record may satisfy the test, so for March a record invoiced on
// 20 February with dat_opl on 5 March is found in both modes.
void TdmMoneyControl::OpenByCurrency(const QString &orgs, int mode, TObjectID currencyId, TDateTime datBeg,
                                     TDateTime datEnd)
{
    const QString beg = FinDateText(Session(), datBeg);
    const QString end = FinDateText(Session(), datEnd);
    QString sql = SelectSQL() + QStringLiteral(" where ");
    // The dates are not tested for null as in the other period methods: mode 0 needs datBeg, the
    // other modes need both.
    if (mode == 0)
        sql += QStringLiteral("( dat_opl < ") + beg + QStringLiteral(" or dat_invoice < ") + beg + QStringLiteral(" ) ");
    else
        sql += QStringLiteral("((dat_opl >= ") + beg + QStringLiteral(" and dat_opl <= ") + end
            + QStringLiteral(") or (dat_invoice >= ") + beg + QStringLiteral(" and dat_invoice <= ") + end
            + QStringLiteral("))");
    // Both branches above close their alternatives in parentheses, so the currency and the
    // organizations restrict all of them.
    sql += QStringLiteral(" and currency_id = ") + IDToStr(currencyId);
    if (!orgs.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("org_id"), orgs);
    ExecSQL(sql + QStringLiteral(" order by org_id"), nullptr);
}

// Either end may be null and is then open; with both null the whole table is opened.
void TdmMoneyControl::OpenByInvoiceDates(TDateTime datBeg, TDateTime datEnd)
{
    QString sql = SelectSQL() + QStringLiteral(" where 0=0");
    if (!datBeg.isNull())
        sql += QStringLiteral(" and dat_invoice >= ") + FinDateText(Session(), datBeg);
    if (!datEnd.isNull())
        sql += QStringLiteral(" and dat_invoice <= ") + FinDateText(Session(), datEnd);
    ExecSQL(sql, nullptr);
}

// Uses the dat of the payment line itself, whereas GetPayments takes the document's dat_wire
// first, so the two can show different dates. Without payments the maximum is null and a default
// TDateTime is returned.
TDateTime TdmMoneyControl::GetLastPaymentDate(TObjectID moneyControlId)
{
    const QVariant v = BoundScalar(Session(), &TpdMoneyControl::staticMetaObject,
                                   QStringLiteral("Select max(dat) from fin_money_doc_contract where money_control_id=")
                                       + IDToStr(moneyControlId),
                                   {});
    return v.isNull() ? TDateTime() : TDateTime::fromDateTime(v.toDateTime());
}

// Returns an entry for each line of the record, in order of the line key. The sum is signed, and a
// null side counts as 0: 100 in and null out give 100, null in and 40 out give -40. The left join
// keeps a line whose document is not found; its currency and date then stay at their defaults and
// its course reads as 0.
QList<TMoneyControlPayment> TdmMoneyControl::GetPayments(TObjectID moneyControlId)
{
    TSQLParams params;
    // The rows are read through a separate query instead of the mapper's own, and the unique_ptr
    // releases it on every way out.
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select coalesce(l.psum_in, 0) - coalesce(l.psum_out, 0), d.currency_id, "
                                     "d.course, coalesce(d.dat_wire, d.dat) from fin_money_doc_contract l "
                                     "left join fin_money_doc d on d.money_doc_id = l.money_doc_id "
                                     "where l.money_control_id = ")
                          + IDToStr(moneyControlId) + QStringLiteral(" order by l.money_doc_contract_id"),
                      QString(), params, query.get());
    QList<TMoneyControlPayment> payments;
    for (; !query->Eof(); query->Next()) {
        TMoneyControlPayment p;
        // Fields are read by position, so the indexes 0 to 3 must follow the order of the select
        // list: sum, currency, course, date.
        p.sum = query->FieldValue(0).toDouble();
        const QVariant currency = query->FieldValue(1);
        if (!currency.isNull())
            p.currencyId = TObjectID::fromInt(currency.toLongLong());
        p.course = query->FieldValue(2).toDouble();
        const QVariant dat = query->FieldValue(3);
        if (!dat.isNull())
            p.dat = TDateTime::fromDateTime(dat.toDateTime());
        payments.append(p);
    }
    query->Close();
    return payments;
}
