// The money turnover register: movements of cash desks and bank accounts, and stored rests.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>

// One movement (PrOborot 1) or one stored rest (PrOborot 0, the rest in PsumIn) of a cash
// desk or bank account in a currency. TypeDoc is the group text of report rows only.
class TpdFinMoneyOborot : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(double PrOborot READ PrOborot WRITE SetPrOborot)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double PsumIn READ PsumIn WRITE SetPsumIn)
    Q_PROPERTY(double PsumOut READ PsumOut WRITE SetPsumOut)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TObjectID BankRaccId READ BankRaccId WRITE SetBankRaccId)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(double StatusMol READ StatusMol WRITE SetStatusMol)
    Q_PROPERTY(TObjectID DocId READ DocId WRITE SetDocId)
    Q_PROPERTY(QString TypeDoc READ TypeDoc WRITE SetTypeDoc)
public:
    Q_INVOKABLE explicit TpdFinMoneyOborot(TFWObject *owner = nullptr) : TPDObject(owner) { }

    ZELMAR_FIN_FIELD(double, PrOborot, m_prOborot, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(double, PsumIn, m_psumIn, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumOut, m_psumOut, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, CurrencyID, m_currencyId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, BankRaccId, m_bankRaccId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, PdrId, m_pdrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolId, m_molId, SetIDField)
    ZELMAR_FIN_FIELD(double, StatusMol, m_statusMol, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, DocId, m_docId, SetIDField)
    ZELMAR_FIN_FIELD(QString, TypeDoc, m_typeDoc, SetStringField)

    // Takes a snapshot of the rests at the start of the day: drops the stored rests dated
    // on or after it and stores the rests anew, dated on it.
    static void SaveRestsAt(TDMSession *session, TDateTime dat);

private:
    double m_prOborot = 0;
    TDateTime m_dat;
    double m_psumIn = 0;
    double m_psumOut = 0;
    TObjectID m_currencyId;
    TObjectID m_bankRaccId;
    TObjectID m_pdrId;
    TObjectID m_molId;
    double m_statusMol = 0;
    TObjectID m_docId;
    QString m_typeDoc;
};
