// The exchange-rate-difference document of the accounting entries.
#include "wire_kurs_razn_doc.h"

#include "wire.h"

#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_article.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

#include <cmath>
#include <memory>

// --- the line --------------------------------------------------------------------------------------------

TObjectID TpdWireKursRaznLine::AnID(int k)
{
    // k runs from 1 to 5 and is shifted to the zero-based arrays; the range is not checked.
    return ReferenceID(m_anId[k - 1], m_an[k - 1]);
}

void TpdWireKursRaznLine::SetAnID(int k, TObjectID v)
{
    SetReference(m_anId[k - 1], m_an[k - 1], v);
}

TpdWireNsi *TpdWireKursRaznLine::An(int k)
{
    return GetReference(m_an[k - 1], m_anId[k - 1]);
}

// --- the document ----------------------------------------------------------------------------------------

TObjectID TpdWireKursRaznDoc::WireNsiId()
{
    return ReferenceID(m_wireNsiId, m_wireNsi);
}

void TpdWireKursRaznDoc::SetWireNsiId(TObjectID v)
{
    SetReference(m_wireNsiId, m_wireNsi, v);
}

TpdWireNsi *TpdWireKursRaznDoc::WireNsi()
{
    return GetReference(m_wireNsi, m_wireNsiId);
}

TpdWireList *TpdWireKursRaznDoc::GetWires()
{
    // The entries are read once, by this document's id, and kept for the life of the object.
    // Entries stored after the first call do not appear in the list.
    if (!m_wires) {
        m_wires = static_cast<TpdWireList *>(TPDList::CreateBySQLFile(
            &TpdWireList::staticMetaObject, this, &TpdWire::staticMetaObject,
            QVariant(QVariantList {QVariant::fromValue(GetID())}), QVariant(QStringList {QStringLiteral("DocInId")}),
            QStringLiteral("CreateByDocInId")));
    }
    return m_wires;
}

namespace {

// The account of the code, or none (id 0) when no account has it.
TObjectID accountByCode(TDMSession *session, const QString &code)
{
    // A blank code means no account was set, so the query is skipped and the null id returned.
    if (code.trimmed().isEmpty())
        return TObjectID();
    std::unique_ptr<TpdWireBalanceArticle> account(new TpdWireBalanceArticle(session));
    try {
        // An EAbort is passed on, so that an abort is not mistaken for a missing account. Any
        // other EFWError counts as no such account.
        account->LoadByFilter({QStringLiteral("Kod")}, {code});
    } catch (const EAbort &) {
        throw;
    } catch (const EFWError &) {
        return TObjectID();
    }
    return account->HasID() ? account->GetID() : TObjectID();
}

} // namespace

// For each pair of currency and account, the balances are read by all five analytics, converted at
// the rate of the document's date and compared with their national sums. Each difference that is
// not zero becomes one saved line.
void TpdWireKursRaznDoc::Calc()
{
    TDMSession *session = GetSession();
    std::unique_ptr<TpdCurrency> national(new TpdCurrency(session));
    // Without a national currency id the object stays unloaded, and roundNational then falls back
    // to two digits.
    if (const TObjectID id = GetNdeCurrencyID(session); !id.isNull())
        national->Load(id);
    const auto roundNational = [&](double v) { return national->HasID() ? national->RoundSum(v) : fwRoundTo(2, v); };
    // Balances are taken as opening ones, so the close of the document's day is the opening of the
    // next: for 31 March they are asked for 1 April.
    const TDateTime dayAfter = TDateTime::fromDate(DatAccount().toDate().addDays(1));
    TpdFinKursRaznLineList *lines = GetLines();
    TpdFinKursRaznDocCurrList *currencies = GetCurrencies();
    TpdFinKursRaznDocAccountList *accounts = GetAccounts();
    for (int c = 0; c < currencies->Count(); ++c) {
        const TObjectID currencyId = currencies->ItemAt(c)->CurrencyId();
        for (int a = 0; a < accounts->Count(); ++a) {
            TpdBalanceArticle *account = accounts->ItemAt(a)->BalanceArticle();
            std::unique_ptr<TpdWireList> balances(TpdWire::CreateOstList(
                session, QStringLiteral("1;1;1;1;1"), QString(), true, currencyId, account->GetID(), dayAfter));
            for (int b = 0; b < balances->Count(); ++b) {
                auto *balance = static_cast<TpdWire *>(balances->Item(b));
                auto *line = new TpdWireKursRaznLine(lines);
                for (int k = 1; k <= 5; ++k)
                    line->SetAnID(k, balance->Analytic(true, k));
                line->SetDat(DatAccount());
                line->SetCurrencyId(balance->CurrencyId());
                // The rate is asked of the line's own currency, so SetCurrencyId has to come
                // first.
                line->SetKurs(line->Currency()->GetCourse(2, DatAccount()));
                line->SetPsumCurrPrev(balance->PsummCurr());
                line->SetPsumNdePrev(balance->PSumNde());
                // Converted as the entry engine converts, so both give one national sum.
                line->SetPsumNdeNew(roundNational(ConvertSum(session, line->PsumCurrPrev(), line->Kurs(), 1)));
                // Two rounded sums whose difference is no whole number of the national digits'
                // units would keep a line of nothing.
                double difference = roundNational(line->PsumNdeNew() - line->PsumNdePrev());
                // Type 1 is always debit and other non-zero types are always credit, both keeping
                // the sign of the difference. Type 0 picks the side by sign and stores a positive
                // sum. With a previous sum of 9000 and a new one of 8900, type 1 gives a debit of
                // -100 and type 0 a credit of 100.
                const int type = int(std::trunc(account->TypeBal()));
                bool debit = type == 1;
                if (type == 0) {
                    debit = difference > 0;
                    if (!debit)
                        difference = -difference;
                }
                // The revalued account takes the side just chosen, and its counterpart is looked
                // up by the code the account holds for that side. The counterpart id is null when
                // the code is blank or unknown.
                if (debit) {
                    line->SetBalanceArticleSrId(account->GetID());
                    line->SetBalanceArticleObId(accountByCode(session, account->KRDebetAcc()));
                } else {
                    line->SetBalanceArticleObId(account->GetID());
                    line->SetBalanceArticleSrId(accountByCode(session, account->KRKreditAcc()));
                }
                line->SetPsumNdeKursRazn(difference);
                line->SetFinKursRaznDocId(GetID());
                // Checked after rounding, so a difference below the national digits leaves no
                // line. For type 0 a zero arrives here negated, and -0.0 still equals 0. The line
                // is deleted before it was ever saved.
                if (difference == 0) {
                    delete line;
                    continue;
                }
                line->Save();
            }
        }
    }
}

void TpdWireKursRaznDoc::Delete()
{
    // The check runs before the base class deletes anything, so a document with entries is refused
    // while still whole.
    if (GetWires()->Count() > 0)
        throw EFWError(QString::fromUtf8(KursRaznHasWiresText));
    TpdFinKursRaznDoc::Delete();
}

// --- mappers ---------------------------------------------------------------------------------------------

TdmWireKursRaznDoc::TdmWireKursRaznDoc(TDMSession *session) : TdmFinKursRaznDoc(session)
{
    // Added on top of the fields the base mapper has already registered.
    AddField(&TpdWireKursRaznDoc::staticMetaObject, QStringLiteral("WireNsiId"), QStringLiteral("wire_nsi_id"));
}

TdmWireKursRaznLine::TdmWireKursRaznLine(TDMSession *session) : TdmFinKursRaznLine(session)
{
    // Maps An1ID to an1_id and so on up to An5ID and an5_id. The property names are built as text,
    // so renaming a property means changing this pattern too.
    for (int k = 1; k <= 5; ++k)
        AddField(&TpdWireKursRaznLine::staticMetaObject, QStringLiteral("An%1ID").arg(k), QStringLiteral("an%1_id").arg(k));
}
