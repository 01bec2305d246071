// The accounting entry and its balance list.
#include "wire.h"

#include "wire_period.h"

#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_spravka.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <QStringList>

#include <memory>

// Holds one accounting entry and fills in its dependent fields while a certificate entry is being
// edited. A changed account brings its dictionaries into the five analytic slots of its side, then
// items from the certificate's previous entry; a changed currency brings the rate, and a changed
// rate or sum brings the national sum. The certificate has to be set before these fields, since
// the setters look at it at that moment and do not catch up later. CreateOstList stands apart: it
// turns an account, a currency and a date into query parameters and returns balances as a list of
// entries.
TpdWire::TpdWire(TFWObject *owner)
    : TpdFlowLineCur(owner)
{ }

const QMetaObject *TpdWire::DocClass() const
{
    return &TpdFinSpravkaDoc::staticMetaObject;
}

bool TpdWire::fillsItself() const
{
    return IsIdle() && !m_spravkaDocId.isNull();
}

// --- accounts and analytics -----------------------------------------------------------------------

TObjectID TpdWire::dtID()
{
    m_dtId = PDObjectID(m_dt, m_dtId);
    return m_dtId;
}

void TpdWire::SetdtID(TObjectID v)
{
    // The new ID is stored before the second condition is looked at, so generated entries keep it
    // too, only without the filling in.
    if (SetReference(m_dtId, m_dt, v) && fillsItself()) {
        takeAccountDictionaries(true);
        // Goes second because it looks for slots that hold a dictionary: with 100 put into slot 1
        // by the call above, a previous debit item 103 whose parent is 100 replaces it there.
        takePreviousAnalytics(true);
    }
}

TpdWireBalanceArticle *TpdWire::Dt()
{
    return GetReference(m_dt, m_dtId);
}

TObjectID TpdWire::ktID()
{
    m_ktId = PDObjectID(m_kt, m_ktId);
    return m_ktId;
}

void TpdWire::SetktID(TObjectID v)
{
    if (SetReference(m_ktId, m_kt, v) && fillsItself()) {
        takeAccountDictionaries(false);
        takePreviousAnalytics(false);
    }
}

TpdWireBalanceArticle *TpdWire::Kt()
{
    return GetReference(m_kt, m_ktId);
}

TObjectID TpdWire::Analytic(bool debit, int n)
{
    // n must be 1 to 5: debit 3 is m_an[0][2] and credit 1 is m_an[1][0].
    TObjectID &id = m_an[debit ? 0 : 1][n - 1];
    id = PDObjectID(m_anItem[debit ? 0 : 1][n - 1], id);
    return id;
}

void TpdWire::SetAnalytic(bool debit, int n, TObjectID v)
{
    SetReference(m_an[debit ? 0 : 1][n - 1], m_anItem[debit ? 0 : 1][n - 1], v);
}

TpdWireNsi *TpdWire::AnalyticItem(bool debit, int n)
{
    return GetReference(m_anItem[debit ? 0 : 1][n - 1], m_an[debit ? 0 : 1][n - 1]);
}

void TpdWire::takeAccountDictionaries(bool debit)
{
    TpdWireBalanceArticle *account = debit ? Dt() : Kt();
    // All five slots are written, so nothing chosen for the former account stays behind on this
    // side.
    for (int n = 1; n <= 5; ++n)
        SetAnalytic(debit, n, account->AnID(n));
}

TpdWire *TpdWire::previousEntry(std::unique_ptr<TPDList> &holder)
{
    holder.reset(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, GetSession(),
                                                              &TpdWire::staticMetaObject,
                                                              QVariant::fromValue(m_spravkaDocId),
                                                              QStringLiteral("SpravkaId"),
                                                              QStringLiteral("PrevWireFromSpravka")));
    // The entry comes from the list, so the caller has to keep the holder for as long as it uses
    // the pointer.
    return holder->Count() == 0 ? nullptr : static_cast<TpdWire *>(holder->Item(0));
}

void TpdWire::takePreviousAnalytics(bool debit)
{
    std::unique_ptr<TPDList> holder;
    TpdWire *previous = previousEntry(holder);
    if (!previous)
        return;
    for (int n = 1; n <= 5; ++n) {
        TpdWireNsi *item = previous->AnalyticItem(debit, n);
        // A dictionary root (or an empty slot) has no parent to stand for.
        const TObjectID parent = item->ParentId();
        if (!item->HasID() || parent.isNull())
            continue;
        // Slots of both sides are searched whichever account has changed, so an item from the
        // previous debit can also fill a credit slot with the same dictionary. A slot that already
        // holds 103 no longer equals the parent 100 and keeps its item.
        for (int side = 0; side < 2; ++side)
            for (int k = 1; k <= 5; ++k)
                if (Analytic(side == 0, k) == parent)
                    SetAnalytic(side == 0, k, item->GetID());
    }
}

// --- currency and sums ------------------------------------------------------------------------------

TObjectID TpdWire::CurrencyId()
{
    m_currencyId = PDObjectID(m_currency, m_currencyId);
    return m_currencyId;
}

void TpdWire::SetCurrencyId(TObjectID v)
{
    // The rate is looked up by date, so a currency set on an undated entry brings none, and
    // setting the date afterwards does not fetch it; the date goes first.
    if (SetReference(m_currencyId, m_currency, v) && fillsItself() && !m_dat.isNull())
        SetKurs(Currency()->GetCourse(2, m_dat));
}

TpdCurrency *TpdWire::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdWire::SetKurs(double v)
{
    if (SetFloatField(m_kurs, v) && fillsItself())
        convertToNde();
}

void TpdWire::SetPsummCurr(double v)
{
    // Rate and sum can come in either order: with a direct rate of 3.2 set first the national sum
    // is 0, and it becomes 960 once 300 follows.
    if (SetFloatField(m_psummCurr, v) && fillsItself())
        convertToNde();
}

// The rate is one unit of the entry's currency in national units (units per national unit with
// USE_REVERSE_COURSE), so the sum goes through the one conversion the rates are written for.
void TpdWire::convertToNde()
{
    TDMSession *session = GetSession();
    const double nde = ConvertSum(session, m_psummCurr, m_kurs, 1);
    std::unique_ptr<TpdCurrency> national(new TpdCurrency(session));
    if (const TObjectID id = GetNdeCurrencyID(session); !id.isNull())
        national->Load(id);
    // With no national currency set up, the object stays without an ID and the sum is rounded to
    // two places instead of by the currency's own rule.
    SetPSumNde(national->HasID() ? national->RoundSum(nde) : fwRoundTo(2, nde));
}

// --- links ----------------------------------------------------------------------------------------------

TObjectID TpdWire::WirePeriodID()
{
    m_wirePeriodId = PDObjectID(m_wirePeriod, m_wirePeriodId);
    return m_wirePeriodId;
}

void TpdWire::SetWirePeriodID(TObjectID v)
{
    SetReference(m_wirePeriodId, m_wirePeriod, v);
}

TpdWirePeriod *TpdWire::WirePeriod()
{
    return GetReference(m_wirePeriod, m_wirePeriodId);
}

void TpdWire::SetSpravkaDocId(TObjectID v)
{
    // While a stored entry is being loaded, its source document is left as it was read.
    if (SetIDField(m_spravkaDocId, v) && IsIdle())
        SetDocInId(v);
}

TObjectID TpdWire::FlowProcessInID()
{
    m_flowProcessInId = PDObjectID(m_flowProcessIn, m_flowProcessInId);
    return m_flowProcessInId;
}

void TpdWire::SetFlowProcessInID(TObjectID v)
{
    SetReference(m_flowProcessInId, m_flowProcessIn, v);
}

TpdProcessIn *TpdWire::FlowProcessIn()
{
    return GetReference(m_flowProcessIn, m_flowProcessInId);
}

TObjectID TpdWire::DefaultCurrencyId()
{
    std::unique_ptr<TPDList> holder;
    if (TpdWire *previous = previousEntry(holder))
        return previous->CurrencyId();
    return GetNdeCurrencyID(GetSession());
}

// --- balances ---------------------------------------------------------------------------------------------

TpdWireList *TpdWire::CreateOstList(TFWObject *owner, const QString &flags, const QString &entryOwner,
                                    bool analytics, TObjectID currencyId, TObjectID accountId, TDateTime date)
{
    const QDate day = date.toDate();
    std::unique_ptr<TpdWirePeriod> period(TpdWirePeriod::FindByDat(owner, day));
    const TDateTime start = period ? period->DatBeg() : TDateTime();

    QStringList items;
    for (const QString &item : flags.split(QLatin1Char(';')))
        items << item.trimmed();
    // Flags left out count as off: "1;0" becomes 1, 0, 0, 0, 0. Items beyond the fifth are not
    // read by the loop below.
    while (items.size() < 5)
        items << QStringLiteral("0");

    // The last day counted is the one before the date: for 10.03.2024 the query gets 09.03.2024.
    // Values and names are paired by position, so an addition to one list needs its partner at the
    // same place in the other.
    QVariantList values {QVariant::fromValue(TDateTime::fromDate(day.addDays(-1))), QVariant::fromValue(currencyId),
                         QVariant::fromValue(start), QVariant::fromValue(accountId)};
    QStringList names {QStringLiteral("Dat"), QStringLiteral("aCurrency"), QStringLiteral("Period"),
                       QStringLiteral("Account")};
    for (int n = 0; n < 5; ++n) {
        values << items.at(n);
        names << QStringLiteral("ad%1").arg(n + 1);
    }
    values << (analytics ? 1 : 0) << entryOwner;
    names << QStringLiteral("Analytics") << QStringLiteral("aOwner");
    return static_cast<TpdWireList *>(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, owner,
                                                               &TpdWire::staticMetaObject, QVariant(values),
                                                               QVariant(names), QStringLiteral("CreateOstList")));
}
