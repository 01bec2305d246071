// The account analysis.
#include "fin_rep_analysis.h"

#include "fin_balance.h"
#include "fin_contract.h"
#include "fin_pd_analytics.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_saldo.h"

#include <core/base/fw_ids.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <QMap>

#include <array>
#include <memory>

namespace {

// Stands for a dimension that was looked at and found empty, as distinct from a null id. On the
// row's currency, for instance, null means all currencies together.
const TObjectID NoDimension = TObjectID::fromInt(-1);

bool isMissing(TObjectID id)
{
    return id == NoDimension;
}

TObjectID asDimension(TObjectID id)
{
    return id.isNull() ? NoDimension : id;
}

// The six dimension ids of a row, as keys: financial article, organisation, contract,
// enclosure, analytics item, accountable person.
using TDimensions = std::array<qint64, 6>;

// The order of the six ids is a contract: the overload for TpdBalance must use the same one, and
// build() reads them back by position. If the two differed, turnover would miss its row and be
// dropped. Maps with this key sort by the first id, then the second, and so on.
TDimensions dimensionsOf(TpdSaldo *s)
{
    return {s->FinArticleID().toInt(), s->OrgID().toInt(), s->ContractID().toInt(), s->EnclosureID().toInt(),
            s->FinAnaliticaID().toInt(), s->MolID().toInt()};
}

TDimensions dimensionsOf(TpdBalance *b)
{
    return {b->PostingFinArticleID().toInt(), b->OrgID().toInt(), b->PostingContractID().toInt(),
            b->EnclosureID().toInt(), b->FinAnaliticaId().toInt(), b->MolID().toInt()};
}

// The zero defaults matter: a combination without an opening balance is looked up as a default
// TTotals and so opens at zero.
struct TTotals
{
    double sum = 0, nde = 0;
};

QMap<TDimensions, TTotals> totalsOf(TpdSaldoList *list)
{
    QMap<TDimensions, TTotals> totals;
    for (int i = 0; i < list->Count(); ++i) {
        auto *s = static_cast<TpdSaldo *>(list->Item(i));
        // The subscript creates a zero entry on first use, so records with equal dimensions add
        // up: 100 and 50 give 150. This happens, for example, when the records differ only in
        // currency.
        TTotals &t = totals[dimensionsOf(s)];
        t.sum += s->Saldo();
        t.nde += s->SaldoNde();
    }
    return totals;
}

// Joins two SQL conditions, either of which may be missing. The brackets keep an "or" inside one
// part from escaping: "a=1 or b=2" with "c=3" becomes "(a=1 or b=2) and (c=3)".
QString joined(const QString &a, const QString &b)
{
    if (a.trimmed().isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return u'(' + a + QStringLiteral(") and (") + b + u')';
}

} // namespace

// Kind 1 keeps x with its sign, kind 2 has no debit side, and any other kind shows only
// non-negative amounts. So -30 gives -30, 0 and 0 in turn.
double FinDebitPart(double kind, double x)
{
    switch (int(kind)) {
    case 1:
        return x;
    case 2:
        return 0;
    default:
        return x >= 0 ? x : 0;
    }
}

// The mirror of FinDebitPart(): kind 2 keeps the sign and kind 1 gives zero. For other kinds x
// must already be signed so that a credit is positive, as a negative one yields zero.
double FinCreditPart(double kind, double x)
{
    switch (int(kind)) {
    case 2:
        return x;
    case 1:
        return 0;
    default:
        return x >= 0 ? x : 0;
    }
}

// --- a row -----------------------------------------------------------------------------------------

TpdRepAnalysis::TpdRepAnalysis(TFWObject *owner)
    : TPDObject(owner)
{
    m_lines = new TpdRepAnalysisLineList(this);
}

void TpdRepAnalysis::SetArticleID(TObjectID v)
{
    SetReference(m_articleId, m_article, v);
}

TpdBalanceArticle *TpdRepAnalysis::Article()
{
    return GetReference(m_article, m_articleId);
}

QString TpdRepAnalysis::ArticleName()
{
    // Both forms of a missing article are tested first, so that Article() is not asked to resolve
    // the -1 id.
    return m_articleId.isNull() || isMissing(m_articleId) ? QStringLiteral("Счет не указан") : Article()->Name();
}

QString TpdRepAnalysis::CurrencyKod()
{
    // A row totalled over all currencies has a null currency id and shows a blank instead of a
    // code.
    return m_currencyId.isNull() ? QStringLiteral(" ") : GetReference(m_currency, m_currencyId)->Kod();
}

// This text and the other dimension names are also sort keys in build(), so changing the wording
// can change the order of the rows.
QString TpdRepAnalysis::OrgName()
{
    return dimensionText(m_org, m_orgId, "Организация не указана", [](TpdOrg *o) { return o->Name(); });
}

QString TpdRepAnalysis::ContractInfo()
{
    return dimensionText(m_contract, m_contractId, "Договор не указан", [](TpdContract *c) { return c->GetFullInfo(); });
}

QString TpdRepAnalysis::EnclosureInfo()
{
    return dimensionText(m_enclosure, m_enclosureId, "Приложение не указано",
                         [](TpdContract *c) { return c->GetFullInfo(); });
}

QString TpdRepAnalysis::FinArticleName()
{
    return dimensionText(m_finArticle, m_finArticleId, "Фин. статья не указана",
                         [](TpdArticle *a) { return a->ShortName(); });
}

QString TpdRepAnalysis::FinAnaliticaName()
{
    return dimensionText(m_finAnalitica, m_finAnaliticaId, "Фин. аналитика не указана",
                         [](TpdFinAnalitica *a) { return a->Name(); });
}

QString TpdRepAnalysis::MolName()
{
    return dimensionText(m_mol, m_molId, "Мол не указан", [](TpdMol *m) { return m->GetName(); });
}

// The two sides are kept separately and not netted, because how they combine depends on the kind
// of account.
void TpdRepAnalysis::SetOpening(double d0, double c0, double d0Nde, double c0Nde)
{
    m_d0 = d0;
    m_c0 = c0;
    m_d0Nde = d0Nde;
    m_c0Nde = c0Nde;
}

// Takes the getter as a member pointer, so one loop serves any column of the lines. A row without
// lines sums to zero.
double TpdRepAnalysis::sumOfLines(double (TpdRepAnalysisLine::*value)() const) const
{
    double sum = 0;
    for (int i = 0; i < m_lines->Count(); ++i)
        sum += (m_lines->ItemAt(i)->*value)();
    return sum;
}

// Searching first gathers all turnover with the same corresponding article on one line. If none
// matches, a first line still without a code is taken over before a new one is made. After build()
// adds its blank line, code "51" fills that line and "60" appends a second.
TpdRepAnalysisLine *TpdRepAnalysis::LineFor(const QString &corArticleKod)
{
    for (int i = 0; i < m_lines->Count(); ++i)
        if (m_lines->ItemAt(i)->CorArticleKod() == corArticleKod)
            return m_lines->ItemAt(i);
    TpdRepAnalysisLine *line = nullptr;
    if (m_lines->Count() > 0 && m_lines->ItemAt(0)->CorArticleKod().isEmpty())
        line = m_lines->ItemAt(0);
    else
        line = new TpdRepAnalysisLine(m_lines);
    line->SetCorArticleKod(corArticleKod);
    return line;
}

bool TpdRepAnalysis::IsEmptyRow() const
{
    // National sums are tested along with the currency ones, because a row over all currencies has
    // zero opening and turnover in the currency columns. The comparison is exact, so even a tiny
    // remainder keeps the row.
    const double values[] = {SND(), SNC(), SKD(), SKC(), OD(), OC(),
                             SNDNDE(), SNCNDE(), SKDNDE(), SKCNDE(), ODNDE(), OCNDE()};
    for (double v : values)
        if (v != 0)
            return false;
    for (int i = 0; i < m_lines->Count(); ++i)
        if (m_lines->ItemAt(i)->IsZero())
            return true;
    return false;
}

// --- the analysis ----------------------------------------------------------------------------------

TpdRepAnalysisList::TpdRepAnalysisList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdRepAnalysis::staticMetaObject);
}

// Defined here, where TpdBalanceArticle is a complete type and the pointer held in m_article can
// delete it.
TpdRepAnalysisList::~TpdRepAnalysisList() = default;

// Loaded on first use and then cached, so m_articleId must be set before the first call; a later
// change would not be noticed. Without an id the result is a blank article.
TpdBalanceArticle *TpdRepAnalysisList::Article()
{
    if (!m_article) {
        m_article.reset(new TpdBalanceArticle(Session()));
        if (!m_articleId.isNull())
            m_article->Load(m_articleId);
    }
    return m_article.get();
}

// Builds a condition that keeps postings whose primary document names the current sub-division's
// organisation in either of its two organisation columns. The result is empty, meaning no limit,
// when there is no sub-division or it has no organisation.
QString TpdRepAnalysisList::pdrCondition()
{
    TpdPdr *pdr = GetCurrentPdr(Session());
    if (!pdr || !pdr->HasID() || pdr->GetOrgId().isNull())
        return QString();
    // The organisation of the sub-division, not the sub-division's own id: the documents name
    // organisations. The id comes from the database and goes in as a number.
    const QString org = IDToStr(pdr->GetOrgId());
    return QStringLiteral("primary_doc_detail_id in (select d.primary_doc_detail_id from fin_primary_doc_detail d, "
                          "fin_primary_doc p where p.primary_doc_id = d.primary_doc_id and (p.org_rec_id = ")
        + org + QStringLiteral(" or p.org_sup_id = ") + org + QStringLiteral("))");
}

TpdRepAnalysisList *TpdRepAnalysisList::CreateAnalysis(TFWObject *owner, const QString &where, TDateTime begin,
                                                       TDateTime end, TObjectID articleId, TObjectID currencyId)
{
    std::unique_ptr<TpdRepAnalysisList> list(new TpdRepAnalysisList(owner));
    // The period, article and currency have to be in place before build(), which reads them from
    // the members.
    list->m_where = where;
    list->m_begin = begin;
    list->m_end = end;
    list->m_articleId = articleId;
    list->m_currencyId = currencyId;
    list->build();
    return list.release();
}

void TpdRepAnalysisList::build()
{
    // A null currency asks for all currencies together; then only the national sums are filled.
    const bool oneCurrency = !m_currencyId.isNull();
    // The sub-division's condition limits the opening balances too, so that opening plus
    // turnover is the closing balance.
    m_where = joined(m_where, pdrCondition());
    TSaldoParam param;
    param.Dat = m_begin;
    param.BalanceArticleID = m_articleId;
    param.CurrencyID = m_currencyId;
    param.ByOrg = ByOrg;
    param.ByArticle = ByFinArticle;
    param.ByAnalitica = ByFinAnalitica;
    param.ByMol = ByMol;
    param.OrgIDs = OrgList;
    param.ArticleIDs = FinArticleList;
    // Bracketed so it can be combined with other conditions. A blank condition becomes an empty
    // string, not a pair of empty brackets.
    param.Where = m_where.trimmed().isEmpty() ? QString() : u'(' + m_where + u')';
    std::unique_ptr<TpdSaldoList> debit(TpdSaldoList::CreateDebit(Session(), param));
    std::unique_ptr<TpdSaldoList> credit(TpdSaldoList::CreateCredit(Session(), param));
    // The same filters are used again with only the date moved. The day after the end takes in the
    // last day's turnover: for 1 to 31 March the opening is asked at 1 March and the closing at 1
    // April.
    param.Dat = TDateTime::fromDate(m_end.toDate().addDays(1));
    std::unique_ptr<TpdSaldoList> closing(TpdSaldoList::CreateBoth(Session(), param));

    const double kind = Article()->TypeBal();
    // The closing balances decide which rows exist. When there are none, turnover is not read at
    // all and the blank row below is the result.
    if (closing->Count() > 0) {
        const QMap<TDimensions, TTotals> d0 = totalsOf(debit.get());
        const QMap<TDimensions, TTotals> c0 = totalsOf(credit.get());
        // One row per combination of the six dimensions, in their order.
        QMap<TDimensions, TpdRepAnalysis *> rows;
        // Collapses repeated combinations to one key each. The last currency seen wins, which does
        // no harm because it is used only when a single currency was asked for.
        QMap<TDimensions, TObjectID> currencies;
        for (int i = 0; i < closing->Count(); ++i) {
            auto *s = static_cast<TpdSaldo *>(closing->Item(i));
            currencies.insert(dimensionsOf(s), s->CurrencyID());
        }
        for (auto it = currencies.cbegin(); it != currencies.cend(); ++it) {
            const TDimensions &k = it.key();
            // Passing the list as owner also puts the row in it; the map only borrows the pointer
            // to find the row again.
            auto *row = new TpdRepAnalysis(this);
            row->SetFinArticleID(asDimension(TObjectID::fromInt(k[0])));
            row->SetOrgID(asDimension(TObjectID::fromInt(k[1])));
            row->SetContractID(asDimension(TObjectID::fromInt(k[2])));
            row->SetEnclosureID(asDimension(TObjectID::fromInt(k[3])));
            row->SetFinAnaliticaID(asDimension(TObjectID::fromInt(k[4])));
            row->SetMolID(asDimension(TObjectID::fromInt(k[5])));
            row->SetCurrencyID(oneCurrency ? it.value() : TObjectID());
            row->SetArticleID(m_articleId);
            row->SetArticleType(kind);
            row->SetDat(m_begin);
            // Gives the row a line even if no turnover follows. LineFor() reuses it for the first
            // corresponding article.
            new TpdRepAnalysisLine(row->Lines());
            // The raw side sums; over every currency only the national sums mean anything.
            const TTotals d = d0.value(k), c = c0.value(k);
            row->SetOpening(oneCurrency ? d.sum : 0, oneCurrency ? c.sum : 0, d.nde, c.nde);
            rows.insert(k, row);
        }

        // The end date goes in unshifted here, unlike the date of the closing balances, because
        // this call takes a period and not a balance date.
        std::unique_ptr<TpdBalanceList> records(TpdBalanceList::CreateByArticle(
            Session(), m_begin, m_end, m_articleId, m_currencyId, OrgList, FinArticleList, m_where));
        // In the order of the dimensions and of the corresponding article, which orders the lines.
        records->Sort(QStringLiteral("FinArticleID;OrgID;ContractID;EnclosureID;FinAnaliticaId;MolID;CurrencyID;"
                                     "BalanceArticleCorID"),
                      false);
        for (int i = 0; i < records->Count(); ++i) {
            TpdBalance *b = records->ItemAt(i);
            // A combination without a closing balance has no row, so the lookup gives null and the
            // record is skipped.
            TpdRepAnalysis *row = rows.value(dimensionsOf(b));
            if (!row)
                continue;
            TpdBalanceArticle *cor = b->BalanceArticleCorID().isNull() ? nullptr : b->BalanceArticleCor();
            TpdRepAnalysisLine *line = row->LineFor(cor ? cor->Kod() : QString());
            // The raw sums of the article's sides: a debit adds to OD, a credit to OC.
            const bool onDebit = b->BalanceArticleSrID() == m_articleId;
            const bool onCredit = b->BalanceArticleObID() == m_articleId;
            if (onDebit)
                line->SetODNDE(line->ODNDE() + b->PSumSrNde());
            if (onCredit)
                line->SetOCNDE(line->OCNDE() + b->PSumObNde());
            // Amounts in different currencies cannot be added, so without a chosen currency these
            // columns are left alone.
            if (oneCurrency) {
                if (onDebit)
                    line->SetOD(line->OD() + b->PSumSr());
                if (onCredit)
                    line->SetOC(line->OC() + b->PSumOb());
            }
        }
        // Until now the rows followed the ids; this puts them in the order of the texts the reader
        // sees.
        Sort(QStringLiteral("FinArticleName;OrgName;ContractInfo;EnclosureInfo;FinAnaliticaName;MolName;CurrencyKod"),
             false);
        // Runs backwards so that a deletion does not shift rows still to be checked. The map may
        // point to deleted rows from here on and must not be used again.
        for (int i = Count() - 1; i >= 0; --i)
            if (ItemAt(i)->IsEmptyRow())
                DeleteAt(i);
    }
    // Guarantees at least one row with one line, so an empty result still carries the article, its
    // kind and the start date.
    if (Count() == 0) {
        auto *row = new TpdRepAnalysis(this);
        row->SetArticleID(m_articleId);
        row->SetArticleType(kind);
        row->SetDat(m_begin);
        new TpdRepAnalysisLine(row->Lines());
    }
    // Filling the rows is not an edit by the user, so the finished list starts out unmodified.
    SetModified(false);
}

// --- the card --------------------------------------------------------------------------------------

double TpdRepAnalysisKart::signedOpening(double d, double c) const
{
    // Kinds 1 and 2 keep the sign, so a balance on the unusual side is negative; other kinds give
    // the absolute difference. With debit 30 and credit 50 the results are -20, 20 and 20.
    switch (kind()) {
    case 1:
        return d - c;
    case 2:
        return c - d;
    default:
        return d - c >= 0 ? d - c : c - d;
    }
}

QString TpdRepAnalysisKart::SNTYPE() const
{
    switch (kind()) {
    case 1:
        return QStringLiteral("Д");
    case 2:
        return QStringLiteral("К");
    default:
        // For other kinds the letter supplies the side that signedOpening() drops. It is decided
        // by the national sums, which exist even without a single currency. Equal sides count as
        // debit.
        return SNDNDE - SNCNDE >= 0 ? QStringLiteral("Д") : QStringLiteral("К");
    }
}

// Picks one figure from two sides already worked out, without netting them. For other kinds a
// non-zero debit wins: 0 and 40 give 40, and 25 and 0 give 25.
double TpdRepAnalysisKart::closing(double d, double c) const
{
    switch (kind()) {
    case 1:
        return d;
    case 2:
        return c;
    default:
        return d != 0 ? d : c;
    }
}

QString TpdRepAnalysisKart::SKTYPE() const
{
    switch (kind()) {
    case 1:
        return QStringLiteral("Д");
    case 2:
        return QStringLiteral("К");
    default:
        // Follows the same choice as closing(), but on the national debit. A zero debit gives the
        // credit letter, even when the credit is zero too.
        return SKDNDE() != 0 ? QStringLiteral("Д") : QStringLiteral("К");
    }
}
