// Payment checks, their lines and the cashier reports.
#include "fin_check.h"

#include "fin_pd_fiscal_operations.h"
#include "fin_settings.h"

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <flow/flow_sql.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

namespace {

// Rates of the checks are of rate type 2.
constexpr int CheckCourseKind = 2;
// The state kind of a deleted document.
constexpr int CheckConditionDeleted = 1;

// The SaleTable values that tell which table a line's SaleID points into. Delete and
// releaseTourPays compare them exactly, case included, to pick the release statement; a line with
// another value is released by neither.
const QString CheckSaleTableSale = QStringLiteral("SCS_SALE");
const QString CheckSaleTableTourPay = QStringLiteral("FIN_PAY");

// Whether a named query of the class's table gives a row.
bool checkQueryHasRows(TDMSession *session, TPDClass cls, const QString &name, const QVariantList &values,
                       const QStringList &names)
{
    // The mapper only lends its session. The statement runs on a query of its own, so a check list
    // being read through the same mapper keeps its position.
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, cls, query.get(), values, names, name);
    const bool rows = !query->Eof();
    query->Close();
    return rows;
}

} // namespace

// ---- check

TpdFinCheck::TpdFinCheck(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_typeOpl(new TPickObject(this, {QStringLiteral("CA"), QStringLiteral("CC")}))
{
    // Covers a change made through the pick's name; SetTypeOplIndex does the same for a change by
    // index. The lines must follow because RoundPay rounds cash and card sums differently.
    m_typeOpl->OnSetName = [this](int oldIndex, int newIndex) {
        if (oldIndex != newIndex && IsIdle())
            RecalcLines();
    };
}

// Line() and the copy loop cast the items of Lines() statically to TpdFinCheckLine, so a class
// returned here must stay that class or one derived from it.
const QMetaObject *TpdFinCheck::LineClass() const
{
    return &TpdFinCheckLine::staticMetaObject;
}

// The setters of these four references have no follow-up work in the check. CurrencyPay and
// PeopleClient are written out below because a change of them also moves rates, lines or the
// organisation.
ZELMAR_FIN_REFERENCE(TpdFinCheck, FinCheckType, TpdFormBaseNsi, m_finCheckTypeId, m_finCheckType)
ZELMAR_FIN_REFERENCE(TpdFinCheck, FinCheckReport, TpdFinCheckReport, m_finCheckReportId, m_finCheckReport)
ZELMAR_FIN_REFERENCE(TpdFinCheck, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinCheck, Employee, TpdEmployes, m_employeeId, m_employee)

TObjectID TpdFinCheck::CurrencyPayId()
{
    return ReferenceID(m_currencyPayId, m_currencyPay);
}

void TpdFinCheck::SetCurrencyPayId(TObjectID v)
{
    // The order matters: ChooseCommission compares the new payment currency with the national one
    // and may recalculate the lines itself, and by then CrossCourse has to be the new one.
    if (SetReference(m_currencyPayId, m_currencyPay, v) && IsIdle()) {
        RecalcRates();
        ChooseCommission();
        // The amounts to pay follow the new rate even when the percent stays.
        RecalcLines();
    }
}

TpdCurrency *TpdFinCheck::CurrencyPay()
{
    return GetReference(m_currencyPay, m_currencyPayId);
}

TObjectID TpdFinCheck::PeopleClientId()
{
    return ReferenceID(m_peopleClientId, m_peopleClient);
}

void TpdFinCheck::SetPeopleClientId(TObjectID v)
{
    // Clearing the person leaves the organisation as it was, since only an existing person passes
    // the last test.
    if (SetReference(m_peopleClientId, m_peopleClient, v) && IsIdle() && PeopleClient())
        SetOrgId(PeopleClient()->GetOrgID());
}

TpdPeople *TpdFinCheck::PeopleClient()
{
    return GetReference(m_peopleClient, m_peopleClientId);
}

void TpdFinCheck::SetTypeOplIndex(int index)
{
    const int old = m_typeOpl->ValueIndex();
    m_typeOpl->SetValueIndex(index);
    if (old != m_typeOpl->ValueIndex() && IsIdle())
        RecalcLines();
}

void TpdFinCheck::SetCommissionCourse(double v)
{
    // Lines first, then the commission line: updateCommissionLine sums the other lines' PsumPay,
    // which RecalcLines has just renewed. It writes only PsumPay of its line, so it does not lead
    // back here.
    if (!SetFloatField(m_commissionCourse, v) || !IsIdle())
        return;
    RecalcLines();
    updateCommissionLine();
}

TpdFinCheckLine *TpdFinCheck::Line(int index)
{
    return static_cast<TpdFinCheckLine *>(Lines()->Item(index));
}

double TpdFinCheck::GetLinesPsum()
{
    double total = 0;
    for (int i = 0; i < Lines()->Count(); ++i)
        total += Line(i)->Psum();
    return total;
}

// The commission line that updateCommissionLine creates is given PsumPay but no Psum, so the
// bank's commission counts in this total and not in GetLinesPsum.
double TpdFinCheck::GetLinesPsumPay()
{
    double total = 0;
    for (int i = 0; i < Lines()->Count(); ++i)
        total += Line(i)->PsumPay();
    return total;
}

bool TpdFinCheck::IsPrinted()
{
    return checkQueryHasRows(GetSession(), &TpdFiscalOperations::staticMetaObject, QStringLiteral("FinCheckIsPrinted"),
                             {GetID().toDouble()}, {QStringLiteral("CheckID")});
}

// Cash (index 0) is rounded to the currency's step, a card payment by RoundSum. Without a payment
// currency the sum comes back unrounded.
double TpdFinCheck::RoundPay(double sum)
{
    TpdCurrency *currency = CurrencyPay();
    if (!currency)
        return sum;
    return m_typeOpl->ValueIndex() == 0 ? currency->RoundSumByStep(false, sum) : currency->RoundSum(sum);
}

// With a percent of 2 the factor is 1.02 when the two currencies differ. When they are equal the
// percent has no effect on the lines, whatever value CommissionCourse still holds.
double TpdFinCheck::CommissionFactor()
{
    return CurrencyPayId() != CurrencyId() ? 1 + m_commissionCourse / 100 : 1.0;
}

void TpdFinCheck::RecalcLines()
{
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdFinCheckLine *line = Line(i);
        const double psum = line->Psum();
        // The setter acts only on a changed value, so the detour through 0 is what forces the
        // amount to pay to be computed again. A PsumPay entered by hand is replaced if the line
        // has a Psum. A line whose Psum is 0 sees no change and keeps its PsumPay, which is how
        // the commission line survives this loop.
        line->SetPsum(0);
        line->SetPsum(psum);
        const double com = line->PSumCom();
        line->SetPSumCom(0);
        line->SetPSumCom(com);
    }
}

// A missing currency or a rate of 0 counts as 1, so CoursePay never becomes 0 here.
double TpdFinCheck::courseOf(TpdCurrency *currency)
{
    const double course = currency ? currency->GetCrossCourse(GetNdeCurrency(), CheckCourseKind, Dat()) : 0;
    return course == 0 ? 1.0 : course;
}

void TpdFinCheck::RecalcRates()
{
    // CoursePay has to be set first, because the next line reads it back to convert one unit of
    // the check's currency into the payment currency.
    SetCoursePay(courseOf(CurrencyPay()));
    SetCrossCourse(fwRoundTo(5, ConvertSum(GetSession(), 1, Course(), CoursePay())));
}

// Reads the form of payment and both currencies, so they must be set before the call. A changed
// percent goes through SetCommissionCourse, which for an idle check also recalculates the lines
// and the commission line.
void TpdFinCheck::ChooseCommission()
{
    const TObjectID nde = GetNdeCurrency()->GetID();
    const bool payNde = CurrencyPayId() == nde;
    if (m_typeOpl->ValueIndex() == 0) {
        // Cash takes a percent only when a check in another currency is paid in the national one.
        // In the other cash cases CommissionCourse keeps its previous value.
        if (payNde && CurrencyId() != nde)
            SetCommissionCourse(GetFinCheckComissionCourse(GetSession()));
    } else {
        SetCommissionCourse(payNde ? GetFinCheckProcNde(GetSession()) : GetFinCheckProc(GetSession()));
    }
}

void TpdFinCheck::updateCommissionLine()
{
    // Only a card check has this line, and the check must already be stored because the line is
    // saved at once under the check's id.
    if (m_typeOpl->ValueIndex() != 1 || !HasID())
        return;
    const QString name = QString::fromUtf8(FinCheckCommissionLineName);
    TpdFinCheckLine *commission = nullptr;
    double base = 0;
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdFinCheckLine *line = Line(i);
        // The line is recognised by its name alone, and only the first match is taken; a second
        // line with that name is added to the base. With other lines of 1000 and 500 and a percent
        // of 2, the base is 1500 and the commission 30.
        if (!commission && line->Name() == name)
            commission = line;
        else
            base += line->PsumPay();
    }
    // The commission is taken of the other lines only: a base holding the commission line
    // itself would grow the commission with every recalculation.
    const double pay = base * m_commissionCourse / 100;
    if (!commission) {
        commission = static_cast<TpdFinCheckLine *>(Lines()->AddNew());
        commission->SetDocId(GetID());
        commission->SetDat(Dat());
        commission->SetName(name);
    }
    // While the line is idle, SetPsumPay rounds the commission to the payment currency through
    // RoundPay, as for the other lines.
    commission->SetPsumPay(pay);
    commission->Save();
}

void TpdFinCheck::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    TpdFlowDocCur::SetDat(v);
    // The inherited setter reports nothing, so the date is compared before and after. The payment
    // rate is taken on Dat, so a new date makes the rates stale first and then the lines.
    if (Dat() != before && IsIdle()) {
        RecalcRates();
        RecalcLines();
    }
}

// After a change the payment currency is chosen again by the settings, either the national
// currency or the check's own. A payment currency picked earlier by hand is therefore replaced.
void TpdFinCheck::SetCurrencyId(TObjectID v)
{
    const TObjectID before = CurrencyId();
    TpdFlowDocCur::SetCurrencyId(v);
    if (CurrencyId() == before || !IsIdle())
        return;
    SetCrossCourse(fwRoundTo(5, ConvertSum(GetSession(), 1, Course(), CoursePay())));
    const TObjectID pay = GetFinCheckPayNde(GetSession()) ? GetNdeCurrency()->GetID() : CurrencyId();
    if (pay != CurrencyPayId()) {
        // Sets the reference directly instead of calling SetCurrencyPayId, so that the commission
        // and the lines are handled once, by the two calls at the end, after all rates are final.
        SetReference(m_currencyPayId, m_currencyPay, pay);
        RecalcRates();
    }
    ChooseCommission();
    RecalcLines();
}

// The statement finds its row by the line's id, so the line must be stored and not yet deleted. It
// is run for its effect; nothing is read from the query.
void TpdFinCheck::runLineText(const QString &name, TpdFinCheckLine *line)
{
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(GetSession(), &staticMetaObject, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(GetSession(), &staticMetaObject, query.get(), QVariantList {line->GetID().toDouble()},
                QStringList {QStringLiteral("FinCheckLineID")}, name);
    query->Close();
}

// Touches only lines that came from tour payments; lines of sales are released by Delete alone.
void TpdFinCheck::releaseTourPays()
{
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdFinCheckLine *line = Line(i);
        if (!line->SaleID().isNull() && line->SaleTable() == CheckSaleTableTourPay)
            runLineText(QStringLiteral("DeleteFinCheckFromTourPay"), line);
    }
}

void TpdFinCheck::SetConditionID(TObjectID v)
{
    const TObjectID before = ConditionID();
    TpdFlowDocCur::SetConditionID(v);
    if (ConditionID() == before || !IsIdle())
        return;
    // Reached only by a real change on an idle check, so setting the same state again does not
    // release the payments twice. Moving to a deleted state keeps the check and its lines.
    TpdCondition *condition = Condition();
    if (condition && condition->HasID() && condition->TypeCondition()->ValueIndex() == CheckConditionDeleted)
        releaseTourPays();
}

void TpdFinCheck::Delete()
{
    // Declining the question returns before anything is released or deleted. A check without lines
    // goes without a question.
    if (Lines()->Count() > 0
        && !AskYesNo(QStringLiteral("В документе существуют линии. Удалить?"), TQuestionKind::Confirmation))
        return;
    // Must come before the inherited Delete: the release statements look the line up by its id,
    // and that call removes the lines. Lines without a SaleID have nothing to release.
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdFinCheckLine *line = Line(i);
        if (line->SaleID().isNull())
            continue;
        if (line->SaleTable() == CheckSaleTableSale)
            runLineText(QStringLiteral("DeleteScsCheckUpdateTicket"), line);
        else if (line->SaleTable() == CheckSaleTableTourPay)
            runLineText(QStringLiteral("DeleteFinCheckFromTourPay"), line);
    }
    TpdFlowDocCur::Delete();
}

// Drops the lines the copy holds, dates it with the work date and saves it before adding lines. If
// the source is not a check, the saved copy stays without lines.
void TpdFinCheck::CopyFrom(TPDObject *source)
{
    TpdFlowDocCur::CopyFrom(source);
    FreeLines();
    SetAccepted(0);
    SetDat(GetDateWork(GetSession()));
    // The copy is stored first, so that its lines have a document to belong to.
    SetModified(true);
    Save();
    auto *check = qobject_cast<TpdFinCheck *>(source);
    if (!check)
        return;
    for (int i = 0; i < check->Lines()->Count(); ++i) {
        auto *line = static_cast<TpdFinCheckLine *>(Lines()->AddNew());
        line->Assign(check->Line(i));
        // Assign comes first, then the id is cleared and the document replaced, so the line is
        // saved as a new row of this check and the source's line is left as it is.
        line->SetID(TObjectID());
        line->SetDocId(GetID());
        line->SetModified(true);
        line->Save();
    }
}

// ---- line

TpdFinCheck *TpdFinCheckLine::Check()
{
    return qobject_cast<TpdFinCheck *>(Doc());
}

// Rounding applies only to an idle line inside a check. Otherwise the value is stored exactly as
// given, so an amount being loaded is not altered.
void TpdFinCheckLine::storePay(double &payField, double v)
{
    TpdFinCheck *check = IsIdle() ? Check() : nullptr;
    SetFloatField(payField, check ? check->RoundPay(v) : v);
}

void TpdFinCheckLine::payOf(double &payField, double sum)
{
    TpdFinCheck *check = Check();
    if (!check)
        return;
    // For example, with CrossCourse 90, a sum of 100 and a percent of 2 in differing currencies,
    // 90 x 100 x 1.02 gives 9180, which storePay then rounds. A line outside a check returned
    // above and keeps its amount.
    storePay(payField, check->CrossCourse() * sum * check->CommissionFactor());
}

void TpdFinCheckLine::SetPsum(double v)
{
    if (SetFloatField(m_psum, v) && IsIdle())
        payOf(m_psumPay, m_psum);
}

void TpdFinCheckLine::SetPsumPay(double v)
{
    storePay(m_psumPay, v);
}

// Works like SetPsum, with the same rate, factor and rounding, but fills PSumComPay. The two pairs
// are independent of each other.
void TpdFinCheckLine::SetPSumCom(double v)
{
    if (SetFloatField(m_pSumCom, v) && IsIdle())
        payOf(m_pSumComPay, m_pSumCom);
}

void TpdFinCheckLine::SetPSumComPay(double v)
{
    storePay(m_pSumComPay, v);
}

// ---- cashier report

ZELMAR_FIN_REFERENCE(TpdFinCheckReport, Pdr, TpdPdr, m_pdrId, m_pdr)
ZELMAR_FIN_REFERENCE(TpdFinCheckReport, Mol, TpdEmployes, m_molId, m_mol)

TpdFinCheck *TpdFinCheckReport::Check(int index)
{
    return qobject_cast<TpdFinCheck *>(static_cast<TPDList *>(Lines())->Item(index));
}

// FrNum is a search key of CreateByDatFrNumProc, so a copy that kept it could be found in place of
// the report it was made from.
void TpdFinCheckReport::CopyFrom(TPDObject *source)
{
    TpdFlowDocDatNum::CopyFrom(source);
    FreeLines();
    SetFrDat(TDateTime());
    SetFrOpenDat(TDateTime());
    SetFrNum(QString());
}

TpdFinCheckReport *TpdFinCheckReport::CreateByDatFrNumProc(TDMSession *session, TDateTime dat, const QString &frNum,
                                                           TObjectID procId)
{
    OpenSQLFile(session, &staticMetaObject, nullptr, QVariantList {dat.toDateTime(), frNum, procId.toDouble()},
                QStringList {QStringLiteral("Dat"), QStringLiteral("FrNum"), QStringLiteral("ProcID")},
                QStringLiteral("CreateByDatFrNumProc"));
    std::unique_ptr<TpdFinCheckReport> report(new TpdFinCheckReport(session));
    // FetchNext fills the report from the rows the class's mapper has just opened, so no other
    // statement may run on that mapper in between. Without a row the unique_ptr frees the unused
    // object.
    if (!::GetDMObject(session, &staticMetaObject, false)->FetchNext(report.get()))
        return nullptr;
    return report.release();
}

// ---- mappers

TdmFinCheck::TdmFinCheck(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    const QMetaObject *c = &TpdFinCheck::staticMetaObject;
    AddField(c, QStringLiteral("FinCheckTypeId"), QStringLiteral("fin_check_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("FinCheckReportId"), QStringLiteral("fin_check_report_id"),
             QStringLiteral("FIN_CHECK_REPORT"));
    // The path leads through the pick object, so the column holds the index, 0 or 1, and not the
    // name. Changing the order of the names in the constructor of TpdFinCheck would change the
    // meaning of stored rows.
    AddField(c, QStringLiteral("TypeOpl.ValueIndex"), QStringLiteral("type_opl"));
    AddField(c, QStringLiteral("CheckXmlName"), QStringLiteral("check_xml_name"), QString(), 250);
    AddField(c, QStringLiteral("CheckXmlHash"), QStringLiteral("check_xml_hash"), QString(), 64);
    AddField(c, QStringLiteral("Accepted"), QStringLiteral("Accepted"));
    AddField(c, QStringLiteral("CurrencyPayId"), QStringLiteral("cur_pay_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CoursePay"), QStringLiteral("CoursePay"));
    AddField(c, QStringLiteral("CrossCourse"), QStringLiteral("CrossCourse"));
    AddField(c, QStringLiteral("CommissionCourse"), QStringLiteral("COMISSION_COURSE"), QString(), 18, 2);
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("PeopleClientId"), QStringLiteral("people_client_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("PeopleClientName"), QStringLiteral("people_client_name"), QString(), 250);
    AddField(c, QStringLiteral("EmployeeId"), QStringLiteral("employee_id"), QStringLiteral("EMPLOYES"));
}

void TdmFinCheck::ExecSQL(const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    CheckStructure();
    TdmFlowDocCur3::ExecSQL(sql, object, fileName, dataset);
}

void TdmFinCheck::OpenByDocID(TObjectID reportId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("REPORT_ID"), reportId);
    // The order by id gives the report's lines a fixed sequence, which TpdFinCheckReport::Check
    // relies on when it takes a check by index.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where fin_check_report_id = :REPORT_ID order by fin_check_id"),
                      QString(), params);
}

TdmFinCheckLine::TdmFinCheckLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("fin_check_id"), QStringLiteral("fin_check"))
{
    const QMetaObject *c = &TpdFinCheckLine::staticMetaObject;
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PsumPay"), QStringLiteral("PsumPay"));
    AddField(c, QStringLiteral("PSumCom"), QStringLiteral("PsumCom"));
    AddField(c, QStringLiteral("PSumComPay"), QStringLiteral("PsumComPay"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 200);
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"), QString(), 20);
    AddField(c, QStringLiteral("Info1"), QStringLiteral("info1"), QString(), 250);
    AddField(c, QStringLiteral("Info2"), QStringLiteral("info2"), QString(), 250);
    // Mapped without a reference table, unlike the ids of the check, because the table it points
    // into varies from row to row and is named by sale_table.
    AddField(c, QStringLiteral("SaleID"), QStringLiteral("sale_id"));
    AddField(c, QStringLiteral("SaleTable"), QStringLiteral("sale_table"), QString(), 20);
}

// Maps only the report's own columns. Its link to the checks is kept on their side, in
// fin_check_report_id, and read by TdmFinCheck::OpenByDocID.
TdmFinCheckReport::TdmFinCheckReport(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdFinCheckReport::staticMetaObject;
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("FrNum"), QStringLiteral("fr_num"), QString(), 20);
    AddField(c, QStringLiteral("FrDat"), QStringLiteral("fr_dat"));
    AddField(c, QStringLiteral("FrOpenDat"), QStringLiteral("fr_open_dat"));
}
