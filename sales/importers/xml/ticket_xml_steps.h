// What the XML ticket readers and the ticket XML export share: the text forms of coupon dates,
// the load log of the current file, the additions to the books (airports, carriers, classes,
// tax types), the tax and tax-breakdown rows, the split of a conjunction ticket and the steps
// that finish a new sale before it is stored for the last time.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

#include <flow/exchange/flow_web_xml.h>

#include <core/base/fw_xml.h>

class TDMSession;
class TPDObject;
class TpdSale;
class TpdSaleDetail;

// The coupon types and ticket statuses the readers set, by index.
constexpr int CouponVoid = 0, CouponFlight = 1, CouponRefund = 4;
constexpr int TicketLoaded = 0, TicketLoadedLogged = 1, TicketPrinted = 2, TicketPrintedLogged = 3;

// The program's short date format ("dd.MM.yyyy" unless the client sets another at start-up).
QString &TicketShortDateFormat();

// "05MAR" with the English upper-case month letters whatever the locale; five blanks for a
// date of 0 or less.
QString FormatTicketDate(TDateTime date);
// "1430"; four blanks for a value of 0 or less.
QString FormatTicketTime(TDateTime time);
// The date of "05MAR" in the reference date's year (no rollover); 0 for an empty text, and 0
// with the message "Неверный формат для поля дата ddmmm." shown for one that is no such date.
TDateTime ParseDayMonth(const QString &text, TDateTime reference);

// The load log: the messages of the current file, one a line.
QString &TicketLoadLog();
// A user message "Загрузка билетов" of the kind (0 notice, 1 problem) to the user's group, and
// the text appended to the load log.
void AddLoadMessage(TDMSession *session, const QString &text, int kind);

// Marks the row modified and stores it.
void SaveTicketRow(TPDObject *row);
// The day fraction of a "1430" time: characters 1-2 and 3-4 as hours and minutes; 00:00 for an
// empty or unreadable text.
double TicketTimeFraction(const QString &text);
// A not-valid-after date that lies before the not-valid-before date moves one year on.
void FixValidityYear(TpdSaleDetail *coupon);
// The currency of the code, 0 when none has it.
TObjectID TicketCurrencyId(TDMSession *session, const QString &code);
// The payment code a form of payment names: "CC", then "INVOICE" as "IN", then "CASH" as "CA",
// a later match winning; empty for none.
QString TicketPayCode(const QString &formOfPayment);
// One stored payment of the whole total in the payment currency with that pay type's code,
// which also becomes the sale's payment text; nothing for an empty code.
void AddTotalPayment(TDMSession *session, TpdSale *sale, const QString &code);

// One stored tax row of the sale; a missing tax type is added.
void AddImportedTax(TDMSession *session, TpdSale *sale, const QString &taxCode, double amount, double amountFare,
                    const QString &currencyCode);
// One stored tax-breakdown row of the sale; a missing tax type is added.
void AddImportedTaxDetail(TDMSession *session, TpdSale *sale, const QString &taxCode, int couponNumber, double rate,
                          double amountFare, double amount, const QString &fareCurrencyCode, const QString &currencyCode);

// The airport of the code, else the first of the name, else a new one of both; 0 for an
// empty code.
TObjectID FindOrAddAirport(TDMSession *session, const QString &code, const QString &name);
// The carrier code to store; a missing carrier becomes an organisation (load message).
QString FindOrAddCarrier(TDMSession *session, const QString &code, TpdSaleDetail *coupon);
// The class letter to store; a missing class is added (load message).
QString FindOrAddClass(TDMSession *session, const QString &code, TpdSaleDetail *coupon);

// The reservation system whose process rules a sale is matched with.
enum class TTicketGds { Sabre, Amadeus, Sirena, Galileo, Gabriel };

// The steps that finish a new sale; a reader runs those it needs, in its own order.
enum class TFinishStep { TaxSums, BlankType, Operation, Process, Duplicate, Responsible, ChangeLog, Source, Balloon };
// How a step reports what it did not find: raised, written as a problem load message (the
// result false), or shown to the user.
enum class TFinishReport { Raise, LoadMessage, Show };

struct TTicketFinish
{
    QList<TFinishStep> Steps;
    TTicketGds Gds = TTicketGds::Amadeus;
    // Operation type code of the Operation step.
    int OperationCode = 1;
    // The Blank type step looks for paper blanks whatever the sale's flag.
    bool PaperBlank = false;
    TFinishReport BlankReport = TFinishReport::Show;
    TFinishReport ProcessReport = TFinishReport::Raise;
    // Appended to "Бизнес процесс не найден АК <code>\r\n".
    QString ProcessDetail;
    // A duplicate is written as a problem load message before it is raised.
    bool LogDuplicate = false;
    // The Source step's text.
    QString SourceText;
};

// Runs the steps in order; false when a step reported its problem as a load message.
bool FinishImportedSale(TDMSession *session, TpdSale *sale, const TTicketFinish &finish);
// "Билет <code> <number> <operation> уже загружен!".
QString TicketLoadedText(TpdSale *sale);

// Moves the coupons beyond the blank's coupon count to a new conjunction sale, filled up with
// void coupons; fails with "Бизнес-процесс не найден" when no process fits it.
void SplitConjunctionTicket(TDMSession *session, TpdSale *sale);

// The bytes of a ticket file, refused above the size of SCS_TICKET_FILE_MAX_MB.
QByteArray ReadTicketXmlFile(TDMSession *session, const QString &fileName);
// The parsed document (no network, entities or DTD); a text that does not parse fails with
// "Файл <name> не является XML-файлом" and the parser's reason.
XmlDocumentPtr ParseTicketXml(const QByteArray &text, const QString &fileName);
// The first child element of that name, none when there is none.
xmlNodePtr XmlChildNamed(xmlNodePtr node, const QString &name);

// Fails with "Неверное значение элемента <element>: "<value>"".
[[noreturn]] void RefuseTicketValue(const QString &element, const QString &value);
// The text with blanks removed read as a number ("." or ","), 0 when it is none.
double TicketNumber(const QString &text);

// Sets "." as the decimal separator for the scope and gives the old one back after.
class TDotSeparatorScope
{
public:
    TDotSeparatorScope();
    ~TDotSeparatorScope();
    TDotSeparatorScope(const TDotSeparatorScope &) = delete;
    TDotSeparatorScope &operator=(const TDotSeparatorScope &) = delete;

private:
    QString m_saved;
};
