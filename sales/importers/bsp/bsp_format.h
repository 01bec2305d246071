// The records of the BSP HOT settlement file: fixed-position lines of 136 characters, each
// record kind a class of its own, each field rendered by one of five field classes.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>
#include <QStringView>

class TLogStream;

// The width of every line of the file.
constexpr int BspLineWidth = 136;

// A field's place in the line: first column (counted from 1), width and the name the log uses.
struct TBspField
{
    int col;
    int width;
    const char *name;
};

// Text: cut to its width and padded with blanks on the right; width 0 keeps the value as it is
// (dates and times, which have their own length).
class TStringBsp
{
public:
    TStringBsp(const QString &value, int width) : m_value(value), m_width(width) { }
    QString Render() const;

private:
    QString m_value;
    int m_width;
};

// A whole number padded on the left with "0"; a value with more digits than the width does not
// fit and is refused by the record.
class TFloatBsp
{
public:
    TFloatBsp(double value, int width) : m_value(value), m_width(width) { }
    bool Fits() const;
    QString Render() const;
    // The columns as a number; text that is not one reads 0.
    static double Read(QStringView text, bool *ok = nullptr);

private:
    double m_value;
    int m_width;
};

// A signed amount: rounded half away from zero to the currency's digits, its absolute value in
// minor units padded with "0", the last digit replaced by the sign character ("{", "A"-"I" for 0
// or more, "}", "J"-"R" below 0).
class TCurrencyBsp
{
public:
    TCurrencyBsp(double value, int width, int digits) : m_value(value), m_width(width), m_digits(digits) { }
    bool Fits() const;
    QString Render() const;
    // The amount in minor units with its sign; blank or unreadable text reads 0.
    static qint64 Read(QStringView text);

private:
    QString digitsText() const;
    double m_value;
    int m_width;
    int m_digits;
};

// A percentage: the value times 100 as five digits (9.5 % is 00950); read back as that number.
class TProcBsp
{
public:
    explicit TProcBsp(double percent, int width = 5) : m_value(percent), m_width(width) { }
    bool Fits() const;
    QString Render() const;
    static int Read(QStringView text);

private:
    double m_value;
    int m_width;
};

// A currency type: the three-letter code followed by the number of decimals ("USD2").
class TCurBsp
{
public:
    TCurBsp(const QString &code, int digits) : m_code(code), m_digits(digits) { }
    QString Render() const;
    static QString Read(QStringView text) { return text.trimmed().toString(); }

private:
    QString m_code;
    int m_digits;
};

// "JAN" to "DEC" of a month 1 to 12.
QString BspMonthName(int month);

// One record line. Read: the line as stored, columns past its end read as blanks. Written: a
// line of blanks with the record identifier and message number, filled field by field; a value
// that does not fit its field is refused and named in Refused().
class TBSPLine
{
public:
    // A line read from a file.
    explicit TBSPLine(const QString &line) : m_line(line) { }
    // A new record of the id ("BKS24").
    explicit TBSPLine(const char *recordId);
    virtual ~TBSPLine() = default;

    // The line of the record.
    virtual QString Render() const { return m_line; }
    // Columns 1-3 followed by 12-13.
    QString RecordId() const { return RecordIdOf(m_line); }
    static QString RecordIdOf(QStringView line);

    // Reading.
    QString Text(TBspField f) const;
    QString Trimmed(TBspField f) const { return Text(f).trimmed(); }
    qint64 Amount(TBspField f) const { return TCurrencyBsp::Read(Text(f)); }
    double Number(TBspField f, bool *ok = nullptr) const { return TFloatBsp::Read(Text(f), ok); }
    int Percent(TBspField f) const { return TProcBsp::Read(Text(f)); }
    // A "yymmdd" date; a field that is not one logs "Неверный формат даты в <record>.<field>"
    // and fails with "Неверный формат.".
    TDateTime Date(TBspField f, TLogStream *log) const;
    // A "ddmmm" date in the year of the reference date; blank is no date (0). A field that is
    // not one logs "Неверный формат для поля дата ddmmm." and fails the same way.
    TDateTime DayMonth(TBspField f, TDateTime reference, TLogStream *log) const;
    // A number read by the importer; not one logs "Неверный формат double в <record>.<field>".
    double CheckedNumber(TBspField f, TLogStream *log) const;

    // Writing.
    void SetText(TBspField f, const QString &v);
    void SetNumber(TBspField f, double v);
    void SetAmount(TBspField f, double v, int digits);
    void SetPercent(TBspField f, double v);
    void SetCurrency(TBspField f, const QString &code, int digits);
    void SetDate(TBspField f, TDateTime v);
    // Blanks for no date.
    void SetDayMonth(TBspField f, TDateTime v);
    void SetTime(TBspField f, TDateTime v);
    // "<record>.<field>" of the values that did not fit.
    const QStringList &Refused() const { return m_refused; }
    // The sequence number in columns 4-11.
    void SetSequence(int number);

protected:
    void put(TBspField f, const QString &rendered);
    void refuse(TBspField f);
    template<class Field>
    void putFitting(TBspField f, const Field &field);
    QString fieldName(TBspField f) const;
    QString m_line;
    QStringList m_refused;
};

// A transaction record: date of issue, transaction number, document number, check digit.
class TBSPLineTransaction : public TBSPLine
{
public:
    static constexpr TBspField DAIS {14, 6, "DAIS"}, TRNN {20, 6, "TRNN"}, TDNR {26, 15, "TDNR"}, CDGT {41, 1, "CDGT"};
    using TBSPLine::TBSPLine;
    // The airline code cut or padded to 3 characters, then the ticket number.
    void SetTransaction(TDateTime dateOfIssue, qint64 transaction, const QString &kodAvia, const QString &ticket,
                        int checkDigit);
    qint64 TransactionNumber() const { return qint64(Number(TRNN)); }
    QString DocumentNumber() const { return Trimmed(TDNR); }
};

#define BSP_RECORD(Class, Base, Id)                                                                                    \
    static constexpr const char *RecordName = Id;                                                                      \
    Class() : Base(Id) { }                                                                                             \
    explicit Class(const QString &line) : Base(line) { }

class TBFH01 : public TBSPLine
{
public:
    static constexpr TBspField BSPI {14, 3, "BSPI"}, TACN {17, 5, "TACN"}, REVN {22, 3, "REVN"}, TPST {25, 4, "TPST"},
                               PRDA {29, 6, "PRDA"}, TIME {35, 4, "TIME"};
    BSP_RECORD(TBFH01, TBSPLine, "BFH01")
};
class TBCH02 : public TBSPLine
{
public:
    static constexpr TBspField PRCI {17, 1, "PRCI"}, BAED {18, 6, "BAED"};
    BSP_RECORD(TBCH02, TBSPLine, "BCH02")
};
class TBOH03 : public TBSPLine
{
public:
    static constexpr TBspField AGTN {14, 8, "AGTN"}, RMED {22, 6, "RMED"}, CUTP {51, 4, "CUTP"};
    BSP_RECORD(TBOH03, TBSPLine, "BOH03")
};
class TBKT06 : public TBSPLine
{
public:
    static constexpr TBspField TRNN {20, 6, "TRNN"}, NRID {46, 3, "NRID"}, TRNF {49, 1, "TRNF"}, TACN {51, 5, "TACN"},
                               ISOC {101, 4, "ISOC"};
    BSP_RECORD(TBKT06, TBSPLine, "BKT06")
};
class TBKS24 : public TBSPLineTransaction
{
public:
    static constexpr TBspField CPUI {58, 4, "CPUI"}, CJCP {62, 3, "CJCP"}, AGTN {65, 8, "AGTN"}, TOUR {78, 15, "TOUR"},
                               TRNC {93, 4, "TRNC"}, ORIN {97, 14, "ORIN"}, PNRR {115, 13, "PNRR"};
    BSP_RECORD(TBKS24, TBSPLineTransaction, "BKS24")
};
class TBRU25 : public TBSPLineTransaction
{
public:
    static constexpr TBspField CPNR {42, 16, "CPNR"};
    BSP_RECORD(TBRU25, TBSPLineTransaction, "BRU25")
};
class TBKS30 : public TBSPLineTransaction
{
public:
    static constexpr TBspField COBL {42, 11, "COBL"}, NTFA {53, 11, "NTFA"}, TMFT1 {65, 8, "TMFT1"},
                               TMFA1 {73, 11, "TMFA1"}, TMFT2 {84, 8, "TMFT2"}, TMFA2 {92, 11, "TMFA2"},
                               TDAM {103, 11, "TDAM"}, MNAM {114, 11, "MNAM"}, CUTP {130, 4, "CUTP"};
    BSP_RECORD(TBKS30, TBSPLineTransaction, "BKS30")
};
class TBKS39 : public TBSPLineTransaction
{
public:
    static constexpr TBspField CORT {51, 5, "CORT"}, COAM {56, 11, "COAM"}, SPRT {73, 5, "SPRT"},
                               EFRT {89, 5, "EFRT"}, EFCO {94, 11, "EFCO"}, CUTP {130, 4, "CUTP"};
    BSP_RECORD(TBKS39, TBSPLineTransaction, "BKS39")
};
class TBKS45 : public TBSPLineTransaction
{
public:
    static constexpr TBspField RCPI {108, 4, "RCPI"};
    BSP_RECORD(TBKS45, TBSPLineTransaction, "BKS45")
};
class TBKS46 : public TBSPLineTransaction
{
public:
    static constexpr TBspField ORIN {42, 32, "ORIN"}, ENRS {74, 58, "ENRS"};
    BSP_RECORD(TBKS46, TBSPLineTransaction, "BKS46")
};
class TBKI63 : public TBSPLineTransaction
{
public:
    static constexpr TBspField SEGI {42, 1, "SEGI"}, STPO {43, 1, "STPO"}, NBDA {44, 5, "NBDA"}, NADA {49, 5, "NADA"},
                               ORAC {61, 5, "ORAC"}, DSTC {66, 5, "DSTC"}, CARR {71, 4, "CARR"}, FTNR {76, 5, "FTNR"},
                               RBKD {81, 2, "RBKD"}, FTDA {83, 5, "FTDA"}, FTDA2 {89, 5, "FTDA2"}, FBST {97, 2, "FBST"},
                               FBAL {99, 3, "FBAL"}, FBTD {103, 15, "FBTD"};
    BSP_RECORD(TBKI63, TBSPLineTransaction, "BKI63")
};
class TBAR64 : public TBSPLineTransaction
{
public:
    static constexpr TBspField FARE {42, 11, "FARE"}, EQFR {54, 11, "EQFR"}, CUTP1 {129, 4, "CUTP1"},
                               CUTP2 {133, 4, "CUTP2"};
    BSP_RECORD(TBAR64, TBSPLineTransaction, "BAR64")
};
class TBAR65 : public TBSPLineTransaction
{
public:
    static constexpr TBspField PXNM {42, 49, "PXNM"};
    BSP_RECORD(TBAR65, TBSPLineTransaction, "BAR65")
};
class TBAR66 : public TBSPLineTransaction
{
public:
    static constexpr TBspField FPSN {42, 1, "FPSN"}, FPIN {43, 50, "FPIN"};
    BSP_RECORD(TBAR66, TBSPLineTransaction, "BAR66")
};
class TBKF81 : public TBSPLineTransaction
{
public:
    static constexpr TBspField FRCS {44, 1, "FRCS"}, FRCA {45, 87, "FRCA"};
    BSP_RECORD(TBKF81, TBSPLineTransaction, "BKF81")
};
// The form of payment carries no document number: only date and transaction number.
class TBKP84 : public TBSPLine
{
public:
    static constexpr TBspField DAIS {14, 6, "DAIS"}, TRNN {20, 6, "TRNN"}, FPTP {26, 10, "FPTP"},
                               FPAM {36, 11, "FPAM"}, FPAC {47, 19, "FPAC"}, REMT {112, 11, "REMT"},
                               TRNC {123, 4, "TRNC"}, CUTP {130, 4, "CUTP"};
    BSP_RECORD(TBKP84, TBSPLine, "BKP84")
};
class TBRU86 : public TBSPLineTransaction
{
public:
    static constexpr TBspField EXWT {42, 10, "EXWT"}, EXRT {52, 11, "EXRT"};
    BSP_RECORD(TBRU86, TBSPLineTransaction, "BRU86")
};
// The office subtotals and totals share their layout.
class TBspTotalsLine : public TBSPLine
{
public:
    static constexpr TBspField AGTN {14, 8, "AGTN"}, RMED {22, 6, "RMED"}, GROS {35, 15, "GROS"},
                               TREM {50, 15, "TREM"}, TCOM {65, 15, "TCOM"}, TTMF {80, 15, "TTMF"},
                               CUTP {130, 4, "CUTP"};
    using TBSPLine::TBSPLine;
};
class TBOT93 : public TBspTotalsLine
{
public:
    static constexpr TBspField TRNC {110, 4, "TRNC"};
    BSP_RECORD(TBOT93, TBspTotalsLine, "BOT93")
};
class TBOT94 : public TBspTotalsLine
{
public:
    BSP_RECORD(TBOT94, TBspTotalsLine, "BOT94")
};
class TBCT95 : public TBSPLine
{
public:
    static constexpr TBspField BCNM {14, 3, "BCNM"}, PRCI {17, 1, "PRCI"}, OFCC {25, 5, "OFCC"},
                               GROS {30, 15, "GROS"}, TREM {45, 15, "TREM"}, TCOM {60, 15, "TCOM"},
                               TTMF {75, 15, "TTMF"}, CUTP {130, 4, "CUTP"};
    BSP_RECORD(TBCT95, TBSPLine, "BCT95")
};
class TBFT99 : public TBSPLine
{
public:
    static constexpr TBspField BSPI {14, 3, "BSPI"}, OFCC {24, 5, "OFCC"}, GROS {29, 15, "GROS"},
                               TREM {44, 15, "TREM"}, TCOM {59, 15, "TCOM"}, TTMF {74, 15, "TTMF"},
                               CUTP {130, 4, "CUTP"};
    BSP_RECORD(TBFT99, TBSPLine, "BFT99")
};

#undef BSP_RECORD
