// The allocation lines: one share of an allocation money document, bound to a debt-control
// record or opening one of its own (a prepayment).
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TPickObject;
class TpdFinMoneyDoc2;
class TpdMoneyControl;

class TpdFinMoneyLine2Org : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString AddInfo READ AddInfo WRITE SetAddInfo)
    Q_PROPERTY(QString FullInfo READ FullInfo WRITE SetFullInfo)
    Q_PROPERTY(double PsumIn READ PsumIn WRITE SetPsumIn)
    Q_PROPERTY(double PsumOut READ PsumOut WRITE SetPsumOut)
    Q_PROPERTY(double PSumOst READ PSumOst WRITE SetPSumOst)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(double PsumCur READ PsumCur WRITE SetPsumCur)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(double PsumMoneyControlIn READ PsumMoneyControlIn WRITE SetPsumMoneyControlIn)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(TObjectID FinBalanceID READ FinBalanceID WRITE SetFinBalanceID)
    Q_PROPERTY(double PsumBankPercent READ PsumBankPercent WRITE SetPsumBankPercent)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(TObjectID ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(double PsumNde READ PsumNde WRITE SetPsumNde)
    Q_PROPERTY(double KursForNde READ KursForNde WRITE SetKursForNde)
    Q_PROPERTY(TObjectID BaseNsiInfoId READ BaseNsiInfoId WRITE SetBaseNsiInfoId)
    Q_PROPERTY(QString MoneyControlInfo READ MoneyControlInfo STORED false)
    Q_PROPERTY(QString LineType READ LineType STORED false)
    Q_PROPERTY(double PSumInOut READ PSumInOut STORED false)
    Q_PROPERTY(int HasParentID READ HasParentID STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyLine2Org(TFWObject *owner = nullptr);
    const QMetaObject *DocClass() const override;

    QString Info() const { return m_info; }
    // FullInfo follows.
    void SetInfo(const QString &v);
    QString AddInfo() const { return m_addInfo; }
    void SetAddInfo(const QString &v);
    QString FullInfo() const { return m_fullInfo; }
    void SetFullInfo(const QString &v) { SetStringField(m_fullInfo, v); }
    double PsumIn() const { return m_psumIn; }
    void SetPsumIn(double v);
    double PsumOut() const { return m_psumOut; }
    void SetPsumOut(double v);
    double PSumOst() const { return m_psumOst; }
    void SetPSumOst(double v);
    TObjectID CurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    double Course() const { return m_course; }
    void SetCourse(double v);
    double PsumCur() const { return m_psumCur; }
    // The sum in the record's currency; on an eligible line without record it opens a
    // prepayment record.
    void SetPsumCur(double v);
    // Outside loading the document's counterparty.
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TObjectID ContractId() const { return m_contractId; }
    // Outside loading the article becomes the contract's (else the document's).
    void SetContractId(TObjectID v);
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v);
    // 0 for a line that may not be bound, whatever is stored.
    TObjectID MoneyControlId();
    // Outside loading binds the line to the record (0: unbinds it).
    void SetMoneyControlId(TObjectID v);
    TObjectID StoredMoneyControlId() const { return m_moneyControlId; }
    TpdMoneyControl *MoneyControl();
    ZELMAR_FIN_FIELD(double, PsumMoneyControlIn, m_psumMoneyControlIn, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, FinArticleID, m_finArticleId, SetIDField)
    TPickObject *TypeOpl();
    ZELMAR_FIN_FIELD(TObjectID, FinBalanceID, m_finBalanceId, SetIDField)
    double PsumBankPercent() const { return m_psumBankPercent; }
    void SetPsumBankPercent(double v);
    double PsumNds() const { return m_psumNds; }
    void SetPsumNds(double v);
    ZELMAR_FIN_FIELD(TObjectID, ParentID, m_parentId, SetIDField)
    ZELMAR_FIN_FIELD(double, PsumNde, m_psumNde, SetFloatField)
    ZELMAR_FIN_FIELD(double, KursForNde, m_kursForNde, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, BaseNsiInfoId, m_baseNsiInfoId, SetIDField)

    bool IsPrePay = false;
    TDateTime MoneyControlDat;
    // The record's remainder rounded by its currency (outside loading, with a currency).
    double MoneyControlSum();
    QString MoneyControlInfo();
    QString LineType();
    double PSumInOut() const { return m_psumIn != 0 ? m_psumIn : m_psumOut; }
    int HasParentID() const { return m_parentId.isNull() ? 0 : 1; }

    TpdFinMoneyDoc2 *MoneyDoc();
    // The document is in allocation mode, not in bulk mode, and the article is no VAT or
    // bank-commission article (not asked while a procedure writes the lines).
    bool UsesMoneyControl();
    double CalcLineRest();
    void RecalcCur();
    void RecalcNde(bool useDocDate);
    // Takes the record's outstanding sum, capped by the document's free part.
    void TakeDebtSum();
    // Saves the line and the record with its remainder recomputed.
    void SaveWithRecord();
    // A sum in the currency: a cash document rounds first and stores a changed value.
    bool SetSumRounded(double &field, TpdCurrency *currency, double v);
    double GetCourse() override { return m_course; }
    TpdCurrency *GetCurrency() override { return Currency(); }
    double GetDocCourse();

    void InitNew();
    void InitNewObject(QObject *) override { InitNew(); }
    // Clears the sum, releases the record (deleting only a prepayment record nothing else
    // pays; another record keeps its remainder without this line), then deletes the line.
    void Delete() override;

private:
    bool hasStoredRecord();
    // 1 debit, 2 credit, 0 none (of the stored record).
    int recordKind();
    void bindTo(TObjectID id);
    void openPrepayment();
    TpdCurrency *docCurrency();

    // While a record is bound (opened) the sum setters only store.
    bool m_binding = false;
    bool m_opening = false;

    QString m_info;
    QString m_addInfo;
    QString m_fullInfo;
    double m_psumIn = 0;
    double m_psumOut = 0;
    double m_psumOst = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_course = 0;
    double m_psumCur = 0;
    TObjectID m_orgId;
    TObjectID m_contractId;
    TDateTime m_dat;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    double m_psumMoneyControlIn = 0;
    TObjectID m_finArticleId;
    TPickObject *m_typeOpl = nullptr;
    TObjectID m_finBalanceId;
    double m_psumBankPercent = 0;
    double m_psumNds = 0;
    TObjectID m_parentId;
    double m_psumNde = 0;
    double m_kursForNde = 0;
    TObjectID m_baseNsiInfoId;
};

class TpdFinMoneyLine2OrgList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyLine2OrgList(TFWObject *owner = nullptr) : TpdFlowLineCurList(owner) { }
    // The lines split off the line (the named text "CreateByParentID").
    static TpdFinMoneyLine2OrgList *CreateByParentID(TFWObject *owner, TObjectID parentId);
    // The other lines bound to the record (the named text "CreateByMoneyControl").
    static TpdFinMoneyLine2OrgList *CreateByMoneyControl(TFWObject *owner, TObjectID lineId,
                                                         TObjectID moneyControlId);
    TpdFinMoneyLine2Org *GetItem(int index) override
    {
        return static_cast<TpdFinMoneyLine2Org *>(TPDList::GetItem(index));
    }
};

// PsumCur of the lines from the second on; PsumIn + PsumOut of every line.
double SumPsumCurAfterFirst(TPDList *lines);
double SumInOut(TPDList *lines);

class TdmFinMoneyLine2Org : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinMoneyLine2Org(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_doc_contract"); }
    QString IdFieldName() const override { return QStringLiteral("money_doc_contract_id"); }
};
