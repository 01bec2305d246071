// Exchange-rate difference documents.
#include "fin_kurs_razn.h"

#include "fin_contract.h"
#include "fin_pd_analytics.h"
#include "fin_pd_balance_article.h"
#include "fin_primary_doc.h"
#include "fin_rep_analysis.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/model/dmobject.h>

#include <memory>

namespace {

// Relies on the ownership chain: an item's parent is its list and the list's parent is the
// document. A null item, an item without a parent, or a list held by something else, such as the
// session, gives null, so callers have to test the result.
TpdFinKursRaznDoc *owningDoc(const TFWObject *item)
{
    const TFWObject *list = item ? item->Parent() : nullptr;
    return list ? qobject_cast<TpdFinKursRaznDoc *>(list->Parent()) : nullptr;
}

// Whether a reference id names a row (not 0, nor -1 for a dimension the balances do not carry);
// display texts are empty otherwise.
bool isSet(TObjectID id)
{
    return id.toInt() > 0;
}

// Builds the single bound parameter of a query. The name is given without the colon and has to
// match the placeholder in the where fragment, so "DOC_ID" serves ":DOC_ID".
const TBoundValues byId(const char *name, TObjectID id)
{
    return {{QString::fromLatin1(name), QVariant::fromValue(id)}};
}

} // namespace

// --- the lists -------------------------------------------------------------------------------------

TObjectID FinKursRaznJoin(TPDObject *item)
{
    // An empty id stands for two cases here: the item sits in no document's list, or the document
    // is not idle. In both nothing is marked as modified.
    TpdFinKursRaznDoc *doc = owningDoc(item);
    if (!doc || !doc->IsIdle())
        return TObjectID();
    doc->SetModified(true);
    return doc->GetID();
}

// The mapper is cast without a check, so itemClass has to be a class whose mapper derives from
// TdmFinKursRaznItem: the lines, currencies or accounts. The service's mapper derives from
// TSQLObject3 and does not fit here.
void TpdFinBaseLineList::LoadByDocId(TPDClass itemClass, TObjectID docId)
{
    auto *mapper = static_cast<TdmFinKursRaznItem *>(GetDMObject(Session(), itemClass, false));
    mapper->OpenByDocId(docId);
    Fill(itemClass, mapper);
    // Reading from the database is not a change by the user, so the list starts out unmodified.
    SetModified(false);
}

// One query serves the three child tables because each of them has the column
// fin_kurs_razn_doc_id; a new child table needs that column as well.
void TdmFinKursRaznItem::OpenByDocId(TObjectID docId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("fin_kurs_razn_doc_id = :DOC_ID")), byId("DOC_ID", docId));
}

// --- the items -------------------------------------------------------------------------------------

// The document of an item: the owning list's one when the item sits in such a list, else the
// one of the stored id, read on first use.
#define ZELMAR_KURS_RAZN_DOC(Class)                                                                                \
    TpdFinKursRaznDoc *Class::FinKursRaznDoc()                                                                     \
    {                                                                                                              \
        if (TpdFinKursRaznDoc *doc = owningDoc(this))                                                              \
            return doc;                                                                                            \
        return GetReference(m_doc, m_docId);                                                                       \
    }                                                                                                              \
    void Class::SetFinKursRaznDocId(TObjectID v) { SetReference(m_docId, m_doc, v); }

// The lines differ from the other two item classes in their id getter, FinKursRaznDocId, which is
// written out below and asks the owning document first.
ZELMAR_KURS_RAZN_DOC(TpdFinKursRaznLine)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, Currency, TpdCurrency, m_currencyId, m_currency)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, Contract, TpdContract, m_contractId, m_contract)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, Enclosure, TpdContract, m_enclosureId, m_enclosure)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, FinAnalitica, TpdFinAnalitica, m_finAnaliticaId, m_finAnalitica)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, Mol, TpdMol, m_molId, m_mol)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, PrimaryDocArticle, TpdPrimaryDocArticle, m_primaryDocArticleId,
                     m_primaryDocArticle)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, BalanceArticleSr, TpdBalanceArticle, m_balanceArticleSrId, m_balanceArticleSr)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznLine, BalanceArticleOb, TpdBalanceArticle, m_balanceArticleObId, m_balanceArticleOb)

ZELMAR_KURS_RAZN_DOC(TpdFinKursRaznDocCurr)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznDocCurr, Currency, TpdCurrency, m_currencyId, m_currency)
TObjectID TpdFinKursRaznDocCurr::FinKursRaznDocId() { return ReferenceID(m_docId, m_doc); }

// As for the currencies, the document id comes from the item's own reference and not from the
// owning list. That is why Save writes the document's id into the items before it saves them.
ZELMAR_KURS_RAZN_DOC(TpdFinKursRaznDocAccount)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznDocAccount, BalanceArticle, TpdBalanceArticle, m_balanceArticleId, m_balanceArticle)
TObjectID TpdFinKursRaznDocAccount::FinKursRaznDocId() { return ReferenceID(m_docId, m_doc); }

// A service row belongs to no document. It ties one balance article to two others, which
// GetServiceAccount hands to Calculate as the opposite side of a line.
ZELMAR_FIN_REFERENCE(TpdFinKursRaznService, BalanceArticle, TpdBalanceArticle, m_balanceArticleId, m_balanceArticle)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznService, BalanceArticleSr, TpdBalanceArticle, m_balanceArticleSrId,
                     m_balanceArticleSr)
ZELMAR_FIN_REFERENCE(TpdFinKursRaznService, BalanceArticleOb, TpdBalanceArticle, m_balanceArticleObId,
                     m_balanceArticleOb)
#undef ZELMAR_KURS_RAZN_DOC

TObjectID TpdFinKursRaznLine::FinKursRaznDocId() const
{
    // A document that has not been saved yet has no id; the line then answers with its stored one.
    if (TpdFinKursRaznDoc *doc = owningDoc(this))
        if (doc->HasID())
            return doc->GetID();
    return m_docId;
}

// The id is tested first, so Org() is called only for a positive id. The other text getters below
// follow the same pattern.
QString TpdFinKursRaznLine::OrgName()
{
    return isSet(OrgId()) ? Org()->Name() : QString();
}

QString TpdFinKursRaznLine::ContractName()
{
    return isSet(ContractId()) ? Contract()->GetFullInfo() : QString();
}

// An enclosure is itself a TpdContract, so its text is made in the same way as the contract's.
QString TpdFinKursRaznLine::EnclosureName()
{
    return isSet(EnclosureId()) ? Enclosure()->GetFullInfo() : QString();
}

QString TpdFinKursRaznLine::CurrencyKod()
{
    return isSet(CurrencyId()) ? Currency()->Kod() : QString();
}

// Calculate assigns no primary document article to the lines it makes.
QString TpdFinKursRaznLine::TypeLinePrDoc()
{
    return isSet(PrimaryDocArticleId()) ? PrimaryDocArticle()->ShortName() : QString();
}

// Gives the article's code, while the service's method of the same name gives the short name.
QString TpdFinKursRaznLine::BalArtSrName()
{
    return isSet(BalanceArticleSrId()) ? BalanceArticleSr()->Kod() : QString();
}

QString TpdFinKursRaznLine::BalArtObName()
{
    return isSet(BalanceArticleObId()) ? BalanceArticleOb()->Kod() : QString();
}

QString TpdFinKursRaznDocCurr::CurrencyKod()
{
    return isSet(CurrencyId()) ? Currency()->Kod() : QString();
}

QString TpdFinKursRaznDocCurr::CurrencyName()
{
    return isSet(CurrencyId()) ? Currency()->Name() : QString();
}

// An item outside a document's list falls back to the document of its stored id. The id is tested
// before that so that no document is looked up for 0; without a document the date is empty.
TDateTime TpdFinKursRaznDocCurr::DatAccount()
{
    TpdFinKursRaznDoc *doc = owningDoc(this);
    if (!doc && isSet(m_docId))
        doc = FinKursRaznDoc();
    return doc ? doc->DatAccount() : TDateTime();
}

QString TpdFinKursRaznDocAccount::BalanceArticleKod()
{
    return isSet(BalanceArticleId()) ? BalanceArticle()->Kod() : QString();
}

QString TpdFinKursRaznDocAccount::BalanceArticleName()
{
    return isSet(BalanceArticleId()) ? BalanceArticle()->Name() : QString();
}

QString TpdFinKursRaznService::BalArtName()
{
    return isSet(BalanceArticleId()) ? BalanceArticle()->ShortName() : QString();
}

QString TpdFinKursRaznService::BalArtKod()
{
    return isSet(BalanceArticleId()) ? BalanceArticle()->Kod() : QString();
}

QString TpdFinKursRaznService::TypeBalName()
{
    return isSet(BalanceArticleId()) ? BalanceArticle()->TypeBalName() : QString();
}

QString TpdFinKursRaznService::BalArtObName()
{
    return isSet(BalanceArticleObId()) ? BalanceArticleOb()->ShortName() : QString();
}

QString TpdFinKursRaznService::BalArtSrName()
{
    return isSet(BalanceArticleSrId()) ? BalanceArticleSr()->ShortName() : QString();
}

double TpdFinKursRaznDocCurr::Course()
{
    // The course is looked up once per item and then kept. The flag, not the value, tells whether
    // that has happened, so a course of 0 is not looked up again.
    if (m_courseRead)
        return m_course;
    const TDateTime date = DatAccount();
    // GetCourse gets the same first argument, 2, as in Calculate, so for the same date the item
    // shows the course the lines are computed with. Without a currency m_course keeps the value it
    // had.
    if (!CurrencyId().isNull())
        m_course = Currency()->GetCourse(2, date);
    m_courseRead = true;
    return m_course;
}

// Returns an object even when the article has no service row; it then has no id, which is what
// callers test. If there are several rows, the first one fetched is taken. The caller owns the
// result.
TpdFinKursRaznService *TpdFinKursRaznService::CreateByBalanceArticle(TFWObject *owner, TObjectID balanceArticleId)
{
    std::unique_ptr<TpdFinKursRaznService> service(new TpdFinKursRaznService(owner));
    auto *mapper = static_cast<TdmFinKursRaznService *>(
        ::GetDMObject(service->GetSession(), &TpdFinKursRaznService::staticMetaObject, false));
    mapper->OpenByBalanceArticle(balanceArticleId);
    if (mapper->HasRows())
        mapper->FetchNext(service.get());
    return service.release();
}

void TdmFinKursRaznService::OpenByBalanceArticle(TObjectID balanceArticleId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("balance_article_id = :ARTICLE_ID")),
              byId("ARTICLE_ID", balanceArticleId));
}

// --- the document ----------------------------------------------------------------------------------

template<class TList>
TList *TpdFinKursRaznDoc::list(TList *&field, TPDClass itemClass)
{
    // The list is made on first use. A document with an id reads its stored items at that moment,
    // while one without an id starts with an empty list. A null itemClass leaves the list's own
    // item class in place.
    if (!field) {
        field = new TList(this);
        if (itemClass)
            field->SetPDClass(itemClass);
        if (HasID()) {
            // The earlier value is put back instead of false, so that a list first asked for while
            // the document itself is loading does not end that state too soon.
            const bool wasLoading = Loading;
            Loading = true;
            field->LoadByDocId(field->PDClass(), GetID());
            Loading = wasLoading;
        }
    }
    return field;
}

TpdFinKursRaznLineList *TpdFinKursRaznDoc::GetLines()
{
    return list(m_lines, KursRaznLineClass());
}

// Frees the lines in memory and makes no request to delete stored rows. The next GetLines reads
// them again if the document has an id. Pointers to the list or its lines are invalid afterwards,
// and Save passes over a dropped list.
void TpdFinKursRaznDoc::DropLines()
{
    delete m_lines;
    m_lines = nullptr;
}

TpdFinKursRaznDocCurrList *TpdFinKursRaznDoc::GetCurrencies()
{
    return list(m_currencies);
}

TpdFinKursRaznDocAccountList *TpdFinKursRaznDoc::GetAccounts()
{
    return list(m_accounts);
}

// Replaces the list with one item per row of the currency table; the condition 1 = 1 lets every
// row through. The list is created directly and not through GetCurrencies, so stored items are not
// read into it.
void TpdFinKursRaznDoc::ResetCurrencies()
{
    delete m_currencies;
    m_currencies = new TpdFinKursRaznDocCurrList(this);
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(GetSession(), &TpdCurrency::staticMetaObject, false));
    OpenBound(mapper, SelectWhere(mapper, QStringLiteral("1 = 1")), {});
    // This list is temporary and goes away on return; the new items take over just the currency
    // ids.
    std::unique_ptr<TPDList> all(new TPDList(GetSession()));
    all->Fill(&TpdCurrency::staticMetaObject, mapper);
    for (int i = 0; i < all->Count(); ++i) {
        // The item joins the list by being given it as owner, so there is no separate call to add
        // it. Calculate relies on the same for its lines.
        auto *item = new TpdFinKursRaznDocCurr(m_currencies);
        item->SetCurrencyId(all->Item(i)->GetID());
    }
    SetModified(true);
}

// Works like ResetCurrencies, with the balance articles chosen by CreateNotInWithKR as the source.
void TpdFinKursRaznDoc::ResetAccounts()
{
    delete m_accounts;
    m_accounts = new TpdFinKursRaznDocAccountList(this);
    std::unique_ptr<TpdBalanceArticleList> chart(TpdBalanceArticleList::CreateNotInWithKR(GetSession(), QString()));
    for (int i = 0; i < chart->Count(); ++i) {
        auto *item = new TpdFinKursRaznDocAccount(m_accounts);
        item->SetBalanceArticleId(chart->Item(i)->GetID());
    }
    SetModified(true);
}

// Kind 1 gives the service row's Sr article and kind 2 its Ob article. Another kind, or an article
// without a service row, gives an empty id, on which Calculate drops the line.
TObjectID TpdFinKursRaznDoc::GetServiceAccount(int kind, TObjectID accountId)
{
    std::unique_ptr<TpdFinKursRaznService> service(TpdFinKursRaznService::CreateByBalanceArticle(GetSession(), accountId));
    if (!service->HasID())
        return TObjectID();
    return kind == 1 ? service->BalanceArticleSrId() : kind == 2 ? service->BalanceArticleObId() : TObjectID();
}

// Adds the differences with their signs, so 50 and -20 give 30; an empty list gives 0. The list
// itself must not be null.
double TpdFinKursRaznDoc::SumKursRazn(TpdFinKursRaznLineList *lines)
{
    double sum = 0;
    for (int i = 0; i < lines->Count(); ++i)
        sum += lines->ItemAt(i)->PsumNdeKursRazn();
    return sum;
}

// Goes through each pair of the document's currencies and accounts and turns every balance row
// found into a line, provided its difference is not 0 and both of its articles are known. New
// lines are added to those GetLines already holds, and Save is what writes them.
void TpdFinKursRaznDoc::Calculate()
{
    // Needed just for RoundSum, which rounds each revalued sum by the rules of this currency.
    std::unique_ptr<TpdCurrency> nde(new TpdCurrency(GetSession()));
    const TObjectID ndeId = GetNdeCurrencyID(GetSession());
    if (!ndeId.isNull())
        nde->Load(ndeId);
    // For a revaluation day of 31 March this is 1 April. The time of day is cut off first, so the
    // result does not depend on it.
    const TDateTime begin = TDateTime::fromDate(m_datAccount.toDate().addDays(1));
    TpdFinKursRaznLineList *lines = GetLines();
    TpdFinKursRaznDocCurrList *currencies = GetCurrencies();
    TpdFinKursRaznDocAccountList *accounts = GetAccounts();
    for (int c = 0; c < currencies->Count(); ++c) {
        TpdFinKursRaznDocCurr *curr = currencies->ItemAt(c);
        // Loaded once per currency and shared by all its accounts and rows, as the course depends
        // on the currency and the date alone.
        std::unique_ptr<TpdCurrency> currency(new TpdCurrency(GetSession()));
        currency->Load(curr->CurrencyId());
        // Each pair costs one analysis query: 3 currencies and 40 accounts make 120 of them.
        for (int a = 0; a < accounts->Count(); ++a) {
            const TObjectID account = accounts->ItemAt(a)->BalanceArticleId();
            // Begin after end: the balances at the end of the revaluation day, no turnovers.
            std::unique_ptr<TpdRepAnalysisList> analysis(TpdRepAnalysisList::CreateAnalysis(
                GetSession(), QString(), begin, m_datAccount, account, curr->CurrencyId()));
            for (int r = 0; r < analysis->Count(); ++r) {
                TpdRepAnalysis *row = analysis->ItemAt(r);
                // The line is in the list from here on, so a line that turns out not to be wanted
                // has to be deleted below and not merely skipped.
                auto *line = new TpdFinKursRaznLine(lines);
                line->SetDat(m_datAccount);
                line->SetCurrencyId(row->CurrencyID());
                line->SetOrgId(row->OrgID());
                line->SetContractId(row->ContractID());
                line->SetEnclosureId(row->EnclosureID());
                line->SetFinAnaliticaId(row->FinAnaliticaID());
                line->SetMolId(row->MolID());
                const double snd = row->SND(), snc = row->SNC(), sndNde = row->SNDNDE(), sncNde = row->SNCNDE();
                // Both sides are added as they are, without a sign for the side. Which side the
                // balance was on is expressed later by the choice between the Sr and Ob articles.
                line->SetPsumCurrPrev(snd + snc);
                // With snd = 100 and sncNde = 500, the other two being 0, the product snd * sncNde
                // is not 0 and the previous value becomes -500. If the new value is 900, the
                // difference is 900 - (-500) = 1400. With the 500 in sndNde it would be 900 - 500
                // = 400.
                double ndePrev = sndNde + sncNde;
                // The currency and the national balance on opposite sides.
                if (snc * sndNde != 0 || snd * sncNde != 0)
                    ndePrev = -ndePrev;
                line->SetPsumNdePrev(ndePrev);
                line->SetKurs(currency->GetCourse(2, m_datAccount));
                line->SetPsumNdeNew(nde->RoundSum(ConvertSum(GetSession(), line->PsumCurrPrev(), line->Kurs(), 1)));
                line->SetPsumNdeKursRazn(line->PsumNdeNew() - line->PsumNdePrev());
                // A balance whose value does not change needs no line. The continue is essential,
                // since the code below would otherwise use the deleted line.
                if (line->PsumNdeKursRazn() == 0) {
                    delete line;
                    continue;
                }
                // The account takes the side of its balance and the service row supplies the
                // other, crosswise. Let the account be 50 and its service row hold Sr 70 and Ob
                // 80: a balance in snd gives Sr 50 and Ob 70, a balance in snc gives Sr 80 and Ob
                // 50. When the currency sums add up to 0, the national balance decides. A negative
                // difference does not swap the articles; the sign stays in the sum.
                if (snd != 0 || (snd + snc == 0 && sndNde != 0)) {
                    line->SetBalanceArticleSrId(account);
                    line->SetBalanceArticleObId(GetServiceAccount(1, account));
                } else if (snc != 0 || (snd + snc == 0 && sncNde != 0)) {
                    line->SetBalanceArticleObId(account);
                    line->SetBalanceArticleSrId(GetServiceAccount(2, account));
                }
                // Happens when the account has no service row or the row lacks the needed article.
                // Such a difference gets no line and so is not part of SumKursRazn either.
                if (line->BalanceArticleSrId().isNull() || line->BalanceArticleObId().isNull())
                    delete line;
            }
        }
    }
}

void TpdFinKursRaznDoc::Save()
{
    // The document is saved before its items, because they need its id.
    TpdFlowDoc::Save();
    for (TpdFinBaseLineList *items : {static_cast<TpdFinBaseLineList *>(m_lines),
                                      static_cast<TpdFinBaseLineList *>(m_currencies),
                                      static_cast<TpdFinBaseLineList *>(m_accounts)}) {
        // A null list was not asked for, or was dropped, and so has nothing to save.
        if (!items)
            continue;
        // The base list knows its items by their common type, so the id is set through the
        // property name. The name must match the declared property exactly: with an undeclared one
        // Qt would merely add a dynamic property, and the id would not reach the item.
        for (int i = 0; i < items->Count(); ++i)
            items->Item(i)->setProperty("FinKursRaznDocId", QVariant::fromValue(GetID()));
        items->SaveAll();
    }
}

// The getters read lists that are not in memory yet, so stored items are found even if nobody has
// looked at them. Items go before the document because their rows refer to its id.
void TpdFinKursRaznDoc::Delete()
{
    GetAccounts()->DeleteAllAndSave();
    GetCurrencies()->DeleteAllAndSave();
    GetLines()->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

TpdFinKursRaznDocList *TpdFinKursRaznDocList::CreateByPeriodWhere(TFWObject *owner, const QString &where)
{
    std::unique_ptr<TpdFinKursRaznDocList> list(new TpdFinKursRaznDocList(owner));
    TDateTime begin = GetDateWPeriodBegin(list->Session());
    TDateTime end = GetDateWPeriodEnd(list->Session());
    // An unset limit of the working period is replaced by a far date, so the same between
    // condition also serves a period open at one or both ends.
    if (begin.value <= 0)
        begin = TDateTime::fromDate(QDate(1000, 1, 1));
    if (end.value <= 0)
        end = TDateTime::fromDate(QDate(3000, 1, 1));
    auto *mapper = static_cast<TdmFinKursRaznDoc *>(
        ::GetDMObject(list->Session(), &TpdFinKursRaznDoc::staticMetaObject, false));
    mapper->OpenByPeriodWhere(begin, end, where);
    list->Fill(&TpdFinKursRaznDoc::staticMetaObject, mapper);
    list->SetModified(false);
    return list.release();
}

// Both limits belong to the period. The extra condition is optional; a blank one is ignored.
void TdmFinKursRaznDoc::OpenByPeriodWhere(TDateTime begin, TDateTime end, const QString &where)
{
    QString condition = QStringLiteral("dat between :DAT_BEGIN and :DAT_END");
    // The brackets keep an "or" inside the fragment from bypassing the period: without them "num =
    // 1 or num = 2" would also return documents numbered 2 from other periods.
    if (!where.trimmed().isEmpty())
        condition += QStringLiteral(" and (") + where + u')';
    OpenBound(this, SelectWhere(this, condition),
              {{QStringLiteral("DAT_BEGIN"), QVariant::fromValue(begin)},
               {QStringLiteral("DAT_END"), QVariant::fromValue(end)}});
}

// --- the mappers -----------------------------------------------------------------------------------

TdmFinKursRaznDoc::TdmFinKursRaznDoc(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdFinKursRaznDoc::staticMetaObject;
    AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    // The column name differs from the property here: DatAccount, the revaluation day, is stored
    // in dat_pereshet.
    AddField(c, QStringLiteral("DatAccount"), QStringLiteral("dat_pereshet"));
    AddField(c, QStringLiteral("ProcessStatusId"), QStringLiteral("status_id"));
    AddField(c, QStringLiteral("FlowProcessInId"), QStringLiteral("flow_proces_in_id"));
}

namespace {

// Shared by the mappers of the lines, currencies, accounts and service rows; the document's mapper
// does not call it.
void addStamps(TSQLObject3 *mapper, const QMetaObject *c)
{
    mapper->AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    mapper->AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

} // namespace

TdmFinKursRaznLine::TdmFinKursRaznLine(TDMSession *session)
    : TdmFinKursRaznItem(session)
{
    const QMetaObject *c = &TpdFinKursRaznLine::staticMetaObject;
    addStamps(this, c);
    // Each pair holds the property name first and the column second. A new stored property of the
    // line needs an entry here or an AddField call of its own.
    const char *const columns[][2] = {
        {"Dat", "dat"},
        {"FinKursRaznDocId", "fin_kurs_razn_doc_id"},
        {"CurrencyId", "currency_id"},
        {"OrgId", "org_id"},
        {"ContractId", "contract_id"},
        {"EnclosureId", "enclosure_id"},
        {"FinAnaliticaId", "fin_analitica_id"},
        {"MolId", "mol_id"},
        {"PrimaryDocArticleId", "primary_doc_article_id"},
        {"Kurs", "kurs"},
        {"PsumCurrPrev", "psum_curr_prev"},
        {"PsumNdePrev", "psum_nde_prev"},
        {"PsumNdeNew", "psum_nde_new"},
        {"PsumNdeKursRazn", "psum_nde_kurs_razn"},
        {"BalanceArticleSrId", "balance_article_sr_id"},
        {"BalanceArticleObId", "balance_article_ob_id"},
    };
    for (const auto &col : columns)
        AddField(c, QString::fromLatin1(col[0]), QString::fromLatin1(col[1]));
    // The balance mark is a whole number of five digits.
    AddField(c, QStringLiteral("PrBalance"), QStringLiteral("pr_balance"), QString(), 5);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 250);
}

TdmFinKursRaznDocCurr::TdmFinKursRaznDocCurr(TDMSession *session)
    : TdmFinKursRaznItem(session)
{
    const QMetaObject *c = &TpdFinKursRaznDocCurr::staticMetaObject;
    addStamps(this, c);
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"));
    // This mapping stores the id that Save sets and fills the column by which OpenByDocId finds
    // the items again.
    AddField(c, QStringLiteral("FinKursRaznDocId"), QStringLiteral("fin_kurs_razn_doc_id"));
}

TdmFinKursRaznDocAccount::TdmFinKursRaznDocAccount(TDMSession *session)
    : TdmFinKursRaznItem(session)
{
    const QMetaObject *c = &TpdFinKursRaznDocAccount::staticMetaObject;
    addStamps(this, c);
    AddField(c, QStringLiteral("BalanceArticleId"), QStringLiteral("balance_article_id"));
    AddField(c, QStringLiteral("FinKursRaznDocId"), QStringLiteral("fin_kurs_razn_doc_id"));
}

// Derives from TSQLObject3 directly because the table has no document column; its rows are found
// by balance_article_id through OpenByBalanceArticle.
TdmFinKursRaznService::TdmFinKursRaznService(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinKursRaznService::staticMetaObject;
    addStamps(this, c);
    AddField(c, QStringLiteral("BalanceArticleId"), QStringLiteral("balance_article_id"));
    AddField(c, QStringLiteral("BalanceArticleSrId"), QStringLiteral("balance_article_sr_id"));
    AddField(c, QStringLiteral("BalanceArticleObId"), QStringLiteral("balance_article_ob_id"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 250);
    AddField(c, QStringLiteral("PrAnalit"), QStringLiteral("pr_analit"));
}
