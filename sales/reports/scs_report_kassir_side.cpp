// The side commands of the cashier report dialog: refund certificates, cash orders and the card
// numbers of a gateway file.
#include "scs_report_kassir_side.h"

#include "scs_pd_report_to_airline_kassir.h"

#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_money_doc.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_spravka.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_txt.h>
#include <core/system/sys_pd_condition.h>

#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <memory>

namespace {

// Carries out three commands on a cashier report: it puts refunded tickets on certificates,
// creates a cash order, and fills card data into internet payments from a gateway file.
// Certificates are grouped by currency and committed one at a time, each after its dialog. The
// cash order is built from its process, stripped of empty lines and run through an edit operation.
// The gateway load reads the whole file first, then matches its lines to payments by bill number
// inside one savepoint, so it is kept or taken back as a whole.
const QString LineBreak = QStringLiteral("\r\n");

// The change-log row of a document as the sale's own edits write it.
void logEdit(TpdFlowDoc *doc, const QString &text)
{
    doc->WriteLog(1, text, QStringLiteral("Редактирование"), 1);
}

// The dialog passed in goes first, then the registered runner. With neither, no dialog appears and
// the result is 2, so the commands can also run without a user interface. A document without a
// process is shown with an empty form name.
int runDocDialog(TpdFlowDoc *doc, const TScsDocDialog &dialog)
{
    if (dialog)
        return dialog(doc);
    if (!FlowDialogRunner())
        return 2;
    TFlowDialogRequest request;
    TpdProcessIn *process = doc->FlowProcessIn();
    request.FormName = process ? process->Form() : QString();
    request.Document = doc;
    request.Mode = FlowOp::Edit;
    request.Session = doc->GetSession();
    return FlowDialogRunner()(request);
}

// --- refund certificates -------------------------------------------------------------------------

struct TRefundTicket
{
    // Not owned: the sale lives in the loaded vector of ScsCreateRefundCertificates, which must
    // outlast the grouping.
    TpdSale *Sale = nullptr;
    TObjectID CurFare;
};

// Makes one certificate per currency. The tickets are sorted by currency, and each pass of the
// outer loop uses up one run of equal currencies. The process setting is read only when there are
// tickets, so a missing setting does not matter to a report without any.
void makeCertificates(TDMSession *session, TpdScsReportKassir *report, QList<TRefundTicket> tickets,
                      const char *processKey, const TScsDocDialog &dialog, QList<TObjectID> &opened)
{
    if (tickets.isEmpty())
        return;
    const TObjectID processId = ScsGet<ScsId>(session, {processKey, ScsScope::Global});
    if (processId.isNull())
        throw EFWError(QString::fromUtf8(ScsSpravkaNoProcessText));
    // The sort is stable so that tickets of one currency keep the order in which they were chosen.
    std::stable_sort(tickets.begin(), tickets.end(),
                     [](const TRefundTicket &a, const TRefundTicket &b) { return a.CurFare < b.CurFare; });
    // The index moves only in the inner loop, which always takes at least the ticket that supplied
    // the currency, so the outer loop ends.
    for (int i = 0; i < tickets.size();) {
        const TObjectID currency = tickets.at(i).CurFare;
        std::unique_ptr<TpdScsSpSpravka> certificate(new TpdScsSpSpravka(session));
        certificate->SetFlowProcessInID(processId);
        certificate->SetStatus(1);
        certificate->SetNum(certificate->GetNextNum());
        certificate->SetDat(report->DatBegin());
        certificate->SetMolID(report->MolID());
        certificate->SetCurrencyId(currency);
        for (; i < tickets.size() && tickets.at(i).CurFare == currency; ++i) {
            const TObjectID saleId = tickets.at(i).Sale->GetID();
            std::unique_ptr<TpdScsSpSpravkaLineList> lines(TpdScsSpSpravkaLineList::CreateBySaleID(session, saleId));
            // This also catches a ticket that is in the list twice, for example with a CA and a CC
            // payment: the second time it finds the line saved a moment ago on the current
            // certificate and adds nothing.
            if (lines->Count() > 0) {
                // The ticket is on a certificate already: that one is carried on.
                const TObjectID existing = lines->GetItem(0)->DocId();
                if (certificate->GetID() != existing) {
                    // A certificate that was never saved is about to be dropped although
                    // GetNextNum has already been called for it, so the numerator is updated
                    // first.
                    if (!certificate->HasID())
                        certificate->UpdateNumerator();
                    // From here on the existing certificate is the current one, and later tickets
                    // of this currency that have no line yet are added to it.
                    certificate.reset(static_cast<TpdScsSpSpravka *>(
                        TPDObject::CreateById(&TpdScsSpSpravka::staticMetaObject, session, existing)));
                }
                continue;
            }
            // The line refers to the certificate by id, so a new certificate must be saved before
            // its first line.
            certificate->Save();
            std::unique_ptr<TpdScsSpSpravkaLine> line(new TpdScsSpSpravkaLine(session));
            line->SetDocId(certificate->GetID());
            line->SetScsSaleBsoId(saleId);
            line->Save();
        }
        certificate->Save();
        opened << certificate->GetID();
        runDocDialog(certificate.get(), dialog);
        // Committed per certificate, so an error in a later currency does not undo those already
        // shown to the user.
        session->Commit();
    }
}

// --- cash orders ---------------------------------------------------------------------------------

// The edit operation of the new order: its process is the one given, with the flags the order
// needs set in memory only.
class TCashOrderOperation : public TProcOperationsDoc
{
public:
    // The process is borrowed and must outlive the operation. ScsCreateCashOrder declares it
    // first, so it is destroyed last.
    explicit TCashOrderOperation(TpdProcessIn *process) : m_process(process) { }
    TpdProcessIn *GetProcessIn() override { return m_process; }

private:
    TpdProcessIn *m_process;
};

// Neither closed after its dialog nor numbered by the process's numerator: what the order's
// operation reads of its process, never written back.
void holdOrderProcess(TpdProcessIn *process)
{
    process->SetNotClose(1);
    process->SetSequenceID(TObjectID());
}

// --- the gateway file ----------------------------------------------------------------------------

enum TGatewayField {
    // The values index both header arrays and m_columns, so a new field needs an entry at the same
    // position in each array. gfCount must stay last, as it is the size.
    gfBillNumber, gfDatOper, gfSum, gfCurrency, gfTransactionType, gfConfirmationDate, gfProtocolType, gfCardType,
    gfCardSubtype, gfCardNumber, gfCvc2, gfLastName, gfFirstName, gfMiddleName, gfAddress, gfEmail, gfApprovalCode,
    gfResponseCode, gfRecommendation, gfErrorMessage, gfComment, gfCurrencyRate, gfCountryCode, gfIpAddress,
    gfBankIssuer, gfProcCode, gfProcCodeDesc, gfProcName, gfCount
};

// The column headers of both dialects, by field.
const char *const EnglishColumns[gfCount] = {
    "Order Number", "Order Date", "Order Total", "Currency Code", "Transaction Type", "Confirmation Date",
    "Protocol Type", "Card Type", "Card Subtype", "Card Number", "CVC2 Exist", "Last Name", "First Name",
    "Middle Name", "Address", "E-mail", "Approval Code", "Response Code", "Recommendation", "Error Message",
    "Comment", "Currency rate", "Country Code", "IP-address", "Bank issuer", "Processing System Code",
    "Processing System Code Description", "Processing System Name"};
// Must keep the same order as EnglishColumns; the position, not the text, ties a header to its
// field.
const char *const RussianColumns[gfCount] = {
    "Номер заказа", "Дата заказа", "Сумма заказа", "Код валюты", "Тип транзакции", "Дата подтверждения",
    "Тип протокола", "Тип ПС", "Подтип ПС", "Номер ПС", "Наличие CVC2", "Фамилия", "Имя", "Отчество", "Адрес",
    "Эл.почта", "Код авторизации", "Код возврата", "Расшифровка кода возврата", "Сообщение об ошибке",
    "Комментарий", "Курс валюты", "Код страны эмитента", "IP-address", "Название банка-эмитента",
    "Код ответа процессингового центра", "Расшифровка кода ответа процессингового центра",
    "Название процессингового центра"};

// Compared in full with the trimmed error message of a line; anything else is reported as an
// error.
const char *const EnglishSuccess = "SUCCESSFUL AUTHORIZATION";
const char *const RussianSuccess = "Операция успешно завершена.";

// A number with "." between its parts whatever the workstation's locale; 0 when it is not one.
double gatewayNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // A cell that cannot be read counts as 0 and does not stop the load.
    return ok ? v : 0;
}

TDateTime gatewayDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // Each format must match the whole text, so a value with hours and minutes but no seconds
    // fails the first and is taken by the second. A value without a time gets midnight. If nothing
    // fits, the result is an empty date and the line is still loaded.
    for (const char *format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return TDateTime::fromDateTime(dt);
    }
    return TDateTime();
}

// The file's lines, refused before anything is parsed when the file or one of its lines is
// beyond the limits.
QStringList readGatewayLines(const QString &fileName, const TScsGatewayLimits &limits)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ") + file.errorString());
    if (file.size() > limits.MaxBytes)
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" больше допустимого размера (")
                       + QString::number(limits.MaxBytes) + QStringLiteral(" байт)"));
    // Reads one byte beyond the limit on purpose. The size asked for above may be out of date by
    // now, for instance if the file is still growing, and the extra byte shows that there was
    // more.
    const QByteArray bytes = file.read(limits.MaxBytes + 1);
    if (bytes.size() > limits.MaxBytes)
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" больше допустимого размера (")
                       + QString::number(limits.MaxBytes) + QStringLiteral(" байт)"));
    // Counts and measures on the raw bytes, before decoding and splitting create a string per
    // line. For "a", a line feed and "bb" it sees lines of 1 and 2 bytes; the last line needs no
    // line feed. A carriage return before the line feed counts towards the length.
    qsizetype lines = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (++lines > limits.MaxLines)
            throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" содержит больше ")
                           + QString::number(limits.MaxLines) + QStringLiteral(" строк"));
        if (end - start > limits.MaxLineBytes)
            throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(": строка ") + QString::number(lines)
                           + QStringLiteral(" длиннее ") + QString::number(limits.MaxLineBytes)
                           + QStringLiteral(" байт"));
        start = end + 1;
    }
    QString text = DecodeTextFile(bytes);
    // The pair has to be replaced before the single carriage return, otherwise each Windows line
    // end would become two and put an empty line after every record.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList result = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty string behind, which is not a line. An empty file thus
    // gives an empty list, which Run refuses as an unknown format.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// One load: the header's columns, the report's internet payments by bill number and the
// currencies met so far.
class TGatewayLoad
{
public:
    // Reads the settings once per load: the two types of internet payment, which attach treats
    // differently, and the flag for storing card numbers.
    TGatewayLoad(TpdScsReportKassir *report, TScsGatewayLoadResult &result)
        : m_report(report), m_session(report->GetSession()), m_result(result)
    {
        m_inet1 = ScsGet<ScsId>(m_session, {"SCS_PAY_TO_REPORT_TYPE_INET", ScsScope::User});
        m_inet2 = ScsGet<ScsId>(m_session, {"SCS_PAY_TO_REPORT_TYPE_INET2", ScsScope::User});
        m_cut = ScsFlag::Read(ScsReadText(m_session, {ScsKeyCutCreditCardNum, ScsScope::Global}));
    }
    // The currencies cached by currencyOf belong to this object.
    ~TGatewayLoad() { qDeleteAll(m_currencies); }

    void Run(const QStringList &lines);

private:
    struct TInetPay
    {
        // Both pointers belong to the lines of the report and are valid only until its FreeLines,
        // which runs after the load is over.
        TpdSale *Sale;
        TpdPay *Pay;
    };

    void readHeader(const QString &line);
    QString field(const QStringList &values, TGatewayField f) const
    {
        // A column missing from the header and a line shorter than the header both give an empty
        // text, so the callers need no check of their own.
        const int index = m_columns[f];
        return index >= 0 && index < values.size() ? values.at(index) : QString();
    }
    TObjectID currencyOf(const QString &code);
    void fillRecord(TpdScsSpCreditCheck *record, const QStringList &values);
    static bool takes(TpdSale *sale, int transactionType);
    bool alreadyHolds(TpdPay *pay, const QString &bill, int transactionType);
    void attach(TInetPay &each, TpdScsSpCreditCheck *record);

    TpdScsReportKassir *m_report;
    TDMSession *m_session;
    // The caller's object, filled as the load goes on.
    TScsGatewayLoadResult &m_result;
    TObjectID m_inet1, m_inet2;
    bool m_cut = false;
    bool m_russian = false;
    // Holds no valid values until readHeader has run, so field must not be called earlier.
    int m_columns[gfCount];
    TObjectID m_importState;
    QList<TInetPay> m_pays;
    // Maps a payment's reason, which is compared with the bill number, to its index in m_pays.
    // Several payments may share a reason.
    QMultiHash<QString, int> m_byReason;
    // Keyed by trimmed code. Codes that were not found stay in it as objects without an id, so
    // they are not searched for again.
    QHash<QString, TpdCurrency *> m_currencies;
};

void TGatewayLoad::readHeader(const QString &line)
{
    // The dialect is recognised by a mark somewhere in the header line, and then also decides
    // which success text attach expects. A header with neither mark stops the load before any
    // payment is touched.
    if (line.contains(QStringLiteral("ID транзакции")))
        m_russian = true;
    else if (!line.contains(QLatin1String("BillNumber")))
        throw EFWError(QString::fromUtf8(ScsGatewayUnknownFormatText));
    const QStringList header = line.split(QLatin1Char(';'));
    const char *const *names = m_russian ? RussianColumns : EnglishColumns;
    // Columns are found by name, so their order in the file is free and additional ones are
    // ignored. Names must match exactly apart from outer blanks, the first match wins, and a
    // missing column keeps -1.
    for (int f = 0; f < gfCount; ++f) {
        m_columns[f] = -1;
        const QString name = QString::fromUtf8(names[f]);
        for (int i = 0; i < header.size(); ++i)
            if (header.at(i).trimmed() == name) {
                m_columns[f] = i;
                break;
            }
    }
}

TObjectID TGatewayLoad::currencyOf(const QString &code)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return TObjectID();
    // A reference into the hash, so assigning to it below also fills the cache.
    TpdCurrency *&currency = m_currencies[key];
    if (!currency)
        currency = TpdCurrency::CreateByKod(m_session, key);
    return currency->HasID() ? currency->GetID() : TObjectID();
}

void TGatewayLoad::fillRecord(TpdScsSpCreditCheck *record, const QStringList &values)
{
    const int type = field(values, gfTransactionType).trimmed().toInt();
    double sum = gatewayNumber(field(values, gfSum));
    // A return comes with a positive amount and is kept as a negative one: 150 with type 4 is
    // stored as -150. The open remainder starts out as the same signed amount.
    if (type == 4)
        sum = -sum;
    record->SetBillNumber(field(values, gfBillNumber));
    record->SetDatOper(gatewayDateTime(field(values, gfDatOper)));
    record->SetPsumCurr(sum);
    record->SetPsumOstCurr(sum);
    record->SetCurrencyId(currencyOf(field(values, gfCurrency)));
    record->SetTransactionType(type);
    record->SetOrderNumber(field(values, gfBillNumber));
    record->SetConfirmationDate(gatewayDateTime(field(values, gfConfirmationDate)));
    record->SetProtocolType(field(values, gfProtocolType));
    record->SetCardType(field(values, gfCardType));
    record->SetCardSubtype(field(values, gfCardSubtype));
    // The number as the sale model keeps card numbers: never whole.
    const QString number = field(values, gfCardNumber).remove(QLatin1Char('*')).trimmed();
    record->SetNumCreditCheck(number.isEmpty() ? number : TpdPay::CardNumberForStorage(number, m_cut));
    record->SetCVC2Exist(field(values, gfCvc2));
    record->SetLastName(field(values, gfLastName));
    record->SetFirstName(field(values, gfFirstName));
    record->SetMiddleName(field(values, gfMiddleName));
    record->SetAddress(field(values, gfAddress));
    record->SetEmail(field(values, gfEmail));
    record->SetApprovalCode(field(values, gfApprovalCode));
    record->SetResponseCode(field(values, gfResponseCode));
    record->SetRecommendation(field(values, gfRecommendation));
    record->SetErrorMessage(field(values, gfErrorMessage));
    record->SetComment(field(values, gfComment));
    record->SetCurrencyRate(gatewayNumber(field(values, gfCurrencyRate)));
    record->SetCountryCode(field(values, gfCountryCode));
    record->SetIPaddress(field(values, gfIpAddress));
    record->SetBankissuer(field(values, gfBankIssuer));
    record->SetProcessingSystemCode(field(values, gfProcCode));
    record->SetProcessingSystemCodeDescription(field(values, gfProcCodeDesc));
    record->SetProcessingSystemName(field(values, gfProcName));
}

// A refund takes only a return (4); any other ticket a payment (2, 15), and a return only for
// an MCO blank.
bool TGatewayLoad::takes(TpdSale *sale, int transactionType)
{
    // Operation code 2 marks a refund, the same test ScsCreateRefundCertificates uses.
    if (sale->OperationCode() == 2)
        return transactionType == 4;
    if (transactionType == 4)
        return sale->TypeBlank() == TTypeBlank::tbMCO;
    // Run lets only the types 2, 15 and 4 through, so what arrives here is a payment.
    return true;
}

// Lets a file be loaded again without a second record: a payment whose current record has the same
// bill number and type is passed over. With a different bill or type it counts as free, and attach
// replaces its link.
bool TGatewayLoad::alreadyHolds(TpdPay *pay, const QString &bill, int transactionType)
{
    if (pay->ScsCreditCheckID().isNull())
        return false;
    TpdScsSpCreditCheck *held = pay->ScsCreditCheck();
    return held && held->HasID() && held->BillNumber() == bill && held->TransactionType() == transactionType;
}

// Links a record to one payment and saves both. The record is saved first because the payment
// stores its id.
void TGatewayLoad::attach(TInetPay &each, TpdScsSpCreditCheck *record)
{
    TpdPay *pay = each.Pay;
    TpdSale *sale = each.Sale;
    record->SetConditionID(m_importState);
    record->Save();
    pay->SetScsCreditCheckID(record->GetID());
    // The direction depends on the payment type. For the first type the number from the file goes
    // to the payment; for the other the payment's own number is kept and written into the record,
    // which therefore needs a second save.
    if (pay->ScsTypePayID() == m_inet1) {
        pay->SetAddNum(record->NumCreditCheck());
        pay->SetAddInf(QStringLiteral("Чек № ") + record->NumCreditCheck());
    } else {
        record->SetNumCreditCheck(pay->AddNum());
        record->Save();
    }
    // Comes after the branch above, because only then does the record hold the final card number.
    logEdit(sale, QStringLiteral("Присвоение номера кредитки ") + record->NumCreditCheck()
                      + QStringLiteral(" по номеру заказа ") + record->BillNumber());
    pay->Save();
    sale->Save();
    const QString success = QString::fromUtf8(m_russian ? RussianSuccess : EnglishSuccess);
    const QString message = record->ErrorMessage().trimmed();
    // A line with another message is still attached and counted. It is also written to the
    // report's log and gathered in the result, so that the user sees which ticket it concerns.
    if (message != success) {
        const QString text = QStringLiteral("!!!Код ответа: ") + message + LineBreak + QStringLiteral(" Билет ")
            + sale->SabreNum();
        logEdit(m_report, text);
        m_result.Errors += text + LineBreak;
    }
    ++m_result.FilledCount;
}

// Works in three steps: it reads the header, collects the report's internet payments by reason,
// and then goes through the lines and attaches a record to the payments that take it. The header
// must come first, since the fields of a line are found through it.
void TGatewayLoad::Run(const QStringList &lines)
{
    if (lines.isEmpty())
        throw EFWError(QString::fromUtf8(ScsGatewayUnknownFormatText));
    readHeader(lines.first());
    {
        // The state's list lives under an owner of its own, gone after the read.
        std::unique_ptr<TpdScsSpCreditCheck> owner(new TpdScsSpCreditCheck(m_session));
        TpdCondition *state = TpdCondition::CreateForNsiImport(owner.get(), 0);
        m_importState = state ? state->GetID() : TObjectID();
    }
    TpdSaleList *sales = m_report->GetLines();
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        TpdPayList *pays = sale->GetPayList();
        for (int j = 0; j < pays->Count(); ++j) {
            TpdPay *pay = pays->GetItem(j);
            const TObjectID type = pay->ScsTypePayID();
            // The null test is needed because a setting may be null as well, and a payment without
            // a type would then match it.
            if (type.isNull() || (type != m_inet1 && type != m_inet2))
                continue;
            // The index is taken before the payment is appended: the first payment gets 0, when
            // the list is still empty.
            m_byReason.insert(pay->Reason(), int(m_pays.size()));
            m_pays << TInetPay {sale, pay};
        }
    }
    for (int n = 1; n < lines.size(); ++n) {
        const QStringList values = lines.at(n).split(QLatin1Char(';'));
        const QString typeText = field(values, gfTransactionType).trimmed();
        // Lines of other types are skipped without a message or a log entry.
        if (typeText != QLatin1String("2") && typeText != QLatin1String("15") && typeText != QLatin1String("4"))
            continue;
        const int type = typeText.toInt();
        const QString bill = field(values, gfBillNumber);
        if (n == 1)
            for (const TInetPay &each : std::as_const(m_pays))
                m_result.PaymentCount += takes(each.Sale, type) ? 1 : 0;
        // The payments in the order of the report's lines; the record is made for the first one
        // that takes it (a record no payment takes is not stored).
        QList<int> matched = m_byReason.values(bill);
        // QMultiHash returns the values of a key with the latest insertion first. Sorting the
        // indexes brings back the order of the report's lines.
        std::sort(matched.begin(), matched.end());
        std::unique_ptr<TpdScsSpCreditCheck> record;
        for (int index : std::as_const(matched)) {
            TInetPay &each = m_pays[index];
            if (!takes(each.Sale, type) || alreadyHolds(each.Pay, bill, type))
                continue;
            // Filled once per line and shared: if several payments carry this bill number, they
            // all refer to the same record.
            if (!record) {
                record.reset(new TpdScsSpCreditCheck(m_session));
                fillRecord(record.get(), values);
            }
            attach(each, record.get());
        }
    }
}

} // namespace

// --- refund certificates -------------------------------------------------------------------------

QList<TObjectID> ScsCreateRefundCertificates(TpdScsReportKassir *report, const QList<TObjectID> &saleIds,
                                             const TScsDocDialog &dialog)
{
    TDMSession *session = report->GetSession();
    // Keeps the chosen sales alive until both calls of makeCertificates are done. Moving a
    // unique_ptr in does not move the sale itself, so the pointers taken before remain valid.
    std::vector<std::unique_ptr<TpdSale>> loaded;
    QList<TRefundTicket> cash, byInvoice;
    for (const TObjectID id : saleIds) {
        std::unique_ptr<TpdSale> sale(static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, session, id)));
        // Ids that no longer exist and tickets that are not refunds are passed over, so the caller
        // may hand in a mixed selection.
        if (!sale->HasID() || sale->OperationCode() != 2)
            continue;
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            const QString kind = pays->GetItem(i)->KreditType();
            // Cash and card refunds share one kind of certificate, invoices have another, and
            // other payment kinds get none. A ticket is entered once per payment; makeCertificates
            // copes with the repeats.
            if (kind == QLatin1String("CA") || kind == QLatin1String("CC"))
                cash << TRefundTicket {sale.get(), sale->CurFareID()};
            else if (kind == QLatin1String("IN"))
                byInvoice << TRefundTicket {sale.get(), sale->CurFareID()};
        }
        loaded.push_back(std::move(sale));
    }
    QList<TObjectID> opened;
    makeCertificates(session, report, cash, "SCS_FLOW_SPRAVKA_CA", dialog, opened);
    makeCertificates(session, report, byInvoice, "SCS_FLOW_SPRAVKA_IN", dialog, opened);
    return opened;
}

// --- cash orders ---------------------------------------------------------------------------------

TScsCashOrderResult ScsCreateCashOrder(TpdScsReportKassir *report, bool outgoing)
{
    // Builds the order from the configured process, totals its lines, saves it and opens it for
    // editing. An order left without lines is deleted again, and the result then has neither an id
    // nor the Opened mark.
    TDMSession *session = report->GetSession();
    const TObjectID processId = ScsGet<ScsId>(session, {outgoing ? "FLOW_RKO" : "FLOW_PKO", ScsScope::Global});
    if (processId.isNull())
        throw EFWError(QString::fromUtf8(ScsCashOrderNoProcessText));
    std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(session));
    process->Load(processId);
    TPDObject *created = nullptr;
    CreateDocByProcess(created, process.get(), false, TObjectID());
    // Takes over the new document at once, so it is freed if the class check or a later step
    // throws.
    std::unique_ptr<TPDObject> guard(created);
    auto *order = qobject_cast<TpdFinMoneyDoc2 *>(created);
    if (!order)
        throw EFWError(QStringLiteral("Некорректный ПД класс - ") + process->PDSClass());
    // The process as the order's operation sees it; the row stays as it is, so that the other
    // desks keep numbering and closing their documents meanwhile. (The order's own reference to
    // its process is saved with the order, so it is not the one that is held.)
    holdOrderProcess(process.get());
    order->NotCreateNum = true;

    double psum = 0;
    order->SetPsum(0);
    TpdFlowLineDatNumList *lines = order->GetLines();
    // Goes backwards because DeleteAt shifts the lines behind the deleted one. Lines of another
    // class are neither deleted nor added to the total, but they do keep the order from counting
    // as empty.
    for (int j = lines->Count() - 1; j >= 0; --j) {
        auto *line = qobject_cast<TpdFinMoneyLine2Org *>(lines->GetItem(j));
        if (!line)
            continue;
        if (line->PsumIn() == 0 && line->PsumOut() == 0)
            lines->DeleteAt(j);
        else
            psum += outgoing ? line->PsumOut() : line->PsumIn();
    }
    order->SetPsum(psum);
    // The document amount carries the direction as its sign: lines of 300 and 200 give an amount
    // of 500 and a document amount of 500 for an incoming order, -500 for an outgoing one.
    order->SetPsumDoc(outgoing ? -psum : psum);
    order->SetDat(report->DatBegin());
    order->SetFinArticleID(process->ArticleID());
    order->SetStatus(1);
    order->SetModified(true);
    order->Save();

    TScsCashOrderResult result;
    if (lines->Count() == 0) {
        order->Delete();
        return result;
    }
    result.OrderId = order->GetID();
    TCashOrderOperation operation(process.get());
    operation.Operation = FlowOp::Edit;
    operation.Session = session;
    operation.ExplicitIds = true;
    operation.DocID = result.OrderId;
    operation.ProcessInID = processId;
    // Hands the order over to the operation, and FreeDoc below lets it go. Neither order nor lines
    // may be used after that, which is why the id was put into the result beforehand.
    operation.SetDoc(guard.release());
    result.Opened = true;
    result.Accepted = operation.Execute() && !operation.Cancelled;
    operation.FreeDoc();

    // Read again because the first object is gone and the dialog may have changed or deleted the
    // row. A deleted one comes back without an id and is left alone. The status is set whether or
    // not the dialog was accepted.
    std::unique_ptr<TpdFinMoneyDoc2> again(static_cast<TpdFinMoneyDoc2 *>(
        TPDObject::CreateById(&TpdFinMoneyDoc2::staticMetaObject, session, result.OrderId)));
    if (again->HasID()) {
        again->SetStatus(5);
        again->Save();
    }
    return result;
}

// --- the gateway file ----------------------------------------------------------------------------

TScsGatewayLimits ScsGatewayLimitsOf(TDMSession *session)
{
    TScsGatewayLimits limits;
    const int mb = GetScsGatewayMaxMb(session);
    // The setting replaces only the byte limit and only if it is positive; otherwise the defaults
    // stay. The widening comes before the multiplication, since 2048 MB is 2147483648 bytes and no
    // longer fits into a 32-bit int.
    if (mb > 0)
        limits.MaxBytes = qint64(mb) * 1024 * 1024;
    return limits;
}

QString TScsGatewayLoadResult::Caption() const
{
    return QStringLiteral("Загрузка номеров кредиток из файла ") + FileName;
}

QString TScsGatewayLoadResult::Message() const
{
    QString text = QStringLiteral("Всего билетов с типом оплаты CK, ER - ") + QString::number(PaymentCount) + LineBreak
        + QStringLiteral("Всего заполнено номеров в  билетах с типом оплаты CK, ER - ") + QString::number(FilledCount);
    // Errors already ends with a line break after each entry, so none is added at the end.
    if (!Errors.isEmpty())
        text += LineBreak + QStringLiteral("ВНИМАНИЕ! ОБНАРУЖЕНЫ ОШИБКИ:") + LineBreak + Errors;
    return text;
}

TScsGatewayLoadResult ScsLoadCardNumbers(TpdScsReportKassir *report, const QString &fileName,
                                         const TScsGatewayLimits &limits)
{
    TDMSession *session = report->GetSession();
    TScsGatewayLoadResult result;
    result.FileName = fileName;
    // Read and checked before the savepoint, so a file that is refused changes nothing.
    const QStringList lines = readGatewayLines(fileName, limits);
    try {
        ScsInSavepoint(session, QStringLiteral("SCS_GATEWAY_LOAD"), [&] {
            TGatewayLoad(report, result).Run(lines);
            // If no payment was filled, the report is neither logged nor saved.
            if (result.FilledCount > 0) {
                logEdit(report, QStringLiteral("Загрузка номеров кредиток из файла ") + fileName);
                report->SaveKeepModified();
                // Runs after the sales and the report are saved, so that the query sees the new
                // card data. It is called for its effect, and its result is not used.
                ScsNamedQueryHasRows(session, &TpdScsReportKassir::staticMetaObject, QStringLiteral("UpdateInetPays"),
                                     {ScsIdValue(report->GetID())}, {QStringLiteral("ReportID")});
            }
            return true;
        });
    } catch (...) {
        // The sales in memory hold what was rolled back.
        report->FreeLines();
        throw;
    }
    session->Commit();
    // Freed after the commit, so that the next access reads the lines as they are stored,
    // including what the query changed.
    report->FreeLines();
    return result;
}

TScsGatewayLoadResult ScsLoadCardNumbers(TpdScsReportKassir *report, const QString &fileName)
{
    return ScsLoadCardNumbers(report, fileName, ScsGatewayLimitsOf(report->GetSession()));
}

bool ScsLoadCardNumbersCommand(TpdScsReportKassir *report, const TScsCardNumbersHooks &hooks)
{
    // Without a file chooser, or when the user picks nothing, the command ends with false and
    // leaves the report untouched.
    const QString fileName = hooks.ChooseFile ? hooks.ChooseFile(QString::fromUtf8(ScsGatewayFileFilter)) : QString();
    if (fileName.isEmpty())
        return false;
    TScsGatewayLoadResult result;
    try {
        result = ScsLoadCardNumbers(report, fileName);
    } catch (...) {
        // A failed load has freed the report's lines too, so the view must be refreshed before the
        // error goes on to the caller.
        if (hooks.RefreshLines)
            hooks.RefreshLines();
        throw;
    }
    // Refreshed before the message, so the new numbers are already on screen when the user reads
    // the summary.
    if (hooks.RefreshLines)
        hooks.RefreshLines();
    if (hooks.ShowMessage)
        hooks.ShowMessage(result.Caption(), result.Message());
    return true;
}
