// The money turnover register: the rows' computed values, the lists and the checkpoints.
#include "fin_pd_money_oborot.h"

#include "fin_contract.h"
#include "fin_dm_sql_fin_money_doc.h"
#include "fin_dm_sql_money_oborot.h"
#include "fin_money_doc.h"
#include "fin_pd_article.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/model/dmobject.h>

#include <memory>

namespace {

// The cast is unchecked and the callers below use the result without a null test, so
// TdmFinMoneyOborot must be the mapper registered for this row class.
TdmFinMoneyOborot *oborotMapper(TDMSession *session)
{
    return static_cast<TdmFinMoneyOborot *>(::GetDMObject(session, &TpdFinMoneyOborot::staticMetaObject, false));
}

// Returns a temporary the caller owns, and an unloaded object rather than a null pointer for a
// null id. Nothing is cached: each call creates the object and loads it again. The getters below
// let it die at the end of their return statement, so they must return values, not references into
// it.
template<class T>
std::unique_ptr<T> loaded(TDMSession *session, TObjectID id)
{
    std::unique_ptr<T> object(new T(session));
    if (!id.isNull())
        object->Load(id);
    return object;
}

} // namespace

QString TpdFinMoneyOborot::CurrencyKod()
{
    return m_currencyId.isNull() ? QString() : loaded<TpdCurrency>(GetSession(), m_currencyId)->Kod();
}

// Takes the first rate row for the currency on the row's date; 0 means that no row was found. The
// lookup is repeated on each call, so reading both PSumInNDE and PSumOutNDE runs it twice.
double TpdFinMoneyOborot::KursNDE()
{
    std::unique_ptr<TpdCurrencyKursList> rates(
        TpdCurrencyKursList::CreateByCurrencyOnDate(GetSession(), m_currencyId, m_dat));
    return rates->Count() == 0 ? 0 : rates->GetItem(0)->Kurs();
}

// Same lookup as KursNDE, but it reads the base rate from the row found.
double TpdFinMoneyOborot::KursBase()
{
    std::unique_ptr<TpdCurrencyKursList> rates(
        TpdCurrencyKursList::CreateByCurrencyOnDate(GetSession(), m_currencyId, m_dat));
    return rates->Count() == 0 ? 0 : rates->GetItem(0)->KursBase();
}

double TpdFinMoneyOborot::PSumInNDE()
{
    return ConvertSum(GetSession(), m_psumIn, KursNDE(), 1);
}

double TpdFinMoneyOborot::PSumOutNDE()
{
    return ConvertSum(GetSession(), m_psumOut, KursNDE(), 1);
}

double TpdFinMoneyOborot::PSumInBase()
{
    return ConvertSum(GetSession(), m_psumIn, KursBase(), 1);
}

double TpdFinMoneyOborot::PSumOutBase()
{
    return ConvertSum(GetSession(), m_psumOut, KursBase(), 1);
}

QString TpdFinMoneyOborot::BankAcc()
{
    return m_bankRaccId.isNull() ? QString() : loaded<TpdOrgBankAcc>(GetSession(), m_bankRaccId)->BankAcc();
}

QString TpdFinMoneyOborot::BankKod()
{
    return m_bankRaccId.isNull() ? QString() : loaded<TpdOrgBankAcc>(GetSession(), m_bankRaccId)->BankKod();
}

QString TpdFinMoneyOborot::PdrName()
{
    return m_pdrId.isNull() ? QString() : loaded<TpdPdr>(GetSession(), m_pdrId)->Name();
}

QString TpdFinMoneyOborot::MolName()
{
    return m_molId.isNull() ? QString() : loaded<TpdEmployes>(GetSession(), m_molId)->GetName();
}

// The suffix is added without a space and even when there is no person: status 0 with a null
// person id gives just "(касса)". A status other than 0 or 1 gives an empty text.
QString TpdFinMoneyOborot::StatusMolName()
{
    if (m_statusMol == 0)
        return MolName() + QStringLiteral("(касса)");
    if (m_statusMol == 1)
        return MolName() + QStringLiteral("(под отчёт)");
    return QString();
}

// A person takes precedence over a bank account, and BankPdr makes the same choice, so the two
// columns describe the same holder.
QString TpdFinMoneyOborot::AccountMol()
{
    return m_molId.isNull() ? BankAcc() : MolName();
}

QString TpdFinMoneyOborot::BankPdr()
{
    if (!m_molId.isNull())
        return PdrName();
    return m_bankRaccId.isNull() ? QString() : loaded<TpdOrgBankAcc>(GetSession(), m_bankRaccId)->BankName();
}

// Loads the document on first use and keeps it in m_doc, with this row as its owner. A null
// document id still yields an object, only not loaded, so callers need no null test. While m_doc
// is set, a changed m_docId is not picked up here.
TpdFinMoneyDoc *TpdFinMoneyOborot::moneyDoc()
{
    if (!m_doc) {
        m_doc = new TpdFinMoneyDoc(this);
        if (!m_docId.isNull())
            m_doc->Load(m_docId);
    }
    return m_doc;
}

// Looked up by this row's own id and kept after the first use. Callers test HasID() before they
// rely on the line's values.
TpdFinMoneyDocContract *TpdFinMoneyOborot::line()
{
    if (!m_line)
        m_line = TpdFinMoneyDocContract::CreateByMoneyOborot(this, GetID());
    return m_line;
}

QString TpdFinMoneyOborot::Rem()
{
    return moneyDoc()->Rem();
}

QString TpdFinMoneyOborot::OrgName()
{
    // The line's organisation wins over the document's: with 7 on the line and 3 on the document
    // the result is 7, and with none on the line it is 3.
    const TObjectID orgId = line()->HasID() && !line()->OrgID().isNull() ? line()->OrgID() : moneyDoc()->OrgId();
    return orgId.isNull() ? QString() : loaded<TpdOrg>(GetSession(), orgId)->Name();
}

// Unlike OrgName, this does not fall back to the document's organisation, so a row can show a name
// and no country.
QString TpdFinMoneyOborot::OrgCountry()
{
    if (!line()->HasID() || line()->OrgID().isNull())
        return QString();
    // The property is found by its text name at run time; a renamed property would still compile
    // and give an empty string.
    return loaded<TpdOrg>(GetSession(), line()->OrgID())->property("CountryName").toString();
}

QString TpdFinMoneyOborot::ContractInfo()
{
    return line()->HasID() ? line()->ContractName() : QString();
}

QString TpdFinMoneyOborot::FinArticle()
{
    if (!line()->HasID() || line()->FinArticleId().isNull())
        return QString();
    return loaded<TpdArticle>(GetSession(), line()->FinArticleId())->ShortName();
}

QString TpdFinMoneyOborot::FinArticleName()
{
    if (!line()->HasID() || line()->FinArticleId().isNull())
        return QString();
    return loaded<TpdArticle>(GetSession(), line()->FinArticleId())->Name();
}

// ---- lists and checkpoints

TpdFinMoneyOborotList *TpdFinMoneyOborotList::CreateByDoc(TFWObject *owner, TObjectID docId)
{
    auto *list = new TpdFinMoneyOborotList(owner);
    // Set before the id test, so that the empty list returned for a null document also knows its
    // item class.
    list->SetPDClass(&TpdFinMoneyOborot::staticMetaObject);
    if (!docId.isNull()) {
        TdmFinMoneyOborot *mapper = oborotMapper(list->Session());
        // The mapper must be opened first, because Fill reads the rows from that opened query.
        mapper->OpenByDoc(docId);
        list->Fill(&TpdFinMoneyOborot::staticMetaObject, mapper);
    }
    return list;
}

// The unnamed text argument is ignored: the date alone selects the rests.
TpdFinMoneyOborotList *TpdFinMoneyOborotList::CreateRestsAt(TFWObject *owner, const QString &, TDateTime dat)
{
    auto *list = new TpdFinMoneyOborotList(owner);
    TdmFinMoneyOborot *mapper = oborotMapper(list->Session());
    mapper->OpenRestsAt(dat);
    list->Fill(&TpdFinMoneyOborot::staticMetaObject, mapper);
    return list;
}

void TpdFinMoneyOborotList::DeleteRestRowsFrom(TDMSession *session, TDateTime dat)
{
    oborotMapper(session)->DeleteRestsFrom(dat);
}

// Replaces the stored rests from the date onward with one set dated exactly there. The rests are
// read into the list before the deletion, so they reflect the register as it stood. With no rests
// found, the deletion still takes place.
void RecalcRestsAt(TDMSession *session, TDateTime dat)
{
    std::unique_ptr<TpdFinMoneyOborotList> rests(TpdFinMoneyOborotList::CreateRestsAt(session, QString(), dat));
    DeleteRestRowsFrom(session, dat);
    for (int i = 0; i < rests->Count(); ++i) {
        TpdFinMoneyOborot *rest = static_cast<TpdFinMoneyOborot *>(rests->Item(i));
        rest->SetDat(dat);
        // Marks the row as changed even if its date was already dat, so that Save writes it back
        // after the deletion.
        rest->SetModified(true);
        rest->Save();
    }
    rests->SaveAll();
}

// Forwards to the list's static method, which leaves the deletion to the mapper; RecalcRestsAt
// calls this form.
void DeleteRestRowsFrom(TDMSession *session, TDateTime dat)
{
    TpdFinMoneyOborotList::DeleteRestRowsFrom(session, dat);
}

TDateTime GetLastRestDate(TDMSession *session)
{
    return oborotMapper(session)->LastRestDate(TDateTime{700000});
}
