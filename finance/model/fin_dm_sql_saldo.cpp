// The balance query.
#include "fin_dm_sql_saldo.h"

#include "fin_pd_saldo.h"
#include "fin_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>

namespace {

// Sums fin_balance into saldo rows of the debit or credit side and reads them into lists. A Create
// function makes the list and calls appendSide, which gets the mapper of the session, opens the
// statement that SaldoSQL builds for that side and fetches its rows through LoadFields. The two
// sides are read one after the other, each to its end. The rows are totals and not stored records,
// so Insert, Update and DeleteRow throw.
TdmSaldo *saldoMapper(TDMSession *session)
{
    return static_cast<TdmSaldo *>(GetDMObject(session, &TpdSaldo::staticMetaObject, false));
}

} // namespace

TdmSaldo::TdmSaldo(TDMSession *session)
    : TSQLObject2(session)
{
}

QString TdmSaldo::SaldoSQL(int side, const TSaldoParam &p) const
{
    // Only 1 selects the debit columns; another value takes the credit ones, while the number
    // itself goes into saldo_type as given.
    const bool debit = side == 1;
    // A sum has no stored id, so 0 stands in its place. Side 1 starts as "select 0 id,
    // sum(psum_sr) saldo, sum(psum_sr_nde) saldo_nde,1 saldo_type, ".
    QString sql = QStringLiteral("select 0 id, sum(") + (debit ? QStringLiteral("psum_sr") : QStringLiteral("psum_ob"))
        + QStringLiteral(") saldo, sum(") + (debit ? QStringLiteral("psum_sr_nde") : QStringLiteral("psum_ob_nde"))
        + QStringLiteral(") saldo_nde,") + QString::number(side) + QStringLiteral(" saldo_type, ");
    // A detail that is not asked for is selected as a constant 0 under the same name, because
    // LoadFields reads every one of these columns by name. Each flag tested here has to be tested
    // again for the group by below, or the database would refuse an ungrouped column.
    sql += QStringLiteral("currency_id") + QStringLiteral(",")
        + (p.ByOrg ? QStringLiteral("org_id, contract_id, enclosure_id")
                   : QStringLiteral("0 org_id, 0 contract_id, 0 enclosure_id"))
        + QStringLiteral(",") + (p.ByArticle ? QStringLiteral("fin_article_id") : QStringLiteral("0 fin_article_id"))
        + QStringLiteral(",") + (p.ByAnalitica ? QStringLiteral("fin_analitica_id") : QStringLiteral("0 fin_analitica_id"))
        + QStringLiteral(",") + (p.ByMol ? QStringLiteral("mol_id") : QStringLiteral("0 mol_id"));
    // The day itself is left out: for 1 March the sums cover entries up to the end of February.
    // toDate() drops the time, so an hour in p.Dat changes nothing.
    sql += QStringLiteral(" from fin_balance") + QStringLiteral(" where dat < '") + Session()->DateToSQL(p.Dat.toDate())
        + QStringLiteral("'");
    sql += (debit ? QStringLiteral(" and balance_article_sr_id=") : QStringLiteral(" and balance_article_ob_id="))
        + IDToStr(p.BalanceArticleID);
    // Without a currency all of them are taken, but they are not added together, since currency_id
    // is always in the group by.
    if (!p.CurrencyID.isNull())
        sql += QStringLiteral(" and currency_id=") + IDToStr(p.CurrencyID);
    // The id lists go in as numbers (or as the sub-select program code wrote).
    if (!p.OrgIDs.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("org_id"), p.OrgIDs);
    if (!p.ArticleIDs.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("fin_article_id"), p.ArticleIDs);
    if (!p.MolIDs.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("mol_id"), p.MolIDs);
    // The condition goes in as written, without parentheses around it, so a text with an "or" at
    // its top level has to bring its own.
    if (!p.Where.isEmpty())
        sql += QStringLiteral(" and ") + p.Where;
    // The currency is always present, so the group list is never empty. Each part ends in a comma.
    QString groups = QStringLiteral("currency_id,");
    if (p.ByOrg)
        groups += QStringLiteral("org_id, contract_id, enclosure_id,");
    if (p.ByArticle)
        groups += QStringLiteral("fin_article_id,");
    if (p.ByAnalitica)
        groups += QStringLiteral("fin_analitica_id,");
    if (p.ByMol)
        groups += QStringLiteral("mol_id,");
    // Removes the last comma: with only ByMol set, "currency_id,mol_id," becomes
    // "currency_id,mol_id".
    groups.chop(1);
    return sql + QStringLiteral(" group by ") + groups;
}

void TdmSaldo::OpenSaldoSr(const TSaldoParam &param)
{
    ExecSQL(SaldoSQL(1, param), nullptr);
}

void TdmSaldo::OpenSaldoOb(const TSaldoParam &param)
{
    ExecSQL(SaldoSQL(2, param), nullptr);
}

void TdmSaldo::LoadFields(TPDObject *object)
{
    auto *s = static_cast<TpdSaldo *>(object);
    // These names are the column names and aliases written in SaldoSQL; renaming one there breaks
    // the reading here.
    s->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    s->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    s->SetContractID(GetObjectID(QStringLiteral("contract_id")));
    s->SetEnclosureID(GetObjectID(QStringLiteral("enclosure_id")));
    s->SetFinArticleID(GetObjectID(QStringLiteral("fin_article_id")));
    s->SetSaldo(GetFloat(QStringLiteral("saldo")));
    s->SetSaldoNde(GetFloat(QStringLiteral("saldo_nde")));
    s->SetSaldoType(GetInteger(QStringLiteral("saldo_type")));
    s->SetFinAnaliticaID(GetObjectID(QStringLiteral("fin_analitica_id")));
    s->SetMolID(GetObjectID(QStringLiteral("mol_id")));
}

void TdmSaldo::Insert(TPDObject *)
{
    throw EFWError(QStringLiteral("TdmSaldo.Insert: saldo rows are read only"));
}

void TdmSaldo::Update(TPDObject *)
{
    throw EFWError(QStringLiteral("TdmSaldo.Update: saldo rows are read only"));
}

void TdmSaldo::DeleteRow(TPDObject *)
{
    throw EFWError(QStringLiteral("TdmSaldo.DeleteRow: saldo rows are read only"));
}

TpdSaldoList *TpdSaldoList::CreateDebit(TFWObject *owner, const TSaldoParam &param)
{
    auto *list = new TpdSaldoList(owner);
    list->appendSide(1, param);
    return list;
}

TpdSaldoList *TpdSaldoList::CreateCredit(TFWObject *owner, const TSaldoParam &param)
{
    auto *list = new TpdSaldoList(owner);
    list->appendSide(2, param);
    return list;
}

TpdSaldoList *TpdSaldoList::CreateBoth(TFWObject *owner, const TSaldoParam &param)
{
    // The debit rows come first and the credit rows are appended to the same list. The sides are
    // not netted; saldo_type tells them apart.
    TpdSaldoList *list = CreateDebit(owner, param);
    list->appendSide(2, param);
    return list;
}

void TpdSaldoList::appendSide(int side, const TSaldoParam &param)
{
    SetPDClass(&TpdSaldo::staticMetaObject);
    TdmSaldo *mapper = saldoMapper(Session());
    if (side == 1)
        mapper->OpenSaldoSr(param);
    else
        mapper->OpenSaldoOb(param);
    while (mapper->HasRows()) {
        // The row is created with the list as its owner before the fetch. When the fetch gives
        // nothing, it is deleted so that no blank row stays behind.
        auto *row = new TpdSaldo(this);
        if (!mapper->FetchNext(row)) {
            delete row;
            break;
        }
    }
    // Rows just read are no edits, so the list is marked unmodified after each side.
    SetModified(false);
}
