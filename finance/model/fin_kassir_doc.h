// The cashier reports: per holder, currency and settlement kind, the opening balance, the
// money received and paid out in the period and the closing balance, one line per currency.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TPickObject;
class TpdFinMoneyDoc2List;
class TpdFinKassirLine;

// A cashier report closes the money movement of one holder (the person of a cash desk, the bank
// account otherwise), currency and settlement kind over one period; the money documents of the
// period are linked to its line of their currency. Lines and documents are saved as they change,
// in the caller's transaction.
class TpdFinKassirDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TObjectID BankAccOrgId READ BankAccOrgId WRITE SetBankAccOrgId)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TObjectID OrgSobstvID READ OrgSobstvID WRITE SetOrgSobstvID)
    Q_PROPERTY(double PsumCurrIn READ PsumCurrIn STORED false)
    Q_PROPERTY(double PsumCurrOborotIn READ PsumCurrOborotIn STORED false)
    Q_PROPERTY(double PsumCurrOborotOut READ PsumCurrOborotOut STORED false)
    Q_PROPERTY(double PsumCurrOut READ PsumCurrOut STORED false)
public:
    Q_INVOKABLE explicit TpdFinKassirDoc(TFWObject *owner = nullptr);
    const QMetaObject *LineClass() const override;

    ZELMAR_FIN_FIELD(TDateTime, DatBeg, m_datBeg, SetDateTimeField)
    // Settlement kind: "касса", "банк", "зачет". Read while idle it clears the holder field of
    // the other kind.
    TPickObject *TypeOpl();
    ZELMAR_FIN_FIELD(TObjectID, MolId, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, BankAccOrgId, m_bankAccOrgId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, CurrencyId, m_currencyId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, OrgSobstvID, m_orgSobstvId, SetIDField)
    // The lines' sums.
    double PsumCurrIn();
    double PsumCurrOborotIn();
    double PsumCurrOborotOut();
    double PsumCurrOut();

    // The settlement kind's index, read without side effects.
    int Kind() const;
    // The bank account for kinds other than 0, the person for kind 0.
    TObjectID HolderId() const;

    // The greatest number of the other reports of the kind, currency and holder, plus 1.
    double GetNextNum() override;
    // Whether another report of the kind, currency and holder has this report's number.
    bool NumberExists();
    bool IsNumberUsed(const QVariant &number, TDateTime date) override;
    // Refused while the next report is closed; an open next report is refilled so that its
    // opening balances follow this one.
    bool CloseDoc() override;

    // Whether a report of the currency and holder is dated after the date (any kind).
    bool HasLater(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId);
    // The day after the previous report, else the start of cashier accounting (KASSIR_DATA).
    TDateTime NextStartDate();
    // Sets DatBeg and Dat to the period (KASSIR_PERIOD) of the day the date gives.
    void SetPeriodFor(TDateTime dat);
    // Carries the previous report's closing balances and links the period's documents.
    void Fill();
    // Releases the linked documents and empties the lines.
    void Unload();
    // The documents linked to the report, read once until FreeMoneyDocs.
    TpdFinMoneyDoc2List *GetMoneyDocs();
    void FreeMoneyDocs();

    // The latest report dated before the date (with closedOnly only closed ones), and the
    // earliest starting after it, of the kind, currency and holder. The caller owns the
    // report; it has no id when there is none.
    static TpdFinKassirDoc *CreatePrevious(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                           TObjectID currencyId, TObjectID holderId);
    static TpdFinKassirDoc *CreateNext(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                       TObjectID currencyId, TObjectID holderId);

private:
    double sumOfLines(double (TpdFinKassirLine::*field)() const);

    TDateTime m_datBeg;
    TPickObject *m_typeOpl = nullptr;
    TObjectID m_molId;
    TObjectID m_bankAccOrgId;
    TObjectID m_currencyId;
    TObjectID m_orgSobstvId;
    TpdFinMoneyDoc2List *m_moneyDocs = nullptr;
};

class TpdFinKassirDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKassirDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) { }
    // The reports of the kind, currency and holder whose period holds the date, latest first.
    static TpdFinKassirDocList *CreateCovering(TFWObject *owner, int typeOpl, TDateTime dat, TObjectID currencyId,
                                               TObjectID holderId);
    // The where fragment of the documents whose process belongs to the tree node.
    static QString GetTreeFilter(TFWObject *owner, TObjectID treeNodeId);
    TpdFinKassirDoc *GetItem(int index) override { return static_cast<TpdFinKassirDoc *>(TPDList::GetItem(index)); }
};

class TpdFinKassirLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double PsumCurrIn READ PsumCurrIn WRITE SetPsumCurrIn)
    Q_PROPERTY(double PsumCurrOborotIn READ PsumCurrOborotIn WRITE SetPsumCurrOborotIn)
    Q_PROPERTY(double PsumCurrOborotOut READ PsumCurrOborotOut WRITE SetPsumCurrOborotOut)
    Q_PROPERTY(double PsumCurrOut READ PsumCurrOut WRITE SetPsumCurrOut)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdFinKassirLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinKassirDoc::staticMetaObject; }

    ZELMAR_FIN_FIELD(double, PsumCurrIn, m_psumCurrIn, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumCurrOborotIn, m_psumCurrOborotIn, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumCurrOborotOut, m_psumCurrOborotOut, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumCurrOut, m_psumCurrOut, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, CurrencyId, m_currencyId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolId, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    // Closing balance = opening balance + received - paid out.
    void RecalcOut() { SetPsumCurrOut(m_psumCurrIn + m_psumCurrOborotIn - m_psumCurrOborotOut); }

    // Releases the money documents of the line, then deletes it.
    void Delete() override;
    // The latest line of the currency and holder dated before the date, of a report of the
    // kind; the caller owns it, without id when there is none.
    static TpdFinKassirLine *CreateLatestBefore(TFWObject *owner, int typeOpl, TDateTime dat, TObjectID currencyId,
                                                TObjectID holderId);

private:
    double m_psumCurrIn = 0;
    double m_psumCurrOborotIn = 0;
    double m_psumCurrOborotOut = 0;
    double m_psumCurrOut = 0;
    TObjectID m_currencyId;
    TObjectID m_molId;
    double m_num = 0;
    TDateTime m_dat;
};

class TdmFinKassirDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinKassirDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kassir_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kassir_doc_id"); }
    void OpenPrevious(int typeOpl, bool closedOnly, TDateTime dat, TObjectID currencyId, TObjectID holderId);
    void OpenNext(int typeOpl, bool closedOnly, TDateTime dat, TObjectID currencyId, TObjectID holderId);
    void OpenCovering(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId);
    bool HasLater(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId);
    // The greatest number of the other reports, 0 when none.
    double MaxNum(int typeOpl, TObjectID currencyId, TObjectID holderId, TObjectID docId);
    bool NumExists(double num, int typeOpl, TObjectID currencyId, TObjectID holderId, TObjectID docId);
};

class TdmFinKassirLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinKassirLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kassir_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kassir_line_id"); }
    void OpenLatestBefore(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId);
};
