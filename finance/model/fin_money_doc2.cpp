// The allocation money documents: sums, setters, remainder, balance, VAT line and copying.
#include "fin_kassir_doc.h"
#include "fin_money_control.h"
#include "fin_money_line2.h"
#include "fin_pd_analytics.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_balance_settings.h"
#include "fin_pd_money_doc.h"
#include "fin_pd_small_books.h"
#include "fin_settings.h"
#include "fin_dm_sql_money_doc.h"

#include <flow/flow_pd_process_in.h>
#include <flow/workflow/flow_monitor.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_routines.h>

#include <cmath>
#include <memory>

namespace {

// Shared by GetCourseOnDate and RefreshRates, so both ask the currency for the same type of rate;
// changing it moves both.
constexpr int Doc2RateType = 2;

// Returns an object in every case, never a null pointer. A null id yields a fresh, unloaded
// object, so callers test the id first when they must tell "none" from "loaded".
template<class T>
std::unique_ptr<T> doc2Loaded(TDMSession *session, TObjectID id)
{
    std::unique_ptr<T> object(new T(session));
    if (!id.isNull())
        object->Load(id);
    return object;
}

// Folds a missing object and one without an id into a null id, so callers need a single isNull
// test for an article or balance that is not set up.
TObjectID doc2IdOf(TPDObject *object)
{
    return object && object->HasID() ? object->GetID() : TObjectID();
}

// Whether the article is one of the special articles (VAT, incoming VAT, bank commission).
bool doc2SpecialArticle(TDMSession *session, TObjectID article)
{
    if (article.isNull())
        return false;
    // Each special article is optional. The null test inside the loop skips those that are not
    // configured, and one match is enough.
    for (TObjectID special : {doc2IdOf(GetFinArticleNds(session)), doc2IdOf(GetFinArticleNdsIn(session)),
                              doc2IdOf(GetArticleBankKom(session))}) {
        if (!special.isNull() && special == article)
            return true;
    }
    return false;
}

// The cast gives null when the mapper registered for the class is not a TdmFinMoneyDoc2, so only
// this document class and classes with a derived mapper suit the lists below.
TdmFinMoneyDoc2 *doc2Mapper(TDMSession *session, TPDClass cls)
{
    return qobject_cast<TdmFinMoneyDoc2 *>(GetDMObject(session, cls, false));
}

} // namespace

bool FinIsSpecialArticle(TDMSession *session, TObjectID article)
{
    return doc2SpecialArticle(session, article);
}

int TpdFinMoneyDoc2::TypeOplIndex() const
{
    return m_typeOpl->ValueIndex();
}

bool TpdFinMoneyDoc2::SetSum(double &field, double v)
{
    // The currency's own rounding applies only to a live edit of a document with payment type
    // index 0 and a known currency. Everything else, including values set while the document is
    // not idle, goes through the inherited SetCurSum. Either path reports whether the field
    // changed, which SetPsum relies on.
    if (IsIdle() && TypeOplIndex() == 0 && Currency()) {
        const double rounded = Currency()->RoundSum(v);
        return SetFloatField(field, rounded);
    }
    return SetCurSum(field, v);
}

double TpdFinMoneyDoc2::DocVat()
{
    // Marks the document modified even when the result is the same, which makes CalcRest sum the
    // lines instead of returning the stored remainder.
    SetModified(true);
    // A rate of -100 would make the divisor below zero.
    if (m_rateNds + 100 == 0)
        return 0;
    // The tax is taken out of a sum that already contains it. With a rate of 20 and a sum of 120
    // this is 20 * 120 / 120 = 20, not 24.
    const double vat = m_rateNds * m_psum / (m_rateNds + 100);
    return Currency() ? Currency()->RoundSum(vat) : vat;
}

// Refreshes the values derived from m_psum: the converted sum at the document's rate, then the
// tax. Both read m_psum, so it must already hold the new amount.
void TpdFinMoneyDoc2::psumChanged()
{
    SetPSumCurr(ConvertSum(GetSession(), m_psum, Course(), 1));
    SetPsumNds(DocVat());
}

void TpdFinMoneyDoc2::SetPsum(double v)
{
    // Dependents follow only a real change made while idle. Otherwise the amount is stored alone
    // and the converted sum and tax keep the values they were given.
    if (SetSum(m_psum, v) && IsIdle())
        psumChanged();
}

void TpdFinMoneyDoc2::SetRateNds(double v)
{
    // Half away from zero, so 18.005 is 18.01.
    if (IsIdle())
        v = fwRoundTo(2, v);
    if (SetFloatField(m_rateNds, v) && IsIdle())
        SetPsumNds(DocVat());
}

void TpdFinMoneyDoc2::SetCourse(double v)
{
    // The inherited setter is not asked for a result, so the rate is compared before and after.
    // Only the converted sum depends on the rate; the tax is worked out from m_psum and stays.
    const double before = Course();
    TpdFlowDocCur::SetCourse(v);
    if (Course() != before && IsIdle())
        SetPSumCurr(ConvertSum(GetSession(), m_psum, Course(), 1));
}

void TpdFinMoneyDoc2::takeRate()
{
    const double rate = GetCourseOnDate();
    // GetCourseOnDate gives 0 when the document has no currency. A rate of 0 is replaced by 1,
    // which keeps the amount unscaled instead of wiping the converted sum.
    SetCourse(rate == 0 ? 1.0 : rate);
}

TpdCurrency *TpdFinMoneyDoc2::GetNdeCurrency()
{
    // An explicitly set RateCurrency wins over the inherited accounting currency, and so also
    // decides what GetCourseOnDate measures the rate against.
    return RateCurrency ? RateCurrency : TpdFlowDocCur::GetNdeCurrency();
}

double TpdFinMoneyDoc2::GetCourseOnDate()
{
    return CurrencyId().isNull() ? 0 : Currency()->GetCrossCourse(GetNdeCurrency(), Doc2RateType, Dat());
}

void TpdFinMoneyDoc2::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    TpdFlowDocCur::SetDat(v);
    // The wire date follows each live change of the document date, replacing a wire date entered
    // earlier. Setting the same date again leaves it alone.
    if (Dat() != before && IsIdle())
        SetDatWire(Dat());
}

void TpdFinMoneyDoc2::SetCurrencyId(TObjectID v)
{
    const TObjectID before = CurrencyId();
    TpdFlowDocCur::SetCurrencyId(v);
    if (CurrencyId() != before && IsIdle())
        CurrencyChanged();
}

// Takes the balance article from the first cash service found for the target employee and the
// document's currency. If there is no service, or it names no balance, the balances already on the
// document stay.
void TpdFinMoneyDoc2::applyCashServiceBalance()
{
    if (TypeOplIndex() != 0 || m_molTgtId.isNull())
        return;
    std::unique_ptr<TpdBankServList> services(TpdBankServList::CreateCashServices(GetSession(), m_molTgtId, CurrencyId()));
    if (services->Count() == 0)
        return;
    const TObjectID balance = static_cast<TpdBankServ *>(services->Item(0))->BalanceArticleId();
    if (balance.isNull())
        return;
    // Direction decides which of the two balance fields receives the article; the other one is not
    // touched.
    if (GetDirection() == 1)
        SetFinBalanceID(balance);
    else
        SetFinBalanceMolID(balance);
}

void TpdFinMoneyDoc2::SetMolTgtId(TObjectID v)
{
    if (!SetIDField(m_molTgtId, v) || !IsIdle())
        return;
    // Starts a chain: employee sets department, department may set own organisation, and that
    // calls OwnOrgChanged. The chain does not come back here, because this step needs type index 0
    // while OwnOrgChanged clears the employee only for index 1.
    if (TypeOplIndex() == 0)
        SetPdrTgtId(v.isNull() ? TObjectID() : doc2Loaded<TpdEmployes>(GetSession(), v)->GetPdrID());
    // Runs after the department has been set, and also for types other than 0, where the called
    // method returns at once.
    applyCashServiceBalance();
}

void TpdFinMoneyDoc2::SetMolSrcId(TObjectID v)
{
    // Unlike the target employee, the source employee sets its department for every payment type.
    // Clearing the employee clears the department too.
    if (SetIDField(m_molSrcId, v) && IsIdle())
        SetPdrSrcId(v.isNull() ? TObjectID() : doc2Loaded<TpdEmployes>(GetSession(), v)->GetPdrID());
}

void TpdFinMoneyDoc2::SetPdrSrcId(TObjectID v)
{
    // A cleared department leaves the organisation as it was; only a department that is set can
    // replace it, and only where PdrSetsOrg allows.
    if (SetIDField(m_pdrSrcId, v) && IsIdle() && PdrSetsOrg() && !v.isNull())
        SetOrgId(doc2Loaded<TpdPdr>(GetSession(), v)->GetOrgId());
}

void TpdFinMoneyDoc2::SetPdrTgtId(TObjectID v)
{
    if (SetIDField(m_pdrTgtId, v) && IsIdle() && PdrSetsOrg() && !v.isNull())
        SetOrgSobstvID(doc2Loaded<TpdPdr>(GetSession(), v)->GetOrgId());
}

void TpdFinMoneyDoc2::SetOrgSobstvID(TObjectID v)
{
    if (SetIDField(m_orgSobstvId, v) && IsIdle())
        OwnOrgChanged();
}

void TpdFinMoneyDoc2::OwnOrgChanged()
{
    // For payment type index 1 the target employee may not fit another own organisation, so it is
    // dropped when ResetMolOnOwnOrg says so.
    if (TypeOplIndex() == 1 && ResetMolOnOwnOrg())
        SetMolTgtId(TObjectID());
}

void TpdFinMoneyDoc2::SetFinAnalyticsID(TObjectID v)
{
    // Choosing analytics overwrites the article with the one it names, while clearing the
    // analytics keeps the current article.
    if (SetIDField(m_finAnalyticsId, v) && IsIdle() && !v.isNull())
        SetFinArticleID(doc2Loaded<TpdFinAnalytics>(GetSession(), v)->FinArticleID());
}

void TpdFinMoneyDoc2::SetFlowProcessInID(TObjectID v)
{
    const TObjectID before = FlowProcessInID();
    TpdFlowDocCur::SetFlowProcessInID(v);
    // The process only supplies a default article. One already chosen is kept, and so is an empty
    // one when the process cannot be loaded or names none.
    if (!IsIdle() || FlowProcessInID() == before || v.isNull() || !m_finArticleId.isNull())
        return;
    std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(GetSession()));
    process->Load(v);
    if (process->HasID() && !process->ArticleID().isNull())
        SetFinArticleID(process->ArticleID());
}

void TpdFinMoneyDoc2::SetMonitorLineID(TObjectID v)
{
    const TObjectID before = MonitorLineID();
    TpdFlowDocCur::SetMonitorLineID(v);
    if (IsIdle() && MonitorLineID() != before && MonitorLine())
        SetOrgId(MonitorLine()->OrgID());
}

void TpdFinMoneyDoc2::Recalc()
{
    TpdFlowDocCur::Recalc();
    UpdatePsumDoc();
}

const QMetaObject *TpdFinMoneyDoc2::LineClass() const
{
    return &TpdFinMoneyLine2Org::staticMetaObject;
}

double TpdFinMoneyDoc2::CalcRest()
{
    // An unmodified document answers with the stored remainder and does not touch its lines. Code
    // that changes lines and needs a new remainder must have the modified flag set first.
    if (!GetModified())
        return m_psumOst;
    double lines = 0;
    TpdFlowLineDatNumList *list = GetLines();
    for (int i = 0; i < list->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(list->Item(i));
        // In an allocation document only lines tied to a money control record or marked as
        // prepayment use up the sum. In other documents every line does. With a sum of 100 and
        // counted lines of 60 and 30 the remainder is 10.
        if (!IsAllocation() || !line->MoneyControlId().isNull() || line->IsPrePay)
            lines += line->PSumOst();
    }
    const double rest = m_psum - lines;
    return Currency() ? Currency()->RoundSum(rest) : rest;
}

// Cash in hand including this document: the closing sum of the previous cashier report, plus the
// documents since then, plus this document with its sign. For example, 500 closing, -120 from the
// others and an outgoing 80 give 300.
double TpdFinMoneyDoc2::CalcSumInKassa()
{
    if (!IsIdle())
        return 0;
    const TObjectID holder = GetHolderId();
    std::unique_ptr<TpdFinKassirDoc> report(
        TpdFinKassirDoc::CreatePrevious(GetSession(), TypeOplIndex(), true, Dat(), CurrencyId(), holder));
    // Without a previous report the period starts at a null date and the opening amount is 0.
    const TDateTime datBeg = report ? report->Dat() : TDateTime();
    const double closing = report ? report->PsumCurrOut() : 0;
    std::unique_ptr<TpdFinMoneyDoc2List> docs(TpdFinMoneyDoc2List::CreateByPeriodForClose(
        GetSession(), datBeg, Dat(), holder, CurrencyId(), TypeOplIndex(), m_x));
    const bool byStatus = GetOstByStatus(GetSession());
    double total = 0;
    for (int i = 0; i < docs->Count(); ++i) {
        TpdFinMoneyDoc2 *doc = docs->GetItem(i);
        // This document is added below from its current, perhaps unsaved, sum; counting its stored
        // row as well would take it twice.
        if (HasID() && doc->GetID() == GetID())
            continue;
        // With the by-status setting on, only closed and queued documents count; with it off,
        // every document the query returns does.
        if (byStatus && doc->Status() != FlowStatus::Closed && doc->Status() != FlowStatus::Queued)
            continue;
        total += doc->PsumDoc();
    }
    total += GetDirection() == 1 ? m_psum : -m_psum;
    total += closing;
    return Currency() ? Currency()->RoundSum(total) : total;
}

void TpdFinMoneyDoc2::AddVatLine(bool incoming)
{
    TDMSession *session = GetSession();
    const TObjectID nds = doc2IdOf(GetFinArticleNds(session));
    const TObjectID ndsIn = doc2IdOf(GetFinArticleNdsIn(session));
    const int direction = GetDirection();
    TpdFlowLineDatNumList *lines = GetLines();
    // A tax line is added only to a document that has no lines yet, so repeated calls do not add a
    // second one. The article for the document's direction must be configured, and the tax must be
    // positive.
    if (m_psumNds > 0 && lines->Count() == 0 && ((!nds.isNull() && direction == 2) || (!ndsIn.isNull() && direction == 1))) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->AddNew());
        // The flag picks the side of the line that holds the sum, while the article and balance
        // below depend on the document's direction.
        if (incoming)
            line->SetPsumIn(m_psumNds);
        else
            line->SetPsumOut(m_psumNds);
        line->SetCurrencyId(CurrencyId());
        if (direction == 1) {
            line->SetFinArticleID(ndsIn);
            line->SetFinBalanceID(doc2IdOf(GetFinBalanceNdsIn(session)));
        } else {
            line->SetFinArticleID(nds);
            line->SetFinBalanceID(doc2IdOf(GetFinBalanceNds(session)));
        }
        line->Save();
        // The remainder is taken after the line is filled and saved, so that it includes the new
        // line.
        SetPSumOst(CalcRest());
    }
    // Refreshed on every call, whether or not a line was added.
    SumInKassa = CalcSumInKassa();
}

// Offers to bring the main line in step with the document's sum and tax. It handles two shapes
// only: a single line, or two lines of which one is the tax line. For any other count no target is
// found and nothing is asked.
void TpdFinMoneyDoc2::OfferSumRecalc()
{
    TDMSession *session = GetSession();
    const TObjectID nds = doc2IdOf(GetFinArticleNds(session));
    const TObjectID ndsIn = doc2IdOf(GetFinArticleNdsIn(session));
    const auto isVat = [&](TObjectID a) { return !a.isNull() && (a == nds || a == ndsIn); };
    TpdFlowLineDatNumList *lines = GetLines();
    TpdFinMoneyLine2Org *target = nullptr;
    bool hasVatLine = false;
    if (lines->Count() == 2) {
        for (int i = 0; i < 2; ++i) {
            auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
            if (isVat(line->FinArticleID()))
                hasVatLine = true;
            else
                target = line;
        }
        // Two ordinary lines give no way to tell which should take the difference. If both are tax
        // lines, target stays null and the check below ends the method.
        if (!hasVatLine)
            return;
    } else if (lines->Count() == 1) {
        target = static_cast<TpdFinMoneyLine2Org *>(lines->GetCurrent() ? lines->GetCurrent() : lines->Item(0));
    }
    if (!target)
        return;
    const double lineSum = std::abs(target->PsumIn() != 0 ? target->PsumIn() : target->PsumOut());
    // The main line carries the sum without tax: 120 with a tax of 20 wants 100.
    const double wanted = m_psum - m_psumNds;
    // Both conditions must hold to skip the question, since a matching line can still leave a
    // remainder. Rounding to five places keeps floating-point noise from raising it.
    if (fwRoundTo(5, CalcRest()) == 0 && fwRoundTo(5, lineSum) == fwRoundTo(5, wanted))
        return;
    if (!AskYesNo(QStringLiteral("Пересчитать сумму?"), TQuestionKind::Warning))
        return;
    if (GetDirection() == 1)
        target->SetPsumIn(wanted);
    else
        target->SetPsumOut(wanted);
    target->Save();
    if (!hasVatLine)
        return;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        if (line == target)
            continue;
        if (GetDirection() == 1)
            line->SetPsumIn(m_psumNds);
        else
            line->SetPsumOut(m_psumNds);
    }
}

void TpdFinMoneyDoc2::SyncLineContracts()
{
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        // A line without record has nothing to follow; it keeps its contract.
        if (line->MoneyControlId().isNull() || !line->MoneyControl()->HasID())
            continue;
        const TObjectID contract = line->MoneyControl()->ContractId();
        // Saving only lines whose contract differs avoids needless writes.
        if (line->ContractId() != contract) {
            line->SetContractId(contract);
            line->Save();
        }
    }
}

void TpdFinMoneyDoc2::RefreshRates(bool takeRateNow)
{
    // The document rate goes through SetCourse, so the converted sum follows, and it is set before
    // the lines are recalculated.
    if (takeRateNow)
        SetCourse(Currency()->GetCourse(Doc2RateType, Dat()));
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        line->RecalcNde(LineNdeOnDocDate());
        line->Save();
    }
    Save();
    // The flag is raised again after the save, so CalcRest goes on summing the recalculated lines.
    SetModified(true);
}

void TpdFinMoneyDoc2::InitNew()
{
    // The currency comes before the employee because the employee's setter looks up cash services
    // by the document's currency.
    SetCurrencyId(GetNdeCurrencyID(GetSession()));
    if (TpdMol *mol = GetCurrentMol(GetSession()); mol && mol->HasID())
        SetMolTgtId(mol->GetID());
}

void TpdFinMoneyDoc2::AfterImport()
{
    SetFlowProcessInID(GetFinMoneyDocIn(GetSession()));
    SetStatus(FlowStatus::Imported);
}

// Reopening is refused only if the whole chain exists: the document has a cashier line, the line
// belongs to a report, and the report is closed. If any link is missing or the report is still
// open, the document reopens normally.
void TpdFinMoneyDoc2::openChecked()
{
    if (!m_finKassirLineId.isNull()) {
        std::unique_ptr<TpdFinKassirLine> line(new TpdFinKassirLine(GetSession()));
        line->Load(m_finKassirLineId);
        if (line->HasID() && !line->GetDocId().isNull()) {
            std::unique_ptr<TpdFinKassirDoc> report(new TpdFinKassirDoc(GetSession()));
            report->Load(line->GetDocId());
            if (report->HasID() && report->Status() == FlowStatus::Closed)
                throw EFWError(QStringLiteral("Документ включен в ") + report->FlowProcessName()
                               + QStringLiteral(" № ") + report->NumStr() + QStringLiteral(" от ")
                               + report->Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"))
                               + QStringLiteral(". Возобновление невозможно."));
        }
    }
    TpdFlowDocCur::OpenDoc();
}

void TpdFinMoneyDoc2::OpenDoc()
{
    openChecked();
}

void TpdFinMoneyDoc2::CopyFrom(TPDObject *source)
{
    TpdFlowDocCur::CopyFrom(source);
    SetStatus(FlowStatus::InWork);
    // The copy is never part of a cashier report.
    SetFinKassirLineId(TObjectID());
    auto *from = qobject_cast<TpdFinMoneyDoc2 *>(source);
    // The copy stands for the source's row: it drops the lines read with it.
    TpdFlowLineDatNumList *lines = GetLines();
    while (lines->Count() > 0)
        lines->Remove(lines->Item(lines->Count() - 1));
    // An allocation document is copied without lines, as is one whose source is of another class.
    if (!from || IsAllocation())
        return;
    SaveKeepModified();
    TpdFlowLineDatNumList *sourceLines = from->GetLines();
    for (int i = 0; i < sourceLines->Count(); ++i) {
        auto *src = static_cast<TpdFinMoneyLine2Org *>(sourceLines->Item(i));
        const quint8 mode = AllocMode;
        // The mode is switched before AddNew so that it covers the line's creation, all its
        // setters and its save, and is then put back. Only the values set below are carried over;
        // the money control record and contract are not among them.
        AllocMode = 3;
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->AddNew());
        line->SetCurrencyId(src->CurrencyId());
        line->SetPsumIn(src->PsumIn());
        line->SetPsumOut(src->PsumOut());
        line->SetFinArticleID(src->FinArticleID());
        line->SetFinBalanceID(src->FinBalanceID());
        line->SetPsumBankPercent(src->PsumBankPercent());
        line->SetPsumNds(src->PsumNds());
        line->SetInfo(src->Info());
        line->Save();
        AllocMode = mode;
    }
}

void TpdFinMoneyDoc2::CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists,
                                 bool byKey)
{
    TpdFlowDocCur::CopyFromEx(source, typeInfo, asNew, skipLists, byKey);
    // A document brought from another database by key is part of none of this one's cashier
    // reports; the plain copy (a dialog's working copy and its return) keeps the link.
    if (byKey)
        SetFinKassirLineId(TObjectID());
}

QString TpdFinMoneyDoc2::LinesInfo()
{
    QString text;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        // Lines on tax or bank commission articles are left out of the text. Each remaining line
        // adds a space after its info, so the result ends with one.
        if (!doc2SpecialArticle(GetSession(), line->FinArticleID()))
            text += line->Info() + QLatin1Char(' ');
    }
    return text;
}

QString TpdFinMoneyDoc2::ContrAgentName()
{
    QString name;
    // The source employee takes precedence over the organisation. The organisation is not tried
    // when an employee is set but has an empty name; the text in m_employes is then used, as it is
    // when neither is set.
    if (!m_molSrcId.isNull())
        name = doc2Loaded<TpdEmployes>(GetSession(), m_molSrcId)->GetName();
    else if (!m_orgId.isNull())
        name = doc2Loaded<TpdOrg>(GetSession(), m_orgId)->Name();
    return name.isEmpty() ? m_employes : name;
}

QString TpdFinMoneyDoc2::OrgNumDat()
{
    const QString org = m_orgId.isNull() ? QString() : doc2Loaded<TpdOrg>(GetSession(), m_orgId)->Name();
    return NumStr() + QStringLiteral(" от ") + Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"))
        + QLatin1Char(' ') + org;
}

// ---- lists

namespace {

// Common path of most list factories: the item class selects the mapper, the callback opens the
// wanted query on it, and Fill then builds the items from that open query. The callback must
// therefore run before Fill.
TpdFinMoneyDoc2List *doc2Fill(TFWObject *owner, TPDClass itemClass, const std::function<void(TdmFinMoneyDoc2 *)> &open)
{
    auto *list = new TpdFinMoneyDoc2List(owner);
    TdmFinMoneyDoc2 *mapper = doc2Mapper(list->Session(), itemClass);
    open(mapper);
    list->Fill(itemClass, mapper);
    return list;
}

} // namespace

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateByDatWireTo(TFWObject *owner, TDateTime dat)
{
    return doc2Fill(owner, &TpdFinMoneyDoc2::staticMetaObject, [&](TdmFinMoneyDoc2 *m) { m->OpenByDatWireTo(dat); });
}

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateByOwnOrgPeriod(TFWObject *owner, const QString &articles,
                                                               TDateTime datFrom, TDateTime datTo,
                                                               TObjectID ownOrgId, TObjectID employeeId)
{
    // Only numbers are taken from the text; anything else fails before a statement runs.
    QList<qint64> ids;
    QVariantList numbers;
    // Empty parts are skipped and spaces trimmed, so "12, 15," gives 12 and 15. A part of spaces
    // alone is not empty when split, fails the conversion and raises the error, as "12,x" does.
    for (const QString &part : articles.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = part.trimmed().toLongLong(&ok);
        if (!ok)
            throw EFWError(QStringLiteral("Неверный список статей: ") + articles);
        ids << v;
    }
    return doc2Fill(owner, &TpdFinMoneyDoc2::staticMetaObject, [&](TdmFinMoneyDoc2 *m) {
        m->OpenByOwnOrgPeriod(ids, datFrom, datTo, ownOrgId, employeeId);
    });
}

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateByKassirDoc(TFWObject *owner, TObjectID kassirDocId)
{
    return doc2Fill(owner, &TpdFinMoneyDoc2::staticMetaObject,
                    [&](TdmFinMoneyDoc2 *m) { m->OpenByKassirDoc(kassirDocId); });
}

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateForKassirReport(TFWObject *owner, int typeOpl, TObjectID holderId,
                                                                TObjectID currencyId, TDateTime dat)
{
    return doc2Fill(owner, &TpdFinMoneyDoc2::staticMetaObject,
                    [&](TdmFinMoneyDoc2 *m) { m->OpenForKassirReport(typeOpl, holderId, currencyId, dat); });
}

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateByPayDoc(TFWObject *owner, TPDClass itemClass, bool byPayment,
                                                         TObjectID docId, TObjectID processId)
{
    // Here the caller chooses the item class, so it must be one whose mapper is a TdmFinMoneyDoc2.
    return doc2Fill(owner, itemClass, [&](TdmFinMoneyDoc2 *m) { m->OpenByPayDoc(byPayment, docId, processId); });
}

TpdFinMoneyDoc2List *TpdFinMoneyDoc2List::CreateByPeriodForClose(TFWObject *owner, TDateTime datBeg,
                                                                 TDateTime datEnd, TObjectID holderId,
                                                                 TObjectID currencyId, int typeOpl, double x)
{
    // Values and names are matched by position; a parameter added or moved in one list needs the
    // same change in the other.
    const QVariantList values{QVariant::fromValue(datBeg), QVariant::fromValue(datEnd), QVariant::fromValue(holderId),
                              QVariant::fromValue(currencyId), typeOpl, x};
    const QStringList names{QStringLiteral("DatBeg"),     QStringLiteral("DatEnd"),  QStringLiteral("ID"),
                            QStringLiteral("CurrencyID"), QStringLiteral("TypeOpl"), QStringLiteral("X")};
    return static_cast<TpdFinMoneyDoc2List *>(TPDList::CreateBySQLFile(
        &staticMetaObject, owner, &TpdFinMoneyDoc2::staticMetaObject, values, names,
        QStringLiteral("CreateByPeriodForClose")));
}
