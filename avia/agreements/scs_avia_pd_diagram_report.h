// The report-receipt schedule (table scs_diagram_report): per agent and finance contract the
// report periods with the due date, the date the report came and the days of delay.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QDate>
#include <QList>

class TpdContract;
class TpdOrg;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsAviaDiagramReport : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(double ViolationDays READ ViolationDays WRITE SetViolationDays)
    Q_PROPERTY(QString ViolationInfo READ ViolationInfo WRITE SetViolationInfo)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TDateTime DatContract READ DatContract WRITE SetDatContract)
    Q_PROPERTY(TDateTime DatFact READ DatFact WRITE SetDatFact)
public:
    Q_INVOKABLE explicit TpdScsAviaDiagramReport(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID ContractId() const;
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    double ViolationDays() const { return m_violationDays; }
    void SetViolationDays(double v) { SetFloatField(m_violationDays, v); }
    QString ViolationInfo() const { return m_violationInfo; }
    void SetViolationInfo(const QString &v) { SetStringField(m_violationInfo, v); }
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    // While idle: DatContract becomes DatEnd plus the whole days of the agreement's DayReport.
    void SetDatEnd(TDateTime v);
    TDateTime DatContract() const { return m_datContract; }
    // While idle these two recount ViolationDays.
    void SetDatContract(TDateTime v);
    TDateTime DatFact() const { return m_datFact; }
    void SetDatFact(TDateTime v);

    // False when another row has the same agent, contract, period and due date.
    bool IsUnique();

private:
    void recountViolation();

    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    double m_violationDays = 0;
    QString m_violationInfo;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    TDateTime m_datContract;
    TDateTime m_datFact;
};

class TpdScsAviaDiagramReportList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaDiagramReportList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsAviaDiagramReport::staticMetaObject);
    }
    TpdScsAviaDiagramReport *GetItem(int index) override
    {
        return static_cast<TpdScsAviaDiagramReport *>(TPDList::GetItem(index));
    }
};

class TdmScsAviaDiagramReport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsAviaDiagramReport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_diagram_report"); }
    QString IdFieldName() const override { return QStringLiteral("scs_diagram_report_id"); }
    // Whether a row other than id has these agent, contract and dates (compared as dates).
    bool ExistsOther(TObjectID id, TObjectID orgId, TObjectID contractId, TDateTime datBeg, TDateTime datEnd,
                     TDateTime datContract);
};

// One report period.
struct TReportPeriod
{
    QDate begin;
    QDate end;
    bool operator==(const TReportPeriod &) const = default;
};

// The whole calendar months inside [from, till].
QList<TReportPeriod> MonthPeriods(const QDate &from, const QDate &till);
// The decades (1-10, 11-20, 21-last day) wholly inside [from, till].
QList<TReportPeriod> DecadePeriods(const QDate &from, const QDate &till);

// Fills the schedule for [from, till]: for each agent (the given organisations, or all that
// have an agreement when none is given) and each of its agreements a row per period of the
// agreement's kind, duplicates dropped. Fails with "Период задан неверно." for an empty or
// inverted period. Returns the number of rows added.
int FillDiagramReport(TDMSession *session, const QDate &from, const QDate &till, const QList<TObjectID> &orgIds);
