// Debt control: the records that put documents on the balance of a finance contract.
#pragma once

#include <core/model/fw.h>

#include <core/model/fw_list.h>

class TpdContract;
class TpdCurrency;
class TPickObject;
class TFWObject;
class TpdFlowDoc;

// The side of a posting and the kind of a debt-control record, stored as its ordinal.
enum class TTypeDK { tdkNone = 0, tdkDebet = 1, tdkCredit = 2 };
// The display names by ordinal: empty, "Доход", "Расход"; empty for a value outside them.
QString TypeDKName(TTypeDK kind);
// The stored integer as the kind (unchanged), and the kind as the integer (its low seven bits).
inline TTypeDK TypeDKFromInt(int value)
{
    return TTypeDK(value);
}
inline int TypeDKToInt(TTypeDK kind)
{
    return int(kind) & 0x7F;
}

// The settlement kind of records and money documents, owned by the holder: "касса", "банк",
// "зачет".
TPickObject *NewSettlementKind(TFWObject *owner);

class TpdMoneyControl : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInId WRITE SetFlowProcessInId)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(double PsumAccount READ PsumAccount WRITE SetPsumAccount)
    Q_PROPERTY(double PsumOst READ PsumOst WRITE SetPsumOst)
    Q_PROPERTY(TObjectID IdAccount READ IdAccount WRITE SetIdAccount)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TDateTime DatInvoice READ DatInvoice WRITE SetDatInvoice)
    Q_PROPERTY(int TypeDKFull READ TypeDKValue WRITE SetTypeDKValue)
    Q_PROPERTY(QString NumDoc READ NumDoc WRITE SetNumDoc)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TDateTime FineDatEnd READ FineDatEnd WRITE SetFineDatEnd)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(double FineMax READ FineMax WRITE SetFineMax)
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(TObjectID OrgSobstvID READ OrgSobstvID WRITE SetOrgSobstvID)
    Q_PROPERTY(TObjectID ArticleID READ ArticleID WRITE SetArticleID)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(double PsumOpl READ PsumOpl STORED false)
    Q_PROPERTY(TDateTime DatOpl READ DatOpl STORED false)
    Q_PROPERTY(double SaldoD READ SaldoD STORED false)
    Q_PROPERTY(double SaldoK READ SaldoK STORED false)
    Q_PROPERTY(double SaldoDCur READ SaldoDCur STORED false)
    Q_PROPERTY(double SaldoKCur READ SaldoKCur STORED false)
    Q_PROPERTY(double KursAccount READ KursAccount STORED false)
    Q_PROPERTY(double KursOpl READ KursOpl STORED false)
    Q_PROPERTY(double PsumAccountNde READ PsumAccountNde STORED false)
    Q_PROPERTY(double PsumOplNde READ PsumOplNde STORED false)
    Q_PROPERTY(double SaldoDNde READ SaldoDNde STORED false)
    Q_PROPERTY(double SaldoKNde READ SaldoKNde STORED false)
    Q_PROPERTY(double PsumOstMinus READ PsumOstMinus STORED false)
    Q_PROPERTY(double PsumProfOst READ PsumProfOst STORED false)
    Q_PROPERTY(double CostPrice READ CostPrice STORED false)
    Q_PROPERTY(double Paid READ Paid STORED false)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(QString GroupItem READ GroupItem STORED false)
public:
    Q_INVOKABLE explicit TpdMoneyControl(TFWObject *owner = nullptr);

    // The record a credit-card receipt refers to (the newest when several do), and the first
    // record under a parent; an empty record when none.
    static TpdMoneyControl *CreateByCreditCheck(TFWObject *owner, TObjectID creditCheckId);
    static TpdMoneyControl *CreateByParent(TFWObject *owner, TObjectID parentId);
    // The record's child (CreateByParent with this record's id), made on first use and kept.
    TpdMoneyControl *GetChildRecord();

    TObjectID ParentId() const { return m_parentId; }
    void SetParentId(TObjectID v) { SetIDField(m_parentId, v); }
    TObjectID FlowProcessInId() const { return m_flowProcessInId; }
    void SetFlowProcessInId(TObjectID v) { SetIDField(m_flowProcessInId, v); }
    TObjectID CurrencyId() const { return m_currencyId; }
    // Outside loading the record takes the currency's rate at its invoice date.
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    double Course() const { return m_course; }
    void SetCourse(double v) { SetFloatField(m_course, v); }
    double PsumAccount() const { return m_psumAccount; }
    // Outside loading the sum is rounded by the currency and the remainder follows
    // (PsumOpl + PsumAccount).
    void SetPsumAccount(double v);
    double PsumOst() const { return m_psumOst; }
    // Outside loading rounded by the currency.
    void SetPsumOst(double v);
    double X() const { return m_x; }
    void SetX(double v) { SetFloatField(m_x, v); }
    TObjectID OrgID() const { return m_orgId; }
    void SetOrgID(TObjectID v) { SetIDField(m_orgId, v); }
    int TypeDKValue() const { return m_typeDK; }
    void SetTypeDKValue(int v) { SetIntegerField(m_typeDK, v); }
    TTypeDK TypeDKFull() const { return TTypeDK(m_typeDK); }
    void SetTypeDKFull(TTypeDK v) { SetTypeDKValue(int(v)); }
    TDateTime FineDatEnd() const { return m_fineDatEnd; }
    void SetFineDatEnd(TDateTime v) { SetDateTimeField(m_fineDatEnd, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    double FineMax() const { return m_fineMax; }
    void SetFineMax(double v) { SetFloatField(m_fineMax, v); }
    TObjectID ContractId() const { return m_contractId; }
    void SetContractId(TObjectID v) { SetIDField(m_contractId, v); }
    TObjectID IdAccount() const { return m_idAccount; }
    void SetIdAccount(TObjectID v) { SetIDField(m_idAccount, v); }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString NumDoc() const { return m_numDoc; }
    void SetNumDoc(const QString &v) { SetStringField(m_numDoc, v); }
    TDateTime DatInvoice() const { return m_datInvoice; }
    void SetDatInvoice(TDateTime v) { SetDateTimeField(m_datInvoice, v); }
    TObjectID OrgSobstvID() const { return m_orgSobstvId; }
    void SetOrgSobstvID(TObjectID v) { SetIDField(m_orgSobstvId, v); }
    TObjectID ArticleID() const { return m_articleId; }
    void SetArticleID(TObjectID v) { SetIDField(m_articleId, v); }
    // Settlement kind: "касса", "банк", "зачет".
    TPickObject *TypeOpl() const { return m_typeOpl; }
    // The paid sum and the date of the last payment, read from the payment lines of the
    // money documents (0 for a record without id or without lines).
    double PsumOpl();
    TDateTime DatOpl();

    // The remainder by side: debit records with a positive (credit records with a negative)
    // remainder are owed to us (SaldoD), the others owe (SaldoK); the Cur pair by sign alone.
    double SaldoD();
    double SaldoK();
    double SaldoDCur();
    double SaldoKCur();
    // The national-currency rate ratio at the invoice date and at the last payment date; 1 in
    // the national currency. The fixed Course stands for the record's rate when it is not 0.
    double KursAccount();
    double KursOpl();
    double PsumAccountNde();
    double PsumOplNde();
    double SaldoDNde();
    double SaldoKNde();
    double PsumOstMinus() const { return -m_psumOst; }
    double PsumProfOst() const { return 0; }
    // 0 for credit records and for marker 1.
    double CostPrice();
    double Paid();
    QString ContractInfo();
    // Own organisation, currency code and settlement kind: the grouping text of lists.
    QString GroupItem();

    // Whether the record may be taken off the balance: a stored record may not while a child
    // record of it still holds a document. RemoveFromBalance asks this first, so a caller can
    // ask before it changes anything of its own.
    bool CanRemoveFromBalance();
    // Takes the record off the contract's balance; false (and nothing changed) when
    // CanRemoveFromBalance answers false. A record without remainder is deleted; a refused
    // deletion raises "Записи таблицы баланса используются.", a line break and
    // "Возобновление работы невозможно.". The two ids are the caller's and not read.
    bool RemoveFromBalance(TpdContract *contract, TObjectID docId = TObjectID(), TObjectID unused = TObjectID());

    void Load(TObjectID id) override;
    void Clear() override;

private:
    double kursAt(TDateTime dat);
    // SaldoD/SaldoK side: +1 owed to us, -1 we owe, 0 no remainder.
    int saldoSide() const;
    TpdCurrency *nationalCurrency();

    TObjectID m_parentId;
    TObjectID m_flowProcessInId;
    TObjectID m_currencyId;
    double m_course = 0;
    double m_psumAccount = 0;
    double m_psumOst = 0;
    double m_x = 0;
    TObjectID m_orgId;
    int m_typeDK = 0;
    TDateTime m_fineDatEnd;
    double m_fine = 0;
    double m_fineMax = 0;
    TObjectID m_contractId;
    TObjectID m_idAccount;
    QString m_tableName;
    QString m_info;
    QString m_numDoc;
    TDateTime m_datInvoice;
    TObjectID m_orgSobstvId;
    TObjectID m_articleId;
    TPickObject *m_typeOpl = nullptr;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_nde = nullptr;
    TpdMoneyControl *m_child = nullptr;
};

class TpdMoneyControlList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdMoneyControlList(TFWObject *owner = nullptr) : TPDList(owner) { }

    // Records of the organisation and kind that a money document may still settle: without
    // the settled ones and those its lines already hold (only those without account sum when
    // asked).
    static TpdMoneyControlList *CreateForMoneyDoc(TFWObject *owner, TObjectID moneyDocId, TObjectID orgId, int kind,
                                                  bool withoutAccount);
    // Open records of the organisation and kind (of the contract when given), newest first.
    static TpdMoneyControlList *CreateOpenByOrg(TFWObject *owner, TPDClass itemClass, TObjectID orgId,
                                                TObjectID contractId, int kind);
    static TpdMoneyControlList *CreateByPeriod(TFWObject *owner, bool onlyOpen, TDateTime datBeg, TDateTime datEnd,
                                               TObjectID orgId);
    // The contracts are a parenthesised id list or empty.
    static TpdMoneyControlList *CreateByContracts(TFWObject *owner, const QString &contracts, TDateTime datBeg,
                                                  TDateTime datEnd, TObjectID orgId, bool onlySettled);
    // Open records by organisation and marker, and by contract, currency and kind when given;
    // a positive sign keeps negative remainders, a negative one positive remainders; a negative
    // marker takes every marker.
    static TpdMoneyControlList *CreateOpenFiltered(TFWObject *owner, TTypeDK kind, TObjectID orgId,
                                                   TObjectID contractId, TObjectID currencyId, TObjectID moneyDocId,
                                                   int x, int sign);
    // The named template "CreateByFlowProcIn" of the table.
    static TpdMoneyControlList *CreateByFlowProcIn(TFWObject *owner, TTypeDK kind, TObjectID orgId,
                                                   TObjectID contractId, TObjectID currencyId,
                                                   TObjectID flowProcInId, const QString &datInvoice,
                                                   const QString &numDoc, int x);

    TpdMoneyControl *GetItem(int index) override { return static_cast<TpdMoneyControl *>(TPDList::GetItem(index)); }
    TpdMoneyControl *Current() const { return static_cast<TpdMoneyControl *>(GetCurrent()); }
};

// The data of one account-like document to be put on the balance; never stored.
class TPutDoc : public TPDObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPutDoc(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID MoneyControlId() const { return m_moneyControlId; }
    // A different record id frees the record object held for the old one.
    void SetMoneyControlId(TObjectID v);
    // The record of MoneyControlId, loaded on first use.
    TpdMoneyControl *MoneyControl();

    TObjectID FlowProcessInId;
    TObjectID OrgId;
    TObjectID ContractId;
    TDateTime Dat;
    QString NumReg;
    TObjectID CurrencyId;
    TObjectID DocId;
    double PSum = 0;

private:
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
};

// Puts a closed document on the debt-control balance and returns the id of its record (the
// existing one when moneyControlId is given). Checks first, writing nothing when refused: the
// counterparty against the contract and its parent ("Организация счёта не совпадает с
// организацией договора.", no check for orgId 0), and with checkTask the task of the
// document's process ("Не определена задача в " and the process name). The contract's
// PSumAccount changes by the difference to the record's stored account sum, so putting a
// document again changes nothing. Writes in the caller's transaction; nothing commits.
TObjectID PutOnBalance(TTypeDK kind, TpdContract *contract, TpdFlowDoc *doc, TObjectID moneyControlId,
                       TObjectID orgId, TObjectID currencyId, double psum, TDateTime datInvoice,
                       const QString &numDoc, const QString &info, TDateTime fineDatEnd, double fine,
                       double fineMax, int x, TObjectID orgSobstvId, int typeOpl, double course, bool checkTask);
