// Debt control: the records that put documents on the balance of a finance contract.
#pragma once

#include <core/model/fw.h>

class TpdContract;
class TPickObject;
class TFWObject;
class TpdFlowDoc;

// Kinds of a debt-control record.
enum class TTypeDK { tdkNone = 0, tdkDebet = 1, tdkCredit = 2 };

// The settlement kind of records and money documents, owned by the holder: "касса", "банк",
// "зачет".
TPickObject *NewSettlementKind(TFWObject *owner);

class TpdMoneyControl : public TPDObject
{
    Q_OBJECT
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
public:
    Q_INVOKABLE explicit TpdMoneyControl(TFWObject *owner = nullptr);

    TObjectID ParentId() const { return m_parentId; }
    void SetParentId(TObjectID v) { SetIDField(m_parentId, v); }
    TObjectID FlowProcessInId() const { return m_flowProcessInId; }
    void SetFlowProcessInId(TObjectID v) { SetIDField(m_flowProcessInId, v); }
    TObjectID CurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v) { SetIDField(m_currencyId, v); }
    double Course() const { return m_course; }
    void SetCourse(double v) { SetFloatField(m_course, v); }
    double PsumAccount() const { return m_psumAccount; }
    void SetPsumAccount(double v) { SetFloatField(m_psumAccount, v); }
    double PsumOst() const { return m_psumOst; }
    void SetPsumOst(double v) { SetFloatField(m_psumOst, v); }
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

    // Whether the record may be taken off the balance: a stored record may not while a child
    // record of it still holds a document. RemoveFromBalance asks this first, so a caller can
    // ask before it changes anything of its own.
    bool CanRemoveFromBalance();
    // Takes the record off the contract's balance; false (and nothing changed) when
    // CanRemoveFromBalance answers false. A record without remainder is deleted; a failing
    // deletion raises the database's text, a line break and "Возобновление работы невозможно.".
    bool RemoveFromBalance(TpdContract *contract);

private:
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
};

// What a document puts on the balance of a finance contract.
struct TBalanceEntry
{
    TTypeDK kind = TTypeDK::tdkNone;
    TpdContract *contract = nullptr;
    TpdFlowDoc *document = nullptr;
    bool checkTask = false;
    double rate = 0;
    int payKind = 0;
    TObjectID ownOrgId;
    double x = 0;
    TDateTime fineDatEnd;
    double fine = 0;
    double fineMax = 0;
    QString info;
    QString numDoc;
    TDateTime docDate;
    double sum = 0;
    TObjectID currencyId;
    TObjectID orgId;
    TObjectID existingId;
};

// Registers the entry: checks the organisation against the contract ("Организация счёта не
// совпадает с организацией договора.") and the process's task ("Не определена задача в " and
// the process name), adds the sum to the contract's PSumAccount and fills and saves the record.
// Returns the record's id.
TObjectID PutOnBalance(const TBalanceEntry &entry);
