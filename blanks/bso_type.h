// Blank types: which airline's blanks a pack holds, their letter code, coupons and blank form.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdBSOForm;
class TpdOrg;
class TpdProcessIn;
Q_MOC_INCLUDE(<blanks/bso_nsi.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)

// A blank type. Its reference-book code Kod is always CodeSim + "/" + KodAvia (both setters keep
// it while the type is idle; a row read keeps its stored code); its key value is the integer Code.
class TpdBSOType : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Типы БСО")
    Q_PROPERTY(int Code READ Code WRITE SetCode)
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID BSOFormID READ GetBSOFormID WRITE SetBSOFormID)
    Q_PROPERTY(TpdBSOForm *BSOForm READ BSOForm)
    Q_PROPERTY(QString BSOFormName READ BSOFormName)
    Q_PROPERTY(int CountCoupon READ CountCoupon WRITE SetCountCoupon)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName)
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(QString FlowProcessInName READ FlowProcessInName)
public:
    Q_INVOKABLE explicit TpdBSOType(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}

    int Code() const { return m_code; }
    void SetCode(int v) { SetIntegerField(m_code, v); }
    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The blank form's id, read without loading the form (the importers ask it for every ticket).
    TObjectID GetBSOFormID();
    void SetBSOFormID(TObjectID v);
    // The form, loaded on first use and owned (freed) by the type.
    TpdBSOForm *BSOForm();
    QString BSOFormName();
    // 0: not set.
    int CountCoupon() const { return m_countCoupon; }
    void SetCountCoupon(int v) { SetIntegerField(m_countCoupon, v); }
    QString KodAvia() const { return m_kodAvia; }
    void SetKodAvia(const QString &v);
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    QString OrgName();
    TObjectID FlowProcessInID();
    void SetFlowProcessInID(TObjectID v);
    TpdProcessIn *FlowProcessIn();
    QString FlowProcessInName();

    // The key value is the integer Code.
    QVariant GetKodValue() const override { return m_code; }
    void AssignKod(const QVariant &key) override { SetCode(key.toInt()); }
    // Reads the first type whose code is the key read as a whole number (the letter and airline
    // codes play no part); false, leaving the type empty, when there is none.
    bool LoadByKodValue(const QVariant &key) override;

private:
    // Kod follows the two parts while the type is idle.
    void joinKod();

    int m_code = 0;
    QString m_codeSim;
    QString m_name;
    TObjectID m_formId;
    TpdBSOForm *m_form = nullptr;
    int m_countCoupon = 0;
    QString m_kodAvia;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_processId;
    TpdProcessIn *m_process = nullptr;
};

class TpdBSOTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSOTypeList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdBSOType *Current() const { return static_cast<TpdBSOType *>(GetCurrent()); }
};

class TSQLpdBSOType : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBSOType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_type"); }
    QString IdFieldName() const override { return QStringLiteral("type_id"); }
    // The rows whose code is the number (bound).
    void OpenByCode(int code);
};
