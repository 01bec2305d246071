// Tickets received from the central exchange web service: the Sabre images of "GetTickets"
// loaded by the loaded-tickets window's "Загрузить", the ticket files of several reservation
// systems of "GetFromGds" loaded by "Загрузить билеты", and the load of one ticket text that
// they and the receipt-file import share. GUI-free: the choosers come in as a not-found
// function, the print of a ticket to PDF as a hook.
#pragma once

#include <sales/importers/ticket_blank.h>

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class TDMSession;
class TpdSale;

// Prints the sale's print form into the PDF file: by default the first print form of the sale's
// process through the report registry; tests set their own.
using TScsWebPdfHook = std::function<void(TDMSession *session, TpdSale *sale, const QString &fileName)>;
TScsWebPdfHook SetScsWebPdfHook(TScsWebPdfHook hook);

// A name part built from received text: only the characters 0-9, A-Z, a-z, "_" and "-" stay.
QString ScsSafeNamePart(const QString &text);
// The PDF name of a web ticket from its first coupon: date ("." as "_"), flight number and
// passenger, joined by "_", made safe; "ticket" when nothing is left.
QString ScsWebTicketPdfName(TpdSale *sale);

// The register whose code is the text; 0 and the tray error "Для билета не найден реестр " + ta
// when there is none.
TObjectID GetReestrIdByTa(TDMSession *session, const QString &ta);

// The current cashier's one-day report for the work date on the session (GetKassirReportOfDay).
TObjectID GetWebKassirReportId(TDMSession *session);

// The not-found answer that adds every missing reference record.
int AnswerAddMissing(const QString &text, int book, TObjectID &id);

// The Sabre ("1") and Amadeus AIR ("2") ticket texts of LoadWebTicket, installed by
// RegisterScsWebTicketReaders in the readers of the kinds that have none.
TObjectID ScsLoadWebSabreTicket(TDMSession *session, const QString &text);
TObjectID ScsLoadWebAirTicket(TDMSession *session, const QString &text, TObjectID checkLineId);
void RegisterScsWebTicketReaders();

// "GetTickets": the received archive kept as XML_ARHIV + "xml_1.zip" and unpacked into the folder,
// every XML file moved into the archive folder; answers the texts of all of them (the last one
// last). Failures roll back and give the tray error; the result is then empty.
QStringList GetWebTicketsTexts(const QString &url, const QString &path, const QString &params);
QString GetWebTickets(const QString &url, const QString &path, const QString &params);
// "ConfGetTicketsTolvane" with the comma-separated numbers; true on an answer with "true".
bool ConfirmWebTickets(const QString &url, const QString &path, const QString &numbers);
// Loads the tickets of every received XML file (the window's "Загрузить"); answers the pairs
// "sale id;GID" joined by ",". The choosers open through onNotFound.
QString LoadWebTickets(const QString &url, const QString &path, const QString &params,
    const TTicketNotFoundFunc &onNotFound);
// Loads the ticket files of "GetFromGds" (the window's "Загрузить билеты"); answers empty.
QString LoadTicketsFromGds(const QString &url, const QString &path);
