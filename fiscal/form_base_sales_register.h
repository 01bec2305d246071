// The fiscal server client: every command the client sends, the order of the commands of each
// operation, the database checks that guard a receipt and the fiscal records written after it.
// GUI-free and never shown: the receipt windows derive from it and own their dialogs.
#pragma once

#include "zelmar_sales_register_check.h"

#include <finance/model/fin_check_fiscal.h>

#include <core/base/fw_types.h>

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class TDMSession;
class TFiscalWire;

// Global settings of the client.
// The limit of every connect and read, in seconds (60 when unset or not a positive number).
extern const char *const FrReadTimeoutKey; // "FR_READ_TIMEOUT"
// The three access codes, kept encrypted (defaults 4082957, 6193048, 7305186 when unset).
extern const char *const FrReceiptCodeKey; // "FR_CODE_RECEIPT": receipts, deposits, withdrawals
extern const char *const FrShiftCodeKey;   // "FR_CODE_SHIFT": X and Z reports
extern const char *const FrProgramCodeKey; // "FR_CODE_PROGRAM": the registrar's clock
// Stores an access code under its key, encrypted in the secrets store (empty: the default).
void SetFrAccessCode(TDMSession *session, const char *key, const QString &code);

// The rows of a named query of the class's folder, read by position.
QList<QVariantList> FiscalQueryRows(TDMSession *session, const QMetaObject *cls, const QVariantList &values,
                                    const QStringList &names, const QString &name);
// The rows of the named query of the class's folder with FRNUM = the registrar number.
int FrNumRowCount(TDMSession *session, const QMetaObject *cls, const QString &frNum, const QString &name);

class TFormBaseSalesRegister : public QObject, public TFinCheckRegister
{
    Q_OBJECT
public:
    explicit TFormBaseSalesRegister(TDMSession *session, QObject *owner = nullptr);
    ~TFormBaseSalesRegister() override;

    TDMSession *Session() const { return m_session; }
    QString Host() const { return m_host; }
    int Port() const { return m_port; }

    // The receipt (CurrencyCode, FrNumber, NextCheckNum and Cash are the interface's).
    int PayKind = 1; // 1 cash, 2 card
    int DocKind = 0;
    double ReceiptTotal = 0;
    double ReceiptTotalNde = 0;
    double ReceiptCourse = 1;
    TDateTime ShiftCloseTime;

    // The registrar's status (command 18).
    int FrBlocked = 0;
    int PowerOnMode = 0;
    int UserType = 0;
    int ShiftOpen = 0;
    TDateTime ShiftOpenTime;
    int RegistrationRecords = 0;
    QString RegistrationNumber;
    QString TaxpayerNumber;
    int ClosedShifts = 0;
    int CheckNumber = 0;
    int ActiveDocumentType = 0;
    int CheckTapeRecords = 0;
    int TwoPhaseDocument = 0;

    QString FirmwareVersion;
    TDateTime FrDateTime;
    double Counter1 = 0;
    double Counter2 = 0;
    double DbCounter1 = 0;
    double DbCounter2 = 0;

    // Shows an error of ShiftReport to the user (the shell's message box by default).
    std::function<void(const QString &text)> ShowError;

    // The interface of the receipt windows.
    void SetServer(const QString &host, int port) override;
    // Command 19: FrNumber and NextCheckNum.
    void GetRegisterNum() override;
    // The checks before a receipt, then register the cashier and open the document (8).
    void OpenReceipt(const QString &userName, const QString &firstTemplate, int kind,
                     const QString &secondTemplate) override;
    // Opens a copy of check checkNum (24), without database checks.
    void OpenDocumentDirect(const QString &userName, const QString &firstTemplate, int kind, int checkNum,
                            const QString &secondTemplate) override;
    // The window's part: the base loads nothing and is never shown.
    void LoadCheck(TpdFinCheck *) override { }
    bool ShowModal() override { return true; }
    // Pays (21), records the operation (not for a copy), closes (3, 7).
    void PayAndCloseReceipt(const QString &tableName, bool copy, TObjectID paidDocId, TObjectID checkId,
                            TObjectID reportId, double cashReceived) override;

    void GetStatus();
    void Ping();
    // Command 30: the registrar number, its counter and its mode text.
    TFrInfo GetRegistrarMode();
    void GetFirmwareVersion();
    void GetFrDateTime();
    void GetCounters();
    void SetFrDateTime(TDateTime value);
    void AddItem(int section, double price, const QString &name, double course);
    void SendTag(const QString &name, const QString &value);
    // A service deposit (sum above 0) or withdrawal.
    void CashInOut(const QString &userName, const QString &firstTemplate, TObjectID checkId, TObjectID reportId,
                   const QString &remark, double course, double sum, const QString &secondTemplate);
    // Records an operation without a receipt; nothing goes to the server.
    void RecordWithoutCheck(TObjectID checkId, TObjectID reportId, double course, double sum);
    // An X (z false) or Z report; its own failures are shown, not raised. A Z whose rests cannot
    // all be zeroed keeps ShiftCloseTime (the registrar did close the shift) and every rest.
    void ShiftReport(const QString &userName, TObjectID reportId, bool z);
    // The rests text, sent line by line to the registrar unless PRINT_FR_OTHER_TEXT is 1.
    QString PrintRests(const QString &registerNum, const QString &cashierName, TObjectID reportId,
                       TDateTime reportDate);
    QString BuildRestsText(const QString &registerNum, const QString &cashierName, TObjectID reportId,
                           TDateTime reportDate);
    // Closes the registrar's rests into the report without the registrar; the caller commits.
    void EmergencyCloseRests(TObjectID reportId);
    int GetSection();
    void GetDbCounters();
    bool HasFrSettings();
    bool IsDbFiscalMode();
    void InitFiscalRests();
    void MakeDbFiscal();

    // Writes the operation and adds it to its rest, marks the paid document, commits.
    void RecordOperation(const QString &tableName, int recordKind, TObjectID paidDocId, TObjectID checkId,
                         TObjectID reportId, double nationalSum, double sum);
    // "Сумма должна быть целой" for a cash sum with a fraction when sum_is_integer is "True".
    void CheckWholeSum(double sum);
    // One line of text and its paper feed (2, 22) on a connection of its own.
    void PrintTextLine(const QString &text);

private:
    std::unique_ptr<TFiscalWire> openWire();
    void registerUser(TFiscalWire &wire, const QString &code, int type, const QString &name);
    QString accessCode(const char *key, const char *fallback);
    // After the payment command (21, 14, 15) went out and its result was lost: asks the
    // registrar on a new connection whether the document took its number.
    std::unique_ptr<TFiscalWire> settleLostPayment(const EIdConnClosedGracefully &lost);
    void readStatus(TFiscalWire &wire);
    // The Z report's zeroing of the registrar's rests, in one savepoint: all or none. On none it
    // raises a message that the shift is closed and the rests are not.
    void closeRests(TObjectID reportId);

    TDMSession *m_session;
    QString m_host;
    int m_port = 0;
};
