// Salary: the pay terms of the employees ("Сотрудники для зарплаты"), the monthly accrual
// documents ("Начисления з/п") with their lines, and the adapter that pays an accrual through
// the payment dialog.
#pragma once

#include "fin_money_doc_pay.h"

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

#include <core/sql/sql_object.h>

class TpdArticle;
class TpdCurrency;
class TpdEmployes;
class TpdFinMoneyDoc2;
class TpdFinProcessIn;
class TpdMoneyControl;
class TpdOrg;
class TpdProcessIn;
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The pay terms of one employee for one organisation and one financial article. All records
// of an employee share the minimum salary and the currency, and an organisation has at most
// one record per article.
class TpdEmployesSalary : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Сотрудники для зарплаты")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID EmployesId READ EmployesId WRITE SetEmployesId)
    Q_PROPERTY(TpdEmployes *Employes READ Employes)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(double Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(double MinSalary READ MinSalary WRITE SetMinSalary)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
public:
    Q_INVOKABLE explicit TpdEmployesSalary(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID EmployesId();
    void SetEmployesId(TObjectID v);
    TpdEmployes *Employes();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    double Percent() const { return m_percent; }
    void SetPercent(double v) { SetFloatField(m_percent, v); }
    double MinSalary() const { return m_minSalary; }
    void SetMinSalary(double v) { SetFloatField(m_minSalary, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID FinArticleId();
    void SetFinArticleId(TObjectID v);
    TpdArticle *FinArticle();

    // Fails when another record of the employee has another minimum salary or currency, or the
    // same organisation and article.
    void CheckConsistency();

private:
    TObjectID m_employesId;
    TpdEmployes *m_employes = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    double m_percent = 0;
    double m_minSalary = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
};

class TpdEmployesSalaryList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdEmployesSalaryList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdEmployesSalary::staticMetaObject);
    }
    TpdEmployesSalary *GetItem(int index) override { return static_cast<TpdEmployesSalary *>(TPDList::GetItem(index)); }
};

class TpdFinSalaryLine;

// The salary accrual of one employee, organisation and period (a calendar month): a share of
// the money that came in under the employee's articles, at least the minimum for the days
// worked, plus the lines entered by hand.
class TpdFinSalary : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Начисления з/п")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID OrgSobstvId READ OrgSobstvId WRITE SetOrgSobstvId)
    Q_PROPERTY(TpdOrg *OrgSobstv READ OrgSobstv)
    Q_PROPERTY(TObjectID EmployesId READ EmployesId WRITE SetEmployesId)
    Q_PROPERTY(TpdEmployes *Employes READ Employes)
    Q_PROPERTY(double PsumCalc READ PsumCalc WRITE SetPsumCalc)
    Q_PROPERTY(double PsumMin READ PsumMin WRITE SetPsumMin)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(TObjectID MoneyControlID READ MoneyControlID WRITE SetMoneyControlID)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(double PSumPercent READ PSumPercent WRITE SetPSumPercent)
    Q_PROPERTY(double DayAll READ DayAll WRITE SetDayAll)
    Q_PROPERTY(double DayWork READ DayWork WRITE SetDayWork)
    Q_PROPERTY(double PSumOklad READ PSumOklad WRITE SetPSumOklad)
    Q_PROPERTY(TDateTime DatCalc READ DatCalc WRITE SetDatCalc)
    Q_PROPERTY(double PSumFin READ PSumFin WRITE SetPSumFin)
    Q_PROPERTY(double Rest READ Rest STORED false)
    Q_PROPERTY(QString DocInfo READ DocInfo STORED false)
public:
    Q_INVOKABLE explicit TpdFinSalary(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) { }

    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID OrgSobstvId();
    void SetOrgSobstvId(TObjectID v);
    TpdOrg *OrgSobstv();
    TObjectID EmployesId();
    // A new employee, while idle, takes the pay terms (FillFromEmployee).
    void SetEmployesId(TObjectID v);
    TpdEmployes *Employes();
    // Rounded by the document's currency when set while idle.
    double PsumCalc() const { return m_psumCalc; }
    void SetPsumCalc(double v) { SetCurSum(m_psumCalc, v); }
    double PsumMin() const { return m_psumMin; }
    void SetPsumMin(double v) { SetCurSum(m_psumMin, v); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { SetCurSum(m_psum, v); }
    TObjectID MoneyControlID();
    void SetMoneyControlID(TObjectID v);
    TpdMoneyControl *MoneyControl();
    double PSumPercent() const { return m_psumPercent; }
    void SetPSumPercent(double v) { SetFloatField(m_psumPercent, v); }
    double DayAll() const { return m_dayAll; }
    void SetDayAll(double v) { SetFloatField(m_dayAll, v); }
    double DayWork() const { return m_dayWork; }
    void SetDayWork(double v) { SetFloatField(m_dayWork, v); }
    double PSumOklad() const { return m_psumOklad; }
    void SetPSumOklad(double v) { SetFloatField(m_psumOklad, v); }
    TDateTime DatCalc() const { return m_datCalc; }
    void SetDatCalc(TDateTime v) { SetDateTimeField(m_datCalc, v); }
    double PSumFin() const { return m_psumFin; }
    void SetPSumFin(double v) { SetFloatField(m_psumFin, v); }
    // The unpaid remainder of the debt-control record.
    double Rest();
    // "№ <Num> от <Dat>" of a stored document, else empty.
    QString DocInfo();

    const QMetaObject *LineClass() const override;
    // Copies the employee's pay terms for the organisation: the currency, the minimum salary
    // converted into it, the percentage.
    void FillFromEmployee();
    // Rebuilds the lines made from money documents and every computed sum.
    void Calculate();
    // PsumCalc, PsumMin, Psum and PSumFin from the lines and the days.
    void Recalc() override;
    // Fails when another document of the employee and organisation starts on the same day.
    void CheckUnique();
    // Refused when money was paid against the document; the debt-control record goes first.
    void Delete() override;
    // The own organisation and the national currency.
    void InitNew();
    void InitNewObject(QObject *) override { InitNew(); }
    // "MM.YYYY", or "YYYY.MM" year first.
    static QString PeriodText(TDateTime date, bool yearFirst);

private:
    TDateTime m_datEnd;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgSobstvId;
    TpdOrg *m_orgSobstv = nullptr;
    TObjectID m_employesId;
    TpdEmployes *m_employes = nullptr;
    double m_psumCalc = 0;
    double m_psumMin = 0;
    double m_psum = 0;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    double m_psumPercent = 0;
    double m_dayAll = 0;
    double m_dayWork = 0;
    double m_psumOklad = 0;
    TDateTime m_datCalc;
    double m_psumFin = 0;
};

// One accrual line: made from a money document (with its process) or entered by hand.
class TpdFinSalaryLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линии начисления з/п")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInId WRITE SetFlowProcessInId)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
    Q_PROPERTY(TObjectID CurrencyLineId READ CurrencyLineId WRITE SetCurrencyLineId)
    Q_PROPERTY(TpdCurrency *CurrencyLine READ CurrencyLine)
    Q_PROPERTY(double CourseLine READ CourseLine WRITE SetCourseLine)
    Q_PROPERTY(double PsumCurr READ PsumCurr WRITE SetPsumCurr)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(TObjectID MoneyDocID READ MoneyDocID WRITE SetMoneyDocID)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdFinSalaryLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinSalary::staticMetaObject; }

    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID FlowProcessInId();
    void SetFlowProcessInId(TObjectID v);
    TpdProcessIn *FlowProcessIn();
    TObjectID FinArticleId();
    void SetFinArticleId(TObjectID v);
    TpdArticle *FinArticle();
    TObjectID CurrencyLineId();
    void SetCurrencyLineId(TObjectID v);
    TpdCurrency *CurrencyLine();
    double CourseLine() const { return m_courseLine; }
    void SetCourseLine(double v) { SetFloatField(m_courseLine, v); }
    // Rounded by the owning document's currency when set while idle.
    double PsumCurr() const { return m_psumCurr; }
    void SetPsumCurr(double v) { SetCurSum(m_psumCurr, v); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { SetCurSum(m_psum, v); }
    TObjectID MoneyDocID() const { return m_moneyDocId; }
    // A new id, while idle, takes the money document's rate (0 without a document).
    void SetMoneyDocID(TObjectID v);
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

private:
    TDateTime m_dat;
    TObjectID m_processId;
    TpdProcessIn *m_process = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
    TObjectID m_currencyLineId;
    TpdCurrency *m_currencyLine = nullptr;
    double m_courseLine = 0;
    double m_psumCurr = 0;
    double m_psum = 0;
    TObjectID m_moneyDocId;
    QString m_info;
};

class TpdFinSalaryList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinSalaryList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner) { }
    TpdFinSalary *GetItem(int index) override { return static_cast<TpdFinSalary *>(TPDList::GetItem(index)); }
};

class TpdFinSalaryLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinSalaryLineList(TFWObject *owner = nullptr) : TpdFlowLineCurList(owner) { }
    TpdFinSalaryLine *GetItem(int index) override { return static_cast<TpdFinSalaryLine *>(TPDList::GetItem(index)); }
};

// Presents a salary document to the payment dialog as the document paid out.
class TpdFinMoneyDocPaySalary : public TpdFinMoneyDocPay
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDocPaySalary(TFWObject *owner = nullptr) : TpdFinMoneyDocPay(owner) { }

    TpdFinSalary *SalaryDoc = nullptr; // not owned; set right after creating the adapter

    bool GetModified() const override { return true; }
    void SetModified(bool value) override;
    TObjectID GetID() const override;
    void Save() override { }
    bool OnlyMol() override { return true; }
    TObjectID FinArticleID() override;
    TpdEmployes *MolSrc() override;
    TpdEmployes *MolTgt() override;
    TObjectID MoneyProcessID() override;
    TObjectID ProcessID() override;
    TpdOrg *OrgSobstv() override;
    TpdOrg *Org() override;
    TDateTime Dat() override;
    double Course() override;
    TpdCurrency *Currency() override;
    TpdMoneyControl *MoneyControl() override;
    double PSumMoneyAll() override;
    void SetPSumMoneyAll(double) override { }
    double PSumMoneyOpl() override { return m_psumMoneyOpl; }
    void SetPSumMoneyOpl(double v) override { m_psumMoneyOpl = v; }
    double PSumMoneyRest() override { return m_psumMoneyRest; }
    void SetPSumMoneyRest(double v) override { m_psumMoneyRest = v; }
    double PsumSNdsCurr() override;
    void SetPsumSNdsCurr(double v) override;
    // "Выдано деньгами: <Psum> <currency> (<PSumCurr>"<kind>"/<Course>)".
    QString GetPayRemark(TpdFinMoneyDoc2 *moneyDoc);
    QString GetPaymentText(TpdFinMoneyDoc2 *moneyDoc) override { return GetPayRemark(moneyDoc); }
    // Money paid out; the payment's debt-control kind is 2.
    bool IsPayOut() { return true; }
    bool IsMoneyIn() override { return IsPayOut(); }
    int GetControlKind() { return 2; }
    int GetPayKind() override { return GetControlKind(); }

private:
    TpdEmployes *m_molTgtCache = nullptr;
    double m_psumMoneyOpl = 0;
    double m_psumMoneyRest = 0;
    TpdFinProcessIn *m_processCache = nullptr;
};

class IdmEmployesSalary
{
public:
    virtual ~IdmEmployesSalary() = default;
    // Whether another record of the employee differs in the minimum salary or the currency,
    // or repeats the organisation and the article.
    virtual bool HasConflict(TObjectID orgId, TObjectID finArticleId, TObjectID currencyId, TObjectID employesId,
                             TObjectID id, double minSalary) = 0;
};
Q_DECLARE_INTERFACE(IdmEmployesSalary, "{C1B7D7A2-5E0B-4C52-9D8E-0B7C2D5A91E3}")

class TdmEmployesSalary : public TSQLObject3, public IdmEmployesSalary
{
    Q_OBJECT
    Q_INTERFACES(IdmEmployesSalary)
public:
    Q_INVOKABLE explicit TdmEmployesSalary(TDMSession *session);
    QString TableName() const override { return QStringLiteral("employes_salary"); }
    QString IdFieldName() const override { return QStringLiteral("employes_salary_id"); }
    bool HasConflict(TObjectID orgId, TObjectID finArticleId, TObjectID currencyId, TObjectID employesId, TObjectID id,
                     double minSalary) override;
};

class IdmFinSalary
{
public:
    virtual ~IdmFinSalary() = default;
    // Whether a document other than ExcludeID of the employee and organisation starts on Dat.
    virtual bool ExistsForPeriod(TDateTime dat, TObjectID employesId, TObjectID orgId, TObjectID excludeId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinSalary, "{6F0E4C31-8A2D-4B7E-A4C9-3D1F5B2E7A60}")

class TdmFinSalary : public TdmFlowDocCur3, public IdmFinSalary
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmFinSalary)
public:
    Q_INVOKABLE explicit TdmFinSalary(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_salary"); }
    QString IdFieldName() const override { return QStringLiteral("fin_salary_id"); }
    bool ExistsForPeriod(TDateTime dat, TObjectID employesId, TObjectID orgId, TObjectID excludeId) override;
};

class TdmFinSalaryLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinSalaryLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_salary_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_salary_line_id"); }
};

// Registers the salary classes and their mappers, once.
void RegisterFinanceSalaryClasses();
