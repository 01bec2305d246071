// Journal-order rows built from the stored entries and the opening balances.
#include "wire_journal.h"

#include "wire.h"

#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_article.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// --- line ----------------------------------------------------------------------------------------------

TObjectID TpdWireJournalLine::BalanceArticleID()
{
    // The id field is refreshed from the object and id pair before it is returned, so this getter
    // writes to the line and cannot be const.
    m_balanceArticleId = PDObjectID(m_balanceArticle, m_balanceArticleId);
    return m_balanceArticleId;
}

void TpdWireJournalLine::SetBalanceArticleID(TObjectID v)
{
    SetReference(m_balanceArticleId, m_balanceArticle, v);
}

TpdWireBalanceArticle *TpdWireJournalLine::BalanceArticle()
{
    return GetReference(m_balanceArticle, m_balanceArticleId);
}

// Linear search that gives the first match, or nullptr when the account has no line yet.
// BuildJournal looks here before it creates a line, which keeps one line per correspondent
// account.
TpdWireJournalLine *TpdWireJournalLineList::Find(TObjectID accountId) const
{
    for (int i = 0; i < Count(); ++i) {
        if (ItemAt(i)->BalanceArticleID() == accountId)
            return ItemAt(i);
    }
    return nullptr;
}

// --- row -----------------------------------------------------------------------------------------------

TObjectID TpdWireJournal::BalanceArticleID()
{
    m_balanceArticleId = PDObjectID(m_balanceArticle, m_balanceArticleId);
    return m_balanceArticleId;
}

void TpdWireJournal::SetBalanceArticleID(TObjectID v)
{
    // The cached type belongs to the old account, so it goes back to -1 before computeClosing asks
    // for it. In the other order the closing balance would be placed by the old account's type.
    if (SetReference(m_balanceArticleId, m_balanceArticle, v)) {
        m_accountType = -1;
        computeClosing();
    }
}

TpdWireBalanceArticle *TpdWireJournal::BalanceArticle()
{
    return GetReference(m_balanceArticle, m_balanceArticleId);
}

TObjectID TpdWireJournal::CurrencyId()
{
    m_currencyId = PDObjectID(m_currency, m_currencyId);
    return m_currencyId;
}

void TpdWireJournal::SetCurrencyId(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdWireJournal::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

// n counts from 1 to 5 while the arrays count from 0, hence n - 1 here and in the two methods
// below. Nothing checks the range, so callers must keep to it.
TObjectID TpdWireJournal::AnID(int n)
{
    m_an[n - 1] = PDObjectID(m_anItem[n - 1], m_an[n - 1]);
    return m_an[n - 1];
}

void TpdWireJournal::SetAnID(int n, TObjectID v)
{
    SetReference(m_an[n - 1], m_anItem[n - 1], v);
}

TpdWireNsi *TpdWireJournal::An(int n)
{
    return GetReference(m_anItem[n - 1], m_an[n - 1]);
}

// The list is created on first use with the row as its owner, so callers never get null.
TpdWireJournalLineList *TpdWireJournal::DebLines()
{
    if (!m_debLines)
        m_debLines = new TpdWireJournalLineList(this);
    return m_debLines;
}

TpdWireJournalLineList *TpdWireJournal::KrtLines()
{
    if (!m_krtLines)
        m_krtLines = new TpdWireJournalLineList(this);
    return m_krtLines;
}

int TpdWireJournal::AccountType()
{
    // A value of -1 means not read yet. The result is cached, including the 0 given for a missing
    // account or a failed load, so the load is not tried again until SetBalanceArticleID resets
    // the field.
    if (m_accountType < 0) {
        m_accountType = 0;
        if (!m_balanceArticleId.isNull() || m_balanceArticle) {
            try {
                if (TpdWireBalanceArticle *account = BalanceArticle())
                    m_accountType = int(std::trunc(account->TypeBal()));
            } catch (const std::exception &) {
                m_accountType = 0;
            }
        }
    }
    return m_accountType;
}

// Opening and turnover setters go through here, which keeps the closing fields in step. The
// closing is worked out again only when SetFloatField reports a change.
void TpdWireJournal::setAmount(double &field, double v)
{
    if (SetFloatField(field, v))
        computeClosing();
}

void TpdWireJournal::computeClosing()
{
    // Both sums are signed, debit minus credit. An opening debit of 100 with turnovers of 30 debit
    // and 50 credit gives n = 80: type 1 shows a closing debit of 80, type 2 a closing credit of
    // -80, type 0 a closing debit of 80. With a credit turnover of 150, n = -20 and type 0 shows a
    // closing credit of 20.
    const double n = (m_begDebNde - m_begKrtNde) + (m_obDebNde - m_obKrtNde);
    const double c = (m_begDebCur - m_begKrtCur) + (m_obDebCur - m_obKrtCur);
    switch (AccountType()) {
    case 1:
        m_endDebNde = n;
        m_endDebCur = c;
        break;
    case 2:
        m_endKrtNde = -n;
        m_endKrtCur = -c;
        break;
    // The side can change as turnovers are added, so the opposite side is zeroed each time.
    // Otherwise a balance left from an earlier call would stay on both sides. Zero falls to the
    // credit branch and clears everything national.
    case 0:
        // the national amount alone decides the side
        if (n > 0) {
            m_endDebNde = n;
            m_endDebCur = c;
            m_endKrtNde = 0;
            m_endKrtCur = 0;
        } else {
            m_endDebNde = 0;
            m_endDebCur = 0;
            m_endKrtNde = -n;
            m_endKrtCur = -c;
        }
        break;
    default:
        break;
    }
}

// Only the chosen side is written and the other is not cleared, so this expects a row whose
// opening fields are still zero, as BuildJournal has just after creating one. For type 0, n = -40
// and c = -10 become an opening credit of 40 and 10. Each setter also brings the closing balance
// up to date.
void TpdWireJournal::PlaceOpening(double n, double c)
{
    switch (AccountType()) {
    case 1:
        SetSaldoBegDebNde(n);
        SetSaldoBegDebCur(c);
        break;
    case 2:
        SetSaldoBegKrtNde(-n);
        SetSaldoBegKrtCur(-c);
        break;
    case 0:
        if (n > 0) {
            SetSaldoBegDebNde(n);
            SetSaldoBegDebCur(c);
        } else {
            SetSaldoBegKrtNde(-n);
            SetSaldoBegKrtCur(-c);
        }
        break;
    default:
        break;
    }
}

// --- building ------------------------------------------------------------------------------------------

namespace {

// Digits of each currency, read once per build.
class Rounding
{
public:
    explicit Rounding(TDMSession *session) : m_session(session)
    {
        m_national = digits(GetNdeCurrencyID(session));
    }
    int national() const { return m_national; }
    int digits(TObjectID currencyId)
    {
        // Two digits stand in when there is no currency id, and also when the currency cannot be
        // loaded. The fallback is stored as well, so a failing currency is tried once per build.
        if (currencyId.isNull())
            return 2;
        auto it = m_digits.constFind(currencyId.raw);
        if (it != m_digits.constEnd())
            return *it;
        int d = 2;
        try {
            std::unique_ptr<TpdCurrency> currency(new TpdCurrency(m_session));
            currency->Load(currencyId);
            d = currency->RoundTo();
        } catch (const std::exception &) {
            d = 2;
        }
        m_digits.insert(currencyId.raw, d);
        return d;
    }

private:
    TDMSession *m_session;
    int m_national = 2;
    QHash<qint64, int> m_digits;
};

// The id becomes a plain decimal number, so it can never contain the ';' or '|' that separate the
// parts of a row key.
QString idText(TObjectID id)
{
    return QString::number(id.raw);
}

} // namespace

// Walks the entries in date order, finds or creates the row of each entry's key and adds the sums
// to it. A new row takes its opening from the stored balances or, by day, from the previous row of
// the same key.
TpdWireJournalList *TpdWireJournalList::BuildJournal(TFWObject *session, const QString &keys, TObjectID accountId,
                                                     TObjectID currencyId, TObjectID analyticId, TDateTime first,
                                                     TDateTime last, const QString &owner, bool byDay,
                                                     bool withoutCertificates)
{
    // The list stays in a unique_ptr until the final release, so an exception on the way does not
    // leak it. Rows are created with this list as owner.
    auto result = std::make_unique<TpdWireJournalList>(session);
    TDMSession *dm = result->Session();

    // Only the An1ID to An5ID names matter here. The split by currency follows currencyId and the
    // split by day follows byDay, whatever the names say.
    QStringList names;
    for (const QString &name : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << name.trimmed();
    bool keyed[5];
    QString flags;
    for (int n = 1; n <= 5; ++n) {
        // The same test feeds keyed, used for the row keys, and flags, passed to the opening
        // balance query, so both break the account down alike. Keys "An1ID;An3ID" give
        // "1;0;1;0;0;".
        keyed[n - 1] = names.contains(QStringLiteral("An%1ID").arg(n), Qt::CaseInsensitive);
        flags += keyed[n - 1] ? QStringLiteral("1;") : QStringLiteral("0;");
    }
    const bool byCurrency = !currencyId.isNull();

    // Values and names are matched by position, so a parameter added or moved in one list must be
    // added or moved in the other.
    const QVariantList values {QVariant::fromValue(accountId), QVariant::fromValue(currencyId),
                               QVariant::fromValue(analyticId), QVariant::fromValue(first),
                               QVariant::fromValue(last), owner, withoutCertificates};
    const QStringList valueNames {QStringLiteral("aBalanceArticleId"), QStringLiteral("aCurrencyId"),
                                  QStringLiteral("aAnalitic"), QStringLiteral("aDatBeg"), QStringLiteral("aDatEnd"),
                                  QStringLiteral("aOwner"), QStringLiteral("aWithOutSpravka")};
    std::unique_ptr<TPDList> entries(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, session,
                                                              &TpdWire::staticMetaObject, QVariant(values),
                                                              QVariant(valueNames),
                                                              QStringLiteral("CreateJournalDebet")));
    std::unique_ptr<TpdWireList> openings(
        TpdWire::CreateOstList(session, flags, owner, true, currencyId, accountId, first));

    // The opening balances by their key without the day.
    const auto keyOf = [&](TObjectID currency, const TObjectID *an) {
        // Currency 7 with keyed analytics 1 and 3 holding 12 and 5 gives "7;12;5"; without a
        // currency it is ";12;5". With nothing keyed and no currency the key is empty, and all
        // entries share one key.
        QString key;
        if (byCurrency)
            key += idText(currency);
        for (int n = 0; n < 5; ++n) {
            if (keyed[n])
                key += QLatin1Char(';') + idText(an[n]);
        }
        return key;
    };
    struct Balance
    {
        double nde;
        double cur;
    };
    QHash<QString, Balance> opening;
    for (int i = 0; i < openings->Count(); ++i) {
        TpdWire *o = openings->ItemAt(i);
        TObjectID an[5];
        for (int n = 0; n < 5; ++n)
            an[n] = o->Analytic(true, n + 1);
        const QString key = keyOf(o->CurrencyId(), an);
        if (!opening.contains(key))
            opening.insert(key, Balance {o->PSumNde(), o->PsummCurr()});
    }

    std::vector<TpdWire *> walk;
    walk.reserve(size_t(entries->Count()));
    for (int i = 0; i < entries->Count(); ++i)
        walk.push_back(static_cast<TpdWire *>(entries->Item(i)));
    // Days must ascend, because a new day opens with the close of the row created before it. The
    // stable sort keeps entries of equal date in the order the query gave. Only pointers move; the
    // entries list still owns the objects.
    std::stable_sort(walk.begin(), walk.end(), [](TpdWire *a, TpdWire *b) { return a->Dat() < b->Dat(); });

    int accountType = 0;
    try {
        std::unique_ptr<TpdWireBalanceArticle> account(new TpdWireBalanceArticle(dm));
        account->Load(accountId);
        accountType = int(std::trunc(account->TypeBal()));
    } catch (const std::exception &) {
        accountType = 0;
    }

    Rounding rounding(dm);
    const QDate firstDay = first.toDate();
    QHash<QString, TpdWireJournal *> rows;     // by the full key
    QHash<QString, TpdWireJournal *> latest;   // by the key without the day: its latest row

    const auto addTo = [&](TpdWireJournalLineList *lines, TObjectID account, TpdWire *w) {
        TpdWireJournalLine *line = lines->Find(account);
        // With two digits, an entry of 0.004 in both sums opens no line, though it still counts in
        // the row's turnover. Once a line exists, even such small sums are added to it unrounded.
        if (!line) {
            // a line for either sum left after rounding, so no amount goes unshown
            const bool nde = fwRoundTo(rounding.national(), w->PSumNde()) != 0;
            const bool cur = fwRoundTo(rounding.digits(w->CurrencyId()), w->PsummCurr()) != 0;
            if (!nde && !cur)
                return;
            line = new TpdWireJournalLine(lines);
            line->SetBalanceArticleID(account);
        }
        line->SetPSumNde(line->PSumNde() + w->PSumNde());
        line->SetPSumCur(line->PSumCur() + w->PsummCurr());
    };

    int sequence = 0;
    bool sideFlag = true;
    size_t cursor = 0;
    while (cursor < walk.size()) {
        TpdWire *w = walk[cursor];
        // The account is taken as the debit side first. When sideFlag is false, the same entry is
        // on its second visit and is handled as credit.
        const bool debit = w->dtID() == accountId && sideFlag;
        TObjectID an[5];
        for (int n = 0; n < 5; ++n)
            an[n] = w->Analytic(debit, n + 1);
        const QDate entryDay = w->Dat().toDate();
        // An entry dated before the first day is counted in the first day's row, so no row lies
        // before the range. With a first day of 10 May, an entry of 8 May goes to 10 May.
        const QDate rowDay = entryDay >= firstDay ? entryDay : firstDay;
        const QString plainKey = keyOf(currencyId, an);
        const QString key = byDay ? plainKey + QLatin1Char('|') + rowDay.toString(Qt::ISODate) : plainKey;

        TpdWireJournal *row = rows.value(key);
        TpdWireJournal *earlier = nullptr;
        const bool created = !row;
        if (created) {
            row = new TpdWireJournal(result.get());
            // The sequence counts visits, not rows, so ids are unique and ascending but can have
            // gaps: if the second visit joins row 0, the next new row gets id 2.
            row->SetID(TObjectID::fromInt(sequence));
            row->SetBalanceArticleID(accountId);
            // This must follow SetBalanceArticleID, which resets the type to -1.
            row->SetAccountType(accountType);
            Balance b {0, 0};
            if (auto it = opening.constFind(plainKey); it != opening.constEnd())
                b = *it;
            // Read before latest is overwritten with the new row below; afterwards the previous
            // day could no longer be found.
            earlier = latest.value(plainKey);
            if (byDay && earlier) {
                // a day opens with the close of the latest earlier day of the key
                b.nde = earlier->SaldoEndDebNde() - earlier->SaldoEndKrtNde();
                b.cur = earlier->SaldoEndDebCur() - earlier->SaldoEndKrtCur();
            }
            row->SetDat(entryDay >= firstDay ? w->Dat() : first);
            row->SetCurrencyId(currencyId);
            if (b.nde != 0)
                row->PlaceOpening(b.nde, b.cur);
            rows.insert(key, row);
            latest.insert(plainKey, row);
        }

        if (debit) {
            row->SetOborotDebNde(row->OborotDebNde() + w->PSumNde());
            row->SetOborotDebCur(row->OborotDebCur() + w->PsummCurr());
            addTo(row->DebLines(), w->ktID(), w);
            for (int n = 0; n < 5; ++n)
                row->SetAnID(n + 1, w->Analytic(true, n + 1));
            // An entry with the account on both sides must count twice. For 100 from the account
            // to itself, this visit adds 100 to the debit turnover and leaves the cursor in place;
            // the next adds 100 to the credit turnover and moves on.
            sideFlag = w->ktID() != accountId;
        } else {
            sideFlag = true;
            row->SetOborotKrtNde(row->OborotKrtNde() + w->PSumNde());
            row->SetOborotKrtCur(row->OborotKrtCur() + w->PsummCurr());
            addTo(row->KrtLines(), w->dtID(), w);
            for (int n = 0; n < 5; ++n)
                row->SetAnID(n + 1, w->Analytic(false, n + 1));
        }

        const bool empty = row->SaldoBegDebNde() == 0 && row->SaldoBegKrtNde() == 0 && row->SaldoBegDebCur() == 0
            && row->SaldoBegKrtCur() == 0 && row->OborotDebNde() == 0 && row->OborotKrtNde() == 0
            && row->OborotDebCur() == 0 && row->OborotKrtCur() == 0 && row->DebLines()->Count() == 0
            && row->KrtLines()->Count() == 0;
        if (empty) {
            // Both hashes hold plain pointers, so the row must leave them before it is deleted.
            // When the row was only just created, the earlier row becomes the latest again and the
            // next day still opens with its close.
            rows.remove(key);
            if (latest.value(plainKey) == row) {
                if (created && earlier)
                    latest.insert(plainKey, earlier);
                else
                    latest.remove(plainKey);
            }
            delete row;
        }

        ++sequence;
        if (sideFlag)
            ++cursor;
    }
    return result.release();
}
