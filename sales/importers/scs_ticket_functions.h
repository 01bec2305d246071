// The routines the ticket readers, the loaded-tickets window and the cashier's report windows
// share: the fare calculation and the tax breakdown of a sale, annulment, the cashier-report
// checks, the loader error log, ticket owners, source texts, validators, card payments, the MCO
// fold, and the file step of every feed.
#pragma once

#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>

#include <QString>

#include <functional>

class TpdSale;

// The reason a paid ticket is annulled: true with the text when the user confirmed. Set by the
// client (a one-value dialog); unset, no reason is given.
using TScsAnnulReasonHook = std::function<bool(const QString &prompt, QString &reason)>;
TScsAnnulReasonHook &ScsAnnulReason();

// --- fare calculation and tax breakdown ----------------------------------------------------------

// The tokens of a fare-calculation text; each removes what it read and trims the rest. An empty
// text gives an empty token and stays as it is.
QString FareCalcCityToken(QString &text);
QString FareCalcCarrierToken(QString &text, const QString &carrier);
// The amount after a leading "Q"; empty when the text does not begin with Q.
QString FareCalcQToken(QString &text);
QString FareCalcAmountToken(QString &text);
// "D <city><city>...<amount>": the two cities and the amount; false when the text holds none.
bool FareCalcDToken(QString &text, QString &city1, QString &city2, QString &amount);
// Removes the first "/-".
void FareCalcSurfaceMark(QString &text);

// TotalFC and ROE from ProreitInfo, and the "farecalculations" rows of the sale's source XML (and
// of its conjunction sales'), saved with the sales.
void ParseFareCalc(TpdSale *sale);
// The tax breakdown anew from the tax boxes and the XT part of the fare calculation.
void BuildTaxDetails(TDMSession *session, TpdSale *sale, bool keepSums);
// Tax boxes from the breakdown: every detail, or two and a third summing the rest.
void BuildTaxBoxes(TDMSession *session, TpdSale *sale, bool allDetails);
// "FARE:<cur><fare>[ EQUIV:<cur><fare>][ TAXES: <cur><sum> <tax> [PD ]...]".
QString FormatFareText(TDMSession *session, TpdSale *sale);
// The hidden fare of an inclusive-tour or bulk ticket from the tail of its tour code.
void FareFromTourCode(TDMSession *session, TpdSale *sale);
// The fare from the coupons' values, the declared fare multiplied by the rate.
void FareFromCoupons(TDMSession *session, TpdSale *sale, double rate);

// --- shared ticket routines ----------------------------------------------------------------------

// Annuls a ticket of a cashier's report: an annulment sale in the report, the fiscal operation of
// a paid ticket cancelled, the annulled sale deleted. Nothing is committed: on a refusal the
// caller rolls back. False when a paid ticket cannot be annulled outside fiscal mode (shown,
// nothing changed).
bool AnnulSale(TDMSession *session, TpdSale *sale, TObjectID reportId);
// Whether every ticket of the user is in the report.
bool CheckStatusForReportKassir(TDMSession *session, const QString &userName, TObjectID reportId);
// Whether the cash rests of the report are 0.
bool CheckMoneyRest(TDMSession *session, TObjectID reportId);
// Appends one rejected file to the loader error log under its kind. A log that does not parse is
// set aside (".corrupt" and a stamp) and begun anew; the log is written whole.
void WriteLoaderError(TDMSession *session, const QString &kind, const QString &fileName, const QString &logFile,
                      const QString &errorText);
// The owner of a loaded ticket from the agent map tickets.xml of the program folder (kind 4
// Sirena, 5 Sabre); fails with "Билет <number> пропущен" for an entry that refuses it.
void ApplyTicketsOwner(TpdSale *sale, const QString &agentCode, int kind);
// Keeps the raw text of the loaded file with the sale and its conjunction sales (card numbers of
// the sale's card payments masked).
void StoreSourceFile(TDMSession *session, TpdSale *sale, const QString &text, int gdsType);
// The validator of a loaded sale; false when none was found.
bool FillSaleValidator(TDMSession *session, TpdSale *sale);
// The first validator marked for automatic loading, when there is one; false when none is.
bool FillSaleValidatorAutoLoad(TDMSession *session, TpdSale *sale);
// A stored sale has the sale's ticket number, operation type and airline code.
bool IsTicketLoaded(TDMSession *session, TpdSale *sale);
// The pieces the readers build sales with: a record marked modified and saved; the operation
// type of the code (its name in name), failing when the book has none; the blank form of the
// sale's blank type; the coupons of that type (whenNone when it names none).
void SaveLoadedRecord(TPDObject *record);
TObjectID LoadedOperationTypeId(TDMSession *session, int code, QString *name = nullptr);
TObjectID SaleBlankFormId(TpdSale *sale);
int SaleBlankCoupons(TpdSale *sale, int whenNone = 0);
// The business process of the sale-process rule for the form, operation and e-ticket flag, marked
// for the reservation system asked (Amadeus or Galileo) and, with notFound, for unfound blanks;
// 0 when no rule has one.
TObjectID LoadedServiceProcess(TDMSession *session, TObjectID formId, TObjectID operationId, bool eTicket, bool amadeus,
                               bool galileo, bool notFound);
// A new object of the class on the session.
template<typename T>
T *CreateLoadedObject(TDMSession *session)
{
    return static_cast<T *>(TPDObject::Create(&T::staticMetaObject, session));
}
// ParseFareCalc whose failure is only written into the sale's change log as
// source + " - Ошибка разбора farecalculation. Исходный файл " + the file name; the source record
// the failed parse left unsaved is dropped, so that no later save of the sale fails on it.
void ParseFareCalcLogged(TpdSale *sale, const QString &source, const QString &fileName);
// StoreSourceFile whose failure is only written into the sale's change log as
// source + " - Ошибка сохранения файла в базу. Исходный файл " + the file name.
void StoreSourceFileLogged(TDMSession *session, TpdSale *sale, const QString &text, int gdsType, const QString &source,
                           const QString &fileName);
// Card number, expiry and approval code of the card payments from their Reason; the number is
// stored masked and is masked wherever the sale repeats it.
void ParseCardPayments(TDMSession *session, TpdSale *sale);
// Turns the sale into a miscellaneous document: payment coupons, the itinerary in the first
// one, the fare text in Rem2.
void FoldIntoMco(TDMSession *session, TpdSale *sale);

// --- the file step of the feeds ------------------------------------------------------------------

// What the reader of a feed tells the file step.
struct TFeedReadResult
{
    // The name the archived file takes (a Sabre image: its ticket number); empty: the stamp.
    QString ArchiveName;
    // A chooser was left without a choice: the file stays where it is.
    bool NotChosen = false;
};
// Reads one file on the session; false or an exception: the file is refused.
using TFeedReader = std::function<bool(const QString &path, TFeedReadResult &result)>;

struct TFeedFileOutcome
{
    // The file taken, empty when there was none to take.
    QString File;
    bool Loaded = false;
    // Where the file went (archive or the refused name); empty when it stayed.
    QString MovedTo;
    // The failure's text.
    QString Error;
};

// Whether the file is still being written: locked by another process, or changed within the
// last second.
bool FeedFileInUse(const QString &path);
// The first file of the folder fitting the mask by name (byte-wise), in use or not; empty for none.
QString FirstFeedFile(const QString &folder, const QString &mask);
// folder + "/" + stem + ext, with "1" appended to the stem while that name is taken.
QString FeedFreeName(const QString &folder, QString stem, const QString &ext);

// Takes the next file of the feed's folder (the smallest name fitting the mask, a file in use
// skipped) or the given file, and runs the reader on it in one transaction: committed and
// archived under Archive/ on success; rolled back, the caches dropped, renamed to ".bad" and
// logged under the kind into errors_log.xml of the program folder on failure; the refused name
// stays in the file's own folder (the feed folder for a mask). A taken name (a stamp taken within
// one second, a Sabre ticket number archived before) gets "1" appended. A Sabre archive name
// other than letters, digits and "-" refuses the file.
TFeedFileOutcome LoadFeedFile(TDMSession *session, const QString &kind, const QString &folder,
                              const QString &maskOrFile, const TFeedReader &reader);
