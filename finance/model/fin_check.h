// Payment checks ("Квитанция на оплату") with their lines, and the cashier reports that collect
// the checks of one registrar and date, with their mappers.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TPickObject;
class TpdEmployes;
class TpdFinCheckLine;
class TpdFinCheckReport;
class TpdFormBaseNsi;
class TpdOrg;
class TpdPdr;
class TpdPeople;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The name of the line that carries the bank's commission of a card check.
inline constexpr const char *FinCheckCommissionLineName = "Комиссия банка";

class TpdFinCheck : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Чеки")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID FinCheckTypeId READ FinCheckTypeId WRITE SetFinCheckTypeId)
    Q_PROPERTY(TpdFormBaseNsi *FinCheckType READ FinCheckType)
    Q_PROPERTY(TObjectID FinCheckReportId READ FinCheckReportId WRITE SetFinCheckReportId)
    Q_PROPERTY(TpdFinCheckReport *FinCheckReport READ FinCheckReport)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(QString CheckXmlName READ CheckXmlName WRITE SetCheckXmlName)
    Q_PROPERTY(QString CheckXmlHash READ CheckXmlHash WRITE SetCheckXmlHash)
    Q_PROPERTY(double Accepted READ Accepted WRITE SetAccepted)
    Q_PROPERTY(TObjectID CurrencyPayId READ CurrencyPayId WRITE SetCurrencyPayId)
    Q_PROPERTY(TpdCurrency *CurrencyPay READ CurrencyPay)
    Q_PROPERTY(double CoursePay READ CoursePay WRITE SetCoursePay)
    Q_PROPERTY(double CrossCourse READ CrossCourse WRITE SetCrossCourse)
    Q_PROPERTY(double CommissionCourse READ CommissionCourse WRITE SetCommissionCourse)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID PeopleClientId READ PeopleClientId WRITE SetPeopleClientId)
    Q_PROPERTY(TpdPeople *PeopleClient READ PeopleClient)
    Q_PROPERTY(QString PeopleClientName READ PeopleClientName WRITE SetPeopleClientName)
    Q_PROPERTY(TObjectID EmployeeId READ EmployeeId WRITE SetEmployeeId)
    Q_PROPERTY(TpdEmployes *Employee READ Employee)
    Q_PROPERTY(double PSumLine READ PSumLine WRITE SetPSumLine STORED false)
    Q_PROPERTY(QString InfoLine READ InfoLine WRITE SetInfoLine STORED false)
public:
    Q_INVOKABLE explicit TpdFinCheck(TFWObject *owner = nullptr);
    const QMetaObject *LineClass() const override;

    TObjectID FinCheckTypeId();
    void SetFinCheckTypeId(TObjectID v);
    TpdFormBaseNsi *FinCheckType();
    TObjectID FinCheckReportId();
    void SetFinCheckReportId(TObjectID v);
    TpdFinCheckReport *FinCheckReport();
    // 0 "CA" cash, 1 "CC" card; a change of an idle check through SetTypeOplIndex or the
    // pick's name recalculates the lines.
    TPickObject *TypeOpl() const { return m_typeOpl; }
    void SetTypeOplIndex(int index);
    ZELMAR_FIN_FIELD(QString, CheckXmlName, m_checkXmlName, SetStringField)
    // The SHA-256 of the imported file's content, in hex.
    ZELMAR_FIN_FIELD(QString, CheckXmlHash, m_checkXmlHash, SetStringField)
    ZELMAR_FIN_FIELD(double, Accepted, m_accepted, SetFloatField)
    TObjectID CurrencyPayId();
    // On a change of an idle check: the rates again, then the commission percent.
    void SetCurrencyPayId(TObjectID v);
    TpdCurrency *CurrencyPay();
    ZELMAR_FIN_FIELD(double, CoursePay, m_coursePay, SetFloatField)
    ZELMAR_FIN_FIELD(double, CrossCourse, m_crossCourse, SetFloatField)
    double CommissionCourse() const { return m_commissionCourse; }
    // On a change of an idle check: the lines again, then the bank-commission line.
    void SetCommissionCourse(double v);
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID PeopleClientId();
    // A changed person of an idle check gives the check the person's organisation.
    void SetPeopleClientId(TObjectID v);
    TpdPeople *PeopleClient();
    ZELMAR_FIN_FIELD(QString, PeopleClientName, m_peopleClientName, SetStringField)
    TObjectID EmployeeId();
    void SetEmployeeId(TObjectID v);
    TpdEmployes *Employee();
    double PSumLine() const { return m_pSumLine; }
    void SetPSumLine(double v) { m_pSumLine = v; }
    QString InfoLine() const { return m_infoLine; }
    void SetInfoLine(const QString &v) { m_infoLine = v; }

    double GetLinesPsum();
    double GetLinesPsumPay();
    // Whether the registrar has recorded an operation of the check (a fiscal-operation row).
    bool IsPrinted();
    // A sum in the payment currency: step rounding for cash, the currency's digits for a card.
    double RoundPay(double sum);
    // The factor of the commission: 1 + CommissionCourse / 100 when the check is paid in
    // another currency than its own, else 1.
    double CommissionFactor();
    // Each line's Psum and PSumCom set to 0 and back, so that their amounts to pay follow.
    void RecalcLines();
    // CoursePay and CrossCourse on Dat.
    void RecalcRates();
    // The commission percent the settings give for the form of payment and the currencies.
    void ChooseCommission();
    TpdFinCheckLine *Line(int index);
    // The bank-commission line of a stored card check follows its other lines (saved).
    void UpdateCommissionLine() { updateCommissionLine(); }

    void SetDat(TDateTime v) override;
    void SetCurrencyId(TObjectID v) override;
    void SetConditionID(TObjectID v) override;
    // Asks before a check with lines goes, releases the paid sales and tour payments, then
    // deletes the check with its lines.
    void Delete() override;
    // The document's copy in work under its own id, with Accepted 0 and the work date; the
    // copy is saved and the source's lines are saved as new lines of it.
    using TpdFlowDocCur::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    // Runs a named statement of the check table for one line.
    void runLineText(const QString &name, TpdFinCheckLine *line);
    void releaseTourPays();
    void updateCommissionLine();
    double courseOf(TpdCurrency *currency);

    TObjectID m_finCheckTypeId;
    TpdFormBaseNsi *m_finCheckType = nullptr;
    TObjectID m_finCheckReportId;
    TpdFinCheckReport *m_finCheckReport = nullptr;
    TPickObject *m_typeOpl = nullptr;
    QString m_checkXmlName;
    QString m_checkXmlHash;
    double m_accepted = 0;
    TObjectID m_currencyPayId;
    TpdCurrency *m_currencyPay = nullptr;
    double m_coursePay = 0;
    double m_crossCourse = 0;
    double m_commissionCourse = 0;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_peopleClientId;
    TpdPeople *m_peopleClient = nullptr;
    QString m_peopleClientName;
    TObjectID m_employeeId;
    TpdEmployes *m_employee = nullptr;
    double m_pSumLine = 0;
    QString m_infoLine;
};

class TpdFinCheckLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линии чека")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumPay READ PsumPay WRITE SetPsumPay)
    Q_PROPERTY(double PSumCom READ PSumCom WRITE SetPSumCom)
    Q_PROPERTY(double PSumComPay READ PSumComPay WRITE SetPSumComPay)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(QString Info1 READ Info1 WRITE SetInfo1)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(TObjectID SaleID READ SaleID WRITE SetSaleID)
    Q_PROPERTY(QString SaleTable READ SaleTable WRITE SetSaleTable)
public:
    Q_INVOKABLE explicit TpdFinCheckLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinCheck::staticMetaObject; }
    // The owning check (none outside a check).
    TpdFinCheck *Check();

    double Psum() const { return m_psum; }
    // A changed cost of an idle line gives PsumPay := CrossCourse x cost x the commission
    // factor, rounded to the payment currency.
    void SetPsum(double v);
    double PsumPay() const { return m_psumPay; }
    // Stored rounded to the payment currency while idle.
    void SetPsumPay(double v);
    double PSumCom() const { return m_pSumCom; }
    void SetPSumCom(double v);
    double PSumComPay() const { return m_pSumComPay; }
    void SetPSumComPay(double v);
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    ZELMAR_FIN_FIELD(QString, Num, m_num, SetStringField)
    ZELMAR_FIN_FIELD(QString, Info1, m_info1, SetStringField)
    ZELMAR_FIN_FIELD(QString, Info2, m_info2, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, SaleID, m_saleId, SetIDField)
    ZELMAR_FIN_FIELD(QString, SaleTable, m_saleTable, SetStringField)

private:
    // The amount to pay of a changed sum of an idle line in a check.
    void payOf(double &payField, double sum);
    void storePay(double &payField, double v);

    double m_psum = 0;
    double m_psumPay = 0;
    double m_pSumCom = 0;
    double m_pSumComPay = 0;
    TDateTime m_dat;
    QString m_name;
    QString m_num;
    QString m_info1;
    QString m_info2;
    TObjectID m_saleId;
    QString m_saleTable;
};

class TpdFinCheckList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinCheckList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner)
    {
        SetPDClass(&TpdFinCheck::staticMetaObject);
    }
    TpdFinCheck *Current() const { return static_cast<TpdFinCheck *>(GetCurrent()); }
};

// The checks of one registrar and date; its lines are the checks that name it.
class TpdFinCheckReport : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Кассовый отчет")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TpdEmployes *Mol READ Mol)
    Q_PROPERTY(QString FrNum READ FrNum WRITE SetFrNum)
    Q_PROPERTY(TDateTime FrDat READ FrDat WRITE SetFrDat)
    Q_PROPERTY(TDateTime FrOpenDat READ FrOpenDat WRITE SetFrOpenDat)
public:
    Q_INVOKABLE explicit TpdFinCheckReport(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override { return &TpdFinCheck::staticMetaObject; }
    // The checks stay when their report goes: a report with checks cannot be deleted.
    bool OwnsLines() override { return false; }
    // The check at the index of the lines.
    TpdFinCheck *Check(int index);

    TObjectID PdrId();
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    TObjectID MolId();
    void SetMolId(TObjectID v);
    TpdEmployes *Mol();
    ZELMAR_FIN_FIELD(QString, FrNum, m_frNum, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, FrDat, m_frDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, FrOpenDat, m_frOpenDat, SetDateTimeField)

    // The document's copy, without the registrar's number and shift times.
    using TpdFlowDocDatNum::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    // The report of a registrar's shift: the first report of the process dated Dat with the
    // registrar number (none when there is none); the caller owns it.
    static TpdFinCheckReport *CreateByDatFrNumProc(TDMSession *session, TDateTime dat, const QString &frNum,
                                                   TObjectID procId);

private:
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_molId;
    TpdEmployes *m_mol = nullptr;
    QString m_frNum;
    TDateTime m_frDat;
    TDateTime m_frOpenDat;
};

class TpdFinCheckReportList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinCheckReportList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner)
    {
        SetPDClass(&TpdFinCheckReport::staticMetaObject);
    }
    TpdFinCheckReport *Current() const { return static_cast<TpdFinCheckReport *>(GetCurrent()); }
};

// Also the line query of the cashier report: the checks that name the report.
class TdmFinCheck : public TdmFlowDocCur3, public IDMFlowLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinCheck(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_check"); }
    QString IdFieldName() const override { return QStringLiteral("fin_check_id"); }
    // The checks of the cashier report with the id.
    void OpenByDocID(TObjectID reportId) override;
    // The first statement of a session brings the table in line with the mapped fields, so that
    // a database made before a column was added (check_xml_hash) gets it.
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
                 TSDQuery *dataset = nullptr) override;
};

class TdmFinCheckLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinCheckLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_check_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_check_line_id"); }
};

class TdmFinCheckReport : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinCheckReport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_check_report"); }
    QString IdFieldName() const override { return QStringLiteral("fin_check_report_id"); }
};
