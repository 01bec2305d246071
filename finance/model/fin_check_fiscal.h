// Printing a finance check on the fiscal registrar: the receipt with its day report, and copies
// of the receipts already printed. The receipt window belongs to the fiscal registrar client,
// which installs its maker here; this library knows it only through the interface below.
#pragma once

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>

#include <QString>

#include <functional>
#include <memory>

class QObject;
class TDMSession;
class TpdFinCheck;

// The fiscal server closed the connection.
class EIdConnClosedGracefully : public EFWError
{
public:
    using EFWError::EFWError;
};

// The receipt window of a finance check ("Фискальный чек") with its fiscal-server client.
class TFinCheckRegister
{
public:
    virtual ~TFinCheckRegister() = default;

    virtual void SetServer(const QString &host, int port) = 0;
    // Asks the registrar for its number and the next check number (FrNumber, NextCheckNum).
    virtual void GetRegisterNum() = 0;
    // Opens a fiscal document after the database's fiscal checks.
    virtual void OpenReceipt(const QString &operatorName, const QString &firstTemplate, int kind,
                             const QString &secondTemplate) = 0;
    // Opens the fiscal document of that receipt number without the database checks.
    virtual void OpenDocumentDirect(const QString &operatorName, const QString &firstTemplate, int kind,
                                    int checkNum, const QString &secondTemplate) = 0;
    virtual void LoadCheck(TpdFinCheck *check) = 0;
    // The window shown modally; true for OK.
    virtual bool ShowModal() = 0;
    // Pays and closes the receipt; a receipt that is no copy records the fiscal operation.
    virtual void PayAndCloseReceipt(const QString &tableName, bool copy, TObjectID recordId, TObjectID checkId,
                                    TObjectID reportId, double sum) = 0;

    QString CurrencyCode;
    QString FrNumber;
    // The number of the check about to be printed.
    int NextCheckNum = 0;
    // The cash amount typed in the window.
    QString Cash;
};

// Makes the receipt window owned by the given window; set by the fiscal registrar client.
using TFinCheckRegisterFactory = std::function<std::unique_ptr<TFinCheckRegister>(QObject *owner)>;
TFinCheckRegisterFactory &FinCheckRegisterFactory();

// The fiscal server of the local settings, set at start-up.
struct TFinFiscalServer
{
    QString host;
    int port = 0;
};
TFinFiscalServer &FinFiscalServer();

class TpdFinCheckLine;

// The steps a caller adds to the printing of a check; the finance windows add none.
struct TFinCheckPrintSteps
{
    // Each line with a SaleID of a table other than "FIN_PAY", with the receipt's number; run
    // before the receipt, and again with the number the receipt really took when another client
    // of the registrar printed in between.
    std::function<void(TpdFinCheckLine *line, int checkNum)> OtherLine;
    // After the check joined its report, before the receipt.
    std::function<void(TFinCheckRegister *window)> BeforeReceipt;
    // A new day's report is refused while a report of the registrar and process has its shift
    // open ("CreateByFrNumProc").
    bool OpenShiftTest = false;
    // A new report takes the accountable person's sub-division and FrOpenDat now.
    bool ShiftOpening = false;
    // The printed check is closed through its business process after the commit.
    bool CloseAfterCommit = false;
};

// Runs registrar work: a closed connection rolls the session back and fails with "Ошибка соединения. Перезапустите сервер", any other failure rolls
// back and fails with "Операция печати чека прекращена.\r\n" and its text.
void GuardedFiscalPrint(TDMSession *session, const std::function<void()> &body);

// In fiscal mode only: prints the check's receipt (with the dialog unless withoutDialog), stamps
// its finance payments with the receipt number, puts the check into the day's check report of
// the registrar and commits. Everything that can fail is written before the receipt is printed.
// A closed connection fails with "Ошибка соединения. Перезапустите сервер", any other failure
// with "Операция печати чека прекращена.\r\n" and its text, the session rolled back.
void PrintFinCheckFiscal(TDMSession *session, QObject *owner, bool withoutDialog, TObjectID checkId,
                         const TFinCheckPrintSteps &steps = {});
// In fiscal mode only: one copy per fiscal operation recorded for the check; nothing is saved.
void PrintFinCheckCopyFiscal(TDMSession *session, QObject *owner, TObjectID checkId);
