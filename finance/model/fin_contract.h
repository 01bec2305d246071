// The finance contract: a two-level record (contracts and their enclosures) of table
// fin_Contract.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <refbooks/form_pd_parent.h>

class TPickObject;
class TpdCurrency;
class TpdOrg;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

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
    Q_PROPERTY(QString Kod READ Kod STORED false)
    Q_PROPERTY(QString Content READ Text WRITE SetText STORED false)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName WRITE SetOrgName STORED false)
    Q_PROPERTY(TpdOrg *OrgKontr READ OrgKontr)
    Q_PROPERTY(QString OrgKontrName READ OrgKontrName WRITE SetOrgKontrName STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod STORED false)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName WRITE SetFinArticleShortName STORED false)
    Q_PROPERTY(QString ConditionPayName READ ConditionPayName WRITE SetConditionPayName STORED false)
    Q_PROPERTY(TPickObject *TypeOplDataSet READ TypeOplDataSet)
    Q_PROPERTY(double PSumOst READ PSumOst STORED false)
    Q_PROPERTY(QString FormulaOrgList READ FormulaOrgList STORED false)
    Q_PROPERTY(QString DelivePeriodText READ DelivePeriodText WRITE SetDelivePeriodText STORED false)
    Q_PROPERTY(QString PayPeriodText READ PayPeriodText WRITE SetPayPeriodText STORED false)
    Q_PROPERTY(QString PeriodTextList READ PeriodTextList STORED false)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(QString EnclosureOnlyInfo READ EnclosureOnlyInfo STORED false)
    Q_PROPERTY(QString ContractName READ ContractName STORED false)
public:
    Q_INVOKABLE explicit TpdContract(TFWObject *owner = nullptr);

    TObjectID ParentId() { return GetParentId(); }
    // On an idle contract a new parent renumbers it; under a parent a stored contract of
    // another counterparty is refused ("Не совпадает организация.") and keeps its parent.
    void SetParentId(TObjectID v) override;

    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    ZELMAR_FIN_FIELD(QString, Text, m_text, SetStringField)
    ZELMAR_FIN_FIELD(double, ConditionPay, m_conditionPay, SetFloatField)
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
    ZELMAR_FIN_FIELD(double, PSumAccountPodtv, m_pSumAccountPodtv, SetFloatField)

    // The sums. On an idle contract the sum without VAT and the rate give the VAT sum, and
    // the VAT sum (also while loading) gives the sum with VAT.
    double PSum() const { return m_pSum; }
    void SetPSum(double v);
    double PercentNds() const { return m_percentNds; }
    void SetPercentNds(double v);
    double PSumNds() const { return m_pSumNds; }
    void SetPSumNds(double v);
    double PSumOst() const { return m_pSumOpl - m_pSumAccount; }
    // A new day of payment (also while loading) sets the paid sum to 0: psum_opl is read after
    // day_pay.
    double DayPay() const { return m_dayPay; }
    void SetDayPay(double v);
    int TypeOpl() const { return m_typeOpl; }
    void SetTypeOpl(int v);
    // The kind of payment as a pick value: 0 "По факту", 1 "Предоплата".
    TPickObject *TypeOplDataSet() const { return m_typeOplDataSet; }

    // The dates keep the value given (a negative date as 0) and then refuse a beginning after
    // the end ("Начальная дата должна быть меньше конечной") or an end before the beginning
    // ("Конечная дата должна быть больше начальной").
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v);
    TDateTime DatClose() const { return m_datClose; }
    void SetDatClose(TDateTime v);

    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    // The reference ids are the stored ones: a referenced row that is gone leaves the id as
    // it is.
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    TObjectID OrgKontrID();
    void SetOrgKontrID(TObjectID v);
    TpdOrg *OrgKontr();

    // The texts typed for the references: an empty text clears the id, another loads the row
    // of that code (organisation and currency by code, article as an element by code) and
    // takes its id; a code that names no row ends the edit silently. Only on an idle contract:
    // a copy or a load brings the ids themselves.
    QString OrgName();
    void SetOrgName(const QString &v);
    QString OrgKontrName();
    void SetOrgKontrName(const QString &v);
    QString CurrencyKod();
    void SetCurrencyKod(const QString &v);
    QString FinArticleShortName();
    void SetFinArticleShortName(const QString &v);

    // The fixed lists, one text of lines each.
    static const QStringList &ConditionPayList();
    static const QStringList &PeriodList();
    static const QStringList &FormulaOrgLines();
    QString FormulaOrgList() const { return FormulaOrgLines().join(QLatin1Char('\n')); }
    QString PeriodTextList() const { return PeriodList().join(QLatin1Char('\n')); }
    // The line at ConditionPay (an index outside the list fails); setting takes the first
    // equal line, a text outside the list changes nothing.
    QString ConditionPayName() const;
    void SetConditionPayName(const QString &v);
    // The line at the period (compared without regard to case when set); a text outside the
    // list changes nothing, and a stored -1 reads as the empty text.
    QString DelivePeriodText() const;
    void SetDelivePeriodText(const QString &v);
    QString PayPeriodText() const;
    void SetPayPeriodText(const QString &v);

    // The number path: Num, under a parent the parent's Kod + "." + Num.
    QString Kod();
    // Name; under a stored parent Name + ". " + the parent's ContractEnclosureName.
    QString ContractEnclosureName();
    // Rem + " № " + NumContract (when not blank) + " от " + Dat (when set).
    QString ContractInfo() const;
    // "№ " + NumContract + " от " + Dat; empty when NumContract is blank.
    QString EnclosureOnlyInfo() const;
    // The parent contract's texts in front of the enclosure's own, then the name.
    QString ContractName();
    QString GetParentNumInfo();
    QString GetParentFullInfo();
    QString GetFullInfo() const;
    // "№ " + NumContract + " от " + Dat, followed by "/" and the parent's path while the
    // parent has a number or a date.
    QString GetNumPathInfo();

    // The new-record step: the parent's counterparty (none without a parent); a contract
    // without parent gets the next contract number.
    void InitNew();
    void InitNewObject(QObject *) override { InitNew(); }
    // The numbering queries: one more than the largest number of the folders, of the records
    // without parent, of the records under a parent (1 when there is none).
    double GetNextFolderNum();
    double GetNextRootNum();
    double GetNextChildNum(TObjectID parentId);
    // The number after the largest number of the folders (1 when there is none).
    static double NextFolderNumber(TDMSession *session);

    QVariant GetKodValue() const override { return m_num; }
    // The first enclosure whose registration number is the key, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;

private:
    // The largest num of the contracts under the parent (without parent for 0), plus 1.
    double nextNumUnder(TObjectID parentId);
    // The stored parent (none at the root or for a parent id that names no row).
    TpdContract *storedParent();
    bool runsWhileLoading() const { return IsIdle() || Loading; }
    static QString periodText(int index);
    static int periodIndex(const QString &text);

    bool m_readingParent = false;
    TPickObject *m_typeOplDataSet = nullptr;
    TpdOrg *m_org = nullptr;
    TpdOrg *m_orgKontr = nullptr;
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
