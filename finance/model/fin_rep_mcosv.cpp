// The settlement turnover sheet.
#include "fin_rep_mcosv.h"


#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <core/model/dmobject.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_kinds.h>

#include <algorithm>
#include <memory>

// The id and the object pointer go to the reference helpers as a pair, here as in the setter and
// in Currency(). Assigning m_currencyId directly could leave m_currency pointing at the former
// currency.
TObjectID TpdFinRepMCOSVWork::CurrencyID()
{
    return ReferenceID(m_currencyId, m_currency);
}

void TpdFinRepMCOSVWork::SetCurrencyID(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdFinRepMCOSVWork::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TObjectID TpdFinRepMCOSV::OrgID()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdFinRepMCOSV::SetOrgID(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdFinRepMCOSV::Org()
{
    return GetReference(m_org, m_orgId);
}

// A row without organisation has an empty name. The test on the id comes first so that Org() is
// not dereferenced for such a row, which the final sort by OrgName would otherwise reach.
QString TpdFinRepMCOSV::OrgName()
{
    return OrgID().isNull() ? QString() : Org()->Name();
}

namespace {

// "column in (...)" of a parenthesised id list: every item must be a number (no sub-select, no
// other text), written back through SQLNumberList.
QString mcosvIds(const QString &column, const QString &listText)
{
    // The outer parentheses are optional and blank items are dropped: "(5, 7,)" is cut to "5, 7,",
    // which gives the items 5 and 7.
    QString body = listText.trimmed();
    if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
        body = body.mid(1, body.size() - 2);
    QStringList items;
    for (const QString &item : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    // A list with no items, such as "()", matches no record. Both callers test for blank text
    // first, so a blank filter adds no condition, while an empty pair of parentheses empties the
    // result.
    if (items.isEmpty())
        return QStringLiteral("1 = 0");
    // The ids are handed over with a limit of 1000 because Oracle refuses longer in-lists. The
    // callers put parentheses around the returned condition, so it stays one operand of their
    // "and" even if it has several parts.
    return SQLInLists(column, SQLNumberList(QVariant(items)).split(QLatin1Char(',')), 1000);
}

// The period of a pass: before DatBeg for the opening balance, DatBeg to DatEnd otherwise.
QString mcosvPeriod(const QString &column, const TFinRepMCOSVParams &p, TBoundValues &values)
{
    values.append({QStringLiteral("MCOSV_BEG"), QVariant::fromValue(p.DatBeg)});
    // The opening pass stops at one bound value, since its text has no :MCOSV_END. DatBeg itself
    // belongs to the turnovers: the strict "<" here and the ">=" below keep a record of that
    // moment from being counted twice.
    if (p.Kind == 0)
        return QStringLiteral(" and ") + column + QStringLiteral(" < :MCOSV_BEG");
    values.append({QStringLiteral("MCOSV_END"), QVariant::fromValue(p.DatEnd)});
    return QStringLiteral(" and ") + column + QStringLiteral(" >= :MCOSV_BEG and ") + column
           + QStringLiteral(" <= :MCOSV_END");
}

QString mcosvOwner(const QString &column, const TFinRepMCOSVParams &p, TBoundValues &values)
{
    if (p.Owner.isEmpty())
        return QString();
    values.append({QStringLiteral("MCOSV_OWNER"), p.Owner});
    return QStringLiteral(" and ") + column + QStringLiteral(" = :MCOSV_OWNER");
}

QString mcosvOrgShow(const QString &column, int orgShow)
{
    if (orgShow == 1)
        return QStringLiteral(" and ") + column + QStringLiteral(" is null");
    if (orgShow == 2)
        return QStringLiteral(" and ") + column + QStringLiteral(" is not null");
    return QString();
}

QString mcosvX(const QString &column, int typeX)
{
    // Null needs its own test, because in SQL a comparison of null with 0 is not true and records
    // with an empty marker would drop out.
    if (typeX == 0)
        return QStringLiteral(" and (") + column + QStringLiteral(" is null or ") + column + QStringLiteral(" = 0)");
    if (typeX == 1)
        return QStringLiteral(" and ") + column + QStringLiteral(" = 1");
    return QString();
}

// Runs one statement and returns its rows as a list the caller must free. The sql callback gets
// the session, to choose the dialect, and adds the bound values that belong to the text it
// returns. Until release() the list is held by a unique_ptr, so an exception while opening or
// filling does not leak it.
TpdFinRepMCOSVSaldoList *mcosvList(TFWObject *owner, const std::function<QString(TDMSession *, TBoundValues &)> &sql)
{
    std::unique_ptr<TpdFinRepMCOSVSaldoList> list(new TpdFinRepMCOSVSaldoList(owner));
    auto *mapper = dynamic_cast<TSQLObjectBase *>(
        ::GetDMObject(list->Session(), &TpdFinRepMCOSVSaldo::staticMetaObject, false));
    TBoundValues values;
    OpenBound(mapper, sql(list->Session(), values), values);
    list->Fill(&TpdFinRepMCOSVSaldo::staticMetaObject, dynamic_cast<IDMObject *>(mapper));
    return list.release();
}

} // namespace

// Sums psum_account per organisation, negated except in the credit pass. The closing balance
// subtracts credits, so the sign agrees across periods: a record of 100 with type_dk 2 is a credit
// of 100 in its own period, lowering the closing balance by 100, and counts as -100 in the opening
// balance of a later one.
QString FinRepMcosvControlSql(const TFinRepMCOSVParams &p, TBoundValues &values)
{
    values.append({QStringLiteral("MCOSV_CURRENCY"), QVariant::fromValue(p.CurrencyID)});
    QString sql = QStringLiteral("select 0 as id, org_id, sum(%1psum_account) as psum from money_control"
                                 " where currency_id = :MCOSV_CURRENCY")
                      .arg(p.Kind == 2 ? QString() : QStringLiteral("-"));
    if (!p.TaskID.isNull()) {
        sql += QStringLiteral(" and flow_process_in_id in (select id from flow_process_in where task_id = :MCOSV_TASK)");
        values.append({QStringLiteral("MCOSV_TASK"), QVariant::fromValue(p.TaskID)});
    }
    // This comes on top of the type_dk condition of the turnover passes below. With TypeContract 1
    // the credit pass asks for type_dk 1 and 2 at once and so returns nothing.
    if (p.TypeContract == 1 || p.TypeContract == 2)
        sql += QStringLiteral(" and type_dk = %1").arg(p.TypeContract);
    if (!p.OrgFilter.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + mcosvIds(QStringLiteral("org_id"), p.OrgFilter) + QLatin1Char(')');
    if (!p.OrgTrees.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + mcosvIds(QStringLiteral("org_id"), p.OrgTrees) + QLatin1Char(')');
    sql += mcosvOwner(QStringLiteral("owner"), p, values);
    sql += mcosvPeriod(QStringLiteral("dat_invoice"), p, values);
    // The opening balance takes every record of the side's history, whatever its marker and
    // organisation.
    if (p.Kind != 0) {
        sql += QStringLiteral(" and type_dk = %1").arg(p.Kind);
        sql += mcosvX(QStringLiteral("x"), p.TypeX);
        sql += mcosvOrgShow(QStringLiteral("org_id"), p.OrgShow);
    }
    return sql + QStringLiteral(" group by org_id");
}

// Sums PSUM_CUR per organisation over the document lines tied to a control record. The oracle flag
// changes only how missing values and the case are written, not the result.
QString FinRepMcosvDocsSql(const TFinRepMCOSVParams &p, bool oracle, TBoundValues &values)
{
    // A missing value counts as 0.
    const auto amount = [oracle](const QString &zeroColumn) {
        // PSUM_CUR counts only where the tested column is 0 or null. The outer replacement by 0
        // keeps the sum from being null when PSUM_CUR is missing in a whole group.
        return oracle ? QStringLiteral("NVL(DECODE(NVL(a.%1, 0), 0, a.PSUM_CUR, 0), 0)").arg(zeroColumn)
                      : QStringLiteral("COALESCE(CASE WHEN COALESCE(a.%1, 0) = 0 THEN a.PSUM_CUR ELSE 0 END, 0)")
                            .arg(zeroColumn);
    };
    const QString debit = amount(QStringLiteral("PSUM_IN"));
    const QString credit = amount(QStringLiteral("PSUM_OUT"));
    // The tested column is the one that must be empty: a line with PSUM_IN 0, PSUM_OUT 50 and
    // PSUM_CUR 50 gives debit 50 and credit 0, so 50 in the opening pass. If both columns are 0,
    // debit and credit cancel out there.
    const QString sum = p.Kind == 1 ? debit : p.Kind == 2 ? credit : debit + QStringLiteral(" - ") + credit;
    values.append({QStringLiteral("MCOSV_CURRENCY"), QVariant::fromValue(p.CurrencyID)});
    QString sql = QStringLiteral("select 0 as id, b.org_id, sum(") + sum
                  + QStringLiteral(") as psum from fin_money_doc_contract a join fin_money_doc b"
                                   " on b.money_doc_id = a.money_doc_id"
                                   " where a.money_control_id is not null and a.currency_id = :MCOSV_CURRENCY");
    sql += mcosvPeriod(QStringLiteral("b.dat"), p, values);
    if (!p.OrgFilter.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + mcosvIds(QStringLiteral("b.org_id"), p.OrgFilter) + QLatin1Char(')');
    else if (!p.OrgTrees.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + mcosvIds(QStringLiteral("b.org_id"), p.OrgTrees) + QLatin1Char(')');
    sql += mcosvOrgShow(QStringLiteral("b.org_id"), p.OrgShow);
    if (!p.TaskID.isNull()) {
        sql += QStringLiteral(" and b.flow_process_in_id in (select id from flow_process_in where task_id = :MCOSV_TASK)");
        values.append({QStringLiteral("MCOSV_TASK"), QVariant::fromValue(p.TaskID)});
    }
    sql += mcosvOwner(QStringLiteral("b.owner"), p, values);
    if (p.TypeContract == 1 || p.TypeContract == 2)
        sql += QStringLiteral(" and a.money_control_id in (select m.money_control_id from money_control m"
                              " where m.type_dk = %1)")
                   .arg(p.TypeContract);
    sql += mcosvX(QStringLiteral("b.x"), p.TypeX);
    return sql + QStringLiteral(" group by b.org_id");
}

TpdFinRepMCOSVSaldoList *TpdFinRepMCOSVSaldoList::CreateByControl(TFWObject *owner, const TFinRepMCOSVParams &params)
{
    return mcosvList(owner, [&](TDMSession *, TBoundValues &values) { return FinRepMcosvControlSql(params, values); });
}

TpdFinRepMCOSVSaldoList *TpdFinRepMCOSVSaldoList::CreateByDocs(TFWObject *owner, const TFinRepMCOSVParams &params)
{
    return mcosvList(owner, [&](TDMSession *session, TBoundValues &values) {
        // The dialect follows the session that will run the statement: NVL and DECODE for Oracle,
        // COALESCE and CASE for the others.
        return FinRepMcosvDocsSql(params, qobject_cast<TSDOraSession *>(session) != nullptr, values);
    });
}

// Runs three passes (opening, debit, credit) with two queries each and merges the six results into
// one row per organisation. The caller owns the returned sheet.
TpdFinRepMCOSVList *TpdFinRepMCOSVList::CreateByWork(TFWObject *owner, TpdFinRepMCOSVWork *work)
{
    std::unique_ptr<TpdFinRepMCOSVList> sheet(new TpdFinRepMCOSVList(owner));
    TFinRepMCOSVParams p;
    p.DatBeg = work->DatBeg();
    p.DatEnd = work->DatEnd();
    p.CurrencyID = work->CurrencyID();
    p.OrgFilter = work->OrgFilter();
    p.OrgTrees = work->OrgTrees();
    p.Owner = work->OwnerName();
    p.OrgShow = work->OrgShow();
    p.TypeContract = work->TypeContract();
    p.TypeX = work->TypeX();
    p.TaskID = work->TaskID();
    TpdCurrency *currency = work->Currency();
    for (int kind = 0; kind <= 2; ++kind) {
        p.Kind = kind;
        // The partial lists are created on the session, not on the sheet, so the sheet holds
        // nothing but result rows. They are freed at the end of each pass.
        std::unique_ptr<TpdFinRepMCOSVSaldoList> parts[] = {
            std::unique_ptr<TpdFinRepMCOSVSaldoList>(TpdFinRepMCOSVSaldoList::CreateByControl(sheet->Session(), p)),
            std::unique_ptr<TpdFinRepMCOSVSaldoList>(TpdFinRepMCOSVSaldoList::CreateByDocs(sheet->Session(), p))};
        for (const auto &part : parts) {
            for (int i = 0; i < part->Count(); ++i) {
                TpdFinRepMCOSVSaldo *amount = part->GetItem(i);
                TpdFinRepMCOSV *row = nullptr;
                // Either query may be the first to bring an organisation, so the row is looked up
                // by id before one is made. Amounts with a null id share one row as well.
                for (int j = 0; j < sheet->Count() && !row; ++j) {
                    if (sheet->GetItem(j)->OrgID() == amount->OrgId())
                        row = sheet->GetItem(j);
                }
                if (!row) {
                    // The row is not added explicitly: passing the sheet as owner is what puts it
                    // in the list, and the search above relies on that.
                    row = new TpdFinRepMCOSV(sheet.get());
                    row->SetOrgID(amount->OrgId());
                }
                // Amounts add to what the row already has, rounded by the currency at each step.
                // With -100 from the control records and 30 from the documents the opening balance
                // goes to -100, then to -70.
                if (kind == 0)
                    row->SetPSumBeg(currency->RoundSum(row->PSumBeg() + amount->Psum()));
                else if (kind == 1)
                    row->SetPSumDebet(currency->RoundSum(row->PSumDebet() + amount->Psum()));
                else
                    row->SetPSumCredit(currency->RoundSum(row->PSumCredit() + amount->Psum()));
            }
        }
    }
    if (work->Debitor() == 1) {
        // Runs from the end because deleting a row shortens the list, and a forward loop would
        // skip the next one. It must follow all passes, as PSumEnd needs all three amounts. A
        // balance of exactly 0 is removed too.
        for (int i = sheet->Count() - 1; i >= 0; --i) {
            if (!(sheet->GetItem(i)->PSumEnd() > 0))
                delete sheet->GetItem(i);
        }
    }
    sheet->Sort(QStringLiteral("OrgName"), false);
    return sheet.release();
}

TdmFinRepMcosvSaldo::TdmFinRepMcosvSaldo(TDMSession *session)
    : TSQLObject3(session)
{
    // The first name is the property of TpdFinRepMCOSVSaldo, the second the column. Both
    // statements must therefore keep returning org_id and psum under these names.
    const QMetaObject *c = &TpdFinRepMCOSVSaldo::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
}
