// The ticket office's refund certificates: the money paid back for refunded tickets, one line
// per refunded ticket with the fare and taxes returned, the amount withheld and the amount paid.
#pragma once

#include "scs_fields.h"

#include <flow/flow_doc_cur.h>

class TpdMol;
class TpdSale;
class TpdScsSpSpravkaLine;
class TpdScsSpSpravkaLineList;
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_sale.h>)

// The certificate of a cashier report and kind of refund. Its own sums are typed in, not
// computed from the lines; its rate is not stored.
class TpdScsSpSpravka : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Справка")
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(double PsumVozvrat READ PsumVozvrat WRITE SetPsumVozvrat)
    Q_PROPERTY(double PsumUderg READ PsumUderg WRITE SetPsumUderg)
    Q_PROPERTY(double PsumTax READ PsumTax WRITE SetPsumTax)
    Q_PROPERTY(double PsumTarif READ PsumTarif WRITE SetPsumTarif)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString Passport READ Passport WRITE SetPassport)
    Q_PROPERTY(QString Fio READ Fio WRITE SetFio)
public:
    Q_INVOKABLE explicit TpdScsSpSpravka(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) { }
    const QMetaObject *LineClass() const override;

    SCS_REF(Mol, TpdMol, m_mol)
    SCS_FLOAT(PsumVozvrat, m_psumVozvrat)
    SCS_FLOAT(PsumUderg, m_psumUderg)
    SCS_FLOAT(PsumTax, m_psumTax)
    SCS_FLOAT(PsumTarif, m_psumTarif)
    SCS_TEXT(Info, m_info)
    SCS_TEXT(Address, m_address)
    SCS_TEXT(Passport, m_passport)
    SCS_TEXT(Fio, m_fio)

private:
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    double m_psumVozvrat = 0;
    double m_psumUderg = 0;
    double m_psumTax = 0;
    double m_psumTarif = 0;
    QString m_info;
    QString m_address;
    QString m_passport;
    QString m_fio;
};

// A line of a certificate: the refunded ticket's sale and the receipt sale of the refund. While
// the line is idle, linking a sale takes its sums and a changed amount recomputes PsumVozvrat =
// PsumTax + PsumTarif - PsumUderg; loading and saving only store the values.
class TpdScsSpSpravkaLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линия справки")
    Q_PROPERTY(TObjectID ScsSaleBsoId READ ScsSaleBsoId WRITE SetScsSaleBsoId)
    Q_PROPERTY(TpdSale *ScsSaleBso READ ScsSaleBso)
    Q_PROPERTY(TObjectID ScsSaleKvitId READ ScsSaleKvitId WRITE SetScsSaleKvitId)
    Q_PROPERTY(TpdSale *ScsSaleKvit READ ScsSaleKvit)
    Q_PROPERTY(double PsumTarif READ PsumTarif WRITE SetPsumTarif)
    Q_PROPERTY(double PsumTax READ PsumTax WRITE SetPsumTax)
    Q_PROPERTY(double PsumUderg READ PsumUderg WRITE SetPsumUderg)
    Q_PROPERTY(double PsumVozvrat READ PsumVozvrat WRITE SetPsumVozvrat)
    Q_PROPERTY(QString PSumVozvratPropis READ PSumVozvratPropis STORED false)
public:
    Q_INVOKABLE explicit TpdScsSpSpravkaLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsSpSpravka::staticMetaObject; }
    TpdScsSpSpravka *Spravka() { return qobject_cast<TpdScsSpSpravka *>(Doc()); }

    TObjectID ScsSaleBsoId() const;
    // The fare returned is the sale's fare taken positive, the taxes the rest of its total.
    void SetScsSaleBsoId(TObjectID v);
    TpdSale *ScsSaleBso();
    TObjectID ScsSaleKvitId() const;
    // The receipt's total is withheld.
    void SetScsSaleKvitId(TObjectID v);
    TpdSale *ScsSaleKvit();
    double PsumTarif() const { return m_psumTarif; }
    void SetPsumTarif(double v) { setAmount(m_psumTarif, v); }
    double PsumTax() const { return m_psumTax; }
    void SetPsumTax(double v) { setAmount(m_psumTax, v); }
    double PsumUderg() const { return m_psumUderg; }
    void SetPsumUderg(double v) { setAmount(m_psumUderg, v); }
    SCS_FLOAT(PsumVozvrat, m_psumVozvrat)
    // PsumVozvrat in words with the certificate currency's word forms; empty without a currency.
    QString PSumVozvratPropis();

    void Recalc();

private:
    void setAmount(double &field, double v);

    TObjectID m_scsSaleBsoId;
    TpdSale *m_scsSaleBso = nullptr;
    TObjectID m_scsSaleKvitId;
    TpdSale *m_scsSaleKvit = nullptr;
    double m_psumTarif = 0;
    double m_psumTax = 0;
    double m_psumUderg = 0;
    double m_psumVozvrat = 0;
};

class TpdScsSpSpravkaList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpSpravkaList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner)
    {
        SetPDClass(&TpdScsSpSpravka::staticMetaObject);
    }
    TpdScsSpSpravka *GetCurrent() const { return static_cast<TpdScsSpSpravka *>(TPDList::GetCurrent()); }
    TpdScsSpSpravka *GetItem(int index) override { return static_cast<TpdScsSpSpravka *>(TPDList::GetItem(index)); }
};

class TpdScsSpSpravkaLineList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpSpravkaLineList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner)
    {
        SetPDClass(&TpdScsSpSpravkaLine::staticMetaObject);
    }
    // The certificate lines of the refunded ticket's sale (named query "CreateBySaleID").
    static TpdScsSpSpravkaLineList *CreateBySaleID(TFWObject *owner, TObjectID saleId);
    TpdScsSpSpravkaLine *GetCurrent() const { return static_cast<TpdScsSpSpravkaLine *>(TPDList::GetCurrent()); }
    TpdScsSpSpravkaLine *GetItem(int index) override
    {
        return static_cast<TpdScsSpSpravkaLine *>(TPDList::GetItem(index));
    }
};
