// Agency agreements with agents (table scs_contract_doc): closing one makes or refreshes
// its finance contract.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TpdContract;
class TpdOrg;
class TPickObject;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsAviaContractDoc : public TpdFlowDocCur
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TPickObject *TypeReport READ TypeReport)
    Q_PROPERTY(int TypeReportInt READ TypeReportInt WRITE SetTypeReportInt)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(double OplDay READ OplDay WRITE SetOplDay)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(double FineMax READ FineMax WRITE SetFineMax)
    Q_PROPERTY(double DayReport READ DayReport WRITE SetDayReport)
public:
    Q_INVOKABLE explicit TpdScsAviaContractDoc(TFWObject *owner = nullptr);

    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID ContractId() const;
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    // "месячный" (0) or "декадный" (1).
    TPickObject *TypeReport() const { return m_typeReport; }
    int TypeReportInt() const;
    void SetTypeReportInt(int v);
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    double OplDay() const { return m_oplDay; }
    void SetOplDay(double v) { SetFloatField(m_oplDay, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    double FineMax() const { return m_fineMax; }
    void SetFineMax(double v) { SetFloatField(m_fineMax, v); }
    double DayReport() const { return m_dayReport; }
    void SetDayReport(double v) { SetFloatField(m_dayReport, v); }

    bool UsesCourse() const override { return false; }
    bool OwnsLines() override { return false; }
    // Makes the finance contract on the first close (a head and its enclosure), refreshes the
    // enclosure from the agreement, then runs the flow document's close.
    bool CloseDoc() override;
    // Refused ("Данное агентское соглашение подвязано к <process>.Удаление не возможно.") while
    // invoices refer to the agreement, before anything is changed; otherwise deletes the
    // enclosure and the head of the finance contract and then the agreement.
    void Delete() override;

    // The number written in its shortest decimal form.
    QString NumText() const;
    // A new agreement under the session filled with the first agreement of that finance
    // contract; empty when there is none. The caller owns it.
    static TpdScsAviaContractDoc *CreateByContractId(TDMSession *session, TObjectID contractId);
    // "Номер документа должен быть уникален" when another agreement has the same number.
    static void CheckNumUnique(TpdScsAviaContractDoc *doc);

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_info;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TPickObject *m_typeReport = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    double m_oplDay = 0;
    double m_fine = 0;
    double m_fineMax = 0;
    double m_dayReport = 0;
};

class TpdScsAviaContractDocList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaContractDocList(TFWObject *owner = nullptr);
    // The agreements of the organisation; every agreement for 0.
    static TpdScsAviaContractDocList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    TpdScsAviaContractDoc *GetItem(int index) override
    {
        return static_cast<TpdScsAviaContractDoc *>(TPDList::GetItem(index));
    }
};

class TdmScsAviaContractDoc : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsAviaContractDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_contract_doc"); }
    QString IdFieldName() const override { return QStringLiteral("scs_contract_doc_id"); }

    // Every value below is bound.
    // Whether another row (not ownId) has the number.
    bool ExistsNum(double num, TObjectID ownId);
    void OpenByContract(TObjectID contractId);
    // Whether the report schedule has a row of the finance contract.
    bool HasSchedule(TObjectID contractId);
    // The rows of the organisation; every row for 0.
    void OpenByOrg(TObjectID orgId);
    // The rows of the organisation valid on or after the date.
    void OpenByOrgValidAt(TObjectID orgId, TDateTime date);
    // The rows of the where text whose term begins or ends in the user's work period.
    void OpenByPeriodWhere(const QString &where) override;
};
