// Staff documents that carry an employee's identity document: powers of attorney with their
// goods lines, and business trips, which have no lines.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

// Declares the power of attorney, its goods line and the business trip, with their lists and
// mappers. A document keeps each reference as an id and an object pointer that belong together:
// the id is what the mapper stores, and the object is obtained through the accessor. Documents and
// lines name each other's class through LineClass and DocClass, while each mapper names its table
// and key. Setting the employee is the one step that changes further fields, so it must come
// before any manual correction of those fields.
class TpdCity;
class TpdCountry;
class TpdEDIZ;
class TpdEmployes;
class TpdOrg;
class TpdOrgBankAcc;
class TpdPdr;
class TpdPost;
// The reference-book classes are only forward declared above, but moc needs their full types for
// the pointer properties. These includes go into the moc source alone, so users of this header do
// not pull in the reference books.
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// A power of attorney: an employee receives goods from a supplier for the organisation.
// Choosing the employee copies the person's identity document into the four passport fields.
class TpdFinDoverDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID OrgPotrebId READ OrgPotrebId WRITE SetOrgPotrebId)
    Q_PROPERTY(TpdOrg *OrgPotreb READ OrgPotreb)
    Q_PROPERTY(TObjectID OrgPlatId READ OrgPlatId WRITE SetOrgPlatId)
    Q_PROPERTY(TpdOrg *OrgPlat READ OrgPlat)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(TpdOrgBankAcc *BankAcc READ BankAcc)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TpdEmployes *Mol READ Mol)
    Q_PROPERTY(QString PasportSerie READ PasportSerie WRITE SetPasportSerie)
    Q_PROPERTY(QString PasportNum READ PasportNum WRITE SetPasportNum)
    Q_PROPERTY(TDateTime PasportDatVyd READ PasportDatVyd WRITE SetPasportDatVyd)
    Q_PROPERTY(QString PasportVydan READ PasportVydan WRITE SetPasportVydan)
    Q_PROPERTY(TObjectID OrgKontrId READ OrgKontrId WRITE SetOrgKontrId)
    Q_PROPERTY(TpdOrg *OrgKontr READ OrgKontr)
    Q_PROPERTY(QString NameDoc READ NameDoc WRITE SetNameDoc)
public:
    Q_INVOKABLE explicit TpdFinDoverDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    // Must stay the counterpart of TpdFinDoverLine::DocClass, which names this class in return.
    const QMetaObject *LineClass() const override;
    // Returns true and fills the caption when the class's own table or the base knows the name;
    // letter case does not matter in the own table.
    bool GetPropertyCaption(const QString &name, QString &caption) const override;

    // The macro declares the accessors for a plain value; the member itself is declared in the
    // private part below and has to be passed by its exact name.
    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)
    TObjectID OrgPotrebId();
    void SetOrgPotrebId(TObjectID v);
    TpdOrg *OrgPotreb();
    TObjectID OrgPlatId();
    void SetOrgPlatId(TObjectID v);
    TpdOrg *OrgPlat();
    TObjectID BankAccId();
    void SetBankAccId(TObjectID v);
    TpdOrgBankAcc *BankAcc();
    // Not const, like the other reference getters, because reading goes through the id and the
    // object pointer together.
    TObjectID MolId();
    // A new employee on an idle document overwrites the passport fields from the person,
    // empty values included.
    void SetMolId(TObjectID v);
    // Resolves the employee from MolId. SetMolId relies on this to reach the person whose document
    // is copied.
    TpdEmployes *Mol();
    ZELMAR_FIN_FIELD(QString, PasportSerie, m_pasportSerie, SetStringField)
    ZELMAR_FIN_FIELD(QString, PasportNum, m_pasportNum, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, PasportDatVyd, m_pasportDatVyd, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, PasportVydan, m_pasportVydan, SetStringField)
    TObjectID OrgKontrId();
    void SetOrgKontrId(TObjectID v);
    TpdOrg *OrgKontr();
    ZELMAR_FIN_FIELD(QString, NameDoc, m_nameDoc, SetStringField)

private:
    TDateTime m_datEnd;
    // Each id and the pointer after it form a pair. Change them through the setter, since
    // assigning the id alone would leave the pointer on the former object.
    TObjectID m_orgPotrebId;
    TpdOrg *m_orgPotreb = nullptr;
    TObjectID m_orgPlatId;
    TpdOrg *m_orgPlat = nullptr;
    TObjectID m_bankAccId;
    TpdOrgBankAcc *m_bankAcc = nullptr;
    TObjectID m_molId;
    TpdEmployes *m_mol = nullptr;
    // A copy of the person's identity document as it was when the employee was chosen. Later
    // changes to the person do not reach it until an employee is newly set, and it can be edited
    // separately.
    QString m_pasportSerie;
    QString m_pasportNum;
    TDateTime m_pasportDatVyd;
    QString m_pasportVydan;
    TObjectID m_orgKontrId;
    TpdOrg *m_orgKontr = nullptr;
    QString m_nameDoc;
};

// A list of powers of attorney that gives its current element with the right type.
class TpdFinDoverDocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinDoverDocList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The cast is unchecked, so the list must hold only TpdFinDoverDoc objects. A null current
    // element stays null.
    TpdFinDoverDoc *Current() const { return static_cast<TpdFinDoverDoc *>(GetCurrent()); }
};

// A goods line of a power of attorney.
class TpdFinDoverLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString NameTmc READ NameTmc WRITE SetNameTmc)
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
public:
    Q_INVOKABLE explicit TpdFinDoverLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    // Defined in place because TpdFinDoverDoc is complete by now; the opposite link, LineClass,
    // has to wait for the .cpp file.
    const QMetaObject *DocClass() const override { return &TpdFinDoverDoc::staticMetaObject; }

    ZELMAR_FIN_FIELD(QString, NameTmc, m_nameTmc, SetStringField)
    ZELMAR_FIN_FIELD(double, Kol, m_kol, SetFloatField)
    TObjectID EdizId();
    void SetEdizId(TObjectID v);
    // The unit of measure for Kol, resolved from EdizId.
    TpdEDIZ *Ediz();

private:
    QString m_nameTmc;
    // Plain numbers and pointers need these initial values; the ids, dates and texts start from
    // their own default constructors.
    double m_kol = 0;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
};

// A business trip: the data of the trip certificate. It owns no lines, so deleting it leaves
// every line row alone. Choosing the employee writes the identity document as one text and
// takes the employee's sub-division; the post is left to the dialog.
class TpdFinKomandirovkaDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TpdEmployes *Mol READ Mol)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID PostId READ PostId WRITE SetPostId)
    Q_PROPERTY(TpdPost *Post READ Post)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID CityId READ CityId WRITE SetCityId)
    Q_PROPERTY(TpdCity *City READ City)
    Q_PROPERTY(TObjectID CountryId READ CountryId WRITE SetCountryId)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString InfoKom READ InfoKom WRITE SetInfoKom)
    Q_PROPERTY(QString PrikazNum READ PrikazNum WRITE SetPrikazNum)
    Q_PROPERTY(TDateTime PrikazDat READ PrikazDat WRITE SetPrikazDat)
    Q_PROPERTY(QString InfoDoc READ InfoDoc WRITE SetInfoDoc)
public:
    Q_INVOKABLE explicit TpdFinKomandirovkaDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    // Works together with LineClass, which still returns a class although the trip has no lines:
    // code that deals with lines must ask this first.
    bool OwnsLines() override { return false; }
    const QMetaObject *LineClass() const override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;

    TObjectID MolId();
    // A new employee on an idle trip: InfoDoc "<kind> №<number>, выдан <issuer> <date>" from
    // the person, and PdrId from the employee.
    void SetMolId(TObjectID v);
    TpdEmployes *Mol();
    TObjectID PdrId();
    // Also called by SetMolId, so a sub-division picked before the employee is overwritten by the
    // employee's own.
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    TObjectID PostId();
    // No other setter touches the post, so a post picked earlier survives a change of employee.
    void SetPostId(TObjectID v);
    TpdPost *Post();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID CityId();
    void SetCityId(TObjectID v);
    TpdCity *City();
    TObjectID CountryId();
    void SetCountryId(TObjectID v);
    TpdCountry *Country();
    ZELMAR_FIN_FIELD(TDateTime, DatBeg, m_datBeg, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, InfoKom, m_infoKom, SetStringField)
    ZELMAR_FIN_FIELD(QString, PrikazNum, m_prikazNum, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, PrikazDat, m_prikazDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, InfoDoc, m_infoDoc, SetStringField)

private:
    // The reference pairs follow the same rule as in the power of attorney: id and pointer change
    // together, through the setter.
    TObjectID m_molId;
    TpdEmployes *m_mol = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_postId;
    TpdPost *m_post = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_cityId;
    TpdCity *m_city = nullptr;
    TObjectID m_countryId;
    TpdCountry *m_country = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    QString m_infoKom;
    QString m_prikazNum;
    TDateTime m_prikazDat;
    // One text of the identity document, built by SetMolId and stored with a size of 500. The
    // parts cannot be read back separately.
    QString m_infoDoc;
};

// Derives from the document list with number and date, unlike the list of powers of attorney,
// which derives from the plain TPDList.
class TpdFinKomandirovkaDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKomandirovkaDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) { }
    // Requires that the list was filled with trips, as the cast does not check the type.
    TpdFinKomandirovkaDoc *Current() const { return static_cast<TpdFinKomandirovkaDoc *>(GetCurrent()); }
};

// The number lookup of both document mappers: the number text exactly as typed, without the
// base's upper-casing. The number column holds numbers, so a text that is no number finds
// nothing (and raises nothing).
void OpenFinStaffDocByNum(TSQLObjectBase *mapper, const QString &text);

// Stores powers of attorney; the base supplies the common document columns and the constructor
// adds the rest.
class TdmFinDoverDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinDoverDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_dover_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_dover_doc_id"); }
    // Replaces the base lookup with the shared one, which builds on this mapper's own SelectSQL()
    // and so reads from its table.
    void OpenByNum(const QString &text) override { OpenFinStaffDocByNum(this, text); }
};

// Stores the goods lines. It overrides no number lookup, since that belongs to the documents.
class TdmFinDoverLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinDoverLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_dover_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_dover_line_id"); }
};

// Stores trips. Its constructor declares base columns again as well as its own, so a change to the
// base columns has to be compared with that list.
class TdmFinKomandirovkaDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinKomandirovkaDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_komandirovka_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_komandirovka_doc_id"); }
    // Shares its rules with the power of attorney, so a change to the lookup function affects both
    // documents.
    void OpenByNum(const QString &text) override { OpenFinStaffDocByNum(this, text); }
};
