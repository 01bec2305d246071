// The finance contract: a two-level record (contracts and their enclosures) of table
// fin_Contract.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <refbooks/form_pd_parent.h>

class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

// A contract (no parent; TypeZap 1 once it has enclosures) or an enclosure under a contract
// (TypeZap 0). Num numbers the record within its level.
class TpdContract : public TpdObjectParent
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID OrgKontrID READ OrgKontrID WRITE SetOrgKontrID)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(double ConditionPay READ ConditionPay WRITE SetConditionPay)
    Q_PROPERTY(double DayPay READ DayPay WRITE SetDayPay)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(TDateTime DatClose READ DatClose WRITE SetDatClose)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString NumContract READ NumContract WRITE SetNumContract)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(QString FormulaOrg READ FormulaOrg WRITE SetFormulaOrg)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DeliveDat READ DeliveDat WRITE SetDeliveDat)
    Q_PROPERTY(int DelivePeriod READ DelivePeriod WRITE SetDelivePeriod)
    Q_PROPERTY(int DeliveDayAfterPay READ DeliveDayAfterPay WRITE SetDeliveDayAfterPay)
    Q_PROPERTY(double DeliveShtraf READ DeliveShtraf WRITE SetDeliveShtraf)
    Q_PROPERTY(TDateTime PayDat READ PayDat WRITE SetPayDat)
    Q_PROPERTY(int PayPeriod READ PayPeriod WRITE SetPayPeriod)
    Q_PROPERTY(int PayDayAfterDelive READ PayDayAfterDelive WRITE SetPayDayAfterDelive)
    Q_PROPERTY(double PayShtraf READ PayShtraf WRITE SetPayShtraf)
    Q_PROPERTY(double PSumAccount READ PSumAccount WRITE SetPSumAccount)
    Q_PROPERTY(double PSumOpl READ PSumOpl WRITE SetPSumOpl)
    Q_PROPERTY(double PSumNds READ PSumNds WRITE SetPSumNds)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PSumAccountPodtv READ PSumAccountPodtv WRITE SetPSumAccountPodtv)
    Q_PROPERTY(int TypeOpl READ TypeOpl WRITE SetTypeOpl)
    Q_PROPERTY(QString ContractEnclosureName READ ContractEnclosureName STORED false)
public:
    Q_INVOKABLE explicit TpdContract(TFWObject *owner = nullptr) : TpdObjectParent(owner) { }

    TObjectID ParentId() { return GetParentId(); }
    // On an idle contract a new parent renumbers it; under a parent a stored contract of
    // another counterparty is refused ("Не совпадает организация.") and keeps its parent.
    void SetParentId(TObjectID v) override;

    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, OrgID, m_orgId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, OrgKontrID, m_orgKontrId, SetIDField)
    ZELMAR_FIN_FIELD(QString, Text, m_text, SetStringField)
    ZELMAR_FIN_FIELD(double, ConditionPay, m_conditionPay, SetFloatField)
    ZELMAR_FIN_FIELD(double, DayPay, m_dayPay, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSum, m_pSum, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DatClose, m_datClose, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(QString, NumContract, m_numContract, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, FinArticleID, m_finArticleId, SetIDField)
    ZELMAR_FIN_FIELD(QString, FormulaOrg, m_formulaOrg, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, DeliveDat, m_deliveDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(int, DelivePeriod, m_delivePeriod, SetIntegerField)
    ZELMAR_FIN_FIELD(int, DeliveDayAfterPay, m_deliveDayAfterPay, SetIntegerField)
    ZELMAR_FIN_FIELD(double, DeliveShtraf, m_deliveShtraf, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, PayDat, m_payDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(int, PayPeriod, m_payPeriod, SetIntegerField)
    ZELMAR_FIN_FIELD(int, PayDayAfterDelive, m_payDayAfterDelive, SetIntegerField)
    ZELMAR_FIN_FIELD(double, PayShtraf, m_payShtraf, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSumAccount, m_pSumAccount, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSumOpl, m_pSumOpl, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSumNds, m_pSumNds, SetFloatField)
    ZELMAR_FIN_FIELD(double, PercentNds, m_percentNds, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSumAccountPodtv, m_pSumAccountPodtv, SetFloatField)
    ZELMAR_FIN_FIELD(int, TypeOpl, m_typeOpl, SetIntegerField)

    TDateTime DatBeg() const { return m_datBeg; }
    // "Начальная дата должна быть меньше конечной" for a beginning after the end.
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    // "Конечная дата должна быть больше начальной" for an end before the beginning.
    void SetDatEnd(TDateTime v);
    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    // Name; under a stored parent Name + ". " + the parent's ContractEnclosureName.
    QString ContractEnclosureName();

    // The new-record step: the parent's counterparty; a contract without parent gets the
    // next number of the contracts without parent.
    void InitNew();
    // The number after the largest number of the folders (1 when there is none).
    static double NextFolderNumber(TDMSession *session);

    QVariant GetKodValue() const override { return m_num; }
    // The first enclosure whose registration number is the key, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;

private:
    // The largest num of the contracts under the parent (without parent for 0), plus 1.
    double nextNumUnder(TObjectID parentId);

    bool m_readingParent = false;
    double m_num = 0;
    TDateTime m_dat;
    QString m_name;
    TObjectID m_orgId;
    TObjectID m_orgKontrId;
    QString m_text;
    TDateTime m_datEnd;
    double m_conditionPay = 0;
    double m_dayPay = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_pSum = 0;
    TDateTime m_datClose;
    QString m_rem;
    QString m_numContract;
    TObjectID m_finArticleId;
    QString m_formulaOrg;
    TDateTime m_datBeg;
    TDateTime m_deliveDat;
    int m_delivePeriod = 0;
    int m_deliveDayAfterPay = 0;
    double m_deliveShtraf = 0;
    TDateTime m_payDat;
    int m_payPeriod = 0;
    int m_payDayAfterDelive = 0;
    double m_payShtraf = 0;
    double m_pSumAccount = 0;
    double m_pSumOpl = 0;
    double m_pSumNds = 0;
    double m_percentNds = 0;
    double m_pSumAccountPodtv = 0;
    int m_typeOpl = 0;
};
