// The settlement turnover sheet ("Оборотно-сальдовая ведомость"): per organisation the opening
// balance, the debit and credit turnovers and the closing balance of the settlements in one
// currency over a period, from the debt-control records and the money-document lines that
// settle them. Built in memory, never stored.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <refbooks/sprstd_bound.h>

class TpdCurrency;
class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

// The parameters of the sheet. The user filter is OwnerName: the base's Owner is the stamp of
// the last change, which every setter fills with the session's user.
class TpdFinRepMCOSVWork : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(int Debitor READ Debitor WRITE SetDebitor)
    Q_PROPERTY(QString OrgFilter READ OrgFilter WRITE SetOrgFilter)
    Q_PROPERTY(QString OrgTrees READ OrgTrees WRITE SetOrgTrees)
    Q_PROPERTY(QString OwnerName READ OwnerName WRITE SetOwnerName)
    Q_PROPERTY(int OrgShow READ OrgShow WRITE SetOrgShow)
    Q_PROPERTY(int TypeContract READ TypeContract WRITE SetTypeContract)
    Q_PROPERTY(int TypeX READ TypeX WRITE SetTypeX)
    Q_PROPERTY(TObjectID TaskID READ TaskID WRITE SetTaskID)
public:
    Q_INVOKABLE explicit TpdFinRepMCOSVWork(TFWObject *owner = nullptr) : TPDObject(owner) { }
    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    // 1: only organisations with a positive closing balance.
    int Debitor() const { return m_debitor; }
    void SetDebitor(int v) { SetIntegerField(m_debitor, v); }
    // Parenthesised lists of organisation ids, or empty.
    QString OrgFilter() const { return m_orgFilter; }
    void SetOrgFilter(const QString &v) { SetStringField(m_orgFilter, v); }
    QString OrgTrees() const { return m_orgTrees; }
    void SetOrgTrees(const QString &v) { SetStringField(m_orgTrees, v); }
    // When not empty only the records of that user.
    QString OwnerName() const { return m_ownerName; }
    void SetOwnerName(const QString &v) { SetStringField(m_ownerName, v); }
    // 1 only records without organisation, 2 only with one, other all.
    int OrgShow() const { return m_orgShow; }
    void SetOrgShow(int v) { SetIntegerField(m_orgShow, v); }
    // 1 or 2: only records of that side; other both.
    int TypeContract() const { return m_typeContract; }
    void SetTypeContract(int v) { SetIntegerField(m_typeContract, v); }
    // 0: marker x 0 or empty, 1: x = 1, other all.
    int TypeX() const { return m_typeX; }
    void SetTypeX(int v) { SetIntegerField(m_typeX, v); }
    TObjectID TaskID() const { return m_taskId; }
    void SetTaskID(TObjectID v) { SetIDField(m_taskId, v); }
    // Never stored.
    void Save() override { }

private:
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    int m_debitor = 0;
    QString m_orgFilter;
    QString m_orgTrees;
    QString m_ownerName;
    int m_orgShow = 0;
    int m_typeContract = 0;
    int m_typeX = 0;
    TObjectID m_taskId;
};

// The query parameters of one pass: kind 0 opening balance, 1 debit, 2 credit.
struct TFinRepMCOSVParams
{
    TDateTime DatBeg;
    TDateTime DatEnd;
    TObjectID CurrencyID;
    int Kind = 0;
    QString OrgFilter;
    QString OrgTrees;
    QString Owner;
    int OrgShow = 0;
    int TypeContract = 0;
    int TypeX = 0;
    TObjectID TaskID;
};

// The statements of one pass, with their bound values: from the debt-control records, and
// from the money-document lines (the missing-value forms of Oracle when asked).
QString FinRepMcosvControlSql(const TFinRepMCOSVParams &p, TBoundValues &values);
QString FinRepMcosvDocsSql(const TFinRepMCOSVParams &p, bool oracle, TBoundValues &values);

// One summed amount of one organisation.
class TpdFinRepMCOSVSaldo : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
public:
    Q_INVOKABLE explicit TpdFinRepMCOSVSaldo(TFWObject *owner = nullptr) : TPDObject(owner) { }
    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { SetFloatField(m_psum, v); }
    void Save() override { }

private:
    TObjectID m_orgId;
    double m_psum = 0;
};

class TpdFinRepMCOSVSaldoList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinRepMCOSVSaldoList(TFWObject *owner = nullptr) : TPDList(owner) { }
    static TpdFinRepMCOSVSaldoList *CreateByControl(TFWObject *owner, const TFinRepMCOSVParams &params);
    static TpdFinRepMCOSVSaldoList *CreateByDocs(TFWObject *owner, const TFinRepMCOSVParams &params);
    TpdFinRepMCOSVSaldo *GetItem(int index) override { return static_cast<TpdFinRepMCOSVSaldo *>(TPDList::GetItem(index)); }
};

// A row of the sheet.
class TpdFinRepMCOSV : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(double PSumBeg READ PSumBeg WRITE SetPSumBeg)
    Q_PROPERTY(double PSumDebet READ PSumDebet WRITE SetPSumDebet)
    Q_PROPERTY(double PSumCredit READ PSumCredit WRITE SetPSumCredit)
    Q_PROPERTY(double PSumEnd READ PSumEnd STORED false)
public:
    Q_INVOKABLE explicit TpdFinRepMCOSV(TFWObject *owner = nullptr) : TPDObject(owner) { }
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    QString OrgName();
    double PSumBeg() const { return m_psumBeg; }
    void SetPSumBeg(double v) { SetFloatField(m_psumBeg, v); }
    double PSumDebet() const { return m_psumDebet; }
    void SetPSumDebet(double v) { SetFloatField(m_psumDebet, v); }
    double PSumCredit() const { return m_psumCredit; }
    void SetPSumCredit(double v) { SetFloatField(m_psumCredit, v); }
    double PSumEnd() const { return m_psumBeg + m_psumDebet - m_psumCredit; }
    void Save() override { }

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    double m_psumBeg = 0;
    double m_psumDebet = 0;
    double m_psumCredit = 0;
};

class TpdFinRepMCOSVList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinRepMCOSVList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The sheet of the parameters, by organisation name.
    static TpdFinRepMCOSVList *CreateByWork(TFWObject *owner, TpdFinRepMCOSVWork *work);
    TpdFinRepMCOSV *GetItem(int index) override { return static_cast<TpdFinRepMCOSV *>(TPDList::GetItem(index)); }
};

// Reads the summed rows of the two queries; it names no table of its own (the structure check
// passes it by), and its rows are never stored.
class TdmFinRepMcosvSaldo : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinRepMcosvSaldo(TDMSession *session);
};
