// Vouchers ("Ваучер"), orders ("Путевка") and booking requests ("заявка на бронирование"): the
// tour contract document with its price, discount and commission, the payment currency and the
// sum to pay; around it the tourists' links, the tour programme lines, the additional
// agreement and the payments.
#pragma once

#include <finance/model/fin_pay.h>
#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>
#include <sales/model/scs_fields.h>

#include <core/base/fw_xml.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QStringList>

// Models a tour contract as Qt objects whose fields are exposed as properties, next to Tdm classes
// that tie the data to its database tables. TpdTourVoucher is the centre: its currencies and date
// lead to CrossCourse, and CrossCourse with Psum leads to Pay. Orders and booking requests derive
// from it and change only how a document is copied or how its tourists are found. Tourist links
// and payments are separate objects that carry the voucher's id. The voucher holds on to the lists
// it has read, so after tourists or payments change elsewhere the matching reset method has to be
// called.
class TpdCurrency;
class TpdOrg;
class TpdSale;
class TpdTourDopSogl;
class TpdTourPrice;
class TpdTourResponcPerson;
class TpdTourTourList;
class TpdTourTourist;
class TpdTourTouristList;
class TpdTourTour;
class TpdTypePay;
Q_MOC_INCLUDE(<finance / model / fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks / sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks / sprstd_org.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_price.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_responc.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_tour.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_tourist.h>)

// Setters store a changed value (sums compared at six decimals) and, while the voucher is
// idle, derive the sums, the cross rate and the sum to pay. Nothing here commits.
class TpdTourVoucher : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID VoucherId READ VoucherId WRITE SetVoucherId)
    Q_PROPERTY(TpdTourVoucher *Voucher READ Voucher)
    Q_PROPERTY(QString TermAndTypePayEng READ TermAndTypePayEng WRITE SetTermAndTypePayEng)
    Q_PROPERTY(
        QString InfoCancelContractEng READ InfoCancelContractEng WRITE SetInfoCancelContractEng)
    Q_PROPERTY(QString ChangeUslugEng READ ChangeUslugEng WRITE SetChangeUslugEng)
    Q_PROPERTY(TObjectID EmployesId READ EmployesId WRITE SetEmployesId)
    Q_PROPERTY(QString SerieBso READ SerieBso WRITE SetSerieBso)
    Q_PROPERTY(double NumBso READ NumBso WRITE SetNumBso)
    Q_PROPERTY(TDateTime DatBso READ DatBso WRITE SetDatBso)
    Q_PROPERTY(int FlBad READ FlBad WRITE SetFlBad)
    Q_PROPERTY(double KolEkz READ KolEkz WRITE SetKolEkz)
    Q_PROPERTY(QString ChangeUslug READ ChangeUslug WRITE SetChangeUslug)
    Q_PROPERTY(double MinCountHumen READ MinCountHumen WRITE SetMinCountHumen)
    Q_PROPERTY(QString InfoCancelContract READ InfoCancelContract WRITE SetInfoCancelContract)
    Q_PROPERTY(QString TermAndTypePay READ TermAndTypePay WRITE SetTermAndTypePay)
    Q_PROPERTY(double CountHumen READ CountHumen WRITE SetCountHumen)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double Pay READ Pay WRITE SetPay)
    Q_PROPERTY(TObjectID Currency2Id READ Currency2Id WRITE SetCurrency2Id)
    Q_PROPERTY(TpdCurrency *Currency2 READ Currency2)
    Q_PROPERTY(TObjectID ResponcPersonId READ ResponcPersonId WRITE SetResponcPersonId)
    Q_PROPERTY(TpdTourResponcPerson *ResponcPerson READ ResponcPerson)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(int NumBook READ NumBook WRITE SetNumBook)
    Q_PROPERTY(TDateTime Printed0 READ Printed0 WRITE SetPrinted0)
    Q_PROPERTY(TDateTime Printed1 READ Printed1 WRITE SetPrinted1)
    Q_PROPERTY(TDateTime Printed2 READ Printed2 WRITE SetPrinted2)
    Q_PROPERTY(TDateTime Printed3 READ Printed3 WRITE SetPrinted3)
    Q_PROPERTY(int IsExample READ IsExample WRITE SetIsExample)
    Q_PROPERTY(QString Psumdescription READ Psumdescription WRITE SetPsumdescription)
    Q_PROPERTY(TObjectID PublicitySourceID READ PublicitySourceID WRITE SetPublicitySourceID)
    Q_PROPERTY(QString NumInvoice READ NumInvoice WRITE SetNumInvoice)
    Q_PROPERTY(QString NumContract READ NumContract WRITE SetNumContract)
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
    Q_PROPERTY(TDateTime DatDeparture READ DatDeparture WRITE SetDatDeparture)
    Q_PROPERTY(TDateTime DatArrival READ DatArrival WRITE SetDatArrival)
    Q_PROPERTY(TDateTime TimeArrival READ TimeArrival WRITE SetTimeArrival)
    Q_PROPERTY(TDateTime TimeDeparture READ TimeDeparture WRITE SetTimeDeparture)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double PsumNetto READ PsumNetto WRITE SetPsumNetto)
    Q_PROPERTY(double PsumDiscount READ PsumDiscount WRITE SetPsumDiscount)
    Q_PROPERTY(double Com READ Com WRITE SetCom)
    Q_PROPERTY(double PSumCom READ PSumCom WRITE SetPSumCom)
    Q_PROPERTY(double PSumTour READ PSumTour WRITE SetPSumTour)
    Q_PROPERTY(TDateTime DatPay READ DatPay WRITE SetDatPay)
    Q_PROPERTY(TObjectID TypePayID READ TypePayID WRITE SetTypePayID)
    Q_PROPERTY(TpdTypePay *TypePay READ TypePay)
    Q_PROPERTY(double CrossCourse READ CrossCourse WRITE SetCrossCourse)
    Q_PROPERTY(int IsPayed READ IsPayed WRITE SetIsPayed)
    Q_PROPERTY(QString Attachment READ Attachment WRITE SetAttachment)
    Q_PROPERTY(TObjectID FlightTypeToID READ FlightTypeToID WRITE SetFlightTypeToID)
    Q_PROPERTY(TObjectID FlightTypeFromID READ FlightTypeFromID WRITE SetFlightTypeFromID)
    Q_PROPERTY(TObjectID FlightToID READ FlightToID WRITE SetFlightToID)
    Q_PROPERTY(TObjectID FlightFromID READ FlightFromID WRITE SetFlightFromID)
    Q_PROPERTY(TDateTime DatFlightTo READ DatFlightTo WRITE SetDatFlightTo)
    Q_PROPERTY(TDateTime DatFlightFrom READ DatFlightFrom WRITE SetDatFlightFrom)
    Q_PROPERTY(TObjectID TouristID READ TouristID WRITE SetTouristID)
    Q_PROPERTY(int IsOnline READ IsOnline WRITE SetIsOnline)
    Q_PROPERTY(QStringList XMLFile READ XMLFile WRITE SetXMLFile)
    Q_PROPERTY(QString XMLText READ XMLText WRITE SetXMLText)
    Q_PROPERTY(double ToPay READ ToPay)
    Q_PROPERTY(QString ToPayTxt READ ToPayTxt)
    Q_PROPERTY(double Payed READ Payed)
    Q_PROPERTY(QString PayedTxt READ PayedTxt)
    Q_PROPERTY(QString CountryName READ CountryName)
    Q_PROPERTY(QString ResortName READ ResortName)
    Q_PROPERTY(QString TourName READ TourName)
    Q_PROPERTY(TpdTourDopSogl *LineSogl READ LineSogl)
    Q_PROPERTY(TpdTourTouristList *LinesTourist READ LinesTourist)
    Q_PROPERTY(TpdTourTourList *LinesTourGuide READ LinesTourGuide)
public:
    // Q_INVOKABLE puts the constructor into the meta-object, so that QMetaObject::newInstance can
    // build a voucher from the class alone. Because the owner has a default value, moc registers a
    // form without arguments as well.
    Q_INVOKABLE explicit TpdTourVoucher(TFWObject *owner = nullptr);
    ~TpdTourVoucher() override;

    // Another voucher, kept in memory only.
    TObjectID VoucherId() const;
    // Takes only the id; Voucher() gives the object for it. The reference is one voucher pointing
    // at another and is not the id of this document.
    void SetVoucherId(TObjectID v);
    TpdTourVoucher *Voucher();
    SCS_TEXT(TermAndTypePayEng, m_termAndTypePayEng)
    SCS_TEXT(InfoCancelContractEng, m_infoCancelContractEng)
    SCS_TEXT(ChangeUslugEng, m_changeUslugEng)
    SCS_ID(EmployesId, m_employesId)
    SCS_TEXT(SerieBso, m_serieBso)
    SCS_FLOAT(NumBso, m_numBso)
    TDateTime DatBso() const { return m_datBso; }
    // RecalcCrossCourse takes its rates on this date, so moving the date can change CrossCourse
    // and, through it, Pay, even though no sum was edited.
    void SetDatBso(TDateTime v);
    SCS_INT(FlBad, m_flBad)
    double KolEkz() const { return m_kolEkz; }
    void SetKolEkz(double v);
    SCS_TEXT(ChangeUslug, m_changeUslug)
    double MinCountHumen() const { return m_minCountHumen; }
    void SetMinCountHumen(double v);
    SCS_TEXT(InfoCancelContract, m_infoCancelContract)
    SCS_TEXT(TermAndTypePay, m_termAndTypePay)
    double CountHumen() const { return m_countHumen; }
    void SetCountHumen(double v);
    double Psum() const { return m_psum; }
    // Psum is the input of RecalcPay and also what ToPay returns. Because of the comparison at six
    // decimals, going from 100 to 100.0000001 counts as no change: the old value stays and nothing
    // is derived again, which keeps floating-point noise from marking the document as edited.
    void SetPsum(double v);
    SCS_FLOAT(Pay, m_pay)
    TObjectID Currency2Id() const;
    // The payment currency is one side of CrossCourse and also decides how Pay is rounded, so both
    // are out of date once it changes. RecalcCrossCourse has to come before RecalcPay, because
    // RecalcPay reads the rate that the first one leaves behind.
    void SetCurrency2Id(TObjectID v);
    TpdCurrency *Currency2();
    SCS_REFN(ResponcPersonId, ResponcPerson, TpdTourResponcPerson, m_responcPerson)
    SCS_REFN(OrgId, Org, TpdOrg, m_org)
    SCS_INT(NumBook, m_numBook)
    SCS_DATE(Printed0, m_printed0)
    SCS_DATE(Printed1, m_printed1)
    SCS_DATE(Printed2, m_printed2)
    SCS_DATE(Printed3, m_printed3)
    SCS_INT(IsExample, m_isExample)
    SCS_TEXT(Psumdescription, m_psumdescription)
    SCS_ID(PublicitySourceID, m_publicitySourceID)
    SCS_TEXT(NumInvoice, m_numInvoice)
    SCS_TEXT(NumContract, m_numContract)
    SCS_TEXT(Comment, m_comment)
    TDateTime DatDeparture() const { return m_datDeparture; }
    void SetDatDeparture(TDateTime v);
    TDateTime DatArrival() const { return m_datArrival; }
    void SetDatArrival(TDateTime v);
    SCS_DATE(TimeArrival, m_timeArrival)
    SCS_DATE(TimeDeparture, m_timeDeparture)
    SCS_TEXT(Description, m_description)
    SCS_FLOAT(PsumNetto, m_psumNetto)
    double PsumDiscount() const { return m_psumDiscount; }
    // The discount, the commission and the tour sum are stored side by side with Psum although
    // they depend on one another. While the voucher is not idle a setter stores just its own
    // value, so columns assigned one after another in any order do not overwrite each other with
    // derived numbers.
    void SetPsumDiscount(double v);
    double Com() const { return m_com; }
    void SetCom(double v);
    double PSumCom() const { return m_pSumCom; }
    void SetPSumCom(double v);
    double PSumTour() const { return m_pSumTour; }
    // A separate stored sum, not another name for Psum. Property names are case sensitive, so
    // access by name must keep the capital S here and in PSumCom, but the small one in Psum,
    // PsumNetto and PsumDiscount.
    void SetPSumTour(double v);
    SCS_DATE(DatPay, m_datPay)
    TObjectID TypePayID() const;
    void SetTypePayID(TObjectID v);
    TpdTypePay *TypePay();
    double CrossCourse() const { return m_crossCourse; }
    // Lets a rate be entered directly instead of being taken from the currency tables. Such a rate
    // lasts only until RecalcCrossCourse runs again and replaces it.
    void SetCrossCourse(double v);
    SCS_INT(IsPayed, m_isPayed)
    SCS_TEXT(Attachment, m_attachment)
    SCS_ID(FlightTypeToID, m_flightTypeToID)
    SCS_ID(FlightTypeFromID, m_flightTypeFromID)
    SCS_ID(FlightToID, m_flightToID)
    SCS_ID(FlightFromID, m_flightFromID)
    SCS_DATE(DatFlightTo, m_datFlightTo)
    SCS_DATE(DatFlightFrom, m_datFlightFrom)
    SCS_ID(TouristID, m_touristID)
    SCS_INT(IsOnline, m_isOnline)
    QStringList XMLFile() const { return m_xmlFile; }
    // A new text reparses the XML copy; a text that is not well-formed leaves the copy empty.
    void SetXMLFile(const QStringList &v);
    // XMLFile as one text, the stored column.
    QString XMLText() const { return m_xmlFile.join(u'\n'); }
    // The write side of the XMLText property, while XMLFile gives the same field as a list. The
    // lines {"<a>", "</a>"} are read back as one text with a single line feed between them and
    // none at the end. An empty list and a list holding one empty line both give an empty text, so
    // the stored column cannot tell them apart.
    void SetXMLText(const QString &v);
    // The parsed copy of XMLFile; none while the text is empty or not well-formed.
    xmlDocPtr XmlDocument() const { return m_xml.get(); }

    // Returns Psum as it stands: no payment is subtracted, and the amount is not converted, so it
    // can differ from Pay when the two currencies differ.
    double ToPay() const { return m_psum; }
    QString ToPayTxt();
    // The sum of the payments for the tour service (setting TOUR_SCS_SP_USLUGI_ID).
    double Payed();
    // The text counterpart of Payed, as ToPayTxt is of ToPay. All four are read-only properties,
    // so they can be shown but not assigned by name.
    QString PayedTxt();
    QString CountryName();
    QString ResortName();
    QString TourName();

    // The additional agreement (one without id when none is stored).
    TpdTourDopSogl *LineSogl();
    // The tourists linked to the document, read once until ResetLinesTourist.
    TpdTourTouristList *LinesTourist();
    // Call this after links have been added or removed, or LinesTourist keeps giving the earlier
    // reading. Fetch the list again afterwards instead of relying on a pointer obtained before the
    // call.
    void ResetLinesTourist();
    // The tourists read anew on every call: by voucher here, by demand for a booking request.
    virtual TpdTourTouristList *CreateTouristLines(TFWObject *owner);
    // The tour programme lines, kept in m_linesTourGuide. The class has reset methods for the
    // tourists and the payments but none for this list.
    TpdTourTourList *LinesTourGuide();
    // Gives the payments kept in m_pays; ResetPays is the way to drop them after a payment was
    // added, changed or deleted elsewhere.
    TpdFinPayList *Pays();
    void ResetPays();

    // CrossCourse from the rates of the tour and the payment currency on DatBso.
    void RecalcCrossCourse();
    // Pay from CrossCourse and Psum, rounded by the payment currency.
    void RecalcPay();
    // Fills a tour line from the template tour: every field when forced, else the empty ones.
    void FillTourFromTemplate(TpdTourTour *line, bool force, TObjectID templateTourId);

    // Overrides the setter inherited from the document base, because the document's own currency
    // is the other side of CrossCourse: a new one affects the rate and Pay, not just the stored
    // id.
    void SetCurrencyId(TObjectID v) override;
    QString GetDocInfo() override;
    // Removes the links (with their price records), the payments, the tour lines and the
    // agreement, then the document; the tourists themselves stay, as other vouchers share them.
    void Delete() override;

private:
    TObjectID m_voucherIdId;
    // The id and the pointer describe one reference, as in the other id and pointer pairs below.
    // Code that changes the id must not leave the pointer on the previous object, or the two
    // accessors would disagree.
    TpdTourVoucher *m_voucher = nullptr;
    QString m_termAndTypePayEng;
    QString m_infoCancelContractEng;
    QString m_changeUslugEng;
    TObjectID m_employesId;
    QString m_serieBso;
    // A number kept as a double: whole values are exact only up to 9007199254740992 (2 to the
    // power 53), and leading zeros are not preserved.
    double m_numBso = 0;
    TDateTime m_datBso;
    int m_flBad = 0;
    double m_kolEkz = 0;
    QString m_changeUslug;
    double m_minCountHumen = 0;
    QString m_infoCancelContract;
    QString m_termAndTypePay;
    double m_countHumen = 0;
    // Backs both Psum and ToPay, so the two cannot differ.
    double m_psum = 0;
    double m_pay = 0;
    TObjectID m_currency2Id;
    TpdCurrency *m_currency2 = nullptr;
    TObjectID m_responcPersonId;
    TpdTourResponcPerson *m_responcPerson = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    int m_numBook = 0;
    TDateTime m_printed0;
    TDateTime m_printed1;
    TDateTime m_printed2;
    TDateTime m_printed3;
    int m_isExample = 0;
    QString m_psumdescription;
    TObjectID m_publicitySourceID;
    QString m_numInvoice;
    QString m_numContract;
    QString m_comment;
    TDateTime m_datDeparture;
    TDateTime m_datArrival;
    TDateTime m_timeArrival;
    TDateTime m_timeDeparture;
    QString m_description;
    double m_psumNetto = 0;
    double m_psumDiscount = 0;
    double m_com = 0;
    double m_pSumCom = 0;
    double m_pSumTour = 0;
    TDateTime m_datPay;
    TObjectID m_typePayId;
    TpdTypePay *m_typePay = nullptr;
    // Zero in a new voucher, which means that no rate has been derived or entered yet, not that
    // the currencies are equal; equal currencies would have a rate of 1.
    double m_crossCourse = 0;
    int m_isPayed = 0;
    QString m_attachment;
    TObjectID m_flightTypeToID;
    TObjectID m_flightTypeFromID;
    TObjectID m_flightToID;
    TObjectID m_flightFromID;
    TDateTime m_datFlightTo;
    TDateTime m_datFlightFrom;
    TObjectID m_touristID;
    int m_isOnline = 0;
    QStringList m_xmlFile;
    // Derived from m_xmlFile and replaced whenever that text changes. It owns the parsed tree: the
    // pointer from XmlDocument is borrowed, must not be freed by the caller and must not be kept
    // across a change of the text.
    XmlDocumentPtr m_xml;
    // The agreement held for LineSogl. Since that method returns an object even when nothing is
    // stored, callers have to test the object's id, not the pointer, to learn whether an agreement
    // exists.
    TpdTourDopSogl *m_lineSogl = nullptr;
    TpdTourTouristList *m_linesTourist = nullptr;
    TpdTourTourList *m_linesTourGuide = nullptr;
    TpdFinPayList *m_pays = nullptr;
};

// Adds no data to the voucher, only its own way of copying. Declaring CopyFrom here would hide
// every base overload of that name, so the using line brings them back and calls with other
// argument types still compile.
class TpdTourOrder : public TpdTourVoucher
{
    Q_OBJECT
public:
    // The meta-object does not inherit constructors, so each subclass that is to be created
    // through newInstance needs its own Q_INVOKABLE constructor, even one that only passes the
    // owner on.
    Q_INVOKABLE explicit TpdTourOrder(TFWObject *owner = nullptr)
        : TpdTourVoucher(owner)
    { }
    using TpdTourVoucher::CopyFrom;
    // A new order from the source: in work, a new number, the copier's work date and name, the
    // tour lines copied; no tourists, payments or agreement. Saves the copy.
    void CopyFrom(TPDObject *source) override;
};

// Has the same fields and sums as a voucher. The one difference is the key by which its tourists
// are looked up.
class TpdTourDemand : public TpdTourVoucher
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourDemand(TFWObject *owner = nullptr)
        : TpdTourVoucher(owner)
    { }
    // Selects the links by DemandId where the base selects them by VoucherId. The method is
    // virtual, so code holding a plain TpdTourVoucher pointer to a booking request still gets the
    // right tourists.
    TpdTourTouristList *CreateTouristLines(TFWObject *owner) override;
};

class TpdTourVoucherList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourVoucherList(TFWObject *owner = nullptr)
        : TpdFlowDocCurList(owner)
    {
        // Sets the item class to the base voucher, not to the order or the booking request, so an
        // item created from it uses the voucher's own CopyFrom and CreateTouristLines.
        SetPDClass(&TpdTourVoucher::staticMetaObject);
    }
    // The vouchers a tourist is linked to.
    static TpdTourVoucherList *CreateByTouristID(TFWObject *owner, TObjectID touristId);
};

// Q_INTERFACES lists the interfaces that qobject_cast can find on this object. Without an entry
// there the cast returns null, even if the class inherits the interface in C++.
class TdmTourVoucher : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmTourVoucher(TDMSession *session);
    // The table and id column names are plain strings that must match the database; renaming the
    // class or its properties does not touch them.
    QString TableName() const override { return QStringLiteral("tour_voucher"); }
    QString IdFieldName() const override { return QStringLiteral("tour_voucher_id"); }
};

// The link of one tourist to one voucher or booking request.
class TpdVoucherTourist : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID VoucherId READ VoucherId WRITE SetVoucherId)
    Q_PROPERTY(TObjectID DemandId READ DemandId WRITE SetDemandId)
    Q_PROPERTY(TObjectID TouristID READ TouristID WRITE SetTouristID)
    Q_PROPERTY(TpdTourTourist *Tourist READ Tourist)
    Q_PROPERTY(TObjectID TourPriceId READ TourPriceId WRITE SetTourPriceId)
    Q_PROPERTY(TpdTourPrice *TourPrice READ TourPrice)
    Q_PROPERTY(TObjectID ScsSaleId READ ScsSaleId WRITE SetScsSaleId)
    Q_PROPERTY(int MainTourist READ MainTourist WRITE SetMainTourist)
public:
    Q_INVOKABLE explicit TpdVoucherTourist(TFWObject *owner = nullptr)
        : TPDObject(owner)
    { }
    // The two ids are separate columns because a link hangs on a voucher or on a booking request.
    // A link with the wrong one filled in is not found by the CreateTouristLines of its document.
    SCS_ID(VoucherId, m_voucherId)
    SCS_ID(DemandId, m_demandId)
    SCS_REF(Tourist, TpdTourTourist, m_tourist)
    SCS_REFN(TourPriceId, TourPrice, TpdTourPrice, m_tourPrice)
    SCS_ID(ScsSaleId, m_scsSaleId)
    SCS_INT(MainTourist, m_mainTourist)

private:
    TObjectID m_voucherId;
    TObjectID m_demandId;
    // The id behind the TouristID property. SCS_REF gets one name and the pointer field only, so
    // this field has to keep the pointer's name with Id added; SCS_REFN relies on the same
    // pairing.
    TObjectID m_touristId;
    TpdTourTourist *m_tourist = nullptr;
    TObjectID m_tourPriceId;
    TpdTourPrice *m_tourPrice = nullptr;
    // Only the id is held, with no object accessor as there is for the tourist and the price, so
    // code that needs the sale must load it by this id.
    TObjectID m_scsSaleId;
    int m_mainTourist = 0;
};

class TpdVoucherTouristList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdVoucherTouristList(TFWObject *owner = nullptr)
        : TPDList(owner)
    {
        // Items are the links, not the tourists; the person is reached through Tourist() of an
        // item.
        SetPDClass(&TpdVoucherTourist::staticMetaObject);
    }
};

// Reads and writes the links. The word order differs between the class name and the table name, so
// a search for one does not find the other.
class TdmTourTouristVoucher : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourTouristVoucher(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_voucher_tourist"); }
    QString IdFieldName() const override { return QStringLiteral("tour_voucher_tourist_id"); }
};

// The additional agreement of a voucher.
class TpdTourDopSogl : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString TxtDopSogl READ TxtDopSogl WRITE SetTxtDopSogl)
    Q_PROPERTY(TDateTime DatBso READ DatBso WRITE SetDatBso)
    Q_PROPERTY(QString Attachment READ Attachment WRITE SetAttachment)
    Q_PROPERTY(QString LocusContractus READ LocusContractus WRITE SetLocusContractus)
    Q_PROPERTY(QString TxtDopSoglEng READ TxtDopSoglEng WRITE SetTxtDopSoglEng)
public:
    Q_INVOKABLE explicit TpdTourDopSogl(TFWObject *owner = nullptr)
        : TpdFlowLineCur(owner)
    { }
    // Names the class of the document that the agreement belongs to. It is the base voucher in
    // every case, even when the agreement hangs on an order.
    const QMetaObject *DocClass() const override { return &TpdTourVoucher::staticMetaObject; }
    SCS_TEXT(TxtDopSogl, m_txtDopSogl)
    SCS_DATE(DatBso, m_datBso)
    SCS_TEXT(Attachment, m_attachment)
    SCS_TEXT(LocusContractus, m_locusContractus)
    SCS_TEXT(TxtDopSoglEng, m_txtDopSoglEng)

private:
    QString m_txtDopSogl;
    // The agreement's own date. RecalcCrossCourse works with the voucher's field of the same name,
    // not with this one.
    TDateTime m_datBso;
    QString m_attachment;
    QString m_locusContractus;
    QString m_txtDopSoglEng;
};

// Declares the line interface, where the voucher's class declares the document ones, so a
// qobject_cast tells the two kinds apart.
class TdmTourDopSogl : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmTourDopSogl(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_dop_sogl"); }
    QString IdFieldName() const override { return QStringLiteral("tour_dop_sogl_id"); }
};

// A payment for a service bound to one voucher.
class TpdTourPay : public TpdFinPay
{
    Q_OBJECT
    Q_PROPERTY(TObjectID VoucherId READ VoucherId WRITE SetVoucherId)
    Q_PROPERTY(TpdTourVoucher *Voucher READ Voucher)
public:
    Q_INVOKABLE explicit TpdTourPay(TFWObject *owner = nullptr)
        : TpdFinPay(owner)
    { }
    SCS_REFN(VoucherId, Voucher, TpdTourVoucher, m_voucher)

private:
    // Ties the payment to its voucher; the rest of the payment comes from TpdFinPay.
    TObjectID m_voucherId;
    TpdTourVoucher *m_voucher = nullptr;
};

// Overrides neither TableName nor IdFieldName, unlike the other Tdm classes here, so both come
// from TdmFinPay.
class TdmTourPay : public TdmFinPay
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmTourPay(TDMSession *session);
};
