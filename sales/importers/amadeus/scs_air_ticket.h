// The Amadeus AIR reader: the records of an AIR interface file (";"-separated fields at fixed
// positions) and the ticket sales built from them, one per passenger, with coupons, tax boxes,
// tax breakdown, payment, source text, a conjunction sale when the segments overflow a blank,
// the issuing sale's coupons on a refund and payment coupons for a miscellaneous document.
#pragma once

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <QList>
#include <QString>

class TDMSession;
class TpdSale;
class TpdSaleSP;

// --- field reading -------------------------------------------------------------------------------

// The characters of the line from the 1-based position, at most width of them, ending before the
// first ";"; empty beyond the end of the line.
QString AirField(const QString &line, int pos, int width);
// False only when the character at the position is ";" (a position at or after the last
// character counts as present).
bool HasField(const QString &line, int pos);
// The position just after the first ";" at or after pos; the line's length + 1 without one.
int SkipField(const QString &line, int pos);

// The conversions of the fields (integers and numbers: TicketFieldInteger, TicketFieldNumber).
// Only the digits and "." of the text, read as a number.
double AirDigitsNumber(const QString &text);
// yymmdd; 0 when not a date.
TDateTime AirDateYmd(const QString &text);
// hhmm on the date; the date itself when the time does not read.
TDateTime AirTime(const QString &text, TDateTime date);
// The characters before the first digit or ".".
QString AirLetters(const QString &text);

// --- the records ---------------------------------------------------------------------------------

struct TBLK
{
    QString Version, DocType;
};
struct TAMD
{
    QString RecordLocator;
};
struct TA_SEG
{
    QString Name, A1, A2;
};
struct TC_SEG
{
    QString AgentSign, FareKind;
};
struct TD_SEG
{
    QString Date1, Date2, Date3;
};
struct TG_SEG
{
    QString Isi, OrDest;
};
struct TH_SEG
{
    QString Stopover, FromCode, FromName, ToCode, ToName, Carrier, FlightNo, Class1, Class2, DepDate, DepTime,
        ArrTime, ArrDate, Status, Baggage, Terminal, Last;
};
// The fare of the K line and the second and third fares of the KN and KS lines.
struct TK_SEG
{
    QString FareCur, FareAmount, EquivCur, EquivAmount, TotalCur, TotalAmount, Rate;
};
using TKN_SEG = TK_SEG;
using TKS_SEG = TK_SEG;
struct TRFD_SEG
{
    QString F1, F2, F3, Currency, F5, F6, FareUsed, F8, F9, Penalty, F11, F12, F13, F14, TotalRefund;
};
// One tax item of the KFT, KNT, KST and KRF lines.
struct TTAXFLD
{
    QString Status, Currency, Amount, Code, Nature;
};
struct TKRF_SEG
{
    QString Mark;
    QList<TTAXFLD> Items;
};
struct TKFTF_SEG
{
    QList<TTAXFLD> Items;
};
using TKNT_SEG = TKFTF_SEG;
using TKST_SEG = TKFTF_SEG;
// One tax box of the TAX line.
struct TTAXBOX
{
    QString Currency, Amount, Code;
};
struct TTAX_SEG
{
    QList<TTAXBOX> Items;
};
struct TFAREBASIS
{
    QString B1, B2, B3;
};
struct TM_SEG
{
    QList<TFAREBASIS> Items;
};
struct TVALIDITY
{
    QString NotBefore, NotAfter;
};
struct TO_SEG
{
    QList<TVALIDITY> Items;
};
struct TI_SEG
{
    QString Name;
};
struct TT_SEG
{
    QString Kind, Airline, Number, Suffix, Rest;
};
struct TTMC_SEG
{
    QString Kind, Airline, Number, Exchange, Rest;
};
// The one-text records: endorsement FE, commission FM, exchange FO, form of payment FP, tour
// code FT, document commission MFM and document form of payment MFP.
struct TTEXT_SEG
{
    QString Text;
};
using TQ_SEG = TTEXT_SEG;
using TFE_SEG = TTEXT_SEG;
using TFM_SEG = TTEXT_SEG;
using TFO_SEG = TTEXT_SEG;
using TFP_SEG = TTEXT_SEG;
using TFT_SEG = TTEXT_SEG;
using TMFM_SEG = TTEXT_SEG;
using TMFP_SEG = TTEXT_SEG;
struct TTFD_SEG
{
    QString T1, T2, T3, T4, T5, Sign, Amount;
    // The index of its passenger, from 0.
    int Passenger = 0;
};
struct TMCO_SEG
{
    QString M1, M2, Carrier, M4, M5, M6, M7, M8, M9, Recipient, IssueDate, M12, Endorsement, Remarks, M15, M16,
        Itinerary, M18, FareCur, FareAmount, M21, EquivCur, EquivAmount, M29, M30, TotalCur, TotalAmount, Rate, M34,
        M35, M36, M37, M38;
};

class TAirBlank : public TTicketBlank
{
public:
    // The most segments a file is read with.
    static constexpr int MaxSegments = 8;
    // The most passengers a file may name.
    static constexpr int MaxPassengers = 99;

    TAirBlank() = default;

    // Walks the lines from the first and fills the records; fails on a missing mandatory record.
    void ReadRecords();

    // 1 issue, 2 refund.
    int Kind = 1;
    // A miscellaneous document (an MCO type without an airline record).
    bool IsMco = false;
    bool HasKN = false, HasKS = false, HasKNT = false, HasKST = false;

    TBLK BLK;
    TAMD AMD;
    TA_SEG A;
    TC_SEG C;
    TD_SEG D;
    TG_SEG G;
    QList<TH_SEG> H;
    TK_SEG K;
    TKN_SEG KN;
    TKS_SEG KS;
    TRFD_SEG RFD;
    TKRF_SEG KRF;
    TKNT_SEG KNT;
    TKST_SEG KST;
    TKFTF_SEG KFT;
    TTAX_SEG TAX;
    TM_SEG M;
    TO_SEG O;
    TQ_SEG Q;
    TMCO_SEG MCO;
    QList<TI_SEG> I;
    QList<TT_SEG> T;
    QList<TTMC_SEG> TMC;
    QList<TTFD_SEG> TFD;
    QList<TFE_SEG> FE;
    QList<TFM_SEG> FM;
    QList<TFO_SEG> FO;
    QList<TFP_SEG> FP;
    QList<TFT_SEG> FT;
    QList<TMFM_SEG> MFM;
    QList<TMFP_SEG> MFP;

    // Builds and saves the sales of the file (the given text, else the file read whole) on the
    // session; nothing is committed. reportId (with a text: the web exchange) puts the sales into
    // that cashier's report "sent for payment" and skips an already loaded passenger silently.
    // lastSaleId receives the last sale saved; a fiscal-check line id gets that sale. Every refusal
    // is an exception.
    bool LoadToSale(const TTicketNotFoundFunc &onNotFound, TDMSession *session, TObjectID reportId, const QString &text,
                    bool chooser, TObjectID &lastSaleId, TObjectID finCheckLineId, const QString &fileName);

    // Coupons of the sale from the segments: the blank's count (the larger with the segments
    // for an MCO form); for a conjunction blank those after the main blank's.
    void AddCoupons(TpdSale *sale, bool mcoForm, bool conjunction);
    // A payment coupon and void ones for a miscellaneous document.
    void AddMcoCoupons(TpdSale *sale);
    // The conjunction sale of the main sale of a passenger, with its coupons.
    void AddConjunctionSale(TpdSale *main, int passenger);

private:
    int m_cursor = 0;
    TDMSession *m_session = nullptr;
    TTicketLookupCache m_lookups;

    const QString &line() const { return Lines.at(m_cursor); }
    bool find(const QString &prefix, int pos = 1);
    void readBLK();
    void readAMD();
    void readH();
    void readFare(TK_SEG &fare, bool second);
    void readRFD();
    QList<TTAXFLD> readTaxItems(int start, bool krf);
    void readTAX();
    void readM();
    void readO();
    void readTFD(int passenger);
    void readMCO();
    bool is205() const { return BLK.Version == QLatin1String("205"); }
    TTEXT_SEG readText(int pos, int width);

    void fillFare(TpdSale *sale, const TK_SEG &fare, bool compareCurrencies);
    void addTaxBox(TpdSale *sale, const QString &code, const QString &currency, double sum, bool &paid);
    void addTaxDetail(TpdSale *sale, const TTAXFLD &item, bool byStatus);
    void loadPassenger(TpdSale *sale, TpdSale *templ, int k, const QString &text, TObjectID reportId, bool &mcoForm,
                       TObjectID finCheckLineId, const QString &fileName, bool &skipped, QString &ticketKey);
    void copyRefundCoupons(TpdSale *sale);
};

// The commission text: with "A" an amount (PsumCom, Com 0), else a percentage (Com).
void SetCommission(TpdSale *sale, const QString &text);

// The reader of the AIR feed for the file step: a TAirBlank loading the path on the session.
TFeedReader AirFeedReader(TDMSession *session, const TTicketNotFoundFunc &onNotFound);
