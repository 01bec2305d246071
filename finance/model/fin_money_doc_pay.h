// The description of a document to be paid in cash or by bank, which the payment dialogs read.
#pragma once

#include <core/model/fw.h>

class TpdCurrency;
class TpdEmployes;
class TpdFinMoneyDoc2;
class TpdMoneyControl;
class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)

// Abstract: each kind of paid document supplies what the payment needs; an operation it does
// not supply raises "The function <name> must be defined". Never stored.
class TpdFinMoneyDocPay : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString ExtraMesage READ ExtraMesage STORED false)
    Q_PROPERTY(bool OnlyMol READ OnlyMol STORED false)
    Q_PROPERTY(int TypeOpl READ TypeOpl STORED false)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID STORED false)
    Q_PROPERTY(TpdEmployes *MolSrc READ MolSrc STORED false)
    Q_PROPERTY(TpdEmployes *MolTgt READ MolTgt STORED false)
    Q_PROPERTY(TObjectID MoneyProcessID READ MoneyProcessID STORED false)
    Q_PROPERTY(TObjectID ProcessID READ ProcessID STORED false)
    Q_PROPERTY(TpdOrg *OrgSobstv READ OrgSobstv STORED false)
    Q_PROPERTY(double PSumMoneyRest READ PSumMoneyRest WRITE SetPSumMoneyRest STORED false)
    Q_PROPERTY(TDateTime Dat READ Dat STORED false)
    Q_PROPERTY(double Course READ Course STORED false)
    Q_PROPERTY(TpdCurrency *Currency READ Currency STORED false)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl STORED false)
    Q_PROPERTY(TpdOrg *Org READ Org STORED false)
    Q_PROPERTY(double PSumMoneyAll READ PSumMoneyAll WRITE SetPSumMoneyAll STORED false)
    Q_PROPERTY(double PSumMoneyOpl READ PSumMoneyOpl WRITE SetPSumMoneyOpl STORED false)
    Q_PROPERTY(double PsumSNdsCurr READ PsumSNdsCurr WRITE SetPsumSNdsCurr STORED false)
    Q_PROPERTY(bool IsMoneyIn READ IsMoneyIn STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyDocPay(TFWObject *owner = nullptr) : TPDObject(owner) { }

    virtual QString ExtraMesage() { return QString(); }
    virtual bool OnlyMol() { return false; }
    virtual int TypeOpl() { return 0; }
    virtual TObjectID FinArticleID();
    virtual TpdEmployes *MolSrc();
    virtual TpdEmployes *MolTgt();
    // The process of money documents of the settings: FIN_MONEY_DOC_IN for incoming money,
    // FIN_MONEY_DOC_OUT otherwise.
    virtual TObjectID MoneyProcessID();
    virtual TObjectID ProcessID();
    virtual TpdOrg *OrgSobstv();
    virtual double PSumMoneyRest();
    virtual void SetPSumMoneyRest(double v);
    virtual TDateTime Dat();
    virtual double Course();
    virtual TpdCurrency *Currency();
    virtual TpdMoneyControl *MoneyControl();
    virtual TpdOrg *Org();
    virtual double PSumMoneyAll();
    virtual double PSumMoneyOpl();
    virtual void SetPSumMoneyAll(double v);
    virtual void SetPSumMoneyOpl(double v);
    virtual double PsumSNdsCurr();
    virtual void SetPsumSNdsCurr(double v);
    // The text of the payment for the money document (empty here).
    virtual QString GetPaymentText(TpdFinMoneyDoc2 *moneyDoc);
    virtual bool IsMoneyIn();
    virtual int GetPayKind();
};
