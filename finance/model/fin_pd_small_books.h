// Small finance books: bank and cash services, own organisations, goods, budget lines and
// price types.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>
#include <refbooks/form_pd.h>

class TPickObject;
class TpdCurrency;
class TpdEDIZ;
class TpdMol;
class TpdOrg;
class TpdOrgBankAcc;
class TpdOrgTree;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org_tree.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// A service of the bank and cash task: a bank account (kind 0) or an accountable person
// (kind 1) bound to a balance account. Its key is its id.
class TpdBankServ : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod WRITE SetBalanceArticleKod STORED false)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(TpdOrgBankAcc *BankAcc READ BankAcc)
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(TPickObject *TypeZapDataSet READ TypeZapDataSet)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
public:
    Q_INVOKABLE explicit TpdBankServ(TFWObject *owner = nullptr);

    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetIDField(m_balanceArticleId, v); }
    // The balance account as an object: its id, 0 for none.
    void SetBalanceArticle(TPDObject *account);
    // The code of the balance account. A different code loads the account of exactly that code
    // and takes its id; an empty code clears it, one that names no account ends the edit silently.
    QString BalanceArticleKod();
    void SetBalanceArticleKod(const QString &v);
    // A new bank account (also while loading) brings its currency along.
    TObjectID BankAccId();
    void SetBankAccId(TObjectID v);
    TpdOrgBankAcc *BankAcc();
    void SetBankAcc(TpdOrgBankAcc *account);
    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v);
    // The kind as a pick value: 0 "Банк", 1 "Касса".
    TPickObject *TypeZapDataSet() const { return m_typeZapDataSet; }
    TObjectID MolID();
    void SetMolID(TObjectID v);
    TpdMol *Mol();

    // The service whose id is the key read as a whole number; a key that is none finds nothing.
    bool LoadByKodValue(const QVariant &key) override;

private:
    TPickObject *m_typeZapDataSet = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_balanceArticleId;
    TObjectID m_bankAccId;
    TpdOrgBankAcc *m_bankAcc = nullptr;
    int m_typeZap = 0;
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
};

class TpdBankServList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBankServList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdBankServ *Current() const { return static_cast<TpdBankServ *>(GetCurrent()); }
    // The cash services (kind 1) of the accountable person in the currency.
    static TpdBankServList *CreateCashServices(TFWObject *owner, TObjectID molId, TObjectID currencyId);
};

// An own organisation with its trading parameters; one row per organisation.
class TpdMainOrg : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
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

    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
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

    // Before the list form posts a row: "Организация не заполнена" without an organisation,
    // "Запись не уникальна." when another row has it.
    void CheckBeforePost();

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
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

class TpdMainOrgList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdMainOrgList(TFWObject *owner = nullptr) : TPDList(owner) { }
};

// Goods and materials: a tree of folders and items under their article numbers.
class TpdTmc : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(QString EdizName READ EdizName STORED false)
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(QString AverageCost READ AverageCost WRITE SetAverageCost)
public:
    Q_INVOKABLE explicit TpdTmc(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    QString Num() const { return m_num; }
    void SetNum(const QString &v) { SetStringField(m_num, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    TObjectID EdizId();
    void SetEdizId(TObjectID v);
    TpdEDIZ *Ediz();
    void SetEdiz(TpdEDIZ *unit);
    // The unit's short name.
    QString EdizName();
    TObjectID BalanceArticleId() const { return m_balanceArticleId; }
    void SetBalanceArticleId(TObjectID v) { SetIDField(m_balanceArticleId, v); }
    QString AverageCost() const { return m_averageCost; }
    // On an idle folder that may pass it on, every child takes the mark and is saved.
    void SetAverageCost(const QString &v);
    // False for an element; for a folder true without children, and with children only for
    // a member of "ADMINISTRATORS".
    bool CanPropagateAverageCost();
    // A new parent (on an idle record) hands its average-costing mark down.
    void SetParentId(TObjectID id) override;

    QString GetKodFieldName() const override { return QStringLiteral("Num"); }
    QVariant GetKodValue() const override { return m_num; }
    // The first row whose article number is the key exactly.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_num;
    QString m_shortName;
    bool m_readingParent = false;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    TObjectID m_balanceArticleId;
    QString m_averageCost;
};

class TpdTmcList : public TpdObjectParentedList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTmcList(TFWObject *owner = nullptr) : TpdObjectParentedList(owner) { }
};

// A budget line: four quarter sums of a financial article in a currency for a year.
class TpdFinSmeta : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(QString FinArticleKod READ FinArticleKod WRITE SetFinArticleKod STORED false)
    Q_PROPERTY(QString FinArticleName READ FinArticleName STORED false)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod STORED false)
    Q_PROPERTY(int Year READ Year WRITE SetYear)
    Q_PROPERTY(double PSum1 READ PSum1 WRITE SetPSum1)
    Q_PROPERTY(double PSum2 READ PSum2 WRITE SetPSum2)
    Q_PROPERTY(double PSum3 READ PSum3 WRITE SetPSum3)
    Q_PROPERTY(double PSum4 READ PSum4 WRITE SetPSum4)
    Q_PROPERTY(double PSumYear READ PSumYear STORED false)
    Q_PROPERTY(double SumForReport READ SumForReport WRITE SetSumForReport STORED false)
public:
    Q_INVOKABLE explicit TpdFinSmeta(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID FinArticleId() const { return m_finArticleId; }
    void SetFinArticleId(TObjectID v) { SetIDField(m_finArticleId, v); }
    // The article's code and name; a code sets the element of that code (empty clears it, one
    // that names no article ends the edit silently).
    QString FinArticleKod();
    void SetFinArticleKod(const QString &v);
    QString FinArticleName();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The currency's code; setting it works as FinArticleKod, by currency code.
    QString CurrencyKod();
    void SetCurrencyKod(const QString &v);
    int Year() const { return m_year; }
    // On an idle line a year that forms no date ("01.01." + year) is refused with the box
    // "Некорректный год!" and the year stays.
    void SetYear(int v);
    double PSum1() const { return m_pSum[0]; }
    void SetPSum1(double v) { SetFloatField(m_pSum[0], v); }
    double PSum2() const { return m_pSum[1]; }
    void SetPSum2(double v) { SetFloatField(m_pSum[1], v); }
    double PSum3() const { return m_pSum[2]; }
    void SetPSum3(double v) { SetFloatField(m_pSum[2], v); }
    double PSum4() const { return m_pSum[3]; }
    void SetPSum4(double v) { SetFloatField(m_pSum[3], v); }
    double PSumYear() const { return m_pSum[0] + m_pSum[1] + m_pSum[2] + m_pSum[3]; }
    double SumForReport() const { return m_sumForReport; }
    void SetSumForReport(double v) { m_sumForReport = v; }

    // Whether another line exists for the same year, article and currency.
    Q_INVOKABLE bool Check();
    // The largest budget year stored, 0 for none.
    Q_INVOKABLE int LastYear();
    // Kind 0..3 the quarter sum, 4 the year's sum, any other 0.
    Q_INVOKABLE double Sum(int kind) const;
    // Copies every line of the last year into a new line of the year after it and saves it.
    Q_INVOKABLE void CopyFromLastYear();
    // Saves the line; a save entered while one runs returns at once.
    void Save() override;

private:
    TObjectID m_finArticleId;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    int m_year = 0;
    double m_pSum[4] = {0, 0, 0, 0};
    double m_sumForReport = 0;
    bool m_inSave = false;
};

class TpdFinSmetaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinSmetaList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The lines of one year.
    static TpdFinSmetaList *CreateByYear(TFWObject *owner, int year);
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

class TpdFinTypeCostList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinTypeCostList(TFWObject *owner = nullptr) : TPDList(owner) { }
};

// A price type of the enterprise module, with its mark-up and the group of organisations it
// applies to.
class TpdFinEntTypeCost : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double PercentUp READ PercentUp WRITE SetPercentUp)
    Q_PROPERTY(TPickObject *TypeCost READ TypeCost)
    Q_PROPERTY(int IsBase READ IsBase WRITE SetIsBase)
    Q_PROPERTY(TObjectID OrgTreeId READ OrgTreeId WRITE SetOrgTreeId)
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
    Q_PROPERTY(int RoundTo READ RoundTo WRITE SetRoundTo)
public:
    Q_INVOKABLE explicit TpdFinEntTypeCost(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    double PercentUp() const { return m_percentUp; }
    void SetPercentUp(double v) { SetFloatField(m_percentUp, v); }
    // 0 "Опт", 1 "Мелкий опт", 2 "Розница".
    TPickObject *TypeCost() const { return m_typeCost; }
    int IsBase() const { return m_isBase; }
    void SetIsBase(int v) { SetIntegerField(m_isBase, v); }
    TObjectID OrgTreeId();
    void SetOrgTreeId(TObjectID v);
    TpdOrgTree *OrgTree();
    int RoundTo() const { return m_roundTo; }
    void SetRoundTo(int v) { SetIntegerField(m_roundTo, v); }

private:
    QString m_name;
    QString m_info;
    double m_percentUp = 0;
    TPickObject *m_typeCost = nullptr;
    int m_isBase = 0;
    TObjectID m_orgTreeId;
    TpdOrgTree *m_orgTree = nullptr;
    int m_roundTo = 0;
};

class TpdFinEntTypeCostList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntTypeCostList(TFWObject *owner = nullptr) : TPDList(owner) { }
};

// A kind of discount (or mark-up) with its per cent or sum for a group of organisations.
class TpdFinDiscountType : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TPickObject *DiscountType READ DiscountType)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(TObjectID OrgTreeId READ OrgTreeId WRITE SetOrgTreeId)
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
public:
    Q_INVOKABLE explicit TpdFinDiscountType(TFWObject *owner = nullptr);

    // 0 empty, 1 "Клиентам", 2 "На заказ", 3 "На тираж", 4 "Наценка".
    TPickObject *DiscountType() const { return m_discountType; }
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v); }
    double Percent() const { return m_percent; }
    void SetPercent(double v) { SetFloatField(m_percent, v); }
    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }
    TObjectID OrgTreeId();
    void SetOrgTreeId(TObjectID v);
    TpdOrgTree *OrgTree();

private:
    TPickObject *m_discountType = nullptr;
    QString m_description;
    double m_percent = 0;
    double m_pSum = 0;
    TObjectID m_orgTreeId;
    TpdOrgTree *m_orgTree = nullptr;
};

class TpdFinDiscountTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinDiscountTypeList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinDiscountType *Current() const { return static_cast<TpdFinDiscountType *>(GetCurrent()); }
};

// A text offered as the foundation ("основание") of money documents.
class TpdFinFoundation : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdFinFoundation(TFWObject *owner = nullptr) : TPDObject(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

private:
    QString m_name;
    QString m_kod;
};

class TpdFinFoundationList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinFoundationList(TFWObject *owner = nullptr) : TPDList(owner) { }
};
