// The finance contract: a two-level record (heads and their enclosures) of table fin_contract.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// A contract head (TypeZap 1) or an enclosure under a head (TypeZap 0).
class TpdContract : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(QString NumContract READ NumContract WRITE SetNumContract)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID OrgKontrID READ OrgKontrID WRITE SetOrgKontrID)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString FormulaOrg READ FormulaOrg WRITE SetFormulaOrg)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(double PSumAccount READ PSumAccount WRITE SetPSumAccount)
    Q_PROPERTY(QString ContractEnclosureName READ ContractEnclosureName STORED false)
public:
    Q_INVOKABLE explicit TpdContract(TFWObject *owner = nullptr) : TPDObject(owner) { }

    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v) { SetIntegerField(m_typeZap, v); }
    TObjectID ParentId() const { return m_parentId; }
    // On an idle contract a new parent renumbers it; under a parent a stored contract of
    // another counterparty is refused ("Не совпадает организация.").
    void SetParentId(TObjectID v);
    QString NumContract() const { return m_numContract; }
    void SetNumContract(const QString &v) { SetStringField(m_numContract, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID OrgKontrID() const { return m_orgKontrId; }
    void SetOrgKontrID(TObjectID v) { SetIDField(m_orgKontrId, v); }
    TDateTime DatBeg() const { return m_datBeg; }
    // "Начальная дата должна быть меньше конечной" for a beginning after the end.
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    // "Конечная дата должна быть больше начальной" for an end before the beginning.
    void SetDatEnd(TDateTime v);
    QString FormulaOrg() const { return m_formulaOrg; }
    void SetFormulaOrg(const QString &v) { SetStringField(m_formulaOrg, v); }
    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetIDField(m_currencyId, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    double PSumAccount() const { return m_pSumAccount; }
    void SetPSumAccount(double v) { SetFloatField(m_pSumAccount, v); }

    // Name; under a stored parent Name + ". " + the parent's ContractEnclosureName.
    QString ContractEnclosureName();

    // The new-record step: the parent's counterparty; a contract without parent gets the
    // next number of the contracts without parent.
    void InitNew();
    // The number after the largest number of the folders (1 when there is none).
    static double NextFolderNumber(TDMSession *session);

private:
    // The largest num of the contracts under the parent (without parent for 0), plus 1.
    double nextNumUnder(TObjectID parentId);

    int m_typeZap = 0;
    TObjectID m_parentId;
    QString m_numContract;
    TDateTime m_dat;
    double m_num = 0;
    QString m_name;
    TObjectID m_orgKontrId;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    QString m_formulaOrg;
    TObjectID m_currencyId;
    QString m_rem;
    double m_pSumAccount = 0;
};

class TdmContract : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmContract(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_contract"); }
    QString IdFieldName() const override { return QStringLiteral("fin_contract_id"); }
};
