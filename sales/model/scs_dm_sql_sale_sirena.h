// Sale records in the layout of the Sirena reservation system: one flat document per ticket
// with the Sirena record's own fields (table scs_sale_sirena).
#pragma once

#include "scs_fields.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

// Declares a flat sale record, a list of such records and the mapper that ties the record to its
// table. Each value of the record appears three times in the class, as a Q_PROPERTY, an accessor
// macro and a private member, and the mapper's constructor names the same property once more with
// its column. Generic code can thus reach the values by name through the metaobject, while C++
// callers use the typed accessors. The list tells its base which class it holds and casts what the
// base returns.
class TpdScsSaleSirena : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Билет Сирена")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString CoupSer READ CoupSer WRITE SetCoupSer)
    Q_PROPERTY(QString CoupNum READ CoupNum WRITE SetCoupNum)
    Q_PROPERTY(int TransNum READ TransNum WRITE SetTransNum)
    Q_PROPERTY(int RecType READ RecType WRITE SetRecType)
    Q_PROPERTY(QString AvsCode READ AvsCode WRITE SetAvsCode)
    Q_PROPERTY(QString Kass READ Kass WRITE SetKass)
    Q_PROPERTY(TDateTime SaleDat READ SaleDat WRITE SetSaleDat)
    Q_PROPERTY(int PartNum READ PartNum WRITE SetPartNum)
    Q_PROPERTY(int PackNum READ PackNum WRITE SetPackNum)
    Q_PROPERTY(TDateTime PendAvs READ PendAvs WRITE SetPendAvs)
    Q_PROPERTY(QString AkCode READ AkCode WRITE SetAkCode)
    Q_PROPERTY(int Reis READ Reis WRITE SetReis)
    Q_PROPERTY(QString Klass READ Klass WRITE SetKlass)
    Q_PROPERTY(TDateTime FlDate READ FlDate WRITE SetFlDate)
    Q_PROPERTY(QString Porti READ Porti WRITE SetPorti)
    Q_PROPERTY(QString Porto READ Porto WRITE SetPorto)
    Q_PROPERTY(QString PrivCode READ PrivCode WRITE SetPrivCode)
    Q_PROPERTY(int PrivPerc READ PrivPerc WRITE SetPrivPerc)
    Q_PROPERTY(int PassKol READ PassKol WRITE SetPassKol)
    Q_PROPERTY(QString RavsCode READ RavsCode WRITE SetRavsCode)
    Q_PROPERTY(QString RKass READ RKass WRITE SetRKass)
    Q_PROPERTY(TDateTime RSaleDate READ RSaleDate WRITE SetRSaleDate)
    Q_PROPERTY(QString SCoupSer READ SCoupSer WRITE SetSCoupSer)
    Q_PROPERTY(QString SCoupNum READ SCoupNum WRITE SetSCoupNum)
    Q_PROPERTY(QString StransNum READ StransNum WRITE SetStransNum)
    Q_PROPERTY(QString PavsCode READ PavsCode WRITE SetPavsCode)
    Q_PROPERTY(QString PcoupSer READ PcoupSer WRITE SetPcoupSer)
    Q_PROPERTY(QString PcoupNum READ PcoupNum WRITE SetPcoupNum)
    Q_PROPERTY(TDateTime PSaleDate READ PSaleDate WRITE SetPSaleDate)
    Q_PROPERTY(double Tar READ Tar WRITE SetTar)
    Q_PROPERTY(double SumOrg READ SumOrg WRITE SetSumOrg)
    Q_PROPERTY(double Cks READ Cks WRITE SetCks)
    Q_PROPERTY(QString CurrCode READ CurrCode WRITE SetCurrCode)
    Q_PROPERTY(QString OrgCode READ OrgCode WRITE SetOrgCode)
    Q_PROPERTY(int PenPerc READ PenPerc WRITE SetPenPerc)
    Q_PROPERTY(double Pen READ Pen WRITE SetPen)
    Q_PROPERTY(double Ags READ Ags WRITE SetAgs)
    Q_PROPERTY(QString CodePs READ CodePs WRITE SetCodePs)
    Q_PROPERTY(double TaxTch READ TaxTch WRITE SetTaxTch)
    Q_PROPERTY(QString SakCode READ SakCode WRITE SetSakCode)
    Q_PROPERTY(int RefusType READ RefusType WRITE SetRefusType)
    Q_PROPERTY(QString TakCode READ TakCode WRITE SetTakCode)
    Q_PROPERTY(QString TCoupSer READ TCoupSer WRITE SetTCoupSer)
    Q_PROPERTY(QString TCoupNum READ TCoupNum WRITE SetTCoupNum)
    Q_PROPERTY(QString TTransNum READ TTransNum WRITE SetTTransNum)
    Q_PROPERTY(double Coam READ Coam WRITE SetCoam)
    Q_PROPERTY(double CoamOrg READ CoamOrg WRITE SetCoamOrg)
    Q_PROPERTY(double CoamPerc READ CoamPerc WRITE SetCoamPerc)
    Q_PROPERTY(QString CoamDok READ CoamDok WRITE SetCoamDok)
    Q_PROPERTY(int ServType READ ServType WRITE SetServType)
    Q_PROPERTY(QString KCoupSer READ KCoupSer WRITE SetKCoupSer)
    Q_PROPERTY(QString KCoupNum READ KCoupNum WRITE SetKCoupNum)
    Q_PROPERTY(QString PrintCode READ PrintCode WRITE SetPrintCode)
    Q_PROPERTY(QString ServCode READ ServCode WRITE SetServCode)
public:
    // Q_INVOKABLE puts the constructor into the metaobject, so a record can be created from the
    // class description alone, without naming the type in C++. The body is empty because the
    // starting values come from the member initialisers below.
    Q_INVOKABLE explicit TpdScsSaleSirena(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }

    // These macros have to supply the getter and setter that the Q_PROPERTY lines name: the
    // property CoupSer reads through CoupSer() and writes through SetCoupSer(). The kind of macro
    // goes with the property type: SCS_TEXT with QString, SCS_INT with int, SCS_DATE with
    // TDateTime and SCS_FLOAT with double.
    SCS_TEXT(CoupSer, m_coupSer)
    SCS_TEXT(CoupNum, m_coupNum)
    SCS_INT(TransNum, m_transNum)
    SCS_INT(RecType, m_recType)
    SCS_TEXT(AvsCode, m_avsCode)
    SCS_TEXT(Kass, m_kass)
    SCS_DATE(SaleDat, m_saleDat)
    SCS_INT(PartNum, m_partNum)
    SCS_INT(PackNum, m_packNum)
    SCS_DATE(PendAvs, m_pendAvs)
    SCS_TEXT(AkCode, m_akCode)
    SCS_INT(Reis, m_reis)
    SCS_TEXT(Klass, m_klass)
    SCS_DATE(FlDate, m_flDate)
    SCS_TEXT(Porti, m_porti)
    SCS_TEXT(Porto, m_porto)
    SCS_TEXT(PrivCode, m_privCode)
    SCS_INT(PrivPerc, m_privPerc)
    SCS_INT(PassKol, m_passKol)
    SCS_TEXT(RavsCode, m_ravsCode)
    SCS_TEXT(RKass, m_rKass)
    SCS_DATE(RSaleDate, m_rSaleDate)
    SCS_TEXT(SCoupSer, m_sCoupSer)
    SCS_TEXT(SCoupNum, m_sCoupNum)
    SCS_TEXT(StransNum, m_stransNum)
    SCS_TEXT(PavsCode, m_pavsCode)
    SCS_TEXT(PcoupSer, m_pcoupSer)
    SCS_TEXT(PcoupNum, m_pcoupNum)
    SCS_DATE(PSaleDate, m_pSaleDate)
    SCS_FLOAT(Tar, m_tar)
    SCS_FLOAT(SumOrg, m_sumOrg)
    SCS_FLOAT(Cks, m_cks)
    SCS_TEXT(CurrCode, m_currCode)
    SCS_TEXT(OrgCode, m_orgCode)
    SCS_INT(PenPerc, m_penPerc)
    SCS_FLOAT(Pen, m_pen)
    SCS_FLOAT(Ags, m_ags)
    SCS_TEXT(CodePs, m_codePs)
    SCS_FLOAT(TaxTch, m_taxTch)
    SCS_TEXT(SakCode, m_sakCode)
    SCS_INT(RefusType, m_refusType)
    SCS_TEXT(TakCode, m_takCode)
    SCS_TEXT(TCoupSer, m_tCoupSer)
    SCS_TEXT(TCoupNum, m_tCoupNum)
    SCS_TEXT(TTransNum, m_tTransNum)
    SCS_FLOAT(Coam, m_coam)
    SCS_FLOAT(CoamOrg, m_coamOrg)
    SCS_FLOAT(CoamPerc, m_coamPerc)
    SCS_TEXT(CoamDok, m_coamDok)
    SCS_INT(ServType, m_servType)
    SCS_TEXT(KCoupSer, m_kCoupSer)
    SCS_TEXT(KCoupNum, m_kCoupNum)
    SCS_TEXT(PrintCode, m_printCode)
    SCS_TEXT(ServCode, m_servCode)

private:
    // The members keep the order of the properties, and each is tied to its accessors by the
    // second macro argument. A new value needs a line in all three lists of this class and an
    // AddField call in the constructor of TdmScsSaleSirena.
    QString m_coupSer;
    QString m_coupNum;
    // A plain int has no defined value without an initialiser, hence the 0 on the numeric members.
    // In a new record a number that was not set therefore looks the same as one that was set to 0.
    int m_transNum = 0;
    int m_recType = 0;
    QString m_avsCode;
    QString m_kass;
    // No initialiser is given for the dates; they start as the default constructor of TDateTime
    // leaves them.
    TDateTime m_saleDat;
    int m_partNum = 0;
    int m_packNum = 0;
    TDateTime m_pendAvs;
    QString m_akCode;
    int m_reis = 0;
    QString m_klass;
    TDateTime m_flDate;
    QString m_porti;
    QString m_porto;
    QString m_privCode;
    int m_privPerc = 0;
    int m_passKol = 0;
    QString m_ravsCode;
    QString m_rKass;
    TDateTime m_rSaleDate;
    QString m_sCoupSer;
    QString m_sCoupNum;
    QString m_stransNum;
    QString m_pavsCode;
    QString m_pcoupSer;
    QString m_pcoupNum;
    TDateTime m_pSaleDate;
    // The double members hold binary fractions, so a value such as 0.1 is kept approximately. Sums
    // of them are better compared with a tolerance than with ==.
    double m_tar = 0;
    double m_sumOrg = 0;
    double m_cks = 0;
    QString m_currCode;
    QString m_orgCode;
    // This percentage is a whole number, so a fraction is lost on the way in: 2.5 would become 2
    // by plain conversion. m_coamPerc is a double and keeps it.
    int m_penPerc = 0;
    double m_pen = 0;
    double m_ags = 0;
    QString m_codePs;
    double m_taxTch = 0;
    QString m_sakCode;
    int m_refusType = 0;
    QString m_takCode;
    QString m_tCoupSer;
    QString m_tCoupNum;
    // Kept as text, unlike m_transNum, so it starts empty rather than at 0 and can hold leading
    // zeros.
    QString m_tTransNum;
    double m_coam = 0;
    double m_coamOrg = 0;
    double m_coamPerc = 0;
    QString m_coamDok;
    int m_servType = 0;
    QString m_kCoupSer;
    QString m_kCoupNum;
    QString m_printCode;
    QString m_servCode;
};

// Adds nothing to the storage of TPDList; it fixes the class of the elements and gives typed
// access to them.
class TpdScsSaleSirenaList : public TPDList
{
    Q_OBJECT
public:
    // Also invokable, so that the list can be created through its metaobject as the record can.
    Q_INVOKABLE explicit TpdScsSaleSirenaList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        // Set in the constructor, so the element class is known before the first record is added.
        // The casts in GetItem and GetCurrent rely on the elements being of this class.
        SetPDClass(&TpdScsSaleSirena::staticMetaObject);
    }
    // The narrower return type is allowed in an override because TpdScsSaleSirena derives from the
    // type the base returns. The static_cast makes no check at run time, so a record of another
    // class must not be put into this list.
    TpdScsSaleSirena *GetItem(int index) override { return static_cast<TpdScsSaleSirena *>(TPDList::GetItem(index)); }
    // Casts under the same condition as GetItem and leaves the choice of the current record to the
    // base.
    TpdScsSaleSirena *GetCurrent() const { return static_cast<TpdScsSaleSirena *>(TPDList::GetCurrent()); }
};

// Maps the record's columns beside the document columns; no queries of its own.
class TdmScsSaleSirena : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    // The session is handed on to the base class; the constructor's own work is the column
    // mapping.
    Q_INVOKABLE explicit TdmScsSaleSirena(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sale_sirena"); }
    // The key column is named here and is not among the AddField calls, so this name and the one
    // in the table have to agree.
    QString IdFieldName() const override { return QStringLiteral("scs_sale_sirena_id"); }
};
