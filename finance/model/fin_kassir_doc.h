// The cashier reports: per holder, currency and settlement kind, the opening balance, the
// money received and paid out in the period and the closing balance, one line per currency.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TPickObject;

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
    Q_PROPERTY(double PsumCurrOut READ PsumCurrOut STORED false)
public:
    Q_INVOKABLE explicit TpdFinKassirDoc(TFWObject *owner = nullptr);
    const QMetaObject *LineClass() const override;

    ZELMAR_FIN_FIELD(TDateTime, DatBeg, m_datBeg, SetDateTimeField)
    // Settlement kind: "касса", "банк", "зачет".
    TPickObject *TypeOpl() const { return m_typeOpl; }
    ZELMAR_FIN_FIELD(TObjectID, MolId, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, BankAccOrgId, m_bankAccOrgId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, CurrencyId, m_currencyId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, OrgSobstvID, m_orgSobstvId, SetIDField)
    // The closing balance: the lines' closing balances summed.
    double PsumCurrOut();

    // The latest report dated before the date of the holder (the person for settlement kind 0,
    // the bank account otherwise), currency and kind; with closedOnly only closed ones. None
    // when there is none; the caller owns it.
    static TpdFinKassirDoc *CreatePrevious(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                           TObjectID currencyId, TObjectID holderId);

private:
    TDateTime m_datBeg;
    TPickObject *m_typeOpl = nullptr;
    TObjectID m_molId;
    TObjectID m_bankAccOrgId;
    TObjectID m_currencyId;
    TObjectID m_orgSobstvId;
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
};

class TdmFinKassirLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinKassirLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kassir_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kassir_line_id"); }
};
