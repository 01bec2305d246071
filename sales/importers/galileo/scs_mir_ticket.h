// The Galileo MIR reader: the five header lines and the sections of a MIR file (fixed columns),
// and the ticket sales built from them, one per passenger, with taxes, payment, coupons, the
// fare calculation and the conjunction sales of a ticket that runs over several blanks.
#pragma once

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <QList>
#include <QString>

#include <memory>

class TDMSession;
class TpdSale;

// The cut of a line: 1-based column, width; empty beyond the end (the line taken as at most 255
// characters).
QString MirField(const QString &line, int column, int width);
// The conversions of the fields (all on the trimmed text).
// The digits divided by 10 once per implied decimal.
double MirImpliedAmount(const QString &text, int decimals);
// Day, month letters and two-digit year ("05MAR24"); 0 when not a date.
TDateTime MirDate(const QString &text);
// Hours and minutes ("1040", " 535A", " 900P") on the date; the bare date when not a time.
TDateTime MirTime(const QString &text, TDateTime date);

struct TMirSeg
{
    virtual ~TMirSeg() = default;
};

struct THEADERSeg1 : TMirSeg
{
    QString Identifier, AirlineCode;
};
struct THEADERSeg2 : TMirSeg
{
    QString RecordLocator, IssueDate;
};
struct THEADERSeg3 : TMirSeg
{
    QString FareCurrency, FareAmount, FareDecimals, TourCode;
};
struct THEADERSeg4 : TMirSeg
{
    QString ETicketMark, ConjunctionMark;
};
struct THEADERSeg5 : TMirSeg
{
    QString Fields[16];
};
struct TA02 : TMirSeg
{
    QString PassengerName, TicketNumber, FareKey, ExchangeKey;
    // The passenger's second line, when it has one.
    QString SecondLine;
};
struct TA04 : TMirSeg
{
    QString SegmentNo, Carrier, FlightNo, ServiceClass, SegmentStatus, DepartureDate, DepartureTime, OriginCode,
        DestinationCode, StopoverMark, BaggageAllowance, DepartureTerminal;
};
using TA05 = TA04;
struct TA07 : TMirSeg
{
    QString FareKey, BaseCurrency, BaseAmount, TotalCurrency, TotalAmount, EquivAmount, TaxCurrency;
    QString TaxMark[3], TaxAmount[3], TaxCode[3];
    // The twenty amount and code pairs of the "IT:" line.
    QString ItAmount[20], ItCode[20];
    bool HasIt = false;
};
struct TA08 : TMirSeg
{
    QString FareKey, SegmentNo, FareBasis, NotValidBefore, NotValidAfter, Endorsement1, Endorsement2;
};
struct TA09 : TMirSeg
{
    QString FareKey, FareCalc[5];
};
struct TA10 : TMirSeg
{
    QString ExchangeKey, Line;
    QString TiText;
    QString PaidAmount[5], PaidCode[5];
};
struct TA11 : TMirSeg
{
    QString PaymentCode, PaymentAmount;
    bool Found = false;
};
struct TA12 : TMirSeg
{
};
struct TA14 : TMirSeg
{
    QString RemarkText;
};
struct TA14VL : TMirSeg
{
    QString VendorCode, VendorLocator;
};

// A list of section records owning them, typed by index.
template<typename T>
class TMirSegList
{
public:
    int Count() const { return int(m_items.size()); }
    T *Items(int index) const { return m_items.at(index).get(); }
    T *Add()
    {
        m_items.push_back(std::make_unique<T>());
        return m_items.back().get();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};
using TA02_SEGList = TMirSegList<TA02>;
using TA04_SEGList = TMirSegList<TA04>;
using TA05_SEGList = TMirSegList<TA05>;
using TA07_SEGList = TMirSegList<TA07>;
using TA08_SEGList = TMirSegList<TA08>;
using TA09_SEGList = TMirSegList<TA09>;
using TA10_SEGList = TMirSegList<TA10>;
using TA14_SEGList = TMirSegList<TA14>;
using TA14VL_SEGList = TMirSegList<TA14VL>;

class TMirBlank : public TTicketBlank
{
public:
    explicit TMirBlank(const TTicketNotFoundFunc &onNotFound = TTicketNotFoundFunc()) { OnNotFound = onNotFound; }

    int Current = 0;
    THEADERSeg1 Header1;
    THEADERSeg2 Header2;
    THEADERSeg3 Header3;
    THEADERSeg4 Header4;
    THEADERSeg5 Header5;
    TA02_SEGList A02;
    TA04_SEGList A04;
    TA05_SEGList A05;
    TA07_SEGList A07;
    TA08_SEGList A08;
    TA09_SEGList A09;
    TA10_SEGList A10;
    TA14_SEGList A14;
    TA14VL_SEGList A14VL;
    TA11 A11;
    TA12 A12;

    // Fills the records from the lines; fails when the file is not a MIR file.
    void ParseSections();
    // Moves forward to the next line beginning with the code; false (staying) when none does.
    bool FindSection(const QString &code);
    // The record of the key: the last with it, else the first, else an empty one.
    TA07 *FindFare(const QString &key);
    TA08 *FindFareBasis(const QString &key);
    TA09 *FindFareCalc(const QString &key);
    TA10 *FindExchange(const QString &key);

    // Loads the file and stores its sales on the session (nothing committed); lastSaleId gets the
    // first passenger's sale. Every failure is an exception.
    bool LoadMirFile(TDMSession *session, TObjectID &lastSaleId, const QString &fileName);
    void AddMirCoupons(TDMSession *session, TpdSale *sale, const QString &fareKey, int first);
    void AddMirConjunction(TDMSession *session, TpdSale *first, const QString &fareKey, int firstSegment);

private:
    QString line(int index) const;
    template<typename T>
    T *findByKey(TMirSegList<T> &list, const QString &key, QString T::*field, std::unique_ptr<T> &empty);
    void applyRemarks(TDMSession *session, TpdSale *sale, int p);
    TTicketLookupCache m_lookups;
    std::unique_ptr<TA07> m_emptyFare;
    std::unique_ptr<TA08> m_emptyBasis;
    std::unique_ptr<TA09> m_emptyCalc;
    std::unique_ptr<TA10> m_emptyExchange;
};

// The reader of the MIR feed for the file step.
TFeedReader MirFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound);
