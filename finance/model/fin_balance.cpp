// Balance records.
#include "fin_balance.h"

#include "fin_code_refs.h"
#include "fin_fields.h"
#include "fin_contract.h"
#include "fin_pd_analytics.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_balance_settings.h"
#include "fin_primary_doc.h"
#include "fin_sql.h"

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query.h>

#include <memory>

namespace {


// "1,2,3" of an id text such as "(1, 2,3)" or "1,2": every item must read as a number; a
// blank text gives "0".
QString idListText(const QString &text)
{
    // One pair of outer brackets is dropped before splitting, so "(1, 2,3)" and "1, 2,3" give the
    // same list.
    QString body = text.trimmed();
    if (body.startsWith(u'(') && body.endsWith(u')'))
        body = body.mid(1, body.size() - 2).trimmed();
    // An empty list would make "in ()", which is not valid SQL; "0" keeps the condition well
    // formed.
    if (body.isEmpty())
        return QStringLiteral("0");
    QStringList items;
    for (const QString &item : body.split(u','))
        items << item.trimmed();
    // The callers join this text into the SQL instead of binding it, so each item has to pass
    // through SQLNumberList as a number first.
    return SQLNumberList(QVariant(items));
}

} // namespace

// Defines the id getter, the id setter and the object getter of one reference; the class must
// declare all three under the pasted names, for example OrgID, SetOrgID and Org. The references
// written out by hand below do not fit this pattern: the contract and the financial article have
// an additional Posting getter, and FinAnaliticaId ends in "Id".
#define ZELMAR_BALANCE_REF(Class, Type, Name, member, idMember)                                                        \
    TObjectID Class::Name##ID() const { return FinRefId(member, idMember); }                                             \
    void Class::Set##Name##ID(TObjectID v) { SetReference(idMember, member, v); }                                     \
    Type *Class::Name() { return GetReference(member, idMember); }

ZELMAR_BALANCE_REF(TpdBalance, TpdPrimaryDocDetail, PrimaryDocDetail, m_primaryDocDetail, m_primaryDocDetailId)
ZELMAR_BALANCE_REF(TpdBalance, TpdPrimaryDocArticle, PrimaryDocArticle, m_primaryDocArticle, m_primaryDocArticleId)
ZELMAR_BALANCE_REF(TpdBalance, TpdBalanceArticle, BalanceArticleSr, m_balanceArticleSr, m_balanceArticleSrId)
ZELMAR_BALANCE_REF(TpdBalance, TpdBalanceArticle, BalanceArticleOb, m_balanceArticleOb, m_balanceArticleObId)
ZELMAR_BALANCE_REF(TpdBalance, TpdBalanceSetting, BalanceSetting, m_balanceSetting, m_balanceSettingId)
ZELMAR_BALANCE_REF(TpdBalance, TpdCurrency, Currency, m_currency, m_currencyId)
ZELMAR_BALANCE_REF(TpdBalance, TpdOrg, Org, m_org, m_orgId)
ZELMAR_BALANCE_REF(TpdBalance, TpdContract, Enclosure, m_enclosure, m_enclosureId)
ZELMAR_BALANCE_REF(TpdBalance, TpdMol, Mol, m_mol, m_molId)
ZELMAR_BALANCE_REF(TpdBalanceExt, TpdBalanceArticle, BalanceArticle, m_balanceArticle, m_balanceArticleId)
ZELMAR_BALANCE_REF(TpdBalanceExt, TpdProcessIn, FlowProcessIn, m_flowProcessIn, m_flowProcessInId)
#undef ZELMAR_BALANCE_REF

TObjectID TpdBalance::ContractID() const
{
    return PostingContractID();
}

void TpdBalance::SetContractID(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdBalance::Contract()
{
    return GetReference(m_contract, m_contractId);
}

TObjectID TpdBalance::FinArticleID() const
{
    return PostingFinArticleID();
}

void TpdBalance::SetFinArticleID(TObjectID v)
{
    SetReference(m_finArticleId, m_finArticle, v);
}

TpdArticle *TpdBalance::FinArticle()
{
    return GetReference(m_finArticle, m_finArticleId);
}

// The Posting getters read the base fields on any object. TpdBalanceExt has its own ContractID and
// FinArticleID over separate row fields, so SaveFields and the base texts ask for the Posting ids
// to reach the references of the record itself.
TObjectID TpdBalance::PostingContractID() const
{
    return FinRefId(m_contract, m_contractId);
}

TObjectID TpdBalance::PostingFinArticleID() const
{
    return FinRefId(m_finArticle, m_finArticleId);
}

TObjectID TpdBalance::FinAnaliticaId() const
{
    return FinRefId(m_finAnalitica, m_finAnaliticaId);
}

void TpdBalance::SetFinAnaliticaId(TObjectID v)
{
    SetReference(m_finAnaliticaId, m_finAnalitica, v);
}

TpdFinAnalitica *TpdBalance::FinAnalitica()
{
    return GetReference(m_finAnalitica, m_finAnaliticaId);
}

TpdBalanceArticle *TpdBalance::CurrentArticle()
{
    if (m_currentArticleId.isNull())
        return nullptr;
    return GetReference(m_currentArticle, m_currentArticleId);
}

// The id and the loaded object change together, so CurrentArticle never returns the article of an
// earlier id. The old object is deleted here, which makes pointers taken earlier from
// CurrentArticle invalid; setting the same id again keeps them.
void TpdBalance::SetCurrentArticleID(TObjectID v)
{
    if (v == m_currentArticleId)
        return;
    delete m_currentArticle;
    m_currentArticle = nullptr;
    m_currentArticleId = v;
}

// This and the following text getters test the id first, so an empty reference gives an empty
// string and the object getter is not called for it.
QString TpdBalance::CurrencyKod()
{
    return CurrencyID().isNull() ? QString() : Currency()->Kod();
}

QString TpdBalance::OrgName()
{
    return OrgID().isNull() ? QString() : Org()->Name();
}

QString TpdBalance::BalanceArticleSrName()
{
    return BalanceArticleSrID().isNull() ? QString() : BalanceArticleSr()->ShortName();
}

QString TpdBalance::BalanceArticleObName()
{
    return BalanceArticleObID().isNull() ? QString() : BalanceArticleOb()->ShortName();
}

QString TpdBalance::TypeBalNameSr()
{
    return BalanceArticleSrID().isNull() ? QString() : BalanceArticleSr()->TypeBalName();
}

QString TpdBalance::TypeBalNameOb()
{
    return BalanceArticleObID().isNull() ? QString() : BalanceArticleOb()->TypeBalName();
}

QString TpdBalance::BalanceSettingName()
{
    return BalanceSettingID().isNull() ? QString() : BalanceSetting()->Name();
}

QString TpdBalance::FinArticleShortName()
{
    return PostingFinArticleID().isNull() ? QString() : FinArticle()->ShortName();
}

QString TpdBalance::ContractInfo()
{
    return PostingContractID().isNull() ? QString() : Contract()->EnclosureOnlyInfo();
}

QString TpdBalance::EnclosureInfo()
{
    return EnclosureID().isNull() ? QString() : Enclosure()->EnclosureOnlyInfo();
}

QString TpdBalance::ContractInfoReport()
{
    return PostingContractID().isNull() ? QString() : Contract()->GetFullInfo();
}

QString TpdBalance::EnclosureInfoReport()
{
    return EnclosureID().isNull() ? QString() : Enclosure()->GetFullInfo();
}

// A document object without an id counts as no document, so callers need just one null test for
// both cases.
TpdPrimaryDoc *TpdBalance::primaryDoc()
{
    if (PrimaryDocDetailID().isNull())
        return nullptr;
    TpdPrimaryDoc *doc = PrimaryDocDetail()->PrimaryDoc();
    return doc && doc->HasID() ? doc : nullptr;
}

QString TpdBalance::PrimaryDocInfo()
{
    TpdPrimaryDoc *doc = primaryDoc();
    if (!doc)
        return QString();
    // The number is a double. With 15 significant digits 1234567 prints as "1234567", while the
    // default of six would give "1.23457e+06".
    return QStringLiteral("№ ") + QString::number(doc->Num(), 'g', 15) + QStringLiteral(" от ")
        + FinDateTimeText(doc->Dat());
}

QString TpdBalance::FlowProcessName()
{
    TpdPrimaryDoc *doc = primaryDoc();
    return doc ? doc->FlowProcessName() : QString();
}

TObjectID TpdBalance::PrimaryDocDetaiFinArticleID()
{
    return PrimaryDocDetailID().isNull() ? TObjectID() : PrimaryDocDetail()->FinArticleID();
}

// The opposite side of the posting as seen from the current article. With Sr 5 and Ob 7, a current
// article of 5 gives 7 and a current article of 7 gives 5. A current article on neither side gives
// the Ob side.
TObjectID TpdBalance::BalanceArticleCorID() const
{
    return BalanceArticleObID() != m_currentArticleId ? BalanceArticleObID() : BalanceArticleSrID();
}

// Makes the same choice as BalanceArticleCorID; the two conditions must change together, or the id
// and the object would name different articles.
TpdBalanceArticle *TpdBalance::BalanceArticleCor()
{
    return BalanceArticleObID() != m_currentArticleId ? BalanceArticleOb() : BalanceArticleSr();
}

// The Sr article decides whenever it is set, and the ob sum is then ignored. An sr of 100 gives
// -100 on a passive article and 100 on one of another type. Without an Sr article the rule is
// mirrored: an ob of 100 gives -100 on an active article. With neither article ob comes back
// unchanged.
double TpdBalance::signedSum(double sr, double ob)
{
    if (!BalanceArticleSrID().isNull())
        return BalanceArticleSr()->TypeBalArt() == TTypeBalanceArticle::tbaPassive ? -sr : sr;
    if (BalanceArticleObID().isNull())
        return ob;
    return BalanceArticleOb()->TypeBalArt() == TTypeBalanceArticle::tbaActive ? -ob : ob;
}

double TpdBalance::Psum()
{
    return signedSum(m_pSumSr, m_pSumOb);
}

double TpdBalance::PsumNDE()
{
    return signedSum(m_pSumSrNde, m_pSumObNde);
}

// Gives the sum of one side only if the current article stands on that side, otherwise 0. An
// article on both sides of a posting therefore gives a figure for each of them.
double TpdBalance::currentSide(bool debit, bool national)
{
    TpdBalanceArticle *current = CurrentArticle();
    // Besides protecting the use of TypeBal below, this stops an empty current article from
    // matching an empty side.
    if (!current)
        return 0;
    const TObjectID side = debit ? BalanceArticleSrID() : BalanceArticleObID();
    if (side != m_currentArticleId)
        return 0;
    const double sum = debit ? (national ? m_pSumSrNde : m_pSumSr) : (national ? m_pSumObNde : m_pSumOb);
    // The sign depends on TypeBal of the current article: kind 2 negates the debit side and kind 1
    // the credit side. With a sum of 100 and kind 2 the debit call gives -100 and the credit call
    // 100.
    const int negatedKind = debit ? 2 : 1;
    return int(current->TypeBal()) == negatedKind ? -sum : sum;
}

double TpdBalance::CurrentPsumSr()
{
    return currentSide(true, false);
}

double TpdBalance::CurrentPsumOb()
{
    return currentSide(false, false);
}

double TpdBalance::CurrentPsumSrNde()
{
    return currentSide(true, true);
}

double TpdBalance::CurrentPsumObNde()
{
    return currentSide(false, true);
}

// Unlike currentSide, this returns the stored sum with its sign untouched. An article on both
// sides gives the Sr sum only.
double TpdBalance::CurrentPsum()
{
    // Without this test a posting with an empty Sr article would equal the empty current article
    // and return its sum.
    if (m_currentArticleId.isNull())
        return 0;
    if (BalanceArticleSrID() == m_currentArticleId)
        return m_pSumSr;
    return BalanceArticleObID() == m_currentArticleId ? m_pSumOb : 0;
}

double TpdBalance::CurrentPsumNDE()
{
    if (m_currentArticleId.isNull())
        return 0;
    if (BalanceArticleSrID() == m_currentArticleId)
        return m_pSumSrNde;
    return BalanceArticleObID() == m_currentArticleId ? m_pSumObNde : 0;
}

// --- lists ---------------------------------------------------------------------------------------

TpdBalanceList *TpdBalanceList::CreateByDetails(TFWObject *owner, const QString &detailIds)
{
    // A blank text becomes "0" here and selects by id 0; it does not mean "no filter" as it does
    // in CreateByArticle.
    const QString ids = idListText(detailIds);
    // The unique_ptr deletes the half-built list if opening or filling throws; release hands the
    // finished list to the caller.
    std::unique_ptr<TpdBalanceList> list(new TpdBalanceList(owner));
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(list->Session(), &TpdBalance::staticMetaObject, false));
    mapper->OpenWhere(QStringLiteral("primary_doc_detail_id in (") + ids + QLatin1Char(')'));
    list->Fill(&TpdBalance::staticMetaObject, mapper);
    return list.release();
}

// Collects the postings of one article on either side within a period. The dates and single ids
// are bound by name, while the id lists and the extra condition become part of the SQL text. Both
// ends of the period are included, so an end at midnight leaves out a posting made later that same
// day.
TpdBalanceList *TpdBalanceList::CreateByArticle(TFWObject *owner, TDateTime begin, TDateTime end, TObjectID articleId,
                                                TObjectID currencyId, const QString &orgIds,
                                                const QString &finArticleIds, const QString &where)
{
    // The lists are checked before anything else runs.
    QString sql = QStringLiteral("dat >= :DAT_BEGIN and dat <= :DAT_END");
    // ARTICLE_ID is given once although the condition below names it twice, because the values go
    // by name. CURRENCY_ID is added only together with its condition, which keeps the names in the
    // text and in the values matched.
    TBoundValues values {{QStringLiteral("DAT_BEGIN"), QVariant::fromValue(begin)},
                         {QStringLiteral("DAT_END"), QVariant::fromValue(end)},
                         {QStringLiteral("ARTICLE_ID"), QVariant::fromValue(articleId)}};
    if (!currencyId.isNull()) {
        sql += QStringLiteral(" and currency_id = :CURRENCY_ID");
        values.append({QStringLiteral("CURRENCY_ID"), QVariant::fromValue(currencyId)});
    }
    // The blank test has to stay in front of idListText, which would turn a blank text into "0"
    // and restrict the result to that id. A text of "()" is not blank and does end up as "in (0)".
    if (!orgIds.trimmed().isEmpty())
        sql += QStringLiteral(" and org_id in (") + idListText(orgIds) + QLatin1Char(')');
    if (!finArticleIds.trimmed().isEmpty())
        sql += QStringLiteral(" and fin_article_id in (") + idListText(finArticleIds) + QLatin1Char(')');
    // The brackets are needed because "and" binds tighter than "or": without them postings with
    // the article on the Sr side would come back from any date, currency or organisation.
    sql += QStringLiteral(" and (balance_article_ob_id = :ARTICLE_ID or balance_article_sr_id = :ARTICLE_ID)");
    // The extra condition is bracketed for the same reason, so an "or" inside it cannot undo the
    // filters before it. It must be a complete SQL condition without a leading "and".
    sql += where.trimmed().isEmpty() ? QStringLiteral(" and ( 0 = 0 ) ") : QStringLiteral(" and (") + where + u')';
    std::unique_ptr<TpdBalanceList> list(new TpdBalanceList(owner));
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(list->Session(), &TpdBalance::staticMetaObject, false));
    OpenBound(mapper, SelectWhere(mapper, sql), values);
    list->Fill(&TpdBalance::staticMetaObject, mapper);
    // The current article is not part of the loaded record. Until it is set, CurrentPsum and the
    // per-side sums return 0 and BalanceArticleCor cannot tell which side is the opposite one.
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->SetCurrentArticleID(articleId);
    return list.release();
}

// --- the turnover row ----------------------------------------------------------------------------

TObjectID TpdBalanceExt::ContractID() const
{
    // The turnover row keeps its contract apart from the base field. RowContract is the object
    // that belongs to this id; Contract still follows the base reference, so the two must not be
    // mixed.
    return FinRefId(m_rowContract, m_rowContractId);
}

void TpdBalanceExt::SetContractID(TObjectID v)
{
    SetReference(m_rowContractId, m_rowContract, v);
}

TpdContract *TpdBalanceExt::RowContract()
{
    return GetReference(m_rowContract, m_rowContractId);
}

// As with the contract, this is the row's own article. RowFinArticle goes with it, while
// FinArticle and FinArticleShortName keep to the base reference.
TObjectID TpdBalanceExt::FinArticleID() const
{
    return FinRefId(m_rowFinArticle, m_rowFinArticleId);
}

void TpdBalanceExt::SetFinArticleID(TObjectID v)
{
    SetReference(m_rowFinArticleId, m_rowFinArticle, v);
}

TpdArticle *TpdBalanceExt::RowFinArticle()
{
    return GetReference(m_rowFinArticle, m_rowFinArticleId);
}

TDateTime TpdBalanceExt::DatDoc()
{
    TpdPrimaryDoc *doc = primaryDoc();
    return doc ? doc->Dat() : TDateTime();
}

TDateTime TpdBalanceExt::DatRegDoc()
{
    TpdPrimaryDoc *doc = primaryDoc();
    return doc ? doc->DatReg() : TDateTime();
}

// A missing document gives 0, so a caller that must tell it from a document numbered 0 has to look
// at the detail reference.
double TpdBalanceExt::NumDoc()
{
    TpdPrimaryDoc *doc = primaryDoc();
    return doc ? doc->Num() : 0;
}

// Puts the date before the number and adds the registration date at the end, unlike
// PrimaryDocInfo.
QString TpdBalanceExt::PrimaryDocInfoForReport2()
{
    TpdPrimaryDoc *doc = primaryDoc();
    if (!doc)
        return QString();
    return FinDateTimeText(doc->Dat()) + QStringLiteral(" № ") + QString::number(doc->Num(), 'g', 15)
        + QLatin1Char(' ') + FinDateTimeText(doc->DatReg());
}

// Both names come from the one row contract: the parent's number is shown here and the contract's
// own text in EnclosureName. The base class instead reads the enclosure from its separate
// Enclosure reference, which is not consulted here.
QString TpdBalanceExt::ContractName()
{
    return ContractID().isNull() ? QString() : RowContract()->GetParentNumInfo();
}

QString TpdBalanceExt::EnclosureName()
{
    return ContractID().isNull() ? QString() : RowContract()->EnclosureOnlyInfo();
}

// Follows the same split as the two names above, with the full texts: the parent's here and the
// contract's own in EnclosureInfoReport.
QString TpdBalanceExt::ContractInfoReport()
{
    return ContractID().isNull() ? QString() : RowContract()->GetParentFullInfo();
}

QString TpdBalanceExt::EnclosureInfoReport()
{
    return ContractID().isNull() ? QString() : RowContract()->GetFullInfo();
}

QString TpdBalanceExt::BalanceArticleName()
{
    return BalanceArticleID().isNull() ? QString() : BalanceArticle()->ShortName();
}

QString TpdBalanceExt::ProcessInName()
{
    return FlowProcessInID().isNull() ? QString() : FlowProcessIn()->Name();
}

QString TpdBalanceExt::FinArticleName()
{
    return FinArticleID().isNull() ? QString() : RowFinArticle()->ShortName();
}

// --- the mapper ----------------------------------------------------------------------------------

void TSQLBalance::LoadFields(TPDObject *object)
{
    auto *b = static_cast<TpdBalance *>(object);
    b->SetPrimaryDocDetailID(GetObjectID(QStringLiteral("primary_doc_detail_id")));
    b->SetPrimaryDocArticleID(GetObjectID(QStringLiteral("primary_doc_article_id")));
    b->SetBalanceArticleSrID(GetObjectID(QStringLiteral("balance_article_sr_id")));
    b->SetBalanceArticleObID(GetObjectID(QStringLiteral("balance_article_ob_id")));
    b->SetBalanceSettingID(GetObjectID(QStringLiteral("balance_setting_id")));
    b->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    b->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    // The qualified call fills the base field even when the object is a TpdBalanceExt, whose own
    // SetContractID writes the row field instead. The financial article below is handled alike.
    b->TpdBalance::SetContractID(GetObjectID(QStringLiteral("contract_id")));
    b->SetEnclosureID(GetObjectID(QStringLiteral("enclosure_id")));
    b->TpdBalance::SetFinArticleID(GetObjectID(QStringLiteral("fin_article_id")));
    b->SetFinAnaliticaId(GetObjectID(QStringLiteral("fin_analitica_id")));
    b->SetMolID(GetObjectID(QStringLiteral("mol_id")));
    b->SetDat(GetDateTime(QStringLiteral("dat")));
    b->SetKurs(GetFloat(QStringLiteral("kurs")));
    b->SetPSumSr(GetFloat(QStringLiteral("psum_sr")));
    b->SetPSumOb(GetFloat(QStringLiteral("psum_ob")));
    b->SetPSumSrNde(GetFloat(QStringLiteral("psum_sr_nde")));
    b->SetPSumObNde(GetFloat(QStringLiteral("psum_ob_nde")));
    b->SetDocInfo(GetString(QStringLiteral("doc_info")));
    b->SetDocProcess(GetString(QStringLiteral("doc_process")));
    // A plain TpdBalance is complete at this point; the rest concerns turnover rows only.
    auto *ext = qobject_cast<TpdBalanceExt *>(object);
    if (!ext)
        return;
    // The row columns are optional: each is looked up in the dataset first, and one that is absent
    // leaves its field as it was.
    const auto has = [this](const char *column) { return Dataset()->FieldIndex(QLatin1String(column)) >= 0; };
    if (has("priznak"))
        ext->SetPriznak(GetInteger(QStringLiteral("priznak")));
    // When present, contract_id and fin_article_id fill two references of a turnover row, the base
    // one above and the row's own here.
    if (has("contract_id"))
        ext->SetContractID(GetObjectID(QStringLiteral("contract_id")));
    if (has("balance_article_id"))
        ext->SetBalanceArticleID(GetObjectID(QStringLiteral("balance_article_id")));
    if (has("flow_process_in_id"))
        ext->SetFlowProcessInID(GetObjectID(QStringLiteral("flow_process_in_id")));
    if (has("fin_article_id"))
        ext->SetFinArticleID(GetObjectID(QStringLiteral("fin_article_id")));
    if (has("sum_debet_beg"))
        ext->SetSumDebetBeg(GetFloat(QStringLiteral("sum_debet_beg")));
    if (has("sum_kredit_beg"))
        ext->SetSumKreditBeg(GetFloat(QStringLiteral("sum_kredit_beg")));
}

// Writes the posting's own columns only. The additional values of a turnover row, such as the
// opening sums and the sign in priznak, come from a query and are not stored.
void TSQLBalance::SaveFields(TPDObject *object)
{
    auto *b = static_cast<TpdBalance *>(object);
    SetObjectID(QStringLiteral("primary_doc_detail_id"), b->PrimaryDocDetailID());
    SetObjectID(QStringLiteral("primary_doc_article_id"), b->PrimaryDocArticleID());
    SetObjectID(QStringLiteral("balance_article_sr_id"), b->BalanceArticleSrID());
    SetObjectID(QStringLiteral("balance_article_ob_id"), b->BalanceArticleObID());
    SetObjectID(QStringLiteral("balance_setting_id"), b->BalanceSettingID());
    SetObjectID(QStringLiteral("currency_id"), b->CurrencyID());
    SetObjectID(QStringLiteral("org_id"), b->OrgID());
    // PostingContractID, not ContractID, keeps a contract set on a turnover row out of the stored
    // record; the same holds for the financial article below.
    SetObjectID(QStringLiteral("contract_id"), b->PostingContractID());
    SetObjectID(QStringLiteral("enclosure_id"), b->EnclosureID());
    SetObjectID(QStringLiteral("fin_article_id"), b->PostingFinArticleID());
    SetObjectID(QStringLiteral("fin_analitica_id"), b->FinAnaliticaId());
    SetObjectID(QStringLiteral("mol_id"), b->MolID());
    SetDateTime(QStringLiteral("dat"), b->Dat());
    SetFloat(QStringLiteral("kurs"), b->Kurs());
    // The four sums go through SetMoneyParam, unlike the rate above, which is written as a plain
    // float; a new money column belongs with this group.
    SetMoneyParam(this, QStringLiteral("psum_sr"), b->PSumSr());
    SetMoneyParam(this, QStringLiteral("psum_ob"), b->PSumOb());
    SetMoneyParam(this, QStringLiteral("psum_sr_nde"), b->PSumSrNde());
    SetMoneyParam(this, QStringLiteral("psum_ob_nde"), b->PSumObNde());
    SetString(QStringLiteral("doc_info"), b->DocInfo());
    SetString(QStringLiteral("doc_process"), b->DocProcess());
    SetString(QStringLiteral("owner"), b->Owner());
    SetDateTime(QStringLiteral("changetime"), b->ChangeTime());
}
