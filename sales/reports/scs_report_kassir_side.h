// The side commands of the cashier report dialog that make documents and records around the
// report without the registrar: refund certificates for the selected refund lines ("Справка"),
// the incoming and outgoing cash orders ("ПКО", "РКО") and the card numbers of internet payments
// loaded from a card-payment gateway file ("Загрузить номера кредитных карт"). GUI-free: the
// document dialogs are run through the flow dialog runner (FlowDialogRunner), the file choice and
// the closing message through the hooks the dialog passes.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDMSession;
class TpdFlowDoc;
class TpdScsReportKassir;

// The refusals of the side commands.
inline const char *const ScsSpravkaNoProcessText = "Не указан Б/П для справки на возврат";
inline const char *const ScsCashOrderNoProcessText = "Бизнес-процесс не настроен в константах";
inline const char *const ScsGatewayUnknownFormatText = "Неподдерживаемый формат файла!";
// The open-file filter of the gateway file ("caption|pattern").
inline const char *const ScsGatewayFileFilter = "Файлы assistant|*.txt";

// Runs the edit dialog of a document's process; answers the modal result (1 OK). Empty: the flow
// dialog runner with the form of the document's process in edit mode (2 without a runner).
using TScsDocDialog = std::function<int(TpdFlowDoc *document)>;

// --- "Справка" ----------------------------------------------------------------------------------

// Refund certificates for the refunds among the sales of the ids (the grid's selected rows, in the
// order of the selection): the cash and card payments ("CA", "CC") go to the certificates of
// SCS_FLOW_SPRAVKA_CA, "IN" payments to those of SCS_FLOW_SPRAVKA_IN, one certificate per fare
// currency, one line per ticket. A ticket already on a certificate line brings that certificate
// in place of the one being built. Each certificate is opened in the dialog of its process and
// the session is committed after it. Raises ScsSpravkaNoProcessText when a list is not empty and
// its process is not set. Answers the ids of the certificates opened, in order.
QList<TObjectID> ScsCreateRefundCertificates(TpdScsReportKassir *report, const QList<TObjectID> &saleIds,
                                             const TScsDocDialog &dialog = {});

// --- "ПКО", "РКО" ------------------------------------------------------------------------------

struct TScsCashOrderResult
{
    // The order made; 0 when it had no lines and was deleted at once.
    TObjectID OrderId;
    // The order's dialog ran, and ended with OK (the caller marks the report modified then).
    bool Opened = false;
    bool Accepted = false;
};

// A cash order of the process of FLOW_PKO (incoming) or FLOW_RKO (outgoing) for the report, made
// by the process's create procedure: its sum from its lines (lines with neither sum are deleted),
// dated the report's day, the process's article, in status 1; an order without lines is deleted
// and no dialog opens; otherwise it opens through the edit operation of the document flow, whose
// process says "do not close" and has no numerator for this order in memory only, and the order's
// dialog draws no number for it (NotCreateNum): the process row is never written, so the other
// desks go on numbering and closing their orders meanwhile. After the dialog the order, when it
// still exists, takes status 5. Raises ScsCashOrderNoProcessText when the setting holds no process.
TScsCashOrderResult ScsCreateCashOrder(TpdScsReportKassir *report, bool outgoing);

// --- "Загрузить номера кредитных карт" ----------------------------------------------------------

// The bounds of the gateway file, checked before it is read.
struct TScsGatewayLimits
{
    qint64 MaxBytes = qint64(32) * 1024 * 1024;
    int MaxLines = 1000000;
    int MaxLineBytes = 64 * 1024;
};
// The limits of the session's settings (SCS_GATEWAY_MAX_MB; 0 or absent: 32 MB).
TScsGatewayLimits ScsGatewayLimitsOf(TDMSession *session);

struct TScsGatewayLoadResult
{
    QString FileName;
    // The internet-type payments met for the first data line, and the numbers filled.
    int PaymentCount = 0;
    int FilledCount = 0;
    // "!!!Код ответа: …" texts, each followed by a line break.
    QString Errors;

    // "Загрузка номеров кредиток из файла " + the file name.
    QString Caption() const;
    // The closing message: the two counts and, with errors, "ВНИМАНИЕ! ОБНАРУЖЕНЫ ОШИБКИ:" and them.
    QString Message() const;
};

// Reads the gateway file and attaches its card records to the internet-type payments of the
// report's sales; all in one savepoint (a failure leaves the database as it was and is raised),
// then the session is committed. A payment that already holds a record of the same bill number
// and transaction type is passed over, so a second load of the same file changes nothing. A file
// beyond the limits, a line longer than the line cap or a header of neither dialect is refused
// before anything is stored. The report is saved when a number was filled.
TScsGatewayLoadResult ScsLoadCardNumbers(TpdScsReportKassir *report, const QString &fileName,
                                         const TScsGatewayLimits &limits);
TScsGatewayLoadResult ScsLoadCardNumbers(TpdScsReportKassir *report, const QString &fileName);

// What the command needs of the dialog.
struct TScsCardNumbersHooks
{
    // The open-file dialog with ScsGatewayFileFilter; an empty name when cancelled.
    std::function<QString(const QString &filter)> ChooseFile;
    // The closing message window (caption, text).
    std::function<void(const QString &caption, const QString &text)> ShowMessage;
    // The grid of the report's lines read again (after the load, and after a failed one).
    std::function<void()> RefreshLines;
};

// The whole menu command: the file choice (nothing on cancel: false), the load, the grid refresh
// and the closing message. A refusal is raised after the grid refresh.
bool ScsLoadCardNumbersCommand(TpdScsReportKassir *report, const TScsCardNumbersHooks &hooks);
