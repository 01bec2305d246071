// Cash documents and their lines.
#include "fin_kassa.h"

#include "fin_contract.h"
#include "fin_money_control.h"
#include "fin_money_doc_pay.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_money_oborot.h"

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <core/sql/sql_factory.h>

#include <memory>

// ---- TpdFinKassa, TpdKassa

void TpdFinKassa::WriteTurnover()
{
    // The callback fills only the source side, and takes it from the document rather than the
    // line, so the rows of one document all carry the same person, sub-division and status.
    writeTurnoverRows([this](TpdFinMoneyOborot *row) {
        row->SetMolId(MolSrcId());
        row->SetPdrId(PdrSrcId());
        row->SetStatusMol(MolSrcStatus());
    });
}

double TpdKassa::GetLeaveDB()
{
    return GetMolRest(Dat(), MolSrcId(), CurrencyId());
}

const QMetaObject *TpdKassa::GetLineClass() const
{
    return &TpdFinMoneyDocContract::staticMetaObject;
}

// ---- TpdKassaDK

TpdBalanceArticle *TpdKassaDK::BalanceArticle()
{
    // The static_cast relies on the same class being asked for by its meta-object; the member is a
    // plain TPDObject pointer, so the two must be changed together.
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdKassaDK::BalanceArticleKod()
{
    // A document without an article reads as an empty code, and no article object is asked for.
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

void TpdKassaDK::SetBalanceArticleKod(const QString &v)
{
    // The code only selects the id, which is what gets stored. While the document is loading the
    // assignment is ignored, and an equal code skips the lookup.
    if (IsIdle() && v != BalanceArticleKod())
        SetBalanceArticleId(
            BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) { return a->LoadByKodValue(v); }));
}

TpdBalanceArticle *TpdKassaDK::BalanceArticleMol()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticleMol, m_balanceArticleMolId));
}

QString TpdKassaDK::BalanceArticleMolKod()
{
    return m_balanceArticleMolId.isNull() ? QString() : BalanceArticleMol()->Kod();
}

void TpdKassaDK::SetBalanceArticleMolKod(const QString &v)
{
    if (IsIdle() && v != BalanceArticleMolKod())
        SetBalanceArticleMolId(
            BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) { return a->LoadByKodValue(v); }));
}

void TpdKassaDK::SetCurrencyId(TObjectID v)
{
    // The currency is set first, then the article is replaced only if there is a single candidate:
    // candidates {7} put 7 in place of a hand-picked 5, while none or {7, 9} leave 5 alone.
    TpdKassa::SetCurrencyId(v);
    const TObjectID only = OnlyServiceFolderBalanceArticle(GetSession(), v);
    if (!only.isNull())
        SetBalanceArticleId(only);
}

void TpdKassaDK::Delete()
{
    // The refusal has to come before the inherited delete, so that a document with a protected
    // line is left whole.
    refuseUndeletableLines();
    TpdKassa::Delete();
}

const QMetaObject *TpdKassaDK::GetLineClass() const
{
    return &TpdKassaDKContract::staticMetaObject;
}

// ---- TpdKassaDKContract

TpdBalanceArticle *TpdKassaDKContract::BalanceArticle()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdKassaDKContract::BalanceArticleKod()
{
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

void TpdKassaDKContract::SetBalanceArticleKod(const QString &v)
{
    // Unlike the document's setter this one does not test IsIdle, so the code is looked up in any
    // state of the line.
    if (v != BalanceArticleKod())
        SetBalanceArticleId(
            BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) { return a->LoadByKodValue(v); }));
}

TpdMoneyControl *TpdKassaDKContract::MoneyControl()
{
    return static_cast<TpdMoneyControl *>(
        GetReferenceObject(&TpdMoneyControl::staticMetaObject, m_moneyControl, m_moneyControlId));
}

const QMetaObject *TpdKassaDKContract::moneyDocClass() const
{
    // Counterpart of TpdKassaDK::GetLineClass: the document and line classes name each other, so
    // both overrides must be kept in step.
    return &TpdKassaDK::staticMetaObject;
}

// ---- TpdKassaDKOrder

TpdBalanceArticle *TpdKassaDKOrder::BalanceArticleCorrespondent()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    if (lines->Count() == 0)
        return nullptr;
    // The cast gives null for a line of another class, so callers must expect null in that case as
    // well as for a document without lines.
    auto *line = qobject_cast<TpdKassaDKContract *>(lines->GetItem(0));
    return line ? line->BalanceArticle() : nullptr;
}

QString TpdKassaDKOrder::CurrencyWholeName()
{
    return CurrencyId().isNull() ? QString() : Currency()->Name();
}

QString TpdKassaDKOrder::MonthPropis() const
{
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // An invalid date has month 0 and gives an empty string instead of an index before the array;
    // March, month 3, takes months[2].
    const int month = Dat().toDate().month();
    return month >= 1 && month <= 12 ? QString::fromUtf8(months[month - 1]) : QString();
}

QString TpdKassaDKOrder::Osnovanie()
{
    QStringList names;
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        // Lines without a contract add no empty part, but repeats stay: contracts A, none, B, A
        // give "A; B; A".
        if (!line->ContractId().isNull())
            names << line->Contract()->Name();
    }
    return names.join(QStringLiteral("; "));
}

QString TpdKassaDKOrder::PSumPropis()
{
    return CurrencyId().isNull() ? QString() : Currency()->SumToPropis(false, Psum());
}

QString TpdKassaDKOrder::PSumWithNDSPropis()
{
    // The tax is added before the conversion, so a Psum of 1000 with a PsumNds of 200 is written
    // out as 1200.
    return CurrencyId().isNull() ? QString() : Currency()->SumToPropis(false, Psum() + PsumNds());
}

// ---- TpdKassaInOutOrg

QString TpdKassaInOutOrg::GetSrcTgt()
{
    return OrgName();
}

double TpdKassaInOutOrg::GetLeaveDB()
{
    return GetMolRest(Dat(), MolSrcId(), CurrencyId());
}

const QMetaObject *TpdKassaInOutOrg::GetLineClass() const
{
    return &TpdKassaInOutOrgContract::staticMetaObject;
}

const QMetaObject *TpdKassaInOutOrgContract::moneyDocClass() const
{
    return &TpdKassaInOutOrg::staticMetaObject;
}

TObjectID OnlyServiceFolderBalanceArticle(TDMSession *session, TObjectID currencyId)
{
    // The list is owned here and freed on return; only the id outlives it, never an article
    // object.
    std::unique_ptr<TpdBalanceArticleList> accounts(
        TpdBalanceArticleList::CreateOfServiceFolders(session, &TpdBalanceArticle::staticMetaObject, currencyId));
    return accounts->Count() == 1 ? accounts->Item(0)->GetID() : TObjectID();
}

void RecalcPsumFromLines(TpdFinMoneyDoc *doc)
{
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    // The two directions are never netted: 500 in and 200 out give 500, and 0 in and 200 out give
    // 200. Incoming sums that cancel out to exactly 0 also fall through to the outgoing sum.
    const double in = lines->SumLinesPsumIn();
    doc->SetPsum(in != 0 ? in : lines->SumLinesPsumOut());
}

// ---- mappers

void TdmKassaDK::LoadFields(TPDObject *object)
{
    TdmFinMoneyDoc::LoadFields(object);
    auto *d = static_cast<TpdKassaDK *>(object);
    // With article 7 stored and 5 the only cash-service article, the inherited load leaves 5 here
    // through SetCurrencyId and this line puts 7 back. Moving it above the inherited call would
    // lose the stored value.
    d->SetBalanceArticleId(GetObjectID(QStringLiteral("balance_article_id")));
    d->SetBalanceArticleMolId(GetObjectID(QStringLiteral("balance_article_mol_id")));
}

void TdmKassaDK::SaveFields(TPDObject *object)
{
    TdmFinMoneyDoc::SaveFields(object);
    // The cast is valid because this mapper is registered only for TpdKassaDK and its descendant
    // TpdKassaDKOrder.
    auto *d = static_cast<TpdKassaDK *>(object);
    SetObjectID(QStringLiteral("balance_article_id"), d->BalanceArticleId());
    SetObjectID(QStringLiteral("balance_article_mol_id"), d->BalanceArticleMolId());
}

void TdmKassaDKContract::LoadFields(TPDObject *object)
{
    TdmFinMoneyDocContract::LoadFields(object);
    auto *l = static_cast<TpdKassaDKContract *>(object);
    l->SetBalanceArticleId(GetObjectID(QStringLiteral("balance_article_id")));
    l->SetMoneyControlId(GetObjectID(QStringLiteral("money_control_id")));
}

void TdmKassaDKContract::SaveFields(TPDObject *object)
{
    TdmFinMoneyDocContract::SaveFields(object);
    auto *l = static_cast<TpdKassaDKContract *>(object);
    SetObjectID(QStringLiteral("balance_article_id"), l->BalanceArticleId());
    SetObjectID(QStringLiteral("money_control_id"), l->MoneyControlId());
}

void RegisterFinanceCashClasses()
{
    // Classes that add no stored fields share the general mappers, and the printed order reuses
    // the debit/credit one because its extra properties are computed. A class that gains a column
    // needs a mapper of its own here.
    const struct
    {
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdFinKassa::staticMetaObject, "Зарплата", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdKassa::staticMetaObject, "Касса пост. выб. мол.", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdKassaDK::staticMetaObject, "Касса пост. выб. мол. (дебет/кредит)", &TdmKassaDK::staticMetaObject},
        {&TpdKassaDKContract::staticMetaObject, "Линия кассовых операций", &TdmKassaDKContract::staticMetaObject},
        {&TpdKassaDKOrder::staticMetaObject, "Касса пост. выб. мол. (дебет/кредит) для отчета",
         &TdmKassaDK::staticMetaObject},
        {&TpdKassaInOutOrg::staticMetaObject, "Касса пост. выб. орг.", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdKassaInOutOrgContract::staticMetaObject, "Линия по кассе пост. выб. орг.",
         &TdmFinMoneyDocContract::staticMetaObject},
        {&TpdFinMoneyDocPay::staticMetaObject, "Оплата документов", nullptr},
    };
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
