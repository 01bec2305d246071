// The money turnover register: movements of cash desks and bank accounts, and stored rests.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdCurrency;
class TpdFinMoneyDoc;
class TpdFinMoneyDocContract;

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
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(double KursNDE READ KursNDE STORED false)
    Q_PROPERTY(double KursBase READ KursBase STORED false)
    Q_PROPERTY(double PSumInNDE READ PSumInNDE STORED false)
    Q_PROPERTY(double PSumOutNDE READ PSumOutNDE STORED false)
    Q_PROPERTY(double PSumInBase READ PSumInBase STORED false)
    Q_PROPERTY(double PSumOutBase READ PSumOutBase STORED false)
    Q_PROPERTY(QString BankAcc READ BankAcc STORED false)
    Q_PROPERTY(QString BankKod READ BankKod STORED false)
    Q_PROPERTY(QString PdrName READ PdrName STORED false)
    Q_PROPERTY(QString MolName READ MolName STORED false)
    Q_PROPERTY(QString StatusMolName READ StatusMolName STORED false)
    Q_PROPERTY(QString AccountMol READ AccountMol STORED false)
    Q_PROPERTY(QString BankPdr READ BankPdr STORED false)
    Q_PROPERTY(QString Rem READ Rem STORED false)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString OrgCountry READ OrgCountry STORED false)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(QString FinArticle READ FinArticle STORED false)
    Q_PROPERTY(QString FinArticleName READ FinArticleName STORED false)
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

    QString CurrencyKod();
    // The national and base rates of the row's currency at Dat from the currency's latest
    // daily rate; 0 when it has none.
    double KursNDE();
    double KursBase();
    double PSumInNDE();
    double PSumOutNDE();
    double PSumInBase();
    double PSumOutBase();
    QString BankAcc();
    QString BankKod();
    QString PdrName();
    QString MolName();
    // The person's name and "(касса)" or "(под отчёт)"; empty for any other status.
    QString StatusMolName();
    QString AccountMol();
    QString BankPdr();
    // Read from the money document and from the line written for the row.
    QString Rem();
    QString OrgName();
    QString OrgCountry();
    QString ContractInfo();
    QString FinArticle();
    QString FinArticleName();

private:
    TpdFinMoneyDoc *moneyDoc();
    TpdFinMoneyDocContract *line();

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
    TpdFinMoneyDoc *m_doc = nullptr;
    TpdFinMoneyDocContract *m_line = nullptr;
};

class TpdFinMoneyOborotList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyOborotList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The rows of one money document.
    static TpdFinMoneyOborotList *CreateByDoc(TFWObject *owner, TObjectID docId);
    // One new rest row (id 0) per account combination with its rest at the start of the day;
    // the where text is not used.
    static TpdFinMoneyOborotList *CreateRestsAt(TFWObject *owner, const QString &where, TDateTime dat);
    static void DeleteRestRowsFrom(TDMSession *session, TDateTime dat);
    TpdFinMoneyOborot *GetItem(int index) override { return static_cast<TpdFinMoneyOborot *>(TPDList::GetItem(index)); }
};

// Stores the checkpoint at the start of the day anew: the rests at the day, with every rest
// row dated on or after it deleted first.
void RecalcRestsAt(TDMSession *session, TDateTime dat);
// Deletes every rest row dated on or after the day.
void DeleteRestRowsFrom(TDMSession *session, TDateTime dat);
// The latest rest-row date; 0 when there is none.
TDateTime GetLastRestDate(TDMSession *session);
