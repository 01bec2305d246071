// The fiscal server client.
#include "form_base_sales_register.h"

#include "fiscal_wire.h"

#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_pd_fiscal_rest.h>
#include <finance/model/fin_settings.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_secrets.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>

// Drives the fiscal registrar through numbered commands and mirrors its money movements in the
// database. Most methods open their own connection, so an open receipt lives in the registrar
// between calls, while its kind, totals and course are kept in this object. FrNumber and
// NextCheckNum have to be read from the registrar, and CurrencyCode and PayKind set, before a
// receipt is opened and paid. The usual path is OpenReceipt, AddItem for the goods, then
// PayAndCloseReceipt, which records the operation through RecordOperation. Shift reports end the
// cycle, and a closing one zeroes the register's balances.
const char *const FrReadTimeoutKey = "FR_READ_TIMEOUT";
const char *const FrReceiptCodeKey = "FR_CODE_RECEIPT";
const char *const FrShiftCodeKey = "FR_CODE_SHIFT";
const char *const FrProgramCodeKey = "FR_CODE_PROGRAM";

namespace {

// The pause between the number of command 24 and its arguments that the server needs.
constexpr int CopyCommandPauseMs = 1000;
constexpr int DefaultReadLimitSeconds = 60;

// The tables whose rows a receipt may pay, as "UpdatePayedDoc" knows them.
const QStringList &paidTables()
{
    static const QStringList tables {QStringLiteral("SCS_SALE"), QStringLiteral("FIN_PAY")};
    return tables;
}

// The paid table as "UpdatePayedDoc" knows it; any other name is refused.
QString checkPaidTable(const QString &tableName)
{
    // " scs_sale " becomes "SCS_SALE". An empty name is let through and means that there is no
    // paid document to mark.
    const QString table = tableName.trimmed().toUpper();
    if (!table.isEmpty() && !paidTables().contains(table))
        throw EFWError(QStringLiteral("Неизвестная таблица оплачиваемого документа: ") + tableName.left(40));
    return table;
}

// The system's separator of hours, minutes and seconds.
QString timeSeparator()
{
    // In a format such as "HH:mm:ss" the first character that isn't a letter is ":".
    for (const QChar c : QLocale().timeFormat(QLocale::LongFormat))
        if (!c.isLetter())
            return QString(c);
    return QStringLiteral(":");
}

const QMetaObject *restClass() { return &TpdFiscalRest::staticMetaObject; }
const QMetaObject *operationClass() { return &TpdFiscalOperations::staticMetaObject; }

std::unique_ptr<TPDList> restList(TDMSession *session, const QVariantList &values, const QStringList &names,
                                  const QString &name)
{
    return std::unique_ptr<TPDList>(
        TPDList::CreateBySQLFile(&TpdFiscalRestList::staticMetaObject, session, restClass(), values, names, name));
}

// The rows of a named query of the class's table, read by position.
QList<QVariantList> queryRows(TDMSession *session, const QMetaObject *cls, const QVariantList &values,
                              const QStringList &names, const QString &name)
{
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, cls, query.get(), values, names, name);
    QList<QVariantList> rows;
    while (!query->Eof()) {
        QVariantList row;
        for (int i = 0; i < query->FieldCount(); ++i)
            row << query->FieldValue(i);
        rows << row;
        query->Next();
    }
    query->Close();
    return rows;
}

void runStatement(TDMSession *session, const QMetaObject *cls, const QVariantList &values, const QStringList &names,
                  const QString &name)
{
    // The null query says that no rows are to be read back.
    OpenSQLFile(session, cls, nullptr, values, names, name);
}

double roundAway(double v)
{
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, so a refund rounds to the same size as
    // its sale.
    return std::round(v);
}

QString notConfiguredText(const QString &frNumber, const QString &currency)
{
    return QStringLiteral("База данных СКС не настроена на работу фискального регистратора № ") + frNumber
           + QStringLiteral("\r\nВ валюте:  ") + currency + QStringLiteral("\r\nОбратитесь к поставщику!");
}

TDateTime wireTime(TFiscalWire &wire)
{
    // Six separate variables fix the order of the reads; as arguments of one call they could be
    // evaluated in any order. The wire sends the day first and the year third.
    const int day = wire.ReadInt();
    const int month = wire.ReadInt();
    const int year = wire.ReadInt();
    const int hour = wire.ReadInt();
    const int minute = wire.ReadInt();
    const int second = wire.ReadInt();
    const QDateTime t(QDate(year, month, day), QTime(hour, minute, second));
    // An impossible date, such as all zeros, becomes an empty TDateTime instead of an error. The
    // six integers are consumed by then, so the next field is still read from its right place.
    return t.isValid() ? TDateTime::fromDateTime(t) : TDateTime();
}

} // namespace

void SetFrAccessCode(TDMSession *session, const char *key, const QString &code)
{
    const QString name = QLatin1String(key);
    // The setting's name goes into the encryption, and accessCode must pass the same name to read
    // the value back. An empty code clears the setting, which sends accessCode to its fallback.
    SetConstValue(session, name, code.isEmpty() ? QString() : EncryptSecret(code, name));
}

TFormBaseSalesRegister::TFormBaseSalesRegister(TDMSession *session, QObject *owner)
    : QObject(owner)
    , m_session(session)
    , m_host(FinFiscalServer().host)
    , m_port(FinFiscalServer().port)
{
    // A replaceable handler: ShiftReport reports through it, and skips the message if it has been
    // set empty.
    ShowError = [](const QString &text) { ShowMessage(text); };
}

TFormBaseSalesRegister::~TFormBaseSalesRegister() = default;

void TFormBaseSalesRegister::SetServer(const QString &host, int port)
{
    m_host = host;
    m_port = port;
}

std::unique_ptr<TFiscalWire> TFormBaseSalesRegister::openWire()
{
    double seconds = 0;
    // A setting that is absent, not a number, zero or negative gives the default, so the wire
    // never gets a limit of zero from such a value. A setting of 2.5 seconds becomes 2500 ms.
    if (!fwTextToFloat(GetConstValue(m_session, QLatin1String(FrReadTimeoutKey)).trimmed(), &seconds) || seconds <= 0)
        seconds = DefaultReadLimitSeconds;
    std::unique_ptr<TFiscalWire> wire(new TFiscalWire(m_host, m_port, int(seconds * 1000)));
    wire->Open();
    return wire;
}

QString TFormBaseSalesRegister::accessCode(const char *key, const char *fallback)
{
    const QString name = QLatin1String(key);
    // The stored value is decrypted under the setting's own name, matching SetFrAccessCode.
    const QString stored = GetConstValue(m_session, name).trimmed();
    if (stored.isEmpty())
        return QLatin1String(fallback);
    return DecryptSecret(stored, name);
}

void TFormBaseSalesRegister::registerUser(TFiscalWire &wire, const QString &code, int type, const QString &name)
{
    // Each command waits for its result before the next one goes. A refusal closes the wire and
    // throws, so the caller's own command is never sent without a registered user. Callers pass
    // type 2 for receipts, 3 for shift reports and 4 for setting the clock.
    wire.WriteInt(1);
    wire.ReadResult();
    wire.WriteInt(7);
    wire.ReadResult();
    wire.WriteInt(6);
    wire.WriteLine(code);
    wire.WriteInt(type);
    wire.WriteLine(name);
    wire.ReadResult();
}

void TFormBaseSalesRegister::GetRegisterNum()
{
    auto wire = openWire();
    wire->WriteInt(19);
    // The reply goes into locals first; FrNumber and NextCheckNum change only after the result
    // code has confirmed it, so a failed call leaves the old pair intact.
    const QString number = wire->ReadLine();
    const int next = wire->ReadInt();
    wire->ReadResult();
    FrNumber = number;
    NextCheckNum = next;
}

void TFormBaseSalesRegister::readStatus(TFiscalWire &wire)
{
    // The reads follow the layout of the reply, which carries no field names. Swapping two lines,
    // or leaving one out, would shift every later value. The result code is left for the caller to
    // read.
    FrNumber = wire.ReadLine();
    NextCheckNum = wire.ReadInt();
    FrBlocked = wire.ReadInt();
    PowerOnMode = wire.ReadInt();
    UserType = wire.ReadInt();
    ShiftOpen = wire.ReadInt();
    ShiftOpenTime = wireTime(wire);
    RegistrationRecords = wire.ReadInt();
    RegistrationNumber = wire.ReadLine();
    TaxpayerNumber = wire.ReadLine();
    ClosedShifts = wire.ReadInt();
    CheckNumber = wire.ReadInt();
    ActiveDocumentType = wire.ReadInt();
    CheckTapeRecords = wire.ReadInt();
    TwoPhaseDocument = wire.ReadInt();
}

void TFormBaseSalesRegister::GetStatus()
{
    auto wire = openWire();
    wire->WriteInt(18);
    readStatus(*wire);
    wire->ReadResult();
}

void TFormBaseSalesRegister::Ping()
{
    auto wire = openWire();
    wire->WriteInt(25);
    wire->ReadResult();
}

TFrInfo TFormBaseSalesRegister::GetRegistrarMode()
{
    auto wire = openWire();
    wire->WriteInt(30);
    TFrInfo info;
    // The number, the counter and the mode text come in this order, with the result code last; a
    // refusal therefore surfaces only after the three fields have been read.
    info.Number = wire->ReadLine();
    info.Counter = QString::number(wire->ReadInt());
    info.FiscalModeText = wire->ReadLine();
    wire->ReadResult();
    return info;
}

void TFormBaseSalesRegister::GetFirmwareVersion()
{
    auto wire = openWire();
    wire->WriteInt(26);
    FirmwareVersion = wire->ReadLine();
    wire->ReadResult();
}

void TFormBaseSalesRegister::GetFrDateTime()
{
    auto wire = openWire();
    wire->WriteInt(27);
    FrDateTime = wireTime(*wire);
    wire->ReadResult();
}

void TFormBaseSalesRegister::GetCounters()
{
    auto wire = openWire();
    wire->WriteInt(29);
    // No result code follows this reply.
    Counter1 = wire->ReadInt();
    Counter2 = wire->ReadInt();
}

void TFormBaseSalesRegister::SetFrDateTime(TDateTime value)
{
    const QDateTime t = value.toDateTime();
    auto wire = openWire();
    // The registration and command 28 share one connection. The six integers then go in the same
    // order in which wireTime reads them.
    registerUser(*wire, accessCode(FrProgramCodeKey, "7305186"), 4, QStringLiteral("ПРОГРАММИСТ"));
    wire->WriteInt(28);
    for (int v : {t.date().day(), t.date().month(), t.date().year(), t.time().hour(), t.time().minute(),
                  t.time().second()})
        wire->WriteInt(v);
    wire->ReadResult();
}

void TFormBaseSalesRegister::OpenReceipt(const QString &userName, const QString &firstTemplate, int kind,
                                         const QString &secondTemplate)
{
    if (CurrencyCode.isEmpty())
        throw EFWError(QStringLiteral("Не заполнена валюта"));
    // The database is checked before the registrar is touched: the register and currency must
    // match exactly one balance row, because RecordOperation later adds the payment to that row.
    // Failing here costs nothing, while failing after payment would leave a printed check without
    // a record.
    std::unique_ptr<TPDList> rests = restList(m_session, QVariantList {FrNumber, CurrencyCode},
                                              QStringList {QStringLiteral("FrNum"), QStringLiteral("CurKod")},
                                              QStringLiteral("CheckSettingsForFrNumCur"));
    if (rests->Count() == 0)
        throw EFWError(notConfiguredText(FrNumber, CurrencyCode));
    if (rests->Count() > 1)
        throw EFWError(QStringLiteral("База данных СКС настроена не верно для работы фискального регистратора №")
                       + FrNumber + QStringLiteral("\r\nС валютой: ") + CurrencyCode
                       + QStringLiteral("\r\nОбратитесь к поставщику!"));
    // The totals start from zero here, and AddItem adds to them over later connections.
    ReceiptTotal = 0;
    ReceiptTotalNde = 0;
    auto wire = openWire();
    registerUser(*wire, accessCode(FrReceiptCodeKey, "4082957"), 2, userName);
    wire->WriteInt(8);
    wire->WriteInt(kind);
    wire->WriteInt(0);
    wire->WriteLine(firstTemplate);
    wire->WriteLine(secondTemplate);
    wire->ReadResult();
    // Set only once the registrar has accepted the document. AddItem takes the sign of an amount
    // from it, and RecordOperation the operation type.
    DocKind = kind;
}

void TFormBaseSalesRegister::OpenDocumentDirect(const QString &userName, const QString &firstTemplate, int kind,
                                                int checkNum, const QString &secondTemplate)
{
    // Unlike OpenReceipt, this looks up no balance row and sends the caller's checkNum along with
    // FrNumber, so the document may carry a number other than NextCheckNum.
    auto wire = openWire();
    registerUser(*wire, accessCode(FrReceiptCodeKey, "4082957"), 2, userName);
    wire->WriteInt(24);
    // The wait flushes the queue first, so the command number really goes out ahead of its
    // arguments; a plain sleep would leave it queued with them.
    wire->Pause(CopyCommandPauseMs);
    wire->WriteInt(kind);
    wire->WriteInt(0);
    wire->WriteInt(checkNum);
    wire->WriteLine(userName);
    wire->WriteLine(FrNumber);
    wire->WriteLine(firstTemplate);
    wire->WriteLine(secondTemplate);
    wire->ReadResult();
    DocKind = kind;
}

void TFormBaseSalesRegister::AddItem(int section, double price, const QString &name, double course)
{
    auto wire = openWire();
    wire->WriteInt(9);
    wire->WriteInt(section);
    wire->WriteInt(1);
    wire->WriteNumber(price);
    wire->WriteLine(QStringLiteral("1"));
    wire->WriteLine(name);
    wire->WriteLine(QString());
    // The amount comes as text before the result code, so a refused item throws from ReadResult
    // before the totals are changed.
    const QString reply = wire->ReadLine();
    wire->ReadResult();
    double tenThousandths = 0;
    if (!FiscalNumberValue(reply, &tenThousandths))
        throw EFWError(QStringLiteral("Фискальный сервер прислал не число: ") + reply.left(40));
    // The server counts in ten-thousandths: "12345000" is 1234.5. For document kind 3 the same
    // reply lowers the total by 1234.5.
    const double amount = tenThousandths / 10000;
    ReceiptTotal += DocKind == 3 ? -amount : amount;
    // A course of 0 stands for none given and counts as 1, which leaves the sum as it is.
    ReceiptCourse = course == 0 ? 1 : course;
    // The whole total is converted again after each item, so rounding happens once and not per
    // item. Items of 10.3 and 10.4 at course 1 give 21, where rounding them separately would give
    // 20. The latest item's course applies to the whole receipt.
    ReceiptTotalNde = roundAway(ReceiptTotal * ReceiptCourse);
}

void TFormBaseSalesRegister::SendTag(const QString &name, const QString &value)
{
    auto wire = openWire();
    wire->WriteInt(12);
    wire->WriteLine(name);
    wire->WriteLine(value);
    wire->ReadResult();
}

void TFormBaseSalesRegister::CheckWholeSum(double sum)
{
    // The rule holds only while the setting reads exactly "True", and then only for payment kind
    // 1: 12.5 is refused, 12 and -12 pass.
    if (GetUserOrGlobalConstValue(m_session, QStringLiteral("sum_is_integer")) != QLatin1String("True"))
        return;
    if (PayKind == 1 && std::floor(std::fabs(sum)) != std::fabs(sum))
        throw EFWError(QStringLiteral("Сумма должна быть целой"));
}

std::unique_ptr<TFiscalWire> TFormBaseSalesRegister::settleLostPayment(const EIdConnClosedGracefully &lost)
{
    // Decides whether a payment whose answer was lost went through, by asking for the next check
    // number on a new connection. The answer stays in a local: GetRegisterNum would overwrite
    // NextCheckNum, which is both the value to compare with and the number the operation is
    // recorded under.
    std::unique_ptr<TFiscalWire> wire;
    int next = 0;
    try {
        wire = openWire();
        wire->WriteInt(19);
        wire->ReadLine();
        next = wire->ReadInt();
        wire->ReadResult();
    } catch (const std::exception &) {
        // When the registrar can't be asked, the outcome is unknown. Recording or repeating the
        // payment could both be wrong, so the cashier is sent to the tape.
        throw EFWError(QStringLiteral("Связь с фискальным сервером прервалась во время оплаты чека № %1, и "
                                      "регистратор не ответил, напечатан ли он. Чек в базу данных не записан: "
                                      "проверьте ленту регистратора.")
                           .arg(NextCheckNum));
    }
    // If NextCheckNum was 41 and the registrar now answers 42, check 41 was printed and the caller
    // goes on over the new wire. If it still answers 41, nothing was printed and the original
    // error is thrown.
    if (next > NextCheckNum)
        return wire;
    throw lost;
}

void TFormBaseSalesRegister::PayAndCloseReceipt(const QString &tableName, bool copy, TObjectID paidDocId,
                                                TObjectID checkId, TObjectID reportId, double cashReceived)
{
    CheckWholeSum(cashReceived);
    // The table is checked before any money command. RecordOperation would refuse it as well, but
    // only after the registrar had taken the payment.
    if (!copy)
        checkPaidTable(tableName);
    const QString cash = FiscalNumberText(cashReceived);
    auto wire = openWire();
    wire->WriteInt(21);
    // Five amounts are always sent, and the cash goes in the place of its payment kind. Kind 2
    // with 150.5 sends "0", "150,5", "0", "0", "0".
    wire->WriteLine(PayKind == 1 ? cash : QStringLiteral("0"));
    wire->WriteLine(PayKind == 2 ? cash : QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        wire->WriteLine(QStringLiteral("0"));
    try {
        wire->ReadResult();
    } catch (const EIdConnClosedGracefully &lost) {
        // A copy isn't recorded in the database, so there is nothing to settle and the error goes
        // straight on. Only a lost connection gets here; a refusal code passes by as
        // EFiscalResult.
        if (copy)
            throw;
        // The old wire is closed by now; the commands below continue on the one that confirmed the
        // payment.
        wire = settleLostPayment(lost);
    }
    if (copy) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString sep = timeSeparator();
        wire->WriteInt(2);
        wire->WriteLine(now.toString(QStringLiteral("dd/MM/yyyy hh")) + sep + now.toString(QStringLiteral("mm")) + sep
                        + now.toString(QStringLiteral("ss")) + QStringLiteral(" КОПИЯ ЧЕКА"));
        wire->ReadResult();
    } else {
        // The receipt's total is recorded, not the cash handed over: 100 given for goods of 80 is
        // written as 80. It is committed before the closing commands, so a failure in those can't
        // lose a payment already taken.
        RecordOperation(tableName, 0, paidDocId, checkId, reportId, ReceiptTotalNde, ReceiptTotal);
    }
    wire->WriteInt(3);
    wire->ReadResult();
    wire->WriteInt(7);
    wire->ReadResult();
    // Reached only when every step succeeded; after an error the totals keep their values.
    ReceiptTotal = 0;
    ReceiptTotalNde = 0;
}

void TFormBaseSalesRegister::CashInOut(const QString &userName, const QString &firstTemplate, TObjectID checkId,
                                       TObjectID reportId, const QString &remark, double course, double sum,
                                       const QString &secondTemplate)
{
    CheckWholeSum(sum);
    // The sign chooses the direction, and the amount itself is sent without it. A sum of -50 opens
    // kind 10 and sends command 15 with "50"; a sum of 50 opens kind 9 and sends command 14.
    const int kind = sum > 0 ? 9 : 10;
    // The document must be open and its tags filled before the money command. These calls use
    // connections of their own, so the wire below is opened after them.
    OpenReceipt(userName, firstTemplate, kind, secondTemplate);
    SendTag(QStringLiteral("SALE"), CurrencyCode);
    SendTag(QStringLiteral("REM"), remark);
    auto wire = openWire();
    wire->WriteInt(kind == 9 ? 14 : 15);
    wire->WriteNumber(std::fabs(sum));
    try {
        wire->ReadResult();
    } catch (const EIdConnClosedGracefully &lost) {
        // Without this check a lost answer would leave cash moved in the registrar and no trace in
        // the database.
        wire = settleLostPayment(lost);
    }
    ReceiptCourse = course == 0 ? 1 : course;
    // The sum keeps its sign here, so a withdrawal lowers the balance. Without a course the
    // national sum is written as 0, although ReceiptCourse is 1.
    RecordOperation(QString(), 0, TObjectID(), checkId, reportId, course == 0 ? 0 : roundAway(sum * course), sum);
    wire->WriteInt(3);
    wire->ReadResult();
}

void TFormBaseSalesRegister::RecordWithoutCheck(TObjectID checkId, TObjectID reportId, double course, double sum)
{
    CheckWholeSum(sum);
    ReceiptCourse = course == 0 ? 1 : course;
    // The registrar isn't contacted. Record kind 2 makes RecordOperation choose the number and
    // type of an operation without a check.
    RecordOperation(QString(), 2, TObjectID(), checkId, reportId, course == 0 ? 0 : roundAway(sum * course), sum);
}

void TFormBaseSalesRegister::RecordOperation(const QString &tableName, int recordKind, TObjectID paidDocId,
                                             TObjectID checkId, TObjectID reportId, double nationalSum, double sum)
{
    // Everything refused is refused before anything is written.
    const QString table = checkPaidTable(tableName);
    // The balance row is found by register and currency, and its first match takes the sum. With
    // no row or no currency nothing has been written yet, and the error names both.
    std::unique_ptr<TPDList> rests = restList(m_session, QVariantList {FrNumber, CurrencyCode},
                                              QStringList {QStringLiteral("RegisterNum"), QStringLiteral("Cur")},
                                              QStringLiteral("CreateByRegisterNumCur"));
    if (rests->Count() == 0 || CurrencyCode.isEmpty())
        throw EFWError(notConfiguredText(FrNumber, CurrencyCode));
    auto *rest = static_cast<TpdFiscalRest *>(rests->GetItem(0));

    TpdFiscalOperations operation(m_session);
    operation.SetRegisterNum(FrNumber);
    operation.SetCurrencyKod(CurrencyCode);
    operation.SetPSumm(sum);
    operation.SetPSummNde(nationalSum);
    operation.SetCourse(ReceiptCourse);
    if (recordKind == 2) {
        // The number is stored negated, which sets the entry apart from a printed check: with
        // NextCheckNum 58 it gets -58. The type comes from the sign of the sum, as no document
        // kind was opened for it.
        operation.SetNumCheck(-NextCheckNum);
        operation.TypeOper()->SetValueIndex(sum >= 0 ? 11 : 12);
    } else {
        operation.SetNumCheck(NextCheckNum);
        operation.TypeOper()->SetValueIndex(DocKind);
    }
    operation.SetTypeOpl(PayKind);
    operation.SetFrDat(TDateTime::now());
    operation.SetTypeRec(recordKind);

    // The balance is a running one: 500 with a sum of -50 becomes 450. The national sum is carried
    // along in the same way.
    rest->SetPSumm(rest->PSumm() + sum);
    rest->SetPSummNde(rest->PSummNde() + nationalSum);
    rest->Save();
    operation.SetFiscalRestID(rest->GetID());
    // The report is linked only when the cash desk setting is off; checkId is stored in either
    // case.
    if (!GetScsUseKassa(m_session))
        operation.SetReportID(reportId);
    // An empty table name, as passed by CashInOut and RecordWithoutCheck, skips the marking of a
    // paid document.
    if (!table.isEmpty())
        runStatement(m_session, restClass(), QVariantList {table, paidDocId.toDouble(), NextCheckNum},
                     QStringList {QStringLiteral("TableName"), QStringLiteral("DocID"), QStringLiteral("NumCheck")},
                     QStringLiteral("UpdatePayedDoc"));
    operation.SetFinCheckId(checkId);
    operation.Save();
    // One commit covers the balance, the paid document and the operation, so they can't end up
    // stored apart. It also commits whatever else is pending in the session.
    m_session->Commit();
}

void TFormBaseSalesRegister::ShiftReport(const QString &userName, TObjectID reportId, bool z)
{
    auto wire = openWire();
    // Registration stands outside the try block, so its failure goes to the caller. Failures of
    // the report itself are shown through ShowError and not thrown further.
    registerUser(*wire, accessCode(FrShiftCodeKey, "6193048"), 3, userName);
    try {
        wire->WriteInt(17);
        wire->WriteInt(z ? 1 : 0);
        wire->ReadResult();
        // GetStatus opens a connection of its own, so this one is given up first and opened again
        // afterwards.
        wire->Close();
        GetStatus();
        wire->Open();
        // A zero result isn't taken as proof of closing: the status just read must show no open
        // shift, or the balances are left alone.
        if (z && ShiftOpen != 0)
            throw EFWError(QStringLiteral("Ошибка закрытия смены!"));
        // Taken before closeRests, which stamps this one time on all the balances it zeroes.
        ShiftCloseTime = TDateTime::now();
        if (z)
            closeRests(reportId);
    } catch (const std::exception &e) {
        if (ShowError)
            ShowError(ExceptionMessage(e));
        // The document the failed report may have left open is closed on the connection of
        // the moment (a new one when the failure took it).
        if (!wire->IsOpen())
            wire->Open();
        wire->WriteInt(3);
        wire->ReadResult();
    }
}

void TFormBaseSalesRegister::closeRests(TObjectID reportId)
{
    // The registrar has closed the shift: its rests are zeroed all together or not at all, so
    // that no currency of the new shift starts with the old shift's sum.
    ExecInTransaction(m_session, QStringLiteral("SAVEPOINT FISCAL_Z_RESTS"));
    try {
        std::unique_ptr<TPDList> rests = restList(m_session, QVariantList {FrNumber},
                                                  QStringList {QStringLiteral("RegisterNum")},
                                                  QStringLiteral("CreateByZReport"));
        // The setting is read once, so all the rows of one closing are treated alike.
        const bool useKassa = GetScsUseKassa(m_session);
        for (int i = 0; i < rests->Count(); ++i) {
            auto *rest = static_cast<TpdFiscalRest *>(rests->GetItem(i));
            rest->SetFrDat(ShiftCloseTime);
            rest->SetPSumm(0);
            rest->SetPSummNde(0);
            if (!useKassa)
                rest->SetScsReportID(reportId);
            rest->Save();
        }
    } catch (const std::exception &e) {
        ExecInTransaction(m_session, QStringLiteral("ROLLBACK TO SAVEPOINT FISCAL_Z_RESTS"));
        // the objects read before the rollback no longer match their rows
        m_session->ClearCaches();
        // ShiftReport catches this and shows it, so the cashier learns that the registrar and the
        // database now differ.
        throw EFWError(QStringLiteral("Смена на регистраторе закрыта, но остатки наличных денежных средств не "
                                      "обнулены:\r\n")
                       + ExceptionMessage(e));
    }
    ExecInTransaction(m_session, QStringLiteral("RELEASE SAVEPOINT FISCAL_Z_RESTS"));
}

QString TFormBaseSalesRegister::BuildRestsText(const QString &registerNum, const QString &cashierName,
                                               TObjectID reportId, TDateTime reportDate)
{
    Q_UNUSED(registerNum);
    QStringList lines;
    lines << QStringLiteral("Остатки наличных денежных средств ") << QStringLiteral("КСА ") + FrNumber
          << QStringLiteral("Отчет кассира ") + cashierName
          << QStringLiteral("на дату ") + QLocale().toString(reportDate.toDate(), QLocale::ShortFormat) << QString()
          << QString();
    // The same setting that decides in RecordOperation whether a report is linked chooses the
    // query that finds the report's operations.
    const QString listName = GetScsUseKassa(m_session) ? QStringLiteral("CreateInFinCheckReportByRestID")
                                                       : QStringLiteral("CreateInReportByRestID");
    std::unique_ptr<TPDList> rests = restList(m_session, QVariantList {FrNumber},
                                              QStringList {QStringLiteral("RegisterNum")},
                                              QStringLiteral("CreateCurList"));
    for (int i = 0; i < rests->Count(); ++i) {
        auto *rest = static_cast<TpdFiscalRest *>(rests->GetItem(i));
        lines << QString() << rest->CurrencyKod() << QStringLiteral("Остаток на начало 0");
        std::unique_ptr<TPDList> rows(TPDList::CreateBySQLFile(
            &TpdFiscalOperationsList::staticMetaObject, m_session, operationClass(),
            QVariantList {rest->GetID().toDouble(), reportId.toDouble()},
            QStringList {QStringLiteral("RestID"), QStringLiteral("ReportID")}, listName));
        // The closing figure starts from 0 and sums only the operations listed for this report;
        // the stored balance isn't used. Amounts are printed without a sign but added with it: 100
        // in and 30 out show as 100 and 30 and end at 70.
        double total = 0;
        for (int j = 0; j < rows->Count(); ++j) {
            auto *row = static_cast<TpdFiscalOperations *>(rows->GetItem(j));
            lines << row->TypeOper()->Name() << QStringLiteral("Кол-во   ") + QString::number(row->NumCheck())
                  << QStringLiteral("Сумма    ") + fwFloatToText(std::fabs(row->PSumm()));
            total += row->PSumm();
        }
        lines << QStringLiteral("Остаток на конец ") + fwFloatToText(total);
    }
    lines << QString() << QString();
    // PrintRests splits the text at this same separator, so the two must stay alike.
    return lines.join(QStringLiteral("\r\n"));
}

QString TFormBaseSalesRegister::PrintRests(const QString &registerNum, const QString &cashierName,
                                           TObjectID reportId, TDateTime reportDate)
{
    const QString text = BuildRestsText(registerNum, cashierName, reportId, reportDate);
    // With the setting on, the text is only returned and the caller has to print it. Otherwise it
    // goes to the registrar line by line, and the empty lines are kept as spacing.
    if (!GetPrintFrOtherText(m_session))
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            PrintTextLine(line);
    return text;
}

void TFormBaseSalesRegister::PrintTextLine(const QString &text)
{
    // Both commands share one connection, and the second is sent only if the text was accepted. A
    // long report therefore opens one connection per line.
    auto wire = openWire();
    wire->WriteInt(2);
    wire->WriteLine(text);
    wire->ReadResult();
    wire->WriteInt(22);
    wire->WriteInt(1);
    wire->ReadResult();
}

void TFormBaseSalesRegister::EmergencyCloseRests(TObjectID reportId)
{
    // Works on the database alone, without asking the registrar. Unlike closeRests it leaves the
    // sums as they are, changing only the time and the report, and sets the report whatever the
    // cash desk setting is.
    ShiftCloseTime = TDateTime::now();
    std::unique_ptr<TPDList> rests =
        restList(m_session, QVariantList {FrNumber, QString(), true},
                 QStringList {QStringLiteral("RegisterNum"), QStringLiteral("Cur"), QStringLiteral("Dat")},
                 QStringLiteral("CreateByRegisterNumCur"));
    for (int i = 0; i < rests->Count(); ++i) {
        auto *rest = static_cast<TpdFiscalRest *>(rests->GetItem(i));
        rest->SetFrDat(ShiftCloseTime);
        rest->SetScsReportID(reportId);
        rest->Save();
    }
}

int TFormBaseSalesRegister::GetSection()
{
    std::unique_ptr<TPDList> rests =
        restList(m_session, QVariantList {FrNumber, CurrencyCode, true},
                 QStringList {QStringLiteral("RegisterNum"), QStringLiteral("Cur"), QStringLiteral("Dat")},
                 QStringLiteral("CreateByRegisterNumCur"));
    // Section 1 is the answer when the register has no balance row for the currency.
    return rests->Count() > 0 ? static_cast<TpdFiscalRest *>(rests->GetItem(0))->Section() : 1;
}

void TFormBaseSalesRegister::GetDbCounters()
{
    const QList<QVariantList> rows = queryRows(m_session, operationClass(), QVariantList {FrNumber},
                                               QStringList {QStringLiteral("RegisterNum")},
                                               QStringLiteral("CreateByRegisterNumIncAmount"));
    // The counters are in the second and third columns of the first row. No row, or a row too
    // short, gives 0.
    DbCounter1 = rows.isEmpty() ? 0 : rows.first().value(1).toDouble();
    DbCounter2 = rows.isEmpty() ? 0 : rows.first().value(2).toDouble();
}

QList<QVariantList> FiscalQueryRows(TDMSession *session, const QMetaObject *cls, const QVariantList &values,
                                    const QStringList &names, const QString &name)
{
    // Lends the file's internal row reader to other code.
    return queryRows(session, cls, values, names, name);
}

int FrNumRowCount(TDMSession *session, const QMetaObject *cls, const QString &frNum, const QString &name)
{
    // Counts the rows returned; a query that answered with a single row holding a total would
    // count as 1.
    return int(queryRows(session, cls, QVariantList {frNum}, QStringList {QStringLiteral("FRNUM")}, name).size());
}

bool TFormBaseSalesRegister::HasFrSettings()
{
    // Five is the number of currencies InitFiscalRests creates. Any other number, more or fewer,
    // means the register isn't set up.
    return FrNumRowCount(m_session, restClass(), FrNumber, QStringLiteral("CheckFrSettings")) == 5;
}

bool TFormBaseSalesRegister::IsDbFiscalMode()
{
    // Expects the same five rows, this time from the query that checks the fiscal mode.
    return FrNumRowCount(m_session, restClass(), FrNumber, QStringLiteral("CheckDBMode")) == 5;
}

void TFormBaseSalesRegister::InitFiscalRests()
{
    // One balance row per currency, each with its own section: for EUR, GetSection is meant to
    // find 3. Existing rows aren't looked for here, so HasFrSettings should be asked first. A
    // currency added to this list must also change the 5 that HasFrSettings and IsDbFiscalMode
    // compare with.
    const struct
    {
        const char *currency;
        int section;
    } rows[] = {{"BYR", 1}, {"USD", 2}, {"EUR", 3}, {"RUB", 4}, {"GBP", 5}};
    for (const auto &row : rows) {
        TpdFiscalRest rest(m_session);
        rest.SetRegisterNum(FrNumber);
        rest.SetCurrencyKod(QLatin1String(row.currency));
        rest.SetSection(row.section);
        rest.Save();
    }
}

void TFormBaseSalesRegister::MakeDbFiscal()
{
    // The date comes from this computer's clock, not from the registrar's.
    runStatement(m_session, restClass(), QVariantList {FrNumber, QVariant::fromValue(TDateTime::now())},
                 QStringList {QStringLiteral("FRNUM"), QStringLiteral("FISC_DATE")}, QStringLiteral("MakeFiscal"));
}
