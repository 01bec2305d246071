// The allocation lines: sums in three currencies, binding to debt-control records and the
// prepayment records they open.
#include "fin_money_line2.h"

#include "fin_contract.h"
#include "fin_money_control.h"
#include "fin_pd_money_doc.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>

#include <QLocale>

#include <cmath>
#include <memory>

// Keeps an allocation line's sums consistent and ties the line to a debt-control record. Setting
// PsumIn or PsumOut runs RecalcCur, then SetPsumCur, which may open a prepayment record, refresh
// the bound record's remainder or release the record, and RecalcNde derives the third sum. Binding
// goes the other way: SetMoneyControlId copies the record's currency, contract, date and course
// into the line, and TakeDebtSum then fills the sum from the debt. Setters cascade only while the
// object is idle, so loading stores plain values. The m_binding and m_opening flags stop the
// cascade from re-entering itself.
bool FinIsSpecialArticle(TDMSession *session, TObjectID article);

namespace {

// RecalcNde and bindTo ask GetCourse for this same rate type, so a change here moves both the
// line's course and KursForNde.
constexpr int Line2RateType = 2;

// Sets a flag for the lifetime of the holder.
class TLine2Flag
{
public:
    // The earlier value is kept rather than assuming false, so a nested holder on the same flag
    // does not clear it for the outer one. The flag must outlive the holder, which keeps a
    // reference to it.
    explicit TLine2Flag(bool &flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~TLine2Flag() { m_flag = m_before; }

private:
    bool &m_flag;
    bool m_before;
};

} // namespace

TpdFinMoneyLine2Org::TpdFinMoneyLine2Org(TFWObject *owner)
    : TpdFlowLineCur(owner)
{ }

const QMetaObject *TpdFinMoneyLine2Org::DocClass() const
{
    return &TpdFinMoneyDoc2::staticMetaObject;
}

TpdFinMoneyDoc2 *TpdFinMoneyLine2Org::MoneyDoc()
{
    return qobject_cast<TpdFinMoneyDoc2 *>(Doc());
}

TpdCurrency *TpdFinMoneyLine2Org::docCurrency()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    return doc ? doc->Currency() : nullptr;
}

double TpdFinMoneyLine2Org::GetDocCourse()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    return doc ? doc->Course() : 0;
}

// Rounds by the given currency on an idle object whose document has TypeOplIndex 0; in every other
// case SetSumInCurrency decides how the value is stored. Callers use the result to decide whether
// dependent sums need recalculating.
bool TpdFinMoneyLine2Org::SetSumRounded(double &field, TpdCurrency *currency, double v)
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    if (IsIdle() && currency && doc && doc->TypeOplIndex() == 0)
        return SetFloatField(field, currency->RoundSum(v));
    return SetSumInCurrency(field, currency, v);
}

void TpdFinMoneyLine2Org::SetInfo(const QString &v)
{
    // FullInfo is rebuilt on a real change only: "rent" with the addition "May" gives "rent/May",
    // and an empty addition leaves no trailing slash. During loading it is left alone, because
    // FullInfo has a column of its own.
    if (SetStringField(m_info, v) && IsIdle())
        SetFullInfo(m_addInfo.isEmpty() ? m_info : m_info + QLatin1Char('/') + m_addInfo);
}

void TpdFinMoneyLine2Org::SetAddInfo(const QString &v)
{
    if (SetStringField(m_addInfo, v) && IsIdle())
        SetFullInfo(m_addInfo.isEmpty() ? m_info : m_info + QLatin1Char('/') + m_addInfo);
}

TPickObject *TpdFinMoneyLine2Org::TypeOpl()
{
    if (!m_typeOpl)
        m_typeOpl = NewSettlementKind(this);
    return m_typeOpl;
}

// The line works with debt control when its document is an allocation in a mode other than 3, and
// either LineMode is 3 or the article is not a special one. LineMode 3 is tested first and so
// overrides the article.
bool TpdFinMoneyLine2Org::UsesMoneyControl()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    return doc && doc->IsAllocation() && doc->AllocMode != 3
        && (doc->LineMode == 3 || !FinIsSpecialArticle(GetSession(), m_finArticleId));
}

TObjectID TpdFinMoneyLine2Org::MoneyControlId()
{
    // The mapper reads and writes the stored value.
    if (!IsIdle())
        return m_moneyControlId;
    // An idle caller sees no record when the line does not use debt control, although the stored
    // id stays in the field. Code that needs the real link reads m_moneyControlId, as
    // hasStoredRecord does.
    return UsesMoneyControl() ? m_moneyControlId : TObjectID();
}

TpdMoneyControl *TpdFinMoneyLine2Org::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

// Being bound takes both an id and a record that really loaded with it. The test ignores
// UsesMoneyControl, so callers that care about the mode check that separately.
bool TpdFinMoneyLine2Org::hasStoredRecord()
{
    return !m_moneyControlId.isNull() && MoneyControl() && MoneyControl()->HasID();
}

// Returns 0 for an unbound line; callers compare it with the debit and credit values and do
// nothing on neither.
int TpdFinMoneyLine2Org::recordKind()
{
    return hasStoredRecord() ? MoneyControl()->TypeDKValue() : 0;
}

// The remainder is the line's sum less the bank percent and the VAT sum: 100 in, 2 and 10 taken
// off, gives 88. With both sums set, PsumOut wins because it is tested last; with neither, the
// result is 0 whatever the deductions are.
double TpdFinMoneyLine2Org::CalcLineRest()
{
    TpdCurrency *currency = docCurrency();
    const auto round = [currency](double v) { return currency ? currency->RoundSum(v) : v; };
    double rest = 0;
    if (m_psumIn != 0)
        rest = round(m_psumIn - m_psumBankPercent - m_psumNds);
    if (m_psumOut != 0)
        rest = round(m_psumOut - m_psumBankPercent - m_psumNds);
    return rest;
}

void TpdFinMoneyLine2Org::SetPsumIn(double v)
{
    if (!IsIdle()) {
        SetFloatField(m_psumIn, v);
        return;
    }
    // RecalcCur can go as far as saving the line and opening or releasing a debt-control record,
    // so a plain assignment on an idle line may write to the database. An unchanged sum skips all
    // of it.
    if (SetSumRounded(m_psumIn, docCurrency(), v)) {
        RecalcCur();
        SetPSumOst(CalcLineRest());
    }
}

void TpdFinMoneyLine2Org::SetPsumOut(double v)
{
    if (!IsIdle()) {
        SetFloatField(m_psumOut, v);
        return;
    }
    if (SetSumRounded(m_psumOut, docCurrency(), v)) {
        RecalcCur();
        SetPSumOst(CalcLineRest());
    }
}

void TpdFinMoneyLine2Org::SetPSumOst(double v)
{
    if (IsIdle())
        SetSumRounded(m_psumOst, docCurrency(), v);
    else
        SetFloatField(m_psumOst, v);
}

void TpdFinMoneyLine2Org::SetPsumBankPercent(double v)
{
    if (!IsIdle()) {
        SetFloatField(m_psumBankPercent, v);
        return;
    }
    SetSumRounded(m_psumBankPercent, docCurrency(), v);
    SetPSumOst(CalcLineRest());
}

void TpdFinMoneyLine2Org::SetPsumNds(double v)
{
    if (SetFloatField(m_psumNds, v) && IsIdle())
        SetPSumOst(CalcLineRest());
}

// PsumIn and PsumOut are in the document's currency and PsumCur is in the line's. The sum is
// copied unchanged when the currencies match or when the line's currency or the document is
// absent; otherwise it is converted from the document's course to the line's.
void TpdFinMoneyLine2Org::RecalcCur()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    const bool same = m_currencyId.isNull() || !doc || m_currencyId == doc->CurrencyId();
    const double sum = m_psumIn + m_psumOut;
    SetPsumCur(same ? sum : ConvertSum(GetSession(), sum, doc->Course(), m_course));
    RecalcNde(true);
}

// Converts PsumCur to the currency given by GetNdeCurrencyID, with 1 as the target course, and
// rounds by that currency. The rate is taken on the document's date, or on the line's own date
// when useDocDate is false and that date is set.
void TpdFinMoneyLine2Org::RecalcNde(bool useDocDate)
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    if (!doc)
        return;
    // A line without a currency adopts the document's here, which runs the SetCurrencyId cascade
    // before the rate is looked up.
    if (m_currencyId.isNull())
        SetCurrencyId(doc->CurrencyId());
    const TDateTime date = useDocDate || m_dat.value == 0 ? doc->Dat() : m_dat;
    SetKursForNde(Currency() ? Currency()->GetCourse(Line2RateType, date) : 0);
    std::unique_ptr<TpdCurrency> nde(new TpdCurrency(GetSession()));
    const TObjectID ndeId = GetNdeCurrencyID(GetSession());
    if (!ndeId.isNull())
        nde->Load(ndeId);
    SetPsumNde(nde->RoundSum(ConvertSum(GetSession(), m_psumCur, m_kursForNde, 1)));
}

TpdCurrency *TpdFinMoneyLine2Org::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdFinMoneyLine2Org::SetCurrencyId(TObjectID v)
{
    const TObjectID before = m_currencyId;
    if (!SetReference(m_currencyId, m_currency, v) || !IsIdle())
        return;
    // While binding, the currency comes from the record itself, so it must not be written back to
    // it or checked against other lines.
    if (m_binding || !hasStoredRecord()) {
        SetCourse(GetDocCourse());
        return;
    }
    // The line's own id is passed along so that the query can leave this line out; a count of 0
    // then means the record serves no other line and may change currency with it.
    std::unique_ptr<TpdFinMoneyLine2OrgList> others(
        TpdFinMoneyLine2OrgList::CreateByMoneyControl(GetSession(), GetID(), m_moneyControlId));
    if (others->Count() == 0) {
        SetCourse(GetDocCourse());
        MoneyControl()->SetCurrencyId(v);
    } else {
        // The currency of a record that other lines use is not changed from one line.
        SetReference(m_currencyId, m_currency, before);
    }
}

void TpdFinMoneyLine2Org::SetCourse(double v)
{
    if (!SetFloatField(m_course, v) || !IsIdle())
        return;
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    // A zero course cannot be converted with, and in the document's own currency PsumCur does not
    // depend on the course, so both cases keep the sums as they are.
    if (v == 0 || !doc || m_currencyId == doc->CurrencyId())
        return;
    // The side to convert follows the record's kind: PsumIn for a debit, PsumOut for a credit. An
    // unbound line has kind 0, so its PsumCur stays and only the PsumNde part is recalculated.
    const int kind = recordKind();
    if (kind == int(TTypeDK::tdkDebet))
        SetPsumCur(ConvertSum(GetSession(), std::abs(m_psumIn), doc->Course(), m_course));
    else if (kind == int(TTypeDK::tdkCredit))
        SetPsumCur(ConvertSum(GetSession(), std::abs(m_psumOut), doc->Course(), m_course));
    RecalcNde(true);
}

// Reading has a side effect: an idle line that sits in a list takes over its document's
// organisation, replacing its own value. A line outside a list returns what it holds.
TObjectID TpdFinMoneyLine2Org::OrgId()
{
    if (IsIdle()) {
        if (TpdFinMoneyDoc2 *doc = MoneyDoc(); doc && Parent() && qobject_cast<TPDList *>(Parent()))
            m_orgId = doc->OrgId();
    }
    return m_orgId;
}

void TpdFinMoneyLine2Org::SetOrgId(TObjectID v)
{
    // A new organisation drops the contract, and if one was set, SetContractId then resets the
    // article to the document's.
    if (SetIDField(m_orgId, v) && IsIdle())
        SetContractId(TObjectID());
}

// The article follows the contract and falls back to the document's when the contract is empty or
// has none. An article set earlier is overwritten, so set the contract first and the article after
// it.
void TpdFinMoneyLine2Org::SetContractId(TObjectID v)
{
    if (!SetIDField(m_contractId, v) || !IsIdle())
        return;
    TObjectID article;
    if (!v.isNull()) {
        std::unique_ptr<TpdContract> contract(new TpdContract(GetSession()));
        contract->Load(v);
        article = contract->FinArticleID();
    }
    if (article.isNull() && MoneyDoc())
        article = MoneyDoc()->FinArticleID();
    SetFinArticleID(article);
}

void TpdFinMoneyLine2Org::SetDat(TDateTime v)
{
    if (SetDateTimeField(m_dat, v) && IsIdle())
        SetCourse(GetDocCourse());
}

// The record's remainder in the record's currency, with its sign; TakeDebtSum takes the absolute
// value. Unbound lines and records without a currency give 0.
double TpdFinMoneyLine2Org::MoneyControlSum()
{
    if (!IsIdle() || !hasStoredRecord() || MoneyControl()->CurrencyId().isNull())
        return 0;
    return MoneyControl()->Currency()->RoundSum(MoneyControl()->PsumOst());
}

void TpdFinMoneyLine2Org::SetMoneyControlId(TObjectID v)
{
    if (!SetReference(m_moneyControlId, m_moneyControl, v) || !IsIdle())
        return;
    bindTo(v);
}

// Copies the record's data into the line, or resets the line to its document's currency and an
// empty date and info when the id is null. The caller has already switched the reference, so
// hasStoredRecord here speaks of the new record.
void TpdFinMoneyLine2Org::bindTo(TObjectID id)
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    TpdMoneyControl *record = !id.isNull() && hasStoredRecord() ? MoneyControl() : nullptr;
    {
        // With the flag up, SetPsumCur stores its value and returns, so the half-copied line is
        // not saved and no prepayment is opened. The block ends before TakeDebtSum, which needs
        // the full cascade.
        TLine2Flag binding(m_binding);
        MoneyControlDat = record ? record->DatInvoice() : TDateTime();
        SetPsumMoneyControlIn(record ? record->PsumOst() : 0);
        SetCurrencyId(record ? record->CurrencyId() : (doc ? doc->CurrencyId() : TObjectID()));
        if (record)
            SetContractId(record->ContractId());
        SetDat(record ? record->DatInvoice() : TDateTime());
        const TDateTime docDat = doc ? doc->Dat() : TDateTime();
        // The course must be set after the currency and the date, since both of those setters put
        // the document's course back.
        if (record && record->Currency())
            SetCourse(record->Currency()->GetCourse(Line2RateType, docDat));
        else {
            std::unique_ptr<TpdCurrency> none(new TpdCurrency(GetSession()));
            SetCourse(none->GetCourse(Line2RateType, docDat));
        }
        SetInfo(record ? record->Info() : QString());
    }
    if (record)
        TakeDebtSum();
}

// Fills the line with the record's debt, limited to what the document still has free. With Psum
// 1000, other lines holding 700 and a debt of 450, free is 300 and the line gets 300; in AllocMode
// 1 it gets the full 450.
void TpdFinMoneyLine2Org::TakeDebtSum()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    if (!doc || !hasStoredRecord())
        return;
    const int kind = recordKind();
    // The line's old sum is cleared first, so that it is not counted as already allocated in the
    // total below.
    if (kind == int(TTypeDK::tdkDebet))
        SetPsumIn(0);
    else if (kind == int(TTypeDK::tdkCredit))
        SetPsumOut(0);
    double others = 0;
    TpdFlowLineDatNumList *lines = doc->GetLines();
    bool listed = false;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        listed = listed || line == this;
        others += line->PsumIn() + line->PsumOut();
    }
    // A line not yet in the document's list still has to count its own sums.
    if (!listed)
        others += m_psumIn + m_psumOut;
    // Other lines above Psum leave nothing free, never a negative share.
    const double free = std::max(0.0, doc->Psum() - others);
    double debt = 0;
    // Without a course the debt stays 0 and the line receives no sum. Otherwise the debt is
    // brought into the document's currency, because it is compared with Psum and stored in PsumIn
    // or PsumOut.
    if (m_course != 0) {
        debt = std::abs(MoneyControlSum());
        if (!m_currencyId.isNull() && m_currencyId != doc->CurrencyId())
            debt = ConvertSum(GetSession(), debt, m_course, doc->Course());
    }
    const double share = std::min(debt, free);
    // The limit is waived in AllocMode 1, and also for a direction 2 document whose Psum is still
    // 0, where the free amount would be 0 and no debt could be taken.
    if (doc->AllocMode != 1 && (doc->Psum() != 0 || doc->GetDirection() != 2))
        debt = share;
    if (debt != 0) {
        if (kind == int(TTypeDK::tdkDebet))
            SetPsumIn(debt);
        else if (kind == int(TTypeDK::tdkCredit))
            SetPsumOut(debt);
    }
    SaveWithRecord();
}

// The line is saved before the record's remainder is recalculated as PsumOpl plus PsumAccount.
// Keep that order, so that the remainder is worked out with the line already stored.
void TpdFinMoneyLine2Org::SaveWithRecord()
{
    if (!IsIdle() || !hasStoredRecord())
        return;
    Save();
    TpdMoneyControl *record = MoneyControl();
    record->SetPsumOst(record->PsumOpl() + record->PsumAccount());
    record->Save();
}

// Creates a debt-control record for a line that has a sum but no record, binds the line to it and
// restores the sum. SetPsumCur calls it when the line uses debt control and PsumCur is not 0.
void TpdFinMoneyLine2Org::openPrepayment()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    // Binding to the new record clears and recalculates the sums, so the amount is held here and
    // put back afterwards.
    const double sum = m_psumCur;
    IsPrePay = true;
    // The setters below come back to SetPsumCur; this flag makes it stop after storing the value
    // instead of opening another record.
    TLine2Flag opening(m_opening);
    Save();
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(GetSession()));
    record->SetOrgSobstvID(doc->OrgSobstvID());
    record->SetFlowProcessInId(doc->FlowProcessInID());
    record->SetDatInvoice(doc->DatWire());
    record->SetNumDoc(doc->NumStr());
    record->SetOrgID(doc->OrgId());
    record->SetCurrencyId(m_currencyId);
    record->SetCourse(doc->Course());
    // A zero PsumAccount is what Delete later checks to recognise a prepayment record that may go
    // together with its line.
    record->SetPsumAccount(0);
    record->SetContractId(m_contractId);
    record->SetArticleID(m_finArticleId);
    record->TypeOpl()->SetValueIndex(doc->TypeOplIndex());
    record->SetX(doc->X());
    record->SetTypeDKValue(doc->GetDirection() == 2 ? int(TTypeDK::tdkCredit) : int(TTypeDK::tdkDebet));
    record->SetParentId(doc->DocIDPay());
    record->Save();
    SetMoneyControlId(record->GetID());
    SetFloatField(m_psumCur, sum);
    if (doc->GetDirection() == 1)
        SetPsumIn(sum);
    else
        SetPsumOut(sum);
    // SetPsumIn or SetPsumOut has just run RecalcCur, which may have replaced PsumCur, so the held
    // amount is written again before saving.
    SetFloatField(m_psumCur, sum);
    Save();
    TpdMoneyControl *bound = MoneyControl();
    bound->SetPsumOst(bound->PsumOpl() + bound->PsumAccount());
    bound->Save();
    // The line opened this record itself, so there was no balance on it before the line.
    SetPsumMoneyControlIn(0);
    Save();
}

// The point where a changed sum reaches debt control. An unbound line may get a prepayment record,
// a bound one has its record's remainder refreshed, and a line whose sum and record remainder are
// both 0 gives the record up.
void TpdFinMoneyLine2Org::SetPsumCur(double v)
{
    TpdCurrency *currency = hasStoredRecord() ? MoneyControl()->Currency() : Currency();
    if (!SetSumRounded(m_psumCur, currency, v) || !IsIdle() || m_binding || m_opening)
        return;
    if (!hasStoredRecord()) {
        // Nothing to open a record for. The cached object is freed and its pointer cleared, so
        // that a later MoneyControl call does not meet a dangling one.
        if (m_psumCur == 0 || !UsesMoneyControl()) {
            delete m_moneyControl;
            m_moneyControl = nullptr;
            return;
        }
        openPrepayment();
    }
    TpdMoneyControl *record = MoneyControl();
    const int kind = record->TypeDKValue();
    const auto roundByRecord = [&](double x) { return record->Currency() ? record->Currency()->RoundSum(x) : x; };
    if (kind == int(TTypeDK::tdkDebet) || kind == int(TTypeDK::tdkCredit)) {
        // The remainder has to be fresh before it is tested for 0 below. A line that opened a
        // prepayment skips this, as openPrepayment has already saved both objects.
        if (!IsPrePay)
            SaveWithRecord();
        m_psumCur = roundByRecord(m_psumCur);
    }
    if (m_psumCur == 0 && record->PsumOst() == 0 && UsesMoneyControl()) {
        record->Save();
        // A separate copy is loaded because the line is about to let go of its own reference. The
        // unlinked line is saved before RemoveFromBalance, so the stored line no longer points to
        // the record being removed.
        std::unique_ptr<TpdMoneyControl> released(new TpdMoneyControl(GetSession()));
        released->Load(record->GetID());
        SetMoneyControlId(TObjectID());
        Save();
        // With no contract on the line, RemoveFromBalance receives an empty contract object rather
        // than null.
        std::unique_ptr<TpdContract> contract(new TpdContract(GetSession()));
        if (!m_contractId.isNull())
            contract->Load(m_contractId);
        released->RemoveFromBalance(contract.get());
        return;
    }
    m_psumCur = roundByRecord(m_psumCur);
    SaveWithRecord();
    RecalcNde(true);
}

// The text depends on the document's AllocMode: mode 1 gives the record's number, or Info when
// there is none, and modes other than 1 and 2 put the process name before the number. It also
// fills MoneyControlDat from the record when that is not set.
QString TpdFinMoneyLine2Org::MoneyControlInfo()
{
    TpdMoneyControl *record = hasStoredRecord() ? MoneyControl() : nullptr;
    if (MoneyControlDat.value == 0 && record)
        MoneyControlDat = record->DatInvoice();
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    const int mode = doc ? doc->AllocMode : 0;
    if (mode == 1) {
        const QString num = record ? record->NumDoc() : QString();
        return num.isEmpty() ? m_info : num;
    }
    if (mode == 2) {
        const TDateTime dat = record ? record->DatInvoice() : TDateTime();
        return dat.value == 0 ? QString() : QLocale(QLocale::Russian).toString(dat.toDate(), QStringLiteral("LLLL yyyy"));
    }
    QString text;
    if (record && !record->FlowProcessInId().isNull()) {
        std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(GetSession()));
        process->Load(record->FlowProcessInId());
        text = QLatin1Char(' ') + process->Name() + QLatin1Char(' ');
    }
    return text + (record ? record->NumDoc() : QString());
}

QString TpdFinMoneyLine2Org::LineType()
{
    auto *list = qobject_cast<TPDList *>(Parent());
    if (!list)
        return QString();
    // Position decides the type: the first line of the list is the debt and the later ones close
    // it, so reordering the list changes the result. SumPsumCurAfterFirst relies on the same
    // order.
    return list->Count() > 0 && list->Item(0) == this ? QStringLiteral("Задолженность")
                                                     : QStringLiteral("Закрытие задолженности");
}

// Prepares a new line from its document. Outside allocation it takes the document's unallocated
// rest, on the in side for direction 1 and on the out side otherwise. Currency, course and date
// come from the document in both cases.
void TpdFinMoneyLine2Org::InitNew()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    if (!doc)
        return;
    if (!doc->IsAllocation()) {
        const double rest = doc->CalcRest();
        if (doc->GetDirection() == 1)
            SetPsumIn(rest);
        else
            SetPsumOut(rest);
        if (!doc->FinArticleID().isNull()) {
            // The document's article wins; without one, the article and balance article are copied
            // from the stored line with the highest id.
            SetFinArticleID(doc->FinArticleID());
        } else if (!GetDocId().isNull()) {
            std::unique_ptr<TpdFlowLineDatNumList> others(
                TpdFlowLineDatNumList::CreateByDocID(GetSession(), &staticMetaObject, GetDocId()));
            TpdFinMoneyLine2Org *last = nullptr;
            for (int i = 0; i < others->Count(); ++i) {
                auto *line = static_cast<TpdFinMoneyLine2Org *>(others->Item(i));
                if (line->HasID() && (!last || line->GetID().toInt() > last->GetID().toInt()))
                    last = line;
            }
            if (last) {
                SetFinArticleID(last->FinArticleID());
                SetFinBalanceID(last->FinBalanceID());
            }
        }
        // The field is cleared directly instead of through SetMoneyControlId, so that bindTo does
        // not run and reset the line's other values.
        SetReference(m_moneyControlId, m_moneyControl, TObjectID());
    }
    SetCurrencyId(doc->CurrencyId());
    SetCourse(doc->Course());
    SetDat(doc->Dat());
}

// Zeroes the sum, detaches the record, settles it, and removes the line last. Zeroing runs the
// SetPsumCur cascade, which may already have released the record, so the binding is tested again
// afterwards.
void TpdFinMoneyLine2Org::Delete()
{
    TpdFinMoneyDoc2 *doc = MoneyDoc();
    if (doc && doc->GetDirection() == 2)
        SetPsumOut(0);
    else
        SetPsumIn(0);
    if (UsesMoneyControl() && hasStoredRecord()) {
        const TObjectID recordId = m_moneyControlId;
        SetMoneyControlId(TObjectID());
        if (HasID()) {
            // The line is stored without its link first, so the record loaded next is settled with
            // the line no longer attached. A line that was never saved skips this step.
            Save();
            std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(GetSession()));
            record->Load(recordId);
            std::unique_ptr<TpdFinMoneyLine2OrgList> others(
                TpdFinMoneyLine2OrgList::CreateByMoneyControl(GetSession(), GetID(), recordId));
            // Only a prepayment record of this line goes; any other keeps its remainder
            // without the line.
            if (record->HasID() && record->PsumAccount() == 0 && others->Count() == 0) {
                record->Delete();
            } else if (record->HasID()) {
                record->SetPsumOst(record->PsumOpl() + record->PsumAccount());
                record->Save();
            }
        }
    }
    TpdFlowLineCur::Delete();
}

// ---- lists

TpdFinMoneyLine2OrgList *TpdFinMoneyLine2OrgList::CreateByParentID(TFWObject *owner, TObjectID parentId)
{
    return static_cast<TpdFinMoneyLine2OrgList *>(
        TPDList::CreateBySQLFile(&staticMetaObject, owner, &TpdFinMoneyLine2Org::staticMetaObject,
                                 QVariantList{QVariant::fromValue(parentId)}, QStringList{QStringLiteral("ParentID")},
                                 QStringLiteral("CreateByParentID")));
}

// Finds the lines bound to a record. Callers pass the asking line's id with it and read a count of
// 0 as "no other line uses this record".
TpdFinMoneyLine2OrgList *TpdFinMoneyLine2OrgList::CreateByMoneyControl(TFWObject *owner, TObjectID lineId,
                                                                       TObjectID moneyControlId)
{
    return static_cast<TpdFinMoneyLine2OrgList *>(TPDList::CreateBySQLFile(
        &staticMetaObject, owner, &TpdFinMoneyLine2Org::staticMetaObject,
        QVariantList{QVariant::fromValue(lineId), QVariant::fromValue(moneyControlId)},
        QStringList{QStringLiteral("ID"), QStringLiteral("MoneyControlId")}, QStringLiteral("CreateByMoneyControl")));
}

// Totals the closing lines in their own currency, skipping the debt in the first place: 1000, 300
// and 200 give 500. An empty or single-line list gives 0. The items must be TpdFinMoneyLine2Org,
// as the cast is unchecked.
double SumPsumCurAfterFirst(TPDList *lines)
{
    double total = 0;
    for (int i = 1; i < lines->Count(); ++i)
        total += static_cast<TpdFinMoneyLine2Org *>(lines->Item(i))->PsumCur();
    return total;
}

// Adds both sides of every line, the first included, without rounding the total.
double SumInOut(TPDList *lines)
{
    double total = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        total += line->PsumIn() + line->PsumOut();
    }
    return total;
}

// Binds property names to columns. The names are plain strings, so renaming a property in the
// class means changing it here too. Values pass through the setters, which is why those store them
// as given when the object is not idle.
TdmFinMoneyLine2Org::TdmFinMoneyLine2Org(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("money_doc_id"), QStringLiteral("FIN_MONEY_DOC"))
{
    const QMetaObject *c = &TpdFinMoneyLine2Org::staticMetaObject;
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Info", "info");
    field("AddInfo", "add_info");
    field("FullInfo", "full_info", nullptr, 2000);
    field("PsumIn", "psum_in");
    field("PsumOut", "psum_out");
    field("PSumOst", "psum_ost");
    field("CurrencyId", "currency_id", "CURRENCY");
    AddField(c, QStringLiteral("Course"), QStringLiteral("Course"), QString(), 18, 10);
    field("PsumCur", "psum_cur");
    field("OrgId", "org_id", "ORG");
    field("ContractId", "contract_id", "FIN_CONTRACT");
    field("Dat", "Dat");
    field("MoneyControlId", "money_control_id", "MONEY_CONTROL");
    field("PsumMoneyControlIn", "psum_money_control_in");
    field("FinArticleID", "fin_article_id", "FIN_ARTICLE");
    // The dotted name reaches into the object returned by TypeOpl and stores its index, so the
    // order of the settlement kinds is part of the stored data.
    field("TypeOpl.ValueIndex", "type_opl");
    field("FinBalanceID", "BALANCE_ARTICLE_ID", "FIN_BALANCE_ARTICLE");
    field("PsumBankPercent", "SUMMA_BANK_PERCENT");
    field("PsumNds", "psum_nds");
    field("ParentID", "parent_id");
    field("PsumNde", "psum_nde");
    AddField(c, QStringLiteral("KursForNde"), QStringLiteral("kurs_for_nde"), QString(), 18, 10);
    field("BaseNsiInfoId", "base_nsi_info_id", "BASE_NSI");
}
