// The mappers of the first-generation money documents and their lines.
#include "fin_dm_sql_fin_money_doc.h"

#include "fin_bank.h"
#include "fin_bound.h"
#include "fin_money_doc.h"
#include "fin_sql.h"

#include <refbooks/sprstd_constants.h>

#include <core/sql/sql_session.h>

namespace {

// Moves money documents and their lines between objects and rows, and answers questions about them
// and about the turnover table fin_money_oborot. The open methods append a condition to SelectSQL
// and pass it to OpenBound with a list of named values; the scalar questions go through
// BoundScalar. Text and list must agree: a placeholder added to one needs its value in the other.
// The rest before a day and the turnover inside that day are separate queries that meet at the day
// boundary. LoadFields and SaveFields are paired lists, so a new column usually belongs in both.
QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

// Wraps the date as a TDateTime, not as a QDateTime, so a date read back from a query must be
// converted with fromDateTime before it can be bound here again.
QVariant dateValue(TDateTime dat)
{
    return QVariant::fromValue(dat);
}

// The condition of the user's work period on a column, "" when the period is open.
QString workPeriodCondition(TDMSession *session, const QString &column, TBoundValues &values)
{
    // Text and values grow together, so a skipped bound leaves neither a placeholder nor a value
    // behind. With both bounds set and the column dat_wire the result is " and dat_wire >=
    // :PERIOD_BEG and dat_wire <= :PERIOD_END". It begins with " and ", so the caller's text must
    // already hold a condition before it.
    QString condition;
    const TDateTime beg = GetDateWPeriodBegin(session);
    const TDateTime end = GetDateWPeriodEnd(session);
    // A bound of the period that is not set reads as a day not above 0.
    if (beg.value > 0) {
        condition += QStringLiteral(" and ") + column + QStringLiteral(" >= :PERIOD_BEG");
        values << TBoundValue{QStringLiteral("PERIOD_BEG"), dateValue(beg)};
    }
    if (end.value > 0) {
        condition += QStringLiteral(" and ") + column + QStringLiteral(" <= :PERIOD_END");
        values << TBoundValue{QStringLiteral("PERIOD_END"), dateValue(end)};
    }
    return condition;
}

} // namespace

TdmFinMoneyDoc::TdmFinMoneyDoc(TDMSession *session)
    : TSQLpdFlowDoc(session)
{
}

// The cast below is unchecked: the object must be a TpdFinMoneyDoc or a descendant. The flow
// fields are filled by the base call, the columns of this table by the list here.
void TdmFinMoneyDoc::LoadFields(TPDObject *object)
{
    TSQLpdFlowDoc::LoadFields(object);
    auto *d = static_cast<TpdFinMoneyDoc *>(object);
    d->SetOwner(GetString(QStringLiteral("owner")));
    d->SetChangeTime(GetDateTime(QStringLiteral("changetime")));
    d->SetNum(GetFloat(QStringLiteral("num")));
    d->SetDat(GetDateTime(QStringLiteral("dat")));
    d->SetDatWire(GetDateTime(QStringLiteral("dat_wire")));
    d->SetOrgId(GetObjectID(QStringLiteral("org_id")));
    d->SetOrgAfterId(GetObjectID(QStringLiteral("org_after_id")));
    d->SetBankAccOrg(GetString(QStringLiteral("bank_acc_org")));
    d->SetBankKodOrg(GetFloat(QStringLiteral("bank_kod_org")));
    d->SetBankAccOrgId(GetObjectID(QStringLiteral("bank_acc_org_id")));
    d->SetBankAccId(GetObjectID(QStringLiteral("bank_acc_id")));
    d->SetPdrSrcId(GetObjectID(QStringLiteral("pdr_src_id")));
    d->SetMolSrcId(GetObjectID(QStringLiteral("mol_src_id")));
    d->SetMolSrcStatus(GetFloat(QStringLiteral("mol_src_status")));
    d->SetPdrTgtId(GetObjectID(QStringLiteral("pdr_tgt_id")));
    d->SetMolTgtId(GetObjectID(QStringLiteral("mol_tgt_id")));
    d->SetMolTgtStatus(GetFloat(QStringLiteral("mol_tgt_status")));
    d->SetCurrencyId(GetObjectID(QStringLiteral("currency_id")));
    d->SetPsum(GetFloat(QStringLiteral("psum")));
    d->SetRateNds(GetFloat(QStringLiteral("rate_nds")));
    d->SetPsumNds(GetFloat(QStringLiteral("psum_nds")));
    d->SetRem(GetString(QStringLiteral("rem")));
    // Property and column names part here: FioPass is kept in info_fio, and DocRemID further down
    // in doc_id. Search for both names when changing either.
    d->SetFioPass(GetString(QStringLiteral("info_fio")));
    d->SetPassport(GetString(QStringLiteral("passport")));
    d->SetDocRemID(GetObjectID(QStringLiteral("doc_id")));
    // For an object of another kind the cast gives null and the column is not read at all.
    if (auto *dk = qobject_cast<TpdBankDK *>(object))
        dk->SetBalanceArticleId(GetObjectID(QStringLiteral("balance_article_id")));
}

// Writes the columns that LoadFields reads, plus course, which has no counterpart there.
void TdmFinMoneyDoc::SaveFields(TPDObject *object)
{
    TSQLpdFlowDoc::SaveFields(object);
    auto *d = static_cast<TpdFinMoneyDoc *>(object);
    SetString(QStringLiteral("owner"), d->Owner());
    SetDateTime(QStringLiteral("changetime"), d->ChangeTime());
    SetFloat(QStringLiteral("num"), d->Num());
    SetDateTime(QStringLiteral("dat"), d->Dat());
    SetDateTime(QStringLiteral("dat_wire"), d->DatWire());
    SetObjectID(QStringLiteral("org_id"), d->OrgId());
    SetObjectID(QStringLiteral("org_after_id"), d->OrgAfterId());
    SetString(QStringLiteral("bank_acc_org"), d->BankAccOrg());
    SetFloat(QStringLiteral("bank_kod_org"), d->BankKodOrg());
    SetObjectID(QStringLiteral("bank_acc_org_id"), d->BankAccOrgId());
    SetObjectID(QStringLiteral("bank_acc_id"), d->BankAccId());
    SetObjectID(QStringLiteral("pdr_src_id"), d->PdrSrcId());
    SetObjectID(QStringLiteral("mol_src_id"), d->MolSrcId());
    SetFloat(QStringLiteral("mol_src_status"), d->MolSrcStatus());
    SetObjectID(QStringLiteral("pdr_tgt_id"), d->PdrTgtId());
    SetObjectID(QStringLiteral("mol_tgt_id"), d->MolTgtId());
    SetFloat(QStringLiteral("mol_tgt_status"), d->MolTgtStatus());
    SetObjectID(QStringLiteral("currency_id"), d->CurrencyId());
    // Written for the reports; read back from the rates, never from the row.
    SetFloat(QStringLiteral("course"), d->Course());
    // Sums go through SetMoneyParam, while the number, rates and statuses use SetFloat; on
    // loading, both sorts are read with GetFloat.
    SetMoneyParam(this, QStringLiteral("psum"), d->Psum());
    SetFloat(QStringLiteral("rate_nds"), d->RateNds());
    SetMoneyParam(this, QStringLiteral("psum_nds"), d->PsumNds());
    SetString(QStringLiteral("rem"), d->Rem());
    SetString(QStringLiteral("info_fio"), d->FioPass());
    SetString(QStringLiteral("passport"), d->Passport());
    SetObjectID(QStringLiteral("doc_id"), d->DocRemID());
    // Each kind object writes its own column; the kind is never asked of the process.
    if (auto *dk = qobject_cast<TpdBankDK *>(object))
        SetObjectID(QStringLiteral("balance_article_id"), dk->BalanceArticleId());
}

// Looks up the latest rest row (pr_oborot = 0) before dat, then adds up psum_in less psum_out from
// that date up to, but not including, dat. With rest rows on 1 and 10 March and dat = 15 March,
// the rows from 10 March to before 15 March are summed, and the rest row of the 10th stands for
// what came earlier. The list is taken by value, so adding dates to it does not touch the
// caller's.
double TdmFinMoneyDoc::restBefore(TDateTime dat, const QString &condition, TBoundValues values)
{
    values << TBoundValue{QStringLiteral("REST_DAT"), dateValue(dat)};
    // The date is looked up without the caller's condition, so one date serves all accounts and
    // persons; their rest rows are expected to share it.
    const QVariant last = BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                                      QStringLiteral("select max(dat) from fin_money_oborot where pr_oborot = 0"
                                                     " and dat < :REST_DAT"),
                                      {{QStringLiteral("REST_DAT"), dateValue(dat)}});
    QString sql = QStringLiteral("select sum(psum_in) - sum(psum_out) from fin_money_oborot where ") + condition
        + QStringLiteral(" and dat < :REST_DAT");
    // With no earlier rest row the lower bound is left out and the sum runs over all the earlier
    // rows. Otherwise the comparison is >=, because the rest row itself must be counted.
    if (!last.isNull()) {
        sql += QStringLiteral(" and dat >= :REST_FROM");
        values << TBoundValue{QStringLiteral("REST_FROM"), dateValue(TDateTime::fromDateTime(last.toDateTime()))};
    }
    return BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject, sql, values).toDouble();
}

// The query asks for a constant from at most one row, so a null scalar means that no rest row is
// dated dat or later.
bool TdmFinMoneyDoc::HasRestRowsFrom(TDateTime dat)
{
    return !BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                        QStringLiteral("select first 1 1 from fin_money_oborot where pr_oborot = 0 and dat >= :DAT"),
                        {{QStringLiteral("DAT"), dateValue(dat)}})
                .isNull();
}

// The rest of the account as the day begins. Movements of dat itself are not in it;
// GetBankAccDayTurnover gives those.
double TdmFinMoneyDoc::GetBankAccRestBefore(TDateTime dat, TObjectID bankAccId)
{
    return restBefore(dat, QStringLiteral("bank_racc_id = :ACC_ID"), {{QStringLiteral("ACC_ID"), idValue(bankAccId)}});
}

// A person's rows may be in several currencies, so the currency is part of the condition; without
// it, amounts in different currencies would be added together.
double TdmFinMoneyDoc::GetMolRestBefore(TDateTime dat, TObjectID molId, TObjectID currencyId)
{
    return restBefore(dat, QStringLiteral("mol_id = :MOL_ID and currency_id = :CURRENCY_ID"),
                      {{QStringLiteral("MOL_ID"), idValue(molId)}, {QStringLiteral("CURRENCY_ID"), idValue(currencyId)}});
}

// Starts where restBefore stops, so the two results add up to the rest just before the document.
// With a rest of 500 and documents 7 (+100) and 9 (-30) on the day, docId 12 gets 70 here, which
// makes 570. The condition pr_oborot = 1 keeps a rest row of the same day from being counted on
// top. The date is compared for equality, so dat must match the stored value exactly.
double TdmFinMoneyDoc::GetBankAccDayTurnover(TDateTime dat, TObjectID bankAccId, TObjectID docId)
{
    return BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                       QStringLiteral("select sum(psum_in) - sum(psum_out) from fin_money_oborot where bank_racc_id ="
                                      " :ACC_ID and dat = :DAT and doc_id < :DOC_ID and pr_oborot = 1"),
                       {{QStringLiteral("ACC_ID"), idValue(bankAccId)},
                        {QStringLiteral("DAT"), dateValue(dat)},
                        {QStringLiteral("DOC_ID"), idValue(docId)}})
        .toDouble();
}

// The same sum for a person in one currency. The comparison with docId is strict, so a document's
// own rows do not enter the figure worked out for it.
double TdmFinMoneyDoc::GetMolDayTurnover(TDateTime dat, TObjectID molId, TObjectID currencyId, TObjectID docId)
{
    return BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                       QStringLiteral("select sum(psum_in) - sum(psum_out) from fin_money_oborot where mol_id = :MOL_ID"
                                      " and currency_id = :CURRENCY_ID and dat = :DAT and doc_id < :DOC_ID"
                                      " and pr_oborot = 1"),
                       {{QStringLiteral("MOL_ID"), idValue(molId)},
                        {QStringLiteral("CURRENCY_ID"), idValue(currencyId)},
                        {QStringLiteral("DAT"), dateValue(dat)},
                        {QStringLiteral("DOC_ID"), idValue(docId)}})
        .toDouble();
}

// Adds one to the highest number among the documents of the process, so 1, 2 and 7 give 8 and gaps
// are not filled. With no documents the maximum is null, reads as 0, and the result is 1. The
// number is computed, not reserved.
double TdmFinMoneyDoc::GetNextNumByProcessKod(const QString &processKod)
{
    return BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                       QStringLiteral("select max(d.num) from fin_money_doc d join flow_process_in p on"
                                      " p.id = d.flow_process_in_id where p.kod = :KOD"),
                       {{QStringLiteral("KOD"), processKod}})
               .toDouble()
        + 1;
}

// Returns the highest account id found among the documents of the process, whatever their dates:
// accounts 5, 9 and 5 give 9.
TObjectID TdmFinMoneyDoc::GetLastBankAcc(const QString &processKod)
{
    const QVariant v = BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                                   QStringLiteral("select max(d.bank_acc_id) from fin_money_doc d join flow_process_in p"
                                                  " on p.id = d.flow_process_in_id where p.kod = :KOD"),
                                   {{QStringLiteral("KOD"), processKod}});
    // The maximum is null when there are no documents or none of them has an account; the caller
    // then gets a default TObjectID instead of one built from 0.
    return v.isNull() ? TObjectID() : TObjectID::fromInt(v.toLongLong());
}

// The row of docId is left out, so a saved document does not clash with its own number. The check
// covers the whole table, whatever the process.
bool TdmFinMoneyDoc::IsNumUnique(double num, TObjectID docId)
{
    return BoundScalar(Session(), &TpdFinMoneyDoc::staticMetaObject,
                       QStringLiteral("select first 1 1 from fin_money_doc where num = :NUM and money_doc_id <> :DOC_ID"),
                       {{QStringLiteral("NUM"), num}, {QStringLiteral("DOC_ID"), idValue(docId)}})
        .isNull();
}

// Selects by the tree number of the document's process and by the user's work period on dat_wire,
// then narrows the result with the caller's filter.
void TdmFinMoneyDoc::OpenByWorkPeriod(const QString &where, int treeNum)
{
    TBoundValues values{{QStringLiteral("TREE_NUM"), treeNum}};
    QString sql = SelectSQL() + QStringLiteral(" where flow_process_in_id in (select p.id from flow_process_in p"
                                               " where p.tree_num = :TREE_NUM)")
        + workPeriodCondition(Session(), QStringLiteral("dat_wire"), values);
    // A blank filter and the two spellings of 0=0 would change nothing and are dropped. Another
    // filter goes in as SQL text inside parentheses: without them "a = 1 or b = 2" would join the
    // earlier conditions through its first half alone, and b = 2 would let in rows of other trees
    // and periods.
    const QString w = where.trimmed();
    if (!w.isEmpty() && w != QStringLiteral("0=0") && w != QStringLiteral("(0=0)"))
        sql += QStringLiteral(" and (") + w + QLatin1Char(')');
    OpenBound(this, sql, values);
}

// Neither process nor period is asked for, so documents of different kinds can come back together.
void TdmFinMoneyDoc::OpenByNum(double num)
{
    OpenBound(this, SelectSQL() + QStringLiteral(" where num = :NUM"), {{QStringLiteral("NUM"), num}});
}

// Takes documents in status 3 or 4, both ends of the period included. The dates are used as given,
// without the test for an unset bound that the work period has, so both must be set.
void TdmFinMoneyDoc::OpenExportedInPeriod(TDateTime datBeg, TDateTime datEnd)
{
    OpenBound(this,
              SelectSQL() + QStringLiteral(" where dat_wire >= :DAT_BEG and dat_wire <= :DAT_END and status in (3, 4)"),
              {{QStringLiteral("DAT_BEG"), dateValue(datBeg)}, {QStringLiteral("DAT_END"), dateValue(datEnd)}});
}

// doc_id is the column behind DocRemID, not the document's own key, which is money_doc_id.
void TdmFinMoneyDoc::OpenByDocId(TObjectID docId)
{
    OpenBound(this, SelectSQL() + QStringLiteral(" where doc_id = :DOC_ID"), {{QStringLiteral("DOC_ID"), idValue(docId)}});
}

// Opens the documents of the organization that have at least one line not yet entered in
// act_sverki_line. One such line is enough: a document with two lines, one of them already in an
// act, is still opened.
void TdmFinMoneyDoc::OpenForAct(TObjectID orgId, TObjectID contractId)
{
    TBoundValues values{{QStringLiteral("ORG_ID"), idValue(orgId)}};
    // The inner query refers to the outer row by the plain table name fin_money_doc, so it depends
    // on SelectSQL naming that table without an alias.
    QString lines = QStringLiteral("select 1 from fin_money_doc_contract l where l.money_doc_id ="
                                   " fin_money_doc.money_doc_id and not exists (select 1 from act_sverki_line a"
                                   " where a.money_doc_contract_id = l.money_doc_contract_id)");
    if (!contractId.isNull()) {
        // Added inside the exists, so the contract and the absence from an act must hold for the
        // same line. A document whose free line belongs to another contract stays out.
        lines += QStringLiteral(" and l.contract_id = :CONTRACT_ID");
        values << TBoundValue{QStringLiteral("CONTRACT_ID"), idValue(contractId)};
    }
    OpenBound(this, SelectSQL() + QStringLiteral(" where org_id = :ORG_ID and exists (") + lines + QLatin1Char(')'),
              values);
}

// ---- lines

TdmFinMoneyDocContract::TdmFinMoneyDocContract(TDMSession *session)
    : TSQLObject(session)
{
}

// The object must be a TpdFinMoneyDocContract or a descendant, as the cast is not checked. Unlike
// the document, a line has its course read back from the row.
void TdmFinMoneyDocContract::LoadFields(TPDObject *object)
{
    auto *l = static_cast<TpdFinMoneyDocContract *>(object);
    l->SetOwner(GetString(QStringLiteral("owner")));
    l->SetChangeTime(GetDateTime(QStringLiteral("changetime")));
    l->SetMoneyDocId(GetObjectID(QStringLiteral("money_doc_id")));
    l->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    l->SetContractId(GetObjectID(QStringLiteral("contract_id")));
    l->SetFinArticleId(GetObjectID(QStringLiteral("fin_article_id")));
    l->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    l->SetDat(GetDateTime(QStringLiteral("dat")));
    l->SetCourse(GetFloat(QStringLiteral("course")));
    l->SetPsumIn(GetFloat(QStringLiteral("psum_in")));
    l->SetPsumOut(GetFloat(QStringLiteral("psum_out")));
    l->SetPSumCur(GetFloat(QStringLiteral("psum_cur")));
    // RateNDS is kept in percent_nds here, whereas the document keeps its rate in rate_nds.
    l->SetRateNDS(GetFloat(QStringLiteral("percent_nds")));
    l->SetPSumNDS(GetFloat(QStringLiteral("psum_nds")));
    l->SetMoneyOborotID(GetObjectID(QStringLiteral("money_oborot_id")));
    l->SetPsumMoneyControlIn(GetFloat(QStringLiteral("psum_money_control_in")));
    // The kinds with a record read it through their own setter; the debit/credit kind adds
    // its balance article.
    if (auto *src = qobject_cast<TpdBankSrcContract *>(object))
        src->SetMoneyControlId(GetObjectID(QStringLiteral("money_control_id")));
    // Tested separately rather than as an else, so an object that passes both casts gets both
    // fields.
    if (auto *dk = qobject_cast<TpdBankDKContract *>(object))
        dk->SetBalanceArticleId(GetObjectID(QStringLiteral("balance_article_id")));
}

// Writes exactly the columns that LoadFields above reads, including the two that depend on the
// kind; a change to one list has to be repeated in the other.
void TdmFinMoneyDocContract::SaveFields(TPDObject *object)
{
    auto *l = static_cast<TpdFinMoneyDocContract *>(object);
    SetString(QStringLiteral("owner"), l->Owner());
    SetDateTime(QStringLiteral("changetime"), l->ChangeTime());
    SetObjectID(QStringLiteral("money_doc_id"), l->MoneyDocId());
    SetObjectID(QStringLiteral("org_id"), l->OrgID());
    SetObjectID(QStringLiteral("contract_id"), l->ContractId());
    SetObjectID(QStringLiteral("fin_article_id"), l->FinArticleId());
    SetObjectID(QStringLiteral("currency_id"), l->CurrencyID());
    SetDateTime(QStringLiteral("dat"), l->Dat());
    SetFloat(QStringLiteral("course"), l->Course());
    SetMoneyParam(this, QStringLiteral("psum_in"), l->PsumIn());
    SetMoneyParam(this, QStringLiteral("psum_out"), l->PsumOut());
    SetMoneyParam(this, QStringLiteral("psum_cur"), l->PSumCur());
    SetFloat(QStringLiteral("percent_nds"), l->RateNDS());
    SetMoneyParam(this, QStringLiteral("psum_nds"), l->PSumNDS());
    SetObjectID(QStringLiteral("money_oborot_id"), l->MoneyOborotID());
    SetMoneyParam(this, QStringLiteral("psum_money_control_in"), l->PsumMoneyControlIn());
    // For a line of another kind the cast gives null and no value is set for money_control_id.
    if (auto *src = qobject_cast<TpdBankSrcContract *>(object))
        SetObjectID(QStringLiteral("money_control_id"), src->MoneyControlId());
    if (auto *dk = qobject_cast<TpdBankDKContract *>(object))
        SetObjectID(QStringLiteral("balance_article_id"), dk->BalanceArticleId());
}

// Ordered by the line key, so repeated openings show the lines in the same order.
void TdmFinMoneyDocContract::OpenByMoneyDoc(TObjectID docId)
{
    OpenBound(this, SelectSQL() + QStringLiteral(" where money_doc_id = :DOC_ID order by money_doc_contract_id"),
              {{QStringLiteral("DOC_ID"), idValue(docId)}});
}

// Goes from a turnover row back to the lines that point to it. No order is requested, so callers
// must not rely on one.
void TdmFinMoneyDocContract::OpenByMoneyOborot(TObjectID oborotId)
{
    OpenBound(this, SelectSQL() + QStringLiteral(" where money_oborot_id = :OBOROT_ID"),
              {{QStringLiteral("OBOROT_ID"), idValue(oborotId)}});
}

// Works line by line, where the document's OpenForAct accepts a whole document: a line already in
// an act is dropped even if its neighbours are returned. Lines of documents in status 1 are left
// out.
void TdmFinMoneyDocContract::OpenForAct(TObjectID orgId, TObjectID contractId, TDateTime datBeg, TDateTime datEnd)
{
    TBoundValues values{{QStringLiteral("ORG_ID"), idValue(orgId)}};
    QString sql = SelectSQL()
        + QStringLiteral(" where money_doc_id in (select d.money_doc_id from fin_money_doc d where d.org_id = :ORG_ID"
                         " and d.status <> 1");
    // The start date alone switches the period on. When it is unset, datEnd is ignored as well;
    // when it is set, datEnd must be set too, because between needs both ends.
    if (datBeg.value > 0) {
        sql += QStringLiteral(" and d.dat_wire between :DAT_BEG and :DAT_END");
        values << TBoundValue{QStringLiteral("DAT_BEG"), dateValue(datBeg)}
               << TBoundValue{QStringLiteral("DAT_END"), dateValue(datEnd)};
    }
    // Closes the subquery on documents. What is appended above this point filters documents, and
    // what follows filters lines.
    sql += QLatin1Char(')');
    if (!contractId.isNull()) {
        // Takes the contract and its direct children, no deeper: if 11 is a child of 10 and 12 a
        // child of 11, asking for 10 brings the lines of 10 and 11. The placeholder occurs twice
        // in the text but has one entry in the list.
        sql += QStringLiteral(" and (contract_id = :CONTRACT_ID or contract_id in (select c.contract_id from"
                              " fin_contract c where c.parent_id = :CONTRACT_ID))");
        values << TBoundValue{QStringLiteral("CONTRACT_ID"), idValue(contractId)};
    }
    sql += QStringLiteral(" and not exists (select 1 from act_sverki_line a where a.money_doc_contract_id ="
                          " fin_money_doc_contract.money_doc_contract_id)");
    OpenBound(this, sql, values);
}

void TdmFinMoneyDocContract::OpenByWorkPeriod()
{
    TBoundValues values;
    // The column carries the alias d because the condition lands inside the subquery: the period
    // is checked against the document's dat, not the line's own and not dat_wire. The 0 = 0 there
    // gives the leading " and " something to follow, and with an open period it lets every
    // document through.
    const QString period = workPeriodCondition(Session(), QStringLiteral("d.dat"), values);
    OpenBound(this,
              SelectSQL() + QStringLiteral(" where money_doc_id in (select d.money_doc_id from fin_money_doc d"
                                           " where 0 = 0")
                  + period + QLatin1Char(')'),
              values);
}
