// Salary: pay terms, accrual documents and their lines, the payment adapter.
#include "fin_salary.h"

#include "fin_bound.h"
#include "fin_money_control.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_settings.h"
#include "fin_pd_money_doc.h"
#include "fin_settings.h"
#include "fin_sql.h"

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

#include <QDate>

#include <memory>

namespace {

// Accrues salary as a percentage of the money documents wired in a period, with a floor in
// proportion to the days worked, and presents the accrual for payment. TpdFinSalary::Calculate
// reads the pay terms, rebuilds the lines that carry a process, counts the days and ends in
// Recalc, which derives the document's sums from lines and days. Lines without a process count as
// entered by hand and survive a rebuild. The mappers tie properties to columns and answer the
// conflict checks, while the payment adapter mostly forwards to its SalaryDoc, which has to be set
// first.
constexpr int SalaryRateType = 2;

// Shared by FillFromEmployee and Calculate; the bytes are UTF-8, so both decode them with
// QString::fromUtf8.
const char *const NoPayTerms = "Не найдена запись в справочнике \"Сотрудники для зарплаты\"";

QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

// Drops the time, so that period bounds compare by whole days and a payment late on the last day
// still belongs to it.
QDate dayOf(TDateTime dat)
{
    return dat.toDate();
}

// The non-working days of the periods, as dates.
class TFreeDays
{
public:
    // The periods are loaded once here, and Calculate uses the same object to filter payments and
    // to count days.
    TFreeDays(TDMSession *session, TObjectID employesId, TDateTime beg, TDateTime end)
        : m_periods(TpdEmployesSalaryFrezList::CreateForPeriod(session, employesId, beg, end))
    { }
    // Both ends belong to a period: one from the 5th to the 7th covers three days. Overlapping
    // periods do no harm, since the first match answers.
    bool contains(const QDate &d) const
    {
        for (int i = 0; i < m_periods->Count(); ++i) {
            TpdEmployesSalaryFrez *p = m_periods->GetItemAt(i);
            if (dayOf(p->DatBeg()) <= d && d <= dayOf(p->DatEnd()))
                return true;
        }
        return false;
    }

private:
    std::unique_ptr<TpdEmployesSalaryFrezList> m_periods;
};

} // namespace

// The id, the setter and the object of a reference property.
#define ZELMAR_SALARY_REF(Cls, Type, Name, IdName, idField, objField)                                                 \
    TObjectID Cls::IdName() { return ReferenceID(idField, objField); }                                                 \
    Type *Cls::Name() { return GetReference(objField, IdName()); }
// Kept apart from the getters' macro because TpdFinSalary writes SetEmployesId by hand, with the
// extra step of taking the pay terms.
#define ZELMAR_SALARY_SET(Cls, IdName, idField, objField)                                                              \
    void Cls::Set##IdName(TObjectID v) { SetReference(idField, objField, v); }

ZELMAR_SALARY_REF(TpdEmployesSalary, TpdEmployes, Employes, EmployesId, m_employesId, m_employes)
ZELMAR_SALARY_SET(TpdEmployesSalary, EmployesId, m_employesId, m_employes)
ZELMAR_SALARY_REF(TpdEmployesSalary, TpdOrg, Org, OrgId, m_orgId, m_org)
ZELMAR_SALARY_SET(TpdEmployesSalary, OrgId, m_orgId, m_org)
ZELMAR_SALARY_REF(TpdEmployesSalary, TpdCurrency, Currency, CurrencyId, m_currencyId, m_currency)
ZELMAR_SALARY_SET(TpdEmployesSalary, CurrencyId, m_currencyId, m_currency)
ZELMAR_SALARY_REF(TpdEmployesSalary, TpdArticle, FinArticle, FinArticleId, m_finArticleId, m_finArticle)
ZELMAR_SALARY_SET(TpdEmployesSalary, FinArticleId, m_finArticleId, m_finArticle)

ZELMAR_SALARY_REF(TpdFinSalary, TpdOrg, Org, OrgId, m_orgId, m_org)
ZELMAR_SALARY_SET(TpdFinSalary, OrgId, m_orgId, m_org)
ZELMAR_SALARY_REF(TpdFinSalary, TpdOrg, OrgSobstv, OrgSobstvId, m_orgSobstvId, m_orgSobstv)
ZELMAR_SALARY_SET(TpdFinSalary, OrgSobstvId, m_orgSobstvId, m_orgSobstv)
ZELMAR_SALARY_REF(TpdFinSalary, TpdEmployes, Employes, EmployesId, m_employesId, m_employes)
ZELMAR_SALARY_REF(TpdFinSalary, TpdMoneyControl, MoneyControl, MoneyControlID, m_moneyControlId, m_moneyControl)
ZELMAR_SALARY_SET(TpdFinSalary, MoneyControlID, m_moneyControlId, m_moneyControl)

ZELMAR_SALARY_REF(TpdFinSalaryLine, TpdProcessIn, FlowProcessIn, FlowProcessInId, m_processId, m_process)
ZELMAR_SALARY_SET(TpdFinSalaryLine, FlowProcessInId, m_processId, m_process)
ZELMAR_SALARY_REF(TpdFinSalaryLine, TpdArticle, FinArticle, FinArticleId, m_finArticleId, m_finArticle)
ZELMAR_SALARY_SET(TpdFinSalaryLine, FinArticleId, m_finArticleId, m_finArticle)
ZELMAR_SALARY_REF(TpdFinSalaryLine, TpdCurrency, CurrencyLine, CurrencyLineId, m_currencyLineId, m_currencyLine)
ZELMAR_SALARY_SET(TpdFinSalaryLine, CurrencyLineId, m_currencyLineId, m_currencyLine)

#undef ZELMAR_SALARY_REF
#undef ZELMAR_SALARY_SET

void TpdEmployesSalary::CheckConsistency()
{
    // The cast to the interface works because TdmEmployesSalary lists IdmEmployesSalary in
    // Q_INTERFACES; dropping it there would make the cast yield null.
    auto *queries =
        qobject_cast<IdmEmployesSalary *>(::GetDMObject(GetSession(), &TpdEmployesSalary::staticMetaObject, false));
    // GetID() keeps the record from being compared with itself when a stored one is checked again.
    if (queries->HasConflict(OrgId(), FinArticleId(), CurrencyId(), EmployesId(), GetID(), MinSalary()))
        throw EFWError(QStringLiteral("Оклад и валюта для одного и того же сотрудника не может различаться, а статья "
                                      "не может совпадать для одинаковых организаций."));
}

void TpdFinSalary::SetEmployesId(TObjectID v)
{
    // The idle test keeps loading from replacing stored sums with today's pay terms. OrgId should
    // be set before the employee, because FillFromEmployee searches by both.
    if (SetReference(m_employesId, m_employes, v) && IsIdle())
        FillFromEmployee();
}

double TpdFinSalary::Rest()
{
    return MoneyControl()->PsumOst();
}

QString TpdFinSalary::DocInfo()
{
    if (!HasID())
        return QString();
    return QStringLiteral("№ ") + fwFloatToText(Num()) + QStringLiteral(" от ")
        + Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

const QMetaObject *TpdFinSalary::LineClass() const
{
    // Calculate and Recalc cast the document's lines to this class without a check, so the two
    // must stay in step.
    return &TpdFinSalaryLine::staticMetaObject;
}

void TpdFinSalary::FillFromEmployee()
{
    // An employee may have several records for one organisation, one per article. For the currency
    // and the minimum salary it does not matter which is found, as CheckConsistency demands that
    // they agree.
    std::unique_ptr<TPDObject> found(TPDObject::CreateByFilter(
        &TpdEmployesSalary::staticMetaObject, GetSession(), {QStringLiteral("OrgId"), QStringLiteral("EmployesId")},
        {idValue(OrgId()), idValue(EmployesId())}));
    auto *terms = qobject_cast<TpdEmployesSalary *>(found.get());
    // Covers both a missing object and an object that came back without a record.
    if (!terms || !terms->HasID())
        throw EFWError(QString::fromUtf8(NoPayTerms));
    SetCurrencyId(terms->CurrencyId());
    double oklad = terms->MinSalary();
    if (terms->CurrencyId() != CurrencyId() && Currency())
        oklad = ConvertSum(GetSession(), oklad, terms->Currency()->GetCrossCourse(Currency(), SalaryRateType, Dat()), 1);
    SetPSumOklad(oklad);
    // Calculate does not use this field for the lines; it takes the percentage from the record of
    // each line's article.
    SetPSumPercent(terms->Percent());
}

void TpdFinSalary::Calculate()
{
    TDMSession *session = GetSession();
    // The pay terms are checked first, so that a refusal changes nothing.
    std::unique_ptr<TPDList> terms(TPDList::CreateByFilter(
        session, {idValue(OrgId()), idValue(EmployesId())}, {QStringLiteral("OrgId"), QStringLiteral("EmployesId")},
        &TpdEmployesSalary::staticMetaObject, &TpdEmployesSalaryList::staticMetaObject));
    if (terms->Count() == 0)
        throw EFWError(QString::fromUtf8(NoPayTerms));
    // Runs before the lines are built, because their sums are rounded by the document's currency,
    // which is set here.
    FillFromEmployee();

    TpdFlowLineDatNumList *lines = GetLines();
    // Goes from the end, so that removing a line does not shift the ones still to be visited.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        auto *line = static_cast<TpdFinSalaryLine *>(lines->Item(i));
        // A process id marks a line made by an earlier Calculate. Lines entered by hand have none
        // and are kept.
        if (!line->FlowProcessInId().isNull()) {
            line->Delete();
            delete line;
        }
    }
    // One working date serves both as the calculation date and as the last day that can count as
    // worked.
    const TDateTime workDate = GetDateWork(session);
    SetDatCalc(workDate);
    const TFreeDays freeDays(session, EmployesId(), Dat(), DatEnd());

    // One list with the articles of every pay record lets a single query bring all the payments.
    QStringList articles;
    for (int i = 0; i < terms->Count(); ++i)
        articles << IDToStr(static_cast<TpdEmployesSalary *>(terms->Item(i))->FinArticleId());
    std::unique_ptr<TpdFinMoneyDoc2List> payments(TpdFinMoneyDoc2List::CreateByOwnOrgPeriod(
        session, articles.join(QLatin1Char(',')), Dat(), DatEnd(), OrgId(), EmployesId()));
    // The filter above fixed the employee, so the first record gives the same one as the others,
    // and the count check ensures that it exists.
    TpdEmployes *employee = static_cast<TpdEmployesSalary *>(terms->Item(0))->Employes();
    for (int i = 0; i < payments->Count(); ++i) {
        TpdFinMoneyDoc2 *payment = payments->GetItem(i);
        const QDate wire = dayOf(payment->DatWire());
        // The first and last days of employment count: with DatIn on the 10th, a payment wired on
        // the 10th is taken and one on the 9th is not. A null DatOut means no upper limit.
        if (wire < dayOf(employee->DatIn()))
            continue;
        if (!employee->DatOut().isNull() && wire > dayOf(employee->DatOut()))
            continue;
        // Money wired on one of the employee's non-working days earns no share.
        if (freeDays.contains(wire))
            continue;
        auto *line = static_cast<TpdFinSalaryLine *>(lines->AddNew());
        line->SetDocId(GetID());
        line->SetDat(payment->DatWire());
        line->SetCurrencyLineId(payment->CurrencyId());
        line->SetFinArticleId(payment->FinArticleID());
        // This id is what lets the next Calculate replace the line and makes Recalc count it as
        // calculated, not as entered by hand.
        line->SetFlowProcessInId(payment->FlowProcessInID());
        // Must come before the sums: the setter loads the money document and fills CourseLine,
        // which the conversion below reads.
        line->SetMoneyDocID(payment->GetID());
        // Locate also makes the found record current, which GetCurrent then returns. Without a
        // match the line stays in the document with zero sums.
        if (!terms->Locate(QStringLiteral("FinArticleId"), idValue(payment->FinArticleID()), false))
            continue;
        auto *record = static_cast<TpdEmployesSalary *>(terms->GetCurrent());
        line->SetPsumCurr(ConvertSum(GetSession(), payment->PsumDoc(), 1, line->CourseLine()));
        // Uses PsumCurr as read back after its setter's rounding. With 5 percent of 2000 the line
        // gets 5 * 2000 / 100 = 100.
        line->SetPsum(record->Percent() * line->PsumCurr() / 100);
    }
    // Stores the rebuilt lines; the day counts and sums that follow are set on the document after
    // this point.
    lines->SaveAll();

    const QDate first = dayOf(Dat());
    const QDate last = dayOf(DatEnd());
    // daysTo leaves out the starting day, hence the 1: from the 1st to the 31st it gives 30, and
    // DayAll is 31.
    SetDayAll(double(first.daysTo(last) + 1));
    const QDate work = workDate.isNull() ? QDate() : dayOf(workDate);
    int worked = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // Days after the working date are not yet worked, and without a valid date none are. For
        // the 1st to the 31st, a working date on the 20th and three free days before it, DayWork
        // is 17. Weekends count unless a free period covers them.
        if (work.isValid() && d <= work && !freeDays.contains(d))
            ++worked;
    }
    SetDayWork(worked);
    // Comes last because it needs the new lines, the day counts and the salary taken from the pay
    // terms.
    Recalc();
}

void TpdFinSalary::Recalc()
{
    TpdFlowDocCur::Recalc();
    TpdFlowLineDatNumList *lines = GetLines();
    // Two separate sums, because the minimum is compared with the calculated part alone.
    double calc = 0;
    double byHand = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinSalaryLine *>(lines->Item(i));
        (line->FlowProcessInId().isNull() ? byHand : calc) += line->Psum();
    }
    SetPsumCalc(calc);
    // DayAll is 0 until Calculate has run, and the test avoids dividing by it. A salary of 31000
    // with 17 of 31 days worked gives 17000.
    SetPsumMin(DayAll() != 0 ? PSumOklad() * DayWork() / DayAll() : 0);
    // Reads both values back after rounding and takes the larger: 15000 calculated against a
    // minimum of 17000 gives 17000.
    SetPsum(std::max(PsumCalc(), PsumMin()));
    // Lines entered by hand are added after the minimum is applied, so they are never absorbed by
    // it: 17000 and 500 by hand make 17500. A negative line lowers the result in the same way.
    SetPSumFin(Psum() + byHand);
}

void TpdFinSalary::CheckUnique()
{
    auto *queries = qobject_cast<IdmFinSalary *>(::GetDMObject(GetSession(), &TpdFinSalary::staticMetaObject, false));
    // The start day decides, not DatEnd, and GetID() lets a stored document pass its own check.
    if (queries->ExistsForPeriod(Dat(), EmployesId(), OrgId(), GetID()))
        throw EFWError(QStringLiteral("Документ на данный период и сотрудника уже заведен."));
}

void TpdFinSalary::Delete()
{
    // Only whether a value comes back matters here. The values and the parameter names are
    // parallel lists, so their order has to match.
    const QVariant paid = NamedScalar(
        GetSession(), &TpdFinMoneyDoc2::staticMetaObject, QStringLiteral("CreatePayDocsForSalary"),
        QVariantList {QVariant::fromValue(Dat()), QVariant::fromValue(DatEnd()), IDToStr(EmployesId()),
                      IDToStr(OrgId()), IDToStr(GetID())},
        QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("MolID"),
                     QStringLiteral("OrgID"), QStringLiteral("DocID")});
    if (!paid.isNull())
        throw EFWError(QStringLiteral("Документ не может быть удален. По нему проведены оплаты."));
    if (!MoneyControlID().isNull()) {
        // The id is copied first because the next line clears it. The document is then saved
        // without the reference, so that it no longer points at the record when that is deleted.
        const TObjectID recordId = MoneyControlID();
        SetMoneyControlID(TObjectID());
        Save();
        std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(GetSession()));
        record->Load(recordId);
        // The record may already be gone, in which case there is nothing to delete and the
        // document's own deletion goes on.
        if (record->HasID())
            record->Delete();
    }
    TpdFlowDocCur::Delete();
}

void TpdFinSalary::InitNew()
{
    // The call names the base class on purpose: this class's InitNewObject calls InitNew, so an
    // unqualified call would recurse without end.
    TpdFlowDocCur::InitNewObject(nullptr);
    TDMSession *session = GetSession();
    // Without a current organisation OrgId is left as it is, and the currency is still set.
    if (TpdOrg *own = GetCurrentOrg(session))
        SetOrgId(own->GetID());
    SetCurrencyId(GetNdeCurrencyID(session));
}

QString TpdFinSalary::PeriodText(TDateTime date, bool yearFirst)
{
    // Month and year are padded with zeros, so March gives 03, and texts with the year first sort
    // in order of time.
    const QDate d = date.toDate();
    const QString month = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    const QString year = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    return yearFirst ? year + QLatin1Char('.') + month : month + QLatin1Char('.') + year;
}

void TpdFinSalaryLine::SetMoneyDocID(TObjectID v)
{
    // While loading, or when the id does not change, the line keeps its rate, so a stored rate is
    // not overwritten by the document's present one.
    if (!SetIDField(m_moneyDocId, v) || !IsIdle())
        return;
    double course = 0;
    if (!v.isNull()) {
        std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(GetSession()));
        doc->Load(v);
        course = doc->Course();
    }
    SetCourseLine(course);
}

void TpdFinMoneyDocPaySalary::SetModified(bool value)
{
    // SalaryDoc is assigned after construction, so this method and GetID allow for null. The
    // forwarding methods below do not and need it set.
    if (SalaryDoc)
        SalaryDoc->SetModified(value);
}

TObjectID TpdFinMoneyDocPaySalary::GetID() const
{
    return SalaryDoc ? SalaryDoc->GetID() : TObjectID();
}

TObjectID TpdFinMoneyDocPaySalary::FinArticleID()
{
    // Loaded on the first call and kept, with the adapter as owner. A later change of the
    // document's process is not picked up by this adapter.
    if (!m_processCache) {
        m_processCache = new TpdFinProcessIn(this);
        m_processCache->Load(SalaryDoc->FlowProcessInID());
    }
    return m_processCache->ArticleID();
}

TpdEmployes *TpdFinMoneyDocPaySalary::MolSrc()
{
    return SalaryDoc->Employes();
}

TpdEmployes *TpdFinMoneyDocPaySalary::MolTgt()
{
    // Cached in the same way. With no current mol the result is an empty object, not null, and it
    // too is kept for later calls.
    if (!m_molTgtCache) {
        m_molTgtCache = new TpdEmployes(this);
        if (TpdMol *mol = GetCurrentMol(SalaryDoc->GetSession()))
            m_molTgtCache->Load(mol->GetID());
    }
    return m_molTgtCache;
}

TObjectID TpdFinMoneyDocPaySalary::MoneyProcessID()
{
    return GetFinMoneyDocSalary(SalaryDoc->GetSession());
}

TObjectID TpdFinMoneyDocPaySalary::ProcessID()
{
    return SalaryDoc->FlowProcessInID();
}

TpdOrg *TpdFinMoneyDocPaySalary::OrgSobstv()
{
    return SalaryDoc->OrgSobstv();
}

TpdOrg *TpdFinMoneyDocPaySalary::Org()
{
    return SalaryDoc->Org();
}

TDateTime TpdFinMoneyDocPaySalary::Dat()
{
    return SalaryDoc->Dat();
}

double TpdFinMoneyDocPaySalary::Course()
{
    return SalaryDoc->Course();
}

TpdCurrency *TpdFinMoneyDocPaySalary::Currency()
{
    return SalaryDoc->Currency();
}

TpdMoneyControl *TpdFinMoneyDocPaySalary::MoneyControl()
{
    return SalaryDoc->MoneyControl();
}

double TpdFinMoneyDocPaySalary::PSumMoneyAll()
{
    return SalaryDoc->Psum();
}

double TpdFinMoneyDocPaySalary::PsumSNdsCurr()
{
    return SalaryDoc->Psum();
}

void TpdFinMoneyDocPaySalary::SetPsumSNdsCurr(double v)
{
    // Writes into the salary document itself. The next Recalc works Psum out again and replaces
    // this value.
    SalaryDoc->SetPsum(v);
}

QString TpdFinMoneyDocPaySalary::GetPayRemark(TpdFinMoneyDoc2 *moneyDoc)
{
    // A payment without a currency gives an empty code, and the rest of the text is still built.
    const QString currency = moneyDoc->Currency() ? moneyDoc->Currency()->Kod() : QString();
    return QStringLiteral("Выдано деньгами: ") + fwFloatToText(moneyDoc->Psum()) + QLatin1Char(' ') + currency
        + QStringLiteral(" (") + fwFloatToText(moneyDoc->PSumCurr()) + QLatin1Char('"') + moneyDoc->TypeOpl()->Name()
        + QStringLiteral("\"/") + fwFloatToText(moneyDoc->Course()) + QLatin1Char(')');
}

// Each AddField pairs a property name with a column, and references also name their table. The
// property names are plain text that the compiler cannot check, so renaming a property means
// changing it here too.
TdmEmployesSalary::TdmEmployesSalary(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdEmployesSalary::staticMetaObject;
    AddField(c, QStringLiteral("EmployesId"), QStringLiteral("employes_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Percent"), QStringLiteral("Percent"));
    AddField(c, QStringLiteral("MinSalary"), QStringLiteral("min_salary"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("FinArticleId"), QStringLiteral("fin_article_id"), QStringLiteral("FIN_ARTICLE"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

// With a record of 10000 in one currency, a second one for the employee at 12000 conflicts
// whatever its organisation. At 10000 in the same currency it conflicts only if both organisation
// and article repeat.
bool TdmEmployesSalary::HasConflict(TObjectID orgId, TObjectID finArticleId, TObjectID currencyId,
                                    TObjectID employesId, TObjectID id, double minSalary)
{
    // The sum is bound (sent as the exact decimal of its six decimals), like every value.
    return ExistsBound(this,
                       QStringLiteral("select employes_salary_id from employes_salary where employes_salary_id <> :ID_"
                                      " and employes_id = :EMP and (min_salary <> :MIN_SALARY"
                                      " or currency_id <> :CUR"
                                      " or (fin_article_id = :ART and org_id = :ORG))"),
                       {{QStringLiteral("ID_"), idValue(id)},
                        {QStringLiteral("EMP"), idValue(employesId)},
                        {QStringLiteral("MIN_SALARY"), QVariant(minSalary)},
                        {QStringLiteral("CUR"), idValue(currencyId)},
                        {QStringLiteral("ART"), idValue(finArticleId)},
                        {QStringLiteral("ORG"), idValue(orgId)}});
}

TdmFinSalary::TdmFinSalary(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    const QMetaObject *c = &TpdFinSalary::staticMetaObject;
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    // Both organisation references point at the same table through separate columns, so they must
    // not be swapped.
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgSobstvId"), QStringLiteral("org_sobstv_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("EmployesId"), QStringLiteral("employes_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PsumCalc"), QStringLiteral("psum_calc"));
    AddField(c, QStringLiteral("PsumMin"), QStringLiteral("psum_min"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("MoneyControlID"), QStringLiteral("MONEY_CONTROL_ID"), QStringLiteral("MONEY_CONTROL"));
    AddField(c, QStringLiteral("PSumPercent"), QStringLiteral("PSUM_PERCENT"), QString(), 18, 6);
    // Calculate sets whole numbers of days, so no decimals are kept for the two counts.
    AddField(c, QStringLiteral("DayAll"), QStringLiteral("DAY_ALL"), QString(), 18, 0);
    AddField(c, QStringLiteral("DayWork"), QStringLiteral("DAY_WORK"), QString(), 18, 0);
    AddField(c, QStringLiteral("PSumOklad"), QStringLiteral("PSUM_OKLAD"), QString(), 18, 6);
    AddField(c, QStringLiteral("DatCalc"), QStringLiteral("DAT_CALC"));
    AddField(c, QStringLiteral("PSumFin"), QStringLiteral("PSUM_FIN"), QString(), 18, 6);
}

bool TdmFinSalary::ExistsForPeriod(TDateTime dat, TObjectID employesId, TObjectID orgId, TObjectID excludeId)
{
    // The whole day of Dat, bound.
    const QDate day = dat.toDate();
    // The range includes the start of the day and excludes the start of the next, so any time on
    // that day matches. A document that starts on another day of the same month does not.
    return ExistsBound(this,
                       QStringLiteral("select fin_salary_id from fin_salary where dat >= :DAY_FROM and dat < :DAY_TO"
                                      " and employes_id = :EMP and org_id = :ORG and fin_salary_id <> :EXCLUDE"),
                       {{QStringLiteral("DAY_FROM"), QVariant::fromValue(TDateTime::fromDate(day))},
                        {QStringLiteral("DAY_TO"), QVariant::fromValue(TDateTime::fromDate(day.addDays(1)))},
                        {QStringLiteral("EMP"), idValue(employesId)},
                        {QStringLiteral("ORG"), idValue(orgId)},
                        {QStringLiteral("EXCLUDE"), idValue(excludeId)}});
}

// The base class gets the column and the table that link a line to its salary document.
TdmFinSalaryLine::TdmFinSalaryLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("fin_salary_id"), QStringLiteral("FIN_SALARY"))
{
    const QMetaObject *c = &TpdFinSalaryLine::staticMetaObject;
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("FlowProcessInId"), QStringLiteral("flow_process_in_id"),
             QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("FinArticleId"), QStringLiteral("fin_article_id"), QStringLiteral("FIN_ARTICLE"));
    // The line's currency and rate have column names without the "Line" of their properties.
    AddField(c, QStringLiteral("CurrencyLineId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CourseLine"), QStringLiteral("course"), QString(), 18, 6);
    AddField(c, QStringLiteral("PsumCurr"), QStringLiteral("psum_curr"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("MoneyDocID"), QStringLiteral("money_doc_id"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 250);
}

// Has to run before CheckConsistency and CheckUnique, which ask for the mapper by class.
void RegisterFinanceSalaryClasses()
{
    RegisterClassOnce(&TpdEmployesSalary::staticMetaObject, QStringLiteral("Сотрудники для зарплаты"),
                      &TdmEmployesSalary::staticMetaObject);
    RegisterClassOnce(&TpdFinSalary::staticMetaObject, QStringLiteral("Начисления з/п"),
                      &TdmFinSalary::staticMetaObject);
    RegisterClassOnce(&TpdFinSalaryLine::staticMetaObject, QStringLiteral("Линии начисления з/п"),
                      &TdmFinSalaryLine::staticMetaObject);
    // The adapter is registered without a mapper: it has no table of its own, and its Save does
    // nothing.
    RegisterPDClassOnce(&TpdFinMoneyDocPaySalary::staticMetaObject, QStringLiteral("Выплата зарплаты"));
}
