// Small finance books: bank and cash services, own organisations, goods, budget lines and
// price types.
#pragma once

#include <core/system/form_pd_nsi.h>
#include <refbooks/form_pd.h>

// A service of the bank and cash task: a bank account (kind 0) or an accountable person
// (kind 1) bound to a balance account. Its key is its id.
class TpdBankServ : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
public:
    Q_INVOKABLE explicit TpdBankServ(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetIDField(m_currencyId, v); }
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetIDField(m_balanceArticleId, v); }
    TObjectID BankAccId() const { return m_bankAccId; }
    void SetBankAccId(TObjectID v) { SetIDField(m_bankAccId, v); }
    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v) { SetIntegerField(m_typeZap, v); }
    TObjectID MolID() const { return m_molId; }
    void SetMolID(TObjectID v) { SetIDField(m_molId, v); }

    // The service whose id is the key read as a whole number; a key that is none finds nothing.
    bool LoadByKodValue(const QVariant &key) override;

private:
    TObjectID m_currencyId;
    TObjectID m_balanceArticleId;
    TObjectID m_bankAccId;
    int m_typeZap = 0;
    TObjectID m_molId;
};

// An own organisation with its trading parameters; one row per organisation.
class TpdMainOrg : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(int StorageNum READ StorageNum WRITE SetStorageNum)
    Q_PROPERTY(int UseNds READ UseNds WRITE SetUseNds)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(int TypeMessage READ TypeMessage WRITE SetTypeMessage)
    Q_PROPERTY(QString NumPrice READ NumPrice WRITE SetNumPrice)
    Q_PROPERTY(QString NumPriceOpt READ NumPriceOpt WRITE SetNumPriceOpt)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(int Dostavka READ Dostavka WRITE SetDostavka)
    Q_PROPERTY(int UseVed READ UseVed WRITE SetUseVed)
public:
    Q_INVOKABLE explicit TpdMainOrg(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    int StorageNum() const { return m_storageNum; }
    void SetStorageNum(int v) { SetIntegerField(m_storageNum, v); }
    int UseNds() const { return m_useNds; }
    void SetUseNds(int v) { SetIntegerField(m_useNds, v); }
    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetIDField(m_currencyId, v); }
    int TypeMessage() const { return m_typeMessage; }
    void SetTypeMessage(int v) { SetIntegerField(m_typeMessage, v); }
    QString NumPrice() const { return m_numPrice; }
    void SetNumPrice(const QString &v) { SetStringField(m_numPrice, v); }
    QString NumPriceOpt() const { return m_numPriceOpt; }
    void SetNumPriceOpt(const QString &v) { SetStringField(m_numPriceOpt, v); }
    double Course() const { return m_course; }
    void SetCourse(double v) { SetFloatField(m_course, v); }
    int Dostavka() const { return m_dostavka; }
    void SetDostavka(int v) { SetIntegerField(m_dostavka, v); }
    int UseVed() const { return m_useVed; }
    void SetUseVed(int v) { SetIntegerField(m_useVed, v); }

private:
    TObjectID m_orgId;
    int m_storageNum = 0;
    int m_useNds = 0;
    TObjectID m_currencyId;
    int m_typeMessage = 0;
    QString m_numPrice;
    QString m_numPriceOpt;
    double m_course = 0;
    int m_dostavka = 0;
    int m_useVed = 0;
};

// Goods and materials: a tree of folders and items under their article numbers.
class TpdTmc : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString AverageCost READ AverageCost WRITE SetAverageCost)
public:
    Q_INVOKABLE explicit TpdTmc(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    QString Num() const { return m_num; }
    void SetNum(const QString &v) { SetStringField(m_num, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    TObjectID EdizId() const { return m_edizId; }
    void SetEdizId(TObjectID v) { SetIDField(m_edizId, v); }
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetIDField(m_balanceArticleId, v); }
    QString AverageCost() const { return m_averageCost; }
    void SetAverageCost(const QString &v) { SetStringField(m_averageCost, v); }

    QString GetKodFieldName() const override { return QStringLiteral("Num"); }
    QVariant GetKodValue() const override { return m_num; }
    // The first row whose article number is the key exactly.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_num;
    QString m_shortName;
    TObjectID m_edizId;
    TObjectID m_balanceArticleId;
    QString m_averageCost;
};

// A budget line: four quarter sums of a financial article in a currency for a year.
class TpdFinSmeta : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(int Year READ Year WRITE SetYear)
    Q_PROPERTY(double PSum1 READ PSum1 WRITE SetPSum1)
    Q_PROPERTY(double PSum2 READ PSum2 WRITE SetPSum2)
    Q_PROPERTY(double PSum3 READ PSum3 WRITE SetPSum3)
    Q_PROPERTY(double PSum4 READ PSum4 WRITE SetPSum4)
public:
    Q_INVOKABLE explicit TpdFinSmeta(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID FinArticleId() const { return m_finArticleId; }
    void SetFinArticleId(TObjectID v) { SetIDField(m_finArticleId, v); }
    TObjectID CurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v) { SetIDField(m_currencyId, v); }
    int Year() const { return m_year; }
    void SetYear(int v) { SetIntegerField(m_year, v); }
    double PSum1() const { return m_pSum[0]; }
    void SetPSum1(double v) { SetFloatField(m_pSum[0], v); }
    double PSum2() const { return m_pSum[1]; }
    void SetPSum2(double v) { SetFloatField(m_pSum[1], v); }
    double PSum3() const { return m_pSum[2]; }
    void SetPSum3(double v) { SetFloatField(m_pSum[2], v); }
    double PSum4() const { return m_pSum[3]; }
    void SetPSum4(double v) { SetFloatField(m_pSum[3], v); }

private:
    TObjectID m_finArticleId;
    TObjectID m_currencyId;
    int m_year = 0;
    double m_pSum[4] = {0, 0, 0, 0};
};

// A price type.
class TpdFinTypeCost : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdFinTypeCost(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};
