// First-generation money documents and their contract lines.
#include "fin_money_doc.h"

#include "fin_bank.h"
#include "fin_bound.h"
#include "fin_contract.h"
#include "fin_dm_sql_fin_money_doc.h"
#include "fin_money_control.h"
#include "fin_pd_article.h"
#include "fin_pd_money_oborot.h"

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/sql/sql_factory.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Passed to each rate lookup in this file, for the document, its lines and the contract sums
// alike, so that amounts converted on different paths come from one series of rates. A lookup with
// another value would make the line sums and the contract totals disagree.
constexpr int FinRateType = 2;

IdmFinMoneyDoc *docQueries(TDMSession *session)
{
    return qobject_cast<IdmFinMoneyDoc *>(GetDMObject(session, &TpdFinMoneyDoc::staticMetaObject, false));
}

IdmFinMoneyDocContract *lineQueries(TDMSession *session, TPDClass lineClass)
{
    // The mapper is looked up by the class of the line, so a derived line class runs its own
    // queries through the same interface. The cast gives null for a class whose mapper does not
    // implement that interface, and the callers use the result without testing it.
    return qobject_cast<IdmFinMoneyDocContract *>(GetDMObject(session, lineClass, false));
}

QString dateTimeText(TDateTime dat)
{
    return dat.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString dateText(TDateTime dat)
{
    return dat.toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString numberText(double v)
{
    // Up to 15 significant digits without trailing zeros, so a document number held as a double
    // prints as a whole number: 125.0 gives "125" and 125.5 gives "125.5". From 1e15 on the text
    // switches to exponent form.
    return QString::number(v, 'g', 15);
}

} // namespace

// ---- the document

TpdFinMoneyDoc::TpdFinMoneyDoc(TFWObject *owner)
    : TpdFlowDoc(owner)
{
}

void TpdFinMoneyDoc::SetDat(TDateTime v)
{
    // A negative day value is stored as the empty date, so both date setters of the document treat
    // it as "not set".
    if (v.value < 0)
        v = TDateTime();
    // The field setter reports whether the value really changed. DatChanged therefore runs neither
    // for a repeated date nor while the object is being loaded.
    if (SetDateTimeField(m_dat, v) && IsIdle())
        DatChanged();
}

void TpdFinMoneyDoc::SetDatWire(TDateTime v)
{
    if (v.value < 0)
        v = TDateTime();
    // During loading the date and the currency arrive one after the other, so a rate taken now
    // could rest on half of the record. The flag is only dropped here, and Course() works the rate
    // out on its first read, when both are in place.
    if (!IsIdle())
        m_courseKnown = false;
    // In editing the rate is renewed at once, from the wire date and not from the document date.
    // SetCurrencyId and Course() use the same date, so the order in which a user fills in date and
    // currency does not matter.
    if (SetDateTimeField(m_datWire, v) && IsIdle()) {
        m_course = Currency()->GetCourse(FinRateType, m_datWire);
        m_courseKnown = true;
    }
}

void TpdFinMoneyDoc::SetOrgId(TObjectID v)
{
    // Everything below is a consequence of editing. While a stored document is loaded it must not
    // run, or the contracts and the account just read from the database would be wiped.
    if (!SetReference(m_orgId, m_org, v) || !IsIdle())
        return;
    // Contracts belong to a counterparty, so the lines lose theirs when it changes. Clearing goes
    // through the line's setter, which also renews the line's currency and, through it, the rate
    // and the currency sum.
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i)
        lines->GetItem(i)->SetContractId(TObjectID());
    SetBankAccOrg(QString());
    SetBankKodOrg(0);
    // Needed besides the cleared account text: SetBankAccOrg returns early when the text was
    // already empty, and an account id set without text would then survive the change of
    // counterparty.
    SetBankAccOrgId(TObjectID());
}

TpdOrg *TpdFinMoneyDoc::Org()
{
    return static_cast<TpdOrg *>(GetReferenceObject(&TpdOrg::staticMetaObject, m_org, m_orgId));
}

void TpdFinMoneyDoc::SetBankAccOrg(const QString &v)
{
    if (!SetStringField(m_bankAccOrg, v) || !IsIdle())
        return;
    if (v.isEmpty()) {
        SetBankAccOrgId(TObjectID());
        return;
    }
    std::unique_ptr<TpdOrgBankAcc> acc(new TpdOrgBankAcc(GetSession()));
    if (acc->LoadByAccount(v) && acc->HasID()) {
        SetOrgId(acc->GetOrgId());
        m_bankAccOrgId = acc->GetID();
    }
}

void TpdFinMoneyDoc::SetBankAccOrgId(TObjectID v)
{
    // Clearing the id stops here, so the account text and the bank code stay as they are; SetOrgId
    // resets those two itself.
    if (!SetIDField(m_bankAccOrgId, v) || !IsIdle() || v.isNull())
        return;
    std::unique_ptr<TpdOrgBankAcc> acc(new TpdOrgBankAcc(GetSession()));
    acc->Load(v);
    // The text is written to the field directly. Going through SetBankAccOrg would look the
    // account up again by its text and could change the counterparty.
    SetStringField(m_bankAccOrg, acc->BankAcc());
    SetBankKodOrg(acc->BankKod().toDouble());
}

void TpdFinMoneyDoc::SetBankAccId(TObjectID v)
{
    if (!SetReference(m_bankAccId, m_bankAcc, v) || !IsIdle() || v.isNull())
        return;
    // The document takes the currency of our own account, and with it a new rate through
    // SetCurrencyId. Clearing the account leaves the currency as it was.
    SetCurrencyId(BankAcc()->GetCurrencyId());
}

TpdOrgBankAcc *TpdFinMoneyDoc::BankAcc()
{
    return static_cast<TpdOrgBankAcc *>(GetReferenceObject(&TpdOrgBankAcc::staticMetaObject, m_bankAcc, m_bankAccId));
}

QString TpdFinMoneyDoc::BankAccDB()
{
    return m_bankAccId.isNull() ? QString() : BankAcc()->BankAcc();
}

void TpdFinMoneyDoc::SetBankAccDB(const QString &v)
{
    // Writing back the text that was read must not touch the account, as a new account id would
    // also replace the document's currency.
    if (v == BankAccDB())
        return;
    if (v.isEmpty()) {
        SetBankAccId(TObjectID());
        return;
    }
    // An account number that is not found changes nothing: the former account and currency stay.
    std::unique_ptr<TpdOrgBankAcc> acc(new TpdOrgBankAcc(GetSession()));
    if (acc->LoadByAccount(v) && acc->HasID())
        SetBankAccId(acc->GetID());
}

void TpdFinMoneyDoc::SetCurrencyId(TObjectID v)
{
    // Same rule as in SetDatWire: while loading, the rate is only marked as unknown, because the
    // wire date may not have been read yet.
    if (!IsIdle())
        m_courseKnown = false;
    if (!SetReference(m_currencyId, m_currency, v) || !IsIdle())
        return;
    m_course = Currency()->GetCourse(FinRateType, m_datWire);
    m_courseKnown = true;
}

TpdCurrency *TpdFinMoneyDoc::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

double TpdFinMoneyDoc::Course()
{
    // The rate is worked out once and kept until the currency or the wire date changes. A document
    // without currency has rate 0, and that 0 counts as known too, so repeated reads do not look
    // it up again.
    if (!m_courseKnown) {
        m_course = m_currencyId.isNull() ? 0 : Currency()->GetCourse(FinRateType, m_datWire);
        m_courseKnown = true;
    }
    return m_course;
}

double TpdFinMoneyDoc::PSumNDE()
{
    // The document's rate is the source rate and 1 the target, which turns the sum into national
    // currency. The VAT sum below goes the same way, and PSumBase differs only in taking the cross
    // rate to the base currency.
    return ConvertSum(GetSession(), m_psum, Course(), 1);
}

double TpdFinMoneyDoc::PSumNDSNDE()
{
    return ConvertSum(GetSession(), m_psumNds, Course(), 1);
}

double TpdFinMoneyDoc::PSumBase()
{
    return ConvertSum(GetSession(), m_psum, KursBase(), 1);
}

// The tax already contained in a sum, not added on top: 1200 at a rate of 20 gives 1200 * 20 / 120
// = 200. A rate of -100 would divide by zero and gives 0. While loading the result is 0 as well;
// the setters that use it do not call it then, so the stored VAT is kept.
double TpdFinMoneyDoc::ContainedVat(double sum, double rate)
{
    if (!IsIdle() || rate + 100 == 0)
        return 0;
    return Currency()->RoundSum(sum * rate / (rate + 100));
}

void TpdFinMoneyDoc::SetPsum(double v)
{
    if (SetFloatField(m_psum, v) && IsIdle())
        SetPsumNds(ContainedVat(m_psum, m_rateNds));
}

void TpdFinMoneyDoc::SetRateNds(double v)
{
    if (SetFloatField(m_rateNds, v) && IsIdle())
        SetPsumNds(ContainedVat(m_psum, m_rateNds));
}

// The lines are read on first use and then kept, with the document as owner of the list. That
// ownership matters: a line finds its document by climbing from the list to the list's parent. The
// pointer is good until dropLines, which Clear and Delete call, so callers should ask again rather
// than hold it.
TpdFinMoneyDocContractList *TpdFinMoneyDoc::MoneyDocContractList()
{
    if (!m_lines) {
        m_lines = TpdFinMoneyDocContractList::CreateByMoneyDoc(this, GetLineClass(), GetID());
        m_lines->SetPDClass(GetLineClass());
    }
    // Set again on every call, so that lines added later reach LineChanged however the list came
    // to be. LinesReady follows only after the handler is in place.
    m_lines->OnItemChange = [this](QObject *, TPDObject *item, int code) { LineChanged(item, code); };
    LinesReady();
    return m_lines;
}

// The pointer must be reset with the deletion, since a null m_lines is what makes
// MoneyDocContractList read the lines anew, for example after Clear when the object takes another
// document.
void TpdFinMoneyDoc::dropLines()
{
    delete m_lines;
    m_lines = nullptr;
}

TPDList *TpdFinMoneyDoc::MoneyOborotList()
{
    if (!m_oborots)
        m_oborots = TpdFinMoneyOborotList::CreateByDoc(this, GetID());
    return m_oborots;
}

void TpdFinMoneyDoc::LineChanged(TPDObject *item, int code)
{
    // 1: a line was added to the list.
    if (code != 1 || !IsIdle())
        return;
    // A line added by hand starts with the document's values. The article comes from the first
    // line, so all lines share one. The currency is the document's, for which crossCourse answers
    // 1.
    auto *line = qobject_cast<TpdFinMoneyDocContract *>(item);
    if (!line)
        return;
    line->SetMoneyDocId(GetID());
    line->SetFinArticleId(FinArticleID());
    line->SetCurrencyID(m_currencyId);
    SetModified(true);
}

// The document has no article of its own: the first line speaks for all, and without lines the
// answer is an empty id. Reading it therefore loads the lines.
TObjectID TpdFinMoneyDoc::FinArticleID()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    return lines->Count() == 0 ? TObjectID() : lines->GetItem(0)->FinArticleId();
}

void TpdFinMoneyDoc::SetFinArticleID(TObjectID v)
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    // Without lines there is nowhere to keep an article, so the value is dropped. When the first
    // line already has the article, the others are not looked at.
    if (lines->Count() == 0 || lines->GetItem(0)->FinArticleId() == v)
        return;
    // FinArticle() keeps the object it loaded, so the old one has to go before the lines change;
    // the next read then loads the new article.
    delete m_finArticle;
    m_finArticle = nullptr;
    for (int i = 0; i < lines->Count(); ++i)
        lines->GetItem(i)->SetFinArticleId(v);
}

TpdArticle *TpdFinMoneyDoc::FinArticle()
{
    if (!m_finArticle) {
        m_finArticle = new TpdArticle(this);
        const TObjectID id = FinArticleID();
        if (!id.isNull())
            m_finArticle->Load(id);
    }
    return m_finArticle;
}

double TpdFinMoneyDoc::KursBase()
{
    // Without a currency there is nothing to convert from, and the answer is 0. Otherwise it is
    // the cross rate of the document's currency to the base currency at the wire date, read anew
    // on each call.
    if (m_currencyId.isNull())
        return 0;
    std::unique_ptr<TpdCurrency> base(new TpdCurrency(GetSession()));
    const TObjectID baseId = GetBaseCurrencyID(GetSession());
    if (!baseId.isNull())
        base->Load(baseId);
    return Currency()->GetCrossCourse(base.get(), FinRateType, m_datWire);
}

QString TpdFinMoneyDoc::CurrencyKod()
{
    return m_currencyId.isNull() ? QString() : Currency()->Kod();
}

QString TpdFinMoneyDoc::OrgName()
{
    return m_orgId.isNull() ? QString() : Org()->Name();
}

namespace {

// Never returns null: for an empty id the caller gets an object that was not loaded. The caller
// owns it, so a name taken from it must be copied before the temporary goes, as the name helpers
// below do by returning a QString by value.
template<class T>
std::unique_ptr<T> loadedRef(TDMSession *session, TObjectID id)
{
    std::unique_ptr<T> object(new T(session));
    if (!id.isNull())
        object->Load(id);
    return object;
}

QString orgNameOf(TDMSession *session, TObjectID id)
{
    return id.isNull() ? QString() : loadedRef<TpdOrg>(session, id)->Name();
}

QString pdrNameOf(TDMSession *session, TObjectID id)
{
    return id.isNull() ? QString() : loadedRef<TpdPdr>(session, id)->Name();
}

QString molNameOf(TDMSession *session, TObjectID id)
{
    return id.isNull() ? QString() : loadedRef<TpdEmployes>(session, id)->GetName();
}

// The sub-division named by the text; 0 when none.
TObjectID pdrByName(TDMSession *session, const QString &name)
{
    std::unique_ptr<TpdPdr> pdr(TpdPdr::CreateByName(session, name));
    return pdr && pdr->HasID() ? pdr->GetID() : TObjectID();
}

// The stored person of the sub-division with that name; 0 when none.
TObjectID molOfPdrByName(TDMSession *session, TObjectID pdrId, const QString &name)
{
    // People are searched only within one sub-division, so without it there is no answer and no
    // query. The name must match exactly, including case, and the first match wins when two people
    // share a name.
    if (pdrId.isNull())
        return TObjectID();
    std::unique_ptr<TpdMolList> mols(TpdMolList::CreateByPdr(session, pdrId));
    for (int i = 0; i < mols->Count(); ++i) {
        auto *mol = static_cast<TpdEmployes *>(mols->Item(i));
        if (mol->HasID() && mol->GetName() == name)
            return mol->GetID();
    }
    return TObjectID();
}

// The article whose short name is the text (compared in upper case, bound); 0 when none.
TObjectID articleByShortName(TDMSession *session, const QString &shortName)
{
    // The text travels as a parameter, so quotes in it cannot break the query. Both sides are put
    // in upper case by the database, and with several matches an arbitrary one is taken, since the
    // query has no order.
    const QVariant v = BoundScalar(session, &TpdArticle::staticMetaObject,
                                   QStringLiteral("select first 1 fin_article_id from fin_article"
                                                  " where upper(short_name) = upper(:SHORT_NAME)"),
                                   {{QStringLiteral("SHORT_NAME"), shortName}});
    return v.isNull() ? TObjectID() : TObjectID::fromInt(v.toLongLong());
}

} // namespace

void TpdFinMoneyDoc::SetCurrencyKod(const QString &v)
{
    // An unchanged code must not pass on, since the setter below renews the rate. A code that is
    // not found leaves the currency as it was; only an empty text clears it.
    if (v == CurrencyKod())
        return;
    if (v.isEmpty()) {
        SetCurrencyId(TObjectID());
        return;
    }
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(GetSession(), v));
    if (currency && currency->HasID())
        SetCurrencyId(currency->GetID());
}

void TpdFinMoneyDoc::SetOrgName(const QString &v)
{
    if (v == OrgName())
        return;
    if (v.isEmpty()) {
        SetOrgId(TObjectID());
        return;
    }
    // A name that is not found keeps the present counterparty. One that is found goes through
    // SetOrgId, so the line contracts and the counterparty's account are cleared with it.
    std::unique_ptr<TpdOrg> org(new TpdOrg(GetSession()));
    if (org->LoadByName(v) && org->HasID())
        SetOrgId(org->GetID());
}

QString TpdFinMoneyDoc::OrgAfterName()
{
    return orgNameOf(GetSession(), m_orgAfterId);
}

QString TpdFinMoneyDoc::CountryName()
{
    return m_orgId.isNull() ? QString() : Org()->CountryName();
}

QString TpdFinMoneyDoc::PdrSrcName()
{
    return pdrNameOf(GetSession(), m_pdrSrcId);
}

void TpdFinMoneyDoc::SetPdrSrcName(const QString &v)
{
    if (v == PdrSrcName())
        return;
    // Unlike the currency and the counterparty, an unknown name clears the sub-division, because
    // pdrByName answers with an empty id. SetPdrTgtName behaves the same way.
    SetPdrSrcId(v.isEmpty() ? TObjectID() : pdrByName(GetSession(), v));
}

QString TpdFinMoneyDoc::PdrTgtName()
{
    return pdrNameOf(GetSession(), m_pdrTgtId);
}

void TpdFinMoneyDoc::SetPdrTgtName(const QString &v)
{
    if (v == PdrTgtName())
        return;
    SetPdrTgtId(v.isEmpty() ? TObjectID() : pdrByName(GetSession(), v));
}

QString TpdFinMoneyDoc::MolSrcName()
{
    return molNameOf(GetSession(), m_molSrcId);
}

void TpdFinMoneyDoc::SetMolSrcName(const QString &v)
{
    if (v.isEmpty()) {
        SetMolSrcId(TObjectID());
        return;
    }
    // The person is looked up in the source sub-division, so that one has to be set first. With no
    // sub-division, or with a name it does not hold, the present person stays.
    const TObjectID mol = molOfPdrByName(GetSession(), m_pdrSrcId, v);
    if (!mol.isNull())
        SetMolSrcId(mol);
}

QString TpdFinMoneyDoc::MolTgtName()
{
    return molNameOf(GetSession(), m_molTgtId);
}

void TpdFinMoneyDoc::SetMolTgtName(const QString &v)
{
    if (v.isEmpty()) {
        SetMolTgtId(TObjectID());
        return;
    }
    const TObjectID mol = molOfPdrByName(GetSession(), m_pdrTgtId, v);
    if (!mol.isNull())
        SetMolTgtId(mol);
}

QString TpdFinMoneyDoc::AccName()
{
    return m_bankAccId.isNull() ? QString() : BankAcc()->Name();
}

QString TpdFinMoneyDoc::AccCurrency()
{
    return m_bankAccId.isNull() ? QString() : BankAcc()->CurrencyKod();
}

QString TpdFinMoneyDoc::BankKod()
{
    return m_bankAccId.isNull() ? QString() : BankAcc()->BankKod();
}

QString TpdFinMoneyDoc::BankName()
{
    return m_bankAccId.isNull() ? QString() : BankAcc()->BankName();
}

QString TpdFinMoneyDoc::AccNameOrg()
{
    return m_bankAccOrgId.isNull() ? QString() : loadedRef<TpdOrgBankAcc>(GetSession(), m_bankAccOrgId)->Name();
}

QString TpdFinMoneyDoc::BankNameOrg()
{
    // Both texts of the counterparty's account give its name.
    return AccNameOrg();
}

QString TpdFinMoneyDoc::MoneyDocTypeShortName()
{
    return FlowProcessIn() ? FlowProcessIn()->FlowTypeName() : QString();
}

QString TpdFinMoneyDoc::FinArticleShortName()
{
    return FinArticleID().isNull() ? QString() : FinArticle()->ShortName();
}

void TpdFinMoneyDoc::SetFinArticleShortName(const QString &v)
{
    if (v == FinArticleShortName())
        return;
    // The id goes to every line through SetFinArticleID. A short name that is not found gives an
    // empty id, which clears the article on the lines just as an empty text does.
    SetFinArticleID(v.isEmpty() ? TObjectID() : articleByShortName(GetSession(), v));
}

TObjectID TpdFinMoneyDoc::CurrentOrgID()
{
    TpdOrg *own = GetCurrentOrg(GetSession());
    return own ? own->GetID() : TObjectID();
}

QString TpdFinMoneyDoc::StatusMolTgtText() const
{
    return m_molTgtStatus == 1 ? QStringLiteral("под отчёт") : QString();
}

void TpdFinMoneyDoc::SetStatusMolTgtText(const QString &v)
{
    // Only the two texts that StatusMolTgtText can give are understood; for others the status is
    // left alone.
    if (v.isEmpty())
        SetMolTgtStatus(0);
    else if (v == QStringLiteral("под отчёт"))
        SetMolTgtStatus(1);
}

double TpdFinMoneyDoc::PSumDocMinusPSumLinesIn()
{
    // The part of the document sum not yet spread over the lines: a document of 1000 with lines of
    // 300 and 500 leaves 200, and a negative result means the lines exceed it. While loading the
    // answer is 0, which also avoids reading the lines at that moment.
    return IsIdle() ? m_psum - MoneyDocContractList()->SumLinesPsumIn() : 0;
}

double TpdFinMoneyDoc::PSumDocMinusPSumLinesOut()
{
    return IsIdle() ? m_psum - MoneyDocContractList()->SumLinesPsumOut() : 0;
}

int TpdFinMoneyDoc::TreeNum()
{
    return FlowProcessIn() ? FlowProcessIn()->TreeNum() : 0;
}

void TpdFinMoneyDoc::RemoveEmptyLines()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    // From the end, because each removal moves the following lines down by one; going forward
    // would skip the line after a removed one.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        if (line->PsumIn() == 0 && line->PsumOut() == 0)
            lines->Remove(line);
    }
}

const QMetaObject *TpdFinMoneyDoc::GetLineClass() const
{
    return &TpdFinMoneyDocContract::staticMetaObject;
}

bool TpdFinMoneyDoc::IsNumUnique()
{
    return docQueries(GetSession())->IsNumUnique(m_num, GetID());
}

// Writes one turnover row per line. The callback fills in the account side, which differs between
// kinds of documents; the rest comes from the document and the line. The document must have its id
// by now, as the rows refer to it.
void TpdFinMoneyDoc::writeTurnoverRows(const std::function<void(TpdFinMoneyOborot *)> &account)
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        std::unique_ptr<TpdFinMoneyOborot> row(new TpdFinMoneyOborot(GetSession()));
        // A line that already has its row updates it, so writing the same document twice does not
        // double the turnover. A line without one gets a new row.
        if (!line->MoneyOborotID().isNull())
            row->Load(line->MoneyOborotID());
        row->SetDat(DatWire());
        row->SetPrOborot(1);
        row->SetDocId(GetID());
        account(row.get());
        // Set after the callback, as are the sums, so these values come from the document and the
        // line whatever the callback has put into the row.
        row->SetCurrencyID(CurrencyId());
        // Both sides every time: a sum that went to 0 or changed side must not leave the old one.
        row->SetPsumIn(std::max(line->PsumIn(), 0.0));
        row->SetPsumOut(std::max(line->PsumOut(), 0.0));
        row->Save();
        // The row has its id only after Save. The link reaches the database through SaveAll below,
        // and without it the next run would add a second row for the same line.
        line->SetMoneyOborotID(row->GetID());
    }
    lines->SaveAll();
}

// Goes through all lines before anything is deleted, so one locked line stops the whole deletion
// with the document still complete.
void TpdFinMoneyDoc::refuseUndeletableLines()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        if (!lines->GetItem(i)->CanDelete())
            throw EFWError(QStringLiteral("Документ содержит нередактируемые линии\nУдаление невозможно"));
    }
}

double TpdFinMoneyDoc::GetBankAccRest(TDateTime dat, TObjectID bankAccId)
{
    IdmFinMoneyDoc *q = docQueries(GetSession());
    // The balance is put together from two queries, the rest before the day and the turnover
    // within it: 5000 before and -700 on the day give 4300. GetMolRest adds its two parts in the
    // same way, for a person and a currency.
    return q->GetBankAccRestBefore(dat, bankAccId) + q->GetBankAccDayTurnover(dat, bankAccId, GetID());
}

double TpdFinMoneyDoc::GetMolRest(TDateTime dat, TObjectID molId, TObjectID currencyId)
{
    IdmFinMoneyDoc *q = docQueries(GetSession());
    return q->GetMolRestBefore(dat, molId, currencyId) + q->GetMolDayTurnover(dat, molId, currencyId, GetID());
}

// Lines go before the turnover rows because they hold the ids of those rows, and the document goes
// last because both refer to it. The loops run from the end so that an item leaving its list does
// not shift those still to come. The lists are then dropped, so no deleted objects stay within
// reach.
void TpdFinMoneyDoc::Delete()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = lines->Count() - 1; i >= 0; --i)
        lines->GetItem(i)->Delete();
    dropLines();
    TPDList *rows = MoneyOborotList();
    for (int i = rows->Count() - 1; i >= 0; --i)
        rows->GetItem(i)->Delete();
    delete m_oborots;
    m_oborots = nullptr;
    TpdFlowDoc::Delete();
}

// Both lists belong to the document being left. If they stayed, the object would show and save the
// old lines under the next document it holds.
void TpdFinMoneyDoc::Clear()
{
    dropLines();
    delete m_oborots;
    m_oborots = nullptr;
    TpdFlowDoc::Clear();
}

// Adds the line sums to the paid totals of their contracts with sign 1 and takes them back with
// -1. For a contract with 1000 paid and two lines of 300 and 200, closing gives 1300, then 1500,
// and saves once; opening leads back to 1000. Lines without contract are passed over.
void TpdFinMoneyDoc::applyLinesToContracts(int sign)
{
    // One object per contract, so that lines of one contract add up instead of each saving
    // its own copy over the others.
    std::map<qint64, std::unique_ptr<TpdContract>> contracts;
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        if (line->ContractId().isNull())
            continue;
        std::unique_ptr<TpdContract> &contract = contracts[line->ContractId().toInt()];
        if (!contract) {
            contract.reset(new TpdContract(GetSession()));
            contract->Load(line->ContractId());
        }
        const double sum = line->PsumIn() + line->PsumOut();
        const double paid = line->CurrencyID() == contract->CurrencyID()
            ? sum
            : ContractCurrencySum(contract.get(), line->Currency(), m_datWire, sum);
        // A payment adds to the paid total whatever its currency.
        contract->SetPSumOpl(fwRoundTo(6, contract->PSumOpl() + sign * paid));
    }
    // Saved only after all lines are counted. The map is ordered by id, so contracts are written
    // in ascending order of id whatever the order of the lines.
    for (auto &entry : contracts)
        entry.second->Save();
}

bool TpdFinMoneyDoc::CloseDoc()
{
    // The document row is locked before any contract is read, so that two sessions closing the
    // same document do not both add its sums.
    LockFlowDocRow(this);
    applyLinesToContracts(1);
    return TpdFlowDoc::CloseDoc();
}

void TpdFinMoneyDoc::OpenDoc()
{
    // A document in work has nothing posted. Without this exit a second opening would subtract the
    // line sums again.
    if (Status() == FlowStatus::InWork)
        return;
    // Asked before any contract is touched, so a refused opening leaves the paid totals alone.
    if (!CanOpen())
        Abort();
    applyLinesToContracts(-1);
    TpdFlowDoc::OpenDoc();
}

QString TpdFinMoneyDoc::GetExportDescription()
{
    return QStringLiteral("№ ") + numberText(m_num) + QStringLiteral(" от ") + dateText(m_dat);
}

void TpdFinMoneyDoc::CopyFrom(TPDObject *source)
{
    auto *from = qobject_cast<TpdFinMoneyDoc *>(source);
    TpdFlowDoc::CopyFrom(source);
    // The copy is a new document: it starts in work under the next free number, whatever status
    // and number the base copy brought over.
    SetStatus(FlowStatus::InWork);
    SetNum(GetNextNum());
    if (!from)
        return;
    // The copy's own lines are removed first, so that the result holds the source's lines only.
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    while (lines->Count() > 0)
        lines->Remove(lines->GetItem(lines->Count() - 1));
    TpdFinMoneyDocContractList *sourceLines = from->MoneyDocContractList();
    for (int i = 0; i < sourceLines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyDocContract *>(lines->AddNew());
        line->Assign(sourceLines->GetItem(i));
        // Assign has just brought over the source's links. The line must point to this document
        // and to no turnover row; otherwise writeTurnoverRows would load the source's row and
        // overwrite it.
        line->SetMoneyDocId(GetID());
        line->SetMoneyOborotID(TObjectID());
    }
}

TpdFinMoneyDocList *TpdFinMoneyDocList::CreateByTreeNum(TFWObject *owner, const QString &where, int treeNum)
{
    auto *list = new TpdFinMoneyDocList(owner);
    IdmFinMoneyDoc *q = docQueries(list->Session());
    q->OpenByWorkPeriod(where, treeNum);
    // The cast goes sideways, from the query interface to the general mapper interface of the same
    // object, which Fill reads the opened records from.
    list->Fill(&TpdFinMoneyDoc::staticMetaObject, dynamic_cast<IDMObject *>(q));
    return list;
}

// ---- the line

TpdFinMoneyDocContract::TpdFinMoneyDocContract(TFWObject *owner)
    : TPDObject(owner)
{
}

// The document that owns the list wins over the stored id, so lines in a list follow their
// document. While that document has no id yet, or when the line stands alone, the stored value is
// given.
TObjectID TpdFinMoneyDocContract::MoneyDocId() const
{
    if (auto *list = qobject_cast<TPDList *>(Parent())) {
        if (auto *doc = qobject_cast<TpdFinMoneyDoc *>(list->Parent()); doc && doc->HasID())
            return doc->GetID();
    }
    return m_moneyDocId;
}

const QMetaObject *TpdFinMoneyDocContract::moneyDocClass() const
{
    return &TpdFinMoneyDoc::staticMetaObject;
}

TpdFinMoneyDoc *TpdFinMoneyDocContract::GetMoneyDoc()
{
    // Inside a document the owner itself is returned, even when it is not saved yet, so lines see
    // its unsaved currency and dates.
    if (auto *list = qobject_cast<TPDList *>(Parent())) {
        if (auto *doc = qobject_cast<TpdFinMoneyDoc *>(list->Parent()))
            return doc;
    }
    const TObjectID docId = MoneyDocId();
    // A line on its own loads its document and keeps it until the id changes. The object is owned
    // by the line, so callers must not delete it, nor hold it across a change of document.
    if (!m_moneyDoc || m_moneyDoc->GetID() != docId) {
        delete m_moneyDoc;
        m_moneyDoc = static_cast<TpdFinMoneyDoc *>(TPDObject::Create(moneyDocClass(), this));
        if (!docId.isNull())
            m_moneyDoc->Load(docId);
    }
    return m_moneyDoc;
}

TObjectID TpdFinMoneyDocContract::GetMoneyControlIDValue()
{
    // The three debt-control methods are for derived lines to replace. This class calls the two
    // getters only after HasMoneyControl() has answered true, so a class that answers true has to
    // define them.
    throw EFWError(QStringLiteral("The function GetMoneyControlIDValue must be defined"));
}

TpdMoneyControl *TpdFinMoneyDocContract::GetMoneyControlValue()
{
    throw EFWError(QStringLiteral("The function GetMoneyControlValue must be defined"));
}

void TpdFinMoneyDocContract::FillMoneyControlID(TObjectID)
{
    throw EFWError(QStringLiteral("The function FillMoneyControlID must be defined"));
}

void TpdFinMoneyDocContract::SetOrgID(TObjectID v)
{
    // A contract belongs to its counterparty and is dropped when that changes. Save avoids this
    // setter for exactly that reason.
    if (SetIDField(m_orgId, v) && IsIdle())
        SetContractId(TObjectID());
}

// In editing, the contract brings its article and currency into the line. An article is taken only
// when the contract has one, so the line's present article is not lost to an empty value.
void TpdFinMoneyDocContract::SetContractId(TObjectID v)
{
    if (!SetReference(m_contractId, m_contract, v) || !IsIdle())
        return;
    TpdContract *contract = Contract();
    if (!contract->FinArticleID().isNull())
        SetFinArticleId(contract->FinArticleID());
    // A linked debt-control record has the say over the currency, ahead of the contract, since the
    // payment settles that record.
    TpdMoneyControl *record = HasMoneyControl() && !GetMoneyControlIDValue().isNull() ? GetMoneyControlValue() : nullptr;
    if (record && record->HasID())
        SetCurrencyID(record->CurrencyId());
    else
        SetCurrencyID(contract->CurrencyID());
}

TpdContract *TpdFinMoneyDocContract::Contract()
{
    return static_cast<TpdContract *>(GetReferenceObject(&TpdContract::staticMetaObject, m_contract, m_contractId));
}

double TpdFinMoneyDocContract::crossCourse(TDateTime dat)
{
    TpdFinMoneyDoc *doc = GetMoneyDoc();
    // Equal currencies need no lookup and give exactly 1, so the currency sum follows the document
    // sum with no rate difference.
    if (m_currencyId == doc->CurrencyId())
        return 1;
    return Currency()->GetCrossCourse(doc->Currency(), FinRateType, dat);
}

void TpdFinMoneyDocContract::SetCurrencyID(TObjectID v)
{
    // A new currency starts a chain: the cross rate at the document date, then SetCourse, which
    // works out the currency sum, which in turn renews the VAT.
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        SetCourse(crossCourse(GetMoneyDoc()->Dat()));
}

TpdCurrency *TpdFinMoneyDocContract::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

void TpdFinMoneyDocContract::SetDat(TDateTime v)
{
    if (SetDateTimeField(m_dat, v) && IsIdle())
        SetCourse(crossCourse(m_dat));
}

double TpdFinMoneyDocContract::Course()
{
    if (m_course == 0 && IsIdle() && !m_currencyId.isNull())
        m_course = Currency()->GetCourse(FinRateType, m_dat);
    return m_course;
}

void TpdFinMoneyDocContract::SetCourse(double v)
{
    if (!SetFloatField(m_course, v) || !IsIdle())
        return;
    // A line normally carries its sum on one side. The incoming one is taken when it is not 0,
    // otherwise the outgoing one.
    const double sum = m_psumIn != 0 ? m_psumIn : m_psumOut;
    SetPSumCur(ConvertSum(GetSession(), sum, 1, m_course));
}

void TpdFinMoneyDocContract::recalcCur(double sum)
{
    SetPSumNDS(Currency()->RoundSum(m_psumCur * m_rateNds / (m_rateNds + 100)));
    // The line's rate is its currency's cross rate in the document currency.
    SetPSumCur(ConvertSum(GetSession(), sum, 1, m_course));
}

void TpdFinMoneyDocContract::SetPsumIn(double v)
{
    if (SetFloatField(m_psumIn, v) && IsIdle())
        recalcCur(v);
}

void TpdFinMoneyDocContract::SetPsumOut(double v)
{
    if (SetFloatField(m_psumOut, v) && IsIdle())
        recalcCur(v);
}

void TpdFinMoneyDocContract::SetPSumCur(double v)
{
    // Stored values are taken as they are while loading; rounding them or recalculating the VAT
    // would change a document merely by opening it.
    if (!IsIdle()) {
        SetFloatField(m_psumCur, v);
        return;
    }
    SetFloatField(m_psumCur, Currency()->RoundSum(fwRoundTo(6, v)));
    SetPSumNDS(m_psumCur * m_rateNds / 100);
}

void TpdFinMoneyDocContract::SetRateNDS(double v)
{
    if (SetFloatField(m_rateNds, v) && IsIdle())
        SetPSumNDS(m_psumCur * m_rateNds / 100);
}

void TpdFinMoneyDocContract::SetPSumNDS(double v)
{
    // Rounded by the line's currency in editing only; a loaded VAT sum is kept to the digit.
    SetFloatField(m_psumNds, IsIdle() ? Currency()->RoundSum(v) : v);
}

QString TpdFinMoneyDocContract::ContractName()
{
    if (m_contractId.isNull())
        return QString();
    TpdContract *contract = Contract();
    const TObjectID parentId = contract->ParentId();
    // A contract is a record without parent (or one stored with type 2); an enclosure has one.
    if (contract->TypeZap() == 0 && !parentId.isNull() && !contract->NumContract().trimmed().isEmpty()) {
        std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
        parent->Load(parentId);
        if (!parent->NumContract().trimmed().isEmpty())
            return QStringLiteral("Прил. № ") + contract->NumContract() + QStringLiteral(" от ")
                + dateTimeText(contract->Dat()) + QStringLiteral(" Дог. № ") + parent->NumContract()
                + QStringLiteral(" от ") + dateTimeText(parent->Dat());
        return QString();
    }
    if ((parentId.isNull() || contract->TypeZap() == 2) && !contract->NumContract().trimmed().isEmpty())
        return QStringLiteral("Дог. № ") + contract->NumContract() + QStringLiteral(" от ")
            + dateTimeText(contract->Dat());
    return QString();
}

void TpdFinMoneyDocContract::SetContractName(const QString &v)
{
    if (v.isEmpty())
        SetContractId(TObjectID());
}

QString TpdFinMoneyDocContract::CurrencyKod()
{
    return m_currencyId.isNull() ? QString() : Currency()->Kod();
}

QString TpdFinMoneyDocContract::OrgName()
{
    return orgNameOf(GetSession(), m_orgId);
}

QString TpdFinMoneyDocContract::FinArticleShortName()
{
    return m_finArticleId.isNull() ? QString() : loadedRef<TpdArticle>(GetSession(), m_finArticleId)->ShortName();
}

TObjectID TpdFinMoneyDocContract::DocOrgID()
{
    return GetMoneyDoc()->OrgId();
}

QString TpdFinMoneyDocContract::MoneyDocInfo()
{
    TpdFinMoneyDoc *doc = GetMoneyDoc();
    return numberText(doc->Num()) + QStringLiteral(" от ") + dateText(doc->Dat());
}

double TpdFinMoneyDocContract::PSumInCurRep()
{
    // Falls back to the currency's rate at the line's date when no rate is set. The fallback is
    // used for this sum only and not kept in the line, unlike in Course().
    const double course = m_course != 0 ? m_course : Currency()->GetCourse(FinRateType, m_dat);
    return ConvertSum(GetSession(), m_psumCur, course, 1);
}

double TpdFinMoneyDocContract::PSumCurReport()
{
    TpdFinMoneyDoc *doc = GetMoneyDoc();
    const double docCourse = doc->Course();
    // A document without a rate cannot be a target for conversion, so the report shows 0.
    if (docCourse == 0)
        return 0;
    return doc->Currency()->RoundSum(ConvertSum(GetSession(), m_psumCur, m_course, docCourse));
}

// Says whether the line may still be edited. A line without debt control, or without an existing
// record, is free. With a record it is locked in two cases: the record's contract has settlement
// type 1, or the record is the child of another one.
bool TpdFinMoneyDocContract::canChange()
{
    if (!HasMoneyControl())
        return true;
    TpdMoneyControl *record = GetMoneyControlIDValue().isNull() ? nullptr : GetMoneyControlValue();
    if (!record || !record->HasID())
        return true;
    if (!record->ContractId().isNull()) {
        std::unique_ptr<TpdContract> contract(new TpdContract(GetSession()));
        contract->Load(record->ContractId());
        // A prepayment contract's records are settled by their own procedures only.
        if (contract->TypeOpl() == 1)
            return false;
    }
    return record->ParentId().isNull();
}

void TpdFinMoneyDocContract::Save()
{
    // A line that knows no document id is saved with its own values. Otherwise the counterparty is
    // the document's and the date its wire date, so edits made to the document reach the lines at
    // this point.
    TpdFinMoneyDoc *doc = MoneyDocId().isNull() ? nullptr : GetMoneyDoc();
    if (doc) {
        // Taken over as they are: the setters' side effects (clearing the contract, a new
        // rate) belong to editing, not to saving.
        SetMoneyDocId(doc->GetID());
        SetIDField(m_orgId, doc->OrgId());
        SetDateTimeField(m_dat, doc->DatWire());
    }
    TPDObject::Save();
}

TpdFinMoneyDocContract *TpdFinMoneyDocContract::CreateByMoneyOborot(TFWObject *owner, TObjectID oborotId)
{
    auto *line = new TpdFinMoneyDocContract(owner);
    IdmFinMoneyDocContract *q = lineQueries(line->GetSession(), &staticMetaObject);
    q->OpenByMoneyOborot(oborotId);
    // When no line refers to the turnover row the caller still gets an object, with an empty id.
    // It should test HasID rather than compare with null.
    if (!dynamic_cast<IDMObject *>(q)->FetchNext(line))
        line->SetID(TObjectID());
    return line;
}

// ---- line lists

TpdFinMoneyDocContractList *TpdFinMoneyDocContractList::CreateByMoneyDoc(TFWObject *owner, TPDClass lineClass,
                                                                        TObjectID docId)
{
    auto *list = new TpdFinMoneyDocContractList(owner);
    // A document not stored yet can have no lines, so no query is run. The list still gets its
    // line class, which it needs to create lines of the right kind.
    if (!docId.isNull()) {
        IdmFinMoneyDocContract *q = lineQueries(list->Session(), lineClass);
        q->OpenByMoneyDoc(docId);
        list->Fill(lineClass, dynamic_cast<IDMObject *>(q));
    }
    list->SetPDClass(lineClass);
    return list;
}

TpdFinMoneyDocContractList *TpdFinMoneyDocContractList::CreateByPeriod(TFWObject *owner, const QString &,
                                                                      TPDClass lineClass)
{
    auto *list = new TpdFinMoneyDocContractList(owner);
    IdmFinMoneyDocContract *q = lineQueries(list->Session(), lineClass);
    // The period is not a parameter: the query takes no argument here, and the text handed to this
    // method is not used.
    q->OpenByWorkPeriod();
    list->Fill(lineClass, dynamic_cast<IDMObject *>(q));
    return list;
}

TpdFinMoneyDocContractList *TpdFinMoneyDocContractList::CreateForAct(TFWObject *owner, TPDClass lineClass,
                                                                    TObjectID orgId, TObjectID contractId,
                                                                    TDateTime datBeg, TDateTime datEnd)
{
    auto *list = new TpdFinMoneyDocContractList(owner);
    IdmFinMoneyDocContract *q = lineQueries(list->Session(), lineClass);
    q->OpenForAct(orgId, contractId, datBeg, datEnd);
    list->Fill(lineClass, dynamic_cast<IDMObject *>(q));
    return list;
}

namespace {

// Adds up one value over the lines, with the getter passed in as a member pointer, so the four
// totals share one loop. An empty list gives 0. The values are added as they stand, without regard
// to the currency of each line.
double sumOf(const TpdFinMoneyDocContractList *list, double (TpdFinMoneyDocContract::*field)() const)
{
    double total = 0;
    for (int i = 0; i < list->Count(); ++i)
        total += (static_cast<TpdFinMoneyDocContract *>(list->Item(i))->*field)();
    return total;
}

} // namespace

double TpdFinMoneyDocContractList::SumLinesPSumCur() const
{
    return sumOf(this, &TpdFinMoneyDocContract::PSumCur);
}

double TpdFinMoneyDocContractList::SumLinesPsumIn() const
{
    return sumOf(this, &TpdFinMoneyDocContract::PsumIn);
}

double TpdFinMoneyDocContractList::SumLinesPsumOut() const
{
    return sumOf(this, &TpdFinMoneyDocContract::PsumOut);
}

double TpdFinMoneyDocContractList::SumLinesPSumNDS() const
{
    return sumOf(this, &TpdFinMoneyDocContract::PSumNDS);
}

// ---- helpers

QString GetMoneyDocNumDatText(TpdFinMoneyDoc *doc)
{
    // A document lacking either its number or its date gives an empty text, not a half-filled one.
    if (doc->Num() == 0 || doc->Dat().value <= 0)
        return QString();
    return QStringLiteral("№ ") + numberText(doc->Num()) + QStringLiteral(" от ") + dateTimeText(doc->Dat());
}

bool IsInWorkPeriod(TPDObject *object, TDateTime dat)
{
    TDMSession *session = object->GetSession();
    const TDateTime beg = GetDateWPeriodBegin(session);
    const TDateTime end = GetDateWPeriodEnd(session);
    // A bound that is not set reads as a day not above 0.
    if (beg.value > 0 && beg.value > dat.value)
        return false;
    if (end.value > 0 && end.value < dat.value)
        return false;
    return true;
}

double ContractCurrencySum(TpdContract *contract, TpdCurrency *currency, TDateTime dat, double sum)
{
    // With no currency given, or with the contract's own, the sum goes back untouched and
    // unrounded, and no rate is read.
    if (!currency || currency->GetID() == contract->CurrencyID())
        return sum;
    std::unique_ptr<TpdCurrency> target(new TpdCurrency(contract->GetSession()));
    if (!contract->CurrencyID().isNull())
        target->Load(contract->CurrencyID());
    // Both rates are national-currency rates on the same day, the payment's as source and the
    // contract's as target, so the conversion runs through the national currency.
    return ConvertSum(contract->GetSession(), sum, currency->GetNdeCourse(FinRateType, dat),
                      target->GetNdeCourse(FinRateType, dat));
}

void RegisterFinanceMoneyDocClasses()
{
    const struct
    {
        // Each row ties a class to its caption and to the mapper that serves it. The bank document
        // and its line share the mappers of the two general classes, while the other bank classes
        // bring their own. TPutDoc has none because it is never stored.
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdFinMoneyDoc::staticMetaObject, "Банковская выписка", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdFinMoneyDocContract::staticMetaObject, "Линии банковской выписки",
         &TdmFinMoneyDocContract::staticMetaObject},
        {&TpdBank::staticMetaObject, "Банк", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdFinBankContract::staticMetaObject, "Линия банка", &TdmFinMoneyDocContract::staticMetaObject},
        {&TpdBankSrc::staticMetaObject, "PD-класс по банковской выписке выбытия денежных средств",
         &TdmBankSrc::staticMetaObject},
        {&TpdBankDK::staticMetaObject, "PD-класс по банковской выписке выбытия денежных средств",
         &TdmBankDK::staticMetaObject},
        {&TpdBankSrcContract::staticMetaObject, "Линии банковской выписки", &TDMBankSrcContract::staticMetaObject},
        {&TpdBankDKContract::staticMetaObject, "Линии банковской выписки", &TdmBankDKContract::staticMetaObject},
        {&TPutDoc::staticMetaObject, "!", nullptr},
    };
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
