// The settlement-file import: the report's header, then each transaction of the file as a sale
// with its coupons, taxes and payments, the codes of the file resolved against the books.
#include "bsp_import.h"

#include "bsp.h"
#include "bsp_log.h"
#include "bsp_parser.h"

#include <sales/importers/ticket_blank.h>

#include <sales/reports/scs_report.h>
#include <sales/model/scs_pd_reestr.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>

#include <finance/model/fin_pd_services.h>
#include <avia/avia_airport.h>
#include <blanks/bso_type.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>

namespace {

// One name serves every transaction in turn. Each sets the savepoint anew before its first write,
// so a rollback to it undoes the transaction at work and leaves those loaded before it in place.
const QString Savepoint = QStringLiteral("BSP_IMPORT_TRANSACTION");
const QString Aborted = QStringLiteral("Операция прервана пользователем.");

// A transaction given up after its reason was logged: rolled back without a further line.
class EBspTransactionDropped : public EFWError
{
public:
    // This type is itself an EFWError, so transaction() must catch it before its handler for
    // EFWError. In the other order this text would be logged as a second line after the real
    // reason.
    EBspTransactionDropped() : EFWError(QStringLiteral("Транзакция не загружена")) { }
};

// What the caller of ask() has to do: Skip leaves the code unresolved, Chosen means the id names
// an existing record, and New means the caller must create and save the record itself.
enum class TAnswer { Skip, Chosen, New };

// The divisor that turns a whole-number amount of the file into a sum: 2 digits give 100, so 12345
// becomes 123.45; 0 digits give 1 and leave the amount as it is.
double scale(int digits)
{
    return std::pow(10.0, digits);
}

// Text that is too short and a character that is not a digit both give 0. Index 3 of "USD2" gives
// 2, while "USD" gives 0, that is, a currency without decimals.
int digitAt(const QString &text, int index)
{
    return index < text.size() && text[index].isDigit() ? text[index].digitValue() : 0;
}

// Document numbers are held as doubles, and QString::number on a double would turn 1234567890 into
// 1.23457e+09. Going through qint64 prints all the digits, though leading zeros are gone.
QString plain(double v)
{
    return QString::number(qint64(std::llround(v)));
}

// The ID is read after the save so that the caller can link other records to this one. The object
// itself stays with the caller or its list.
TObjectID bspSaveNew(TPDObject &record)
{
    record.SetModified(true);
    record.Save();
    return record.GetID();
}

// The cast is unchecked: T must be the class the list was built for. The list keeps the object, so
// the pointer is good only until the item is removed or the list is freed.
template<class T>
T *itemAt(TPDList *list, int i)
{
    return static_cast<T *>(list->Item(i));
}

} // namespace

// One hook for the whole program, set through the returned reference and empty until then; ask()
// then skips. Its answers are 1 for skip from now on, 2 for the record put in the id, 3 for a new
// record and 4 for abort; other values skip this one question.
TBspAskHook &BspAskHook()
{
    static TBspAskHook hook;
    return hook;
}

// Takes the last coupon in list order that is dated before the sale, then moves it and the dated
// coupons numbered after it one year ahead. With a sale on 20 December 2023 and coupons on 28
// December 2023 and 5 January 2023, the second becomes 5 January 2024 and the first stays.
void ShiftCouponYears(TpdSale *sale)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    const QDate dat = sale->Dat().toDate();
    TpdSaleDetail *last = nullptr;
    for (int i = 0; i < coupons->Count(); ++i) {
        auto *c = itemAt<TpdSaleDetail>(coupons, i);
        if (!c->DateOrig().isNull() && c->DateOrig().toDate() < dat)
            last = c;
    }
    // No coupon lies before the sale date, so the years are already right.
    if (!last)
        return;
    const double from = last->NumCoup();
    for (int i = 0; i < coupons->Count(); ++i) {
        auto *c = itemAt<TpdSaleDetail>(coupons, i);
        if (c->NumCoup() < from || c->DateOrig().isNull())
            continue;
        c->SetDateOrig(TDateTime::fromDate(c->DateOrig().toDate().addYears(1)));
    }
}

// The import's working state over one TBSP.
class TBspImporter
{
public:
    // The four pointers are borrowed, not owned, and must outlive Run().
    TBspImporter(TBSP *bsp, TDMSession *session, TpdScsReport *report, TLogStream *log)
        : m_bsp(bsp), m_session(session), m_report(report), m_log(log)
    {
    }

    void Run();

    // The steps named after the operations of the import.
    TObjectID GetRegisterID(int loadNumber);
    void ImportTicketHeader(TpdSale *sale, TBKS24 *bks24, const QString &ticket);
    int ImportTypeOperation(const QString &code, int &sign);
    TObjectID FindBsoTypeByNumber(TpdSale *sale, const QString &ticket);
    bool ImportCoupon(TpdSale *sale, TBKI63 *record, TDateTime reference);
    bool ImportCarrier(TpdSaleDetail *coupon, const QString &code);
    bool ImportTax(TpdSale *sale, const QString &code, qint64 amount, TpdCurrency *currency, int digits);
    bool ImportPayment(TpdSale *sale, TBKP84 *record, TpdPay *pay, int digits, int sign);
    TObjectID FindAdditionOperation();
    void ArrangeCoupons(const QString &indicator, TpdSale *sale);
    TpdCurrency *GetCurrency(const QString &type);

private:
    void transaction(TBspCycCur *block, TBspTransaction *t);
    void steps(TBspCycCur *block, TBspTransaction *t, TpdSale *sale);
    void conjunction(TBspTransaction *t, TpdSale *main, size_t index);
    void payment(TBspTransaction *t, TpdSale *sale, int slot);
    void validator(TBspCycCur *block, TpdSale *sale);
    TAnswer ask(const QString &logText, const QString &question, int book, TObjectID &id, bool honourSkipAll = true);
    void log(const QString &text);
    double number(const QString &text, const QString &field);
    TPDList *book(std::unique_ptr<TPDList> &list, const QMetaObject *cls);
    QString key(const QString &kodAvia, const QString &sabreNum, TObjectID op) const;
    TpdScsTypeOperation *operationOfCode(int code);
    void takeProcess(TpdSale *sale);
    void forgetBooks();
    void clearSales();

    TBSP *m_bsp;
    TDMSession *m_session;
    TpdScsReport *m_report;
    TLogStream *m_log;
    std::unique_ptr<TpdSaleList> m_sales;
    // Each book is read on first use and kept; a null pointer means "not read yet", so resetting
    // one makes the next lookup see records added or chosen meanwhile.
    std::unique_ptr<TPDList> m_carriers, m_currencies, m_payTypes, m_airports, m_taxTypes, m_operations, m_services,
        m_prefixes;
    // Points into m_carriers and must be emptied whenever that list is freed.
    QHash<QString, TpdOrg *> m_carrierByCode;
    // Keyed by the full type with its digit, as in "USD2", and points into m_currencies. It is
    // emptied at the start of each transaction, so no pointer outlives a book dropped by a
    // rollback.
    QHash<QString, TpdCurrency *> m_currencyOfType;
    QHash<int, TObjectID> m_registers;
    QHash<QString, TObjectID> m_chosen;
    // The load numbers whose registers this import created, in order of creation. A rollback takes
    // the newest off the end and forgets their IDs, since their rows are gone.
    QList<int> m_registersAdded;
    QSet<QString> m_loaded;
    // Set once the user asks for a new record; tells a rollback that the books in memory may hold
    // rows the database no longer has.
    bool m_booksChanged = false;
    int m_loadNumber = 1;
    // -1 for a refund and 1 otherwise. ImportTicketHeader sets it, so it has to run before
    // amounts, commission and payments are taken.
    int m_sign = 1;
    // The decimals of the file's amounts, from the fourth character of the BKS30 currency type.
    // Commission and payments scale by it, which is why the BKS30 records are handled first.
    int m_digits = 0;
    bool m_skipAll = false;
    int m_imported = 0;
    // The difference of the transaction's "RO" record.
    double m_roTax4 = 0;
    QString m_agent;
    bool m_agentKnown = false;
    TObjectID m_validatorId;
    // The numbers of the transaction at work, for the log lines.
    TpdSale *m_current = nullptr;
    qint64 m_transaction = 0;
};

// With a sale at work the line carries its numbers. While a conjunction ticket is built, m_current
// is still the main sale, so those lines show the main ticket's numbers. m_current must not be
// used here after its sale is deleted.
void TBspImporter::log(const QString &text)
{
    if (!m_current) {
        BspLog(m_log, text, QString(), m_transaction);
        return;
    }
    BspLog(m_log, text, m_current->SabreNum().trimmed(), m_transaction, m_current->Num());
}

// Blank text is a quiet 0. Text that is not a number goes to BspLogFatal with the name of the
// field, and 0 is returned if that call comes back.
double TBspImporter::number(const QString &text, const QString &field)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok && !t.isEmpty())
        BspLogFatal(m_log, QStringLiteral("Неверный формат double в ") + field);
    return ok ? v : 0;
}

// The list is created with all records of the class on the first call only. The class must be the
// one that belongs to the given pointer, because callers cast the items without a check.
TPDList *TBspImporter::book(std::unique_ptr<TPDList> &list, const QMetaObject *cls)
{
    if (!list)
        list.reset(TPDList::CreateAll(m_session, cls));
    return list.get();
}

void TBspImporter::forgetBooks()
{
    // A rolled-back transaction may have added records to the books: read them again.
    for (auto *list : {&m_carriers, &m_currencies, &m_payTypes, &m_airports, &m_taxTypes, &m_operations})
        list->reset();
    // Its pointers led into the carriers' list just freed. The services and prefixes are kept
    // because the import adds nothing to them.
    m_carrierByCode.clear();
    m_booksChanged = false;
}

// Airline code, ticket number and operation together, as in "555|1234567890|7". The operation is
// part of it so that a sale and the refund of the same ticket can both be loaded. Trimming keeps
// padding from making two keys of one ticket.
QString TBspImporter::key(const QString &kodAvia, const QString &sabreNum, TObjectID op) const
{
    return kodAvia.trimmed() + u'|' + sabreNum.trimmed() + u'|' + IDToStr(op);
}

// Settles a code missing from a book. The skip-all flag is tested first, so skipped questions
// leave no log line; then an earlier choice for the same book and question is reused without
// asking. The id has a meaning only when the answer is Chosen.
TAnswer TBspImporter::ask(const QString &logText, const QString &question, int book, TObjectID &id, bool honourSkipAll)
{
    if (honourSkipAll && m_skipAll)
        return TAnswer::Skip;
    // A record chosen for a code stands for that code for the rest of the import.
    const QString chosenKey = QString::number(book) + u'|' + question;
    if (m_chosen.contains(chosenKey)) {
        id = m_chosen.value(chosenKey);
        return TAnswer::Chosen;
    }
    // Logged before the silent test, so an import that asks nothing still records which code was
    // not found.
    log(logText);
    if (m_log->Silent() || !BspAskHook())
        return TAnswer::Skip;
    id = TObjectID();
    switch (BspAskHook()(question, book, id)) {
    case 1:
        m_skipAll = true;
        return TAnswer::Skip;
    case 2:
        // A choice without a record counts as a skip and is not remembered, so the same question
        // can come up again.
        if (id.isNull())
            return TAnswer::Skip;
        m_chosen.insert(chosenKey, id);
        return TAnswer::Chosen;
    case 3:
        // Raised before the caller creates the record, so a failure halfway through creating it
        // still makes the rollback reread the books.
        m_booksChanged = true;
        return TAnswer::New;
    case 4:
        throw EFWError(Aborted);
    default:
        return TAnswer::Skip;
    }
}

// Finds the register of a load number or creates it, and remembers the ID for the other sales of
// the load. On an error it returns a null ID and remembers nothing, so the next sale tries again.
TObjectID TBspImporter::GetRegisterID(int loadNumber)
{
    if (m_registers.contains(loadNumber))
        return m_registers.value(loadNumber);
    TObjectID id;
    try {
        std::unique_ptr<TpdScsReestr> reestr(TpdScsReestr::CreateByKod(m_session, QString::number(loadNumber)));
        if (reestr && reestr->HasID()) {
            id = reestr->GetID();
        } else {
            TpdScsReestr added(m_session);
            added.SetKod(loadNumber);
            added.SetName(QString::number(loadNumber));
            added.SetShortName(QString::number(loadNumber));
            id = bspSaveNew(added);
            // Noted so that a rollback can drop the remembered ID. Otherwise later sales of the
            // same load would point to a register that was rolled back.
            m_registersAdded << loadNumber;
        }
    } catch (const EFWError &) {
        // a sale without a register is still a sale of the report
        return TObjectID();
    }
    m_registers.insert(loadNumber, id);
    return id;
}

// Maps the file's transaction code to the Code of an operation: 2 with sign -1 for RFND, RF and
// RP, 3 for CANX and V, 1 for the listed sales and 0 for anything else. The sign is written on
// every path.
int TBspImporter::ImportTypeOperation(const QString &code, int &sign)
{
    const QString c = code.trimmed();
    sign = 1;
    if (c == QLatin1String("RFND") || c == QLatin1String("RF") || c == QLatin1String("RP")) {
        sign = -1;
        return 2;
    }
    if (c == QLatin1String("CANX") || c == QLatin1String("V"))
        return 3;
    static const QStringList sales {QStringLiteral("MCOA"), QStringLiteral("TKTA"), QStringLiteral("TKTM"),
                                    QStringLiteral("TKTB"), QStringLiteral("TKTT"), QStringLiteral("XSBM"),
                                    QStringLiteral("MCOM"), QStringLiteral("SALE")};
    return sales.contains(c) ? 1 : 0;
}

// The record belongs to m_operations, so the pointer must not be used after that book is reset.
// Null means that no operation has the code.
TpdScsTypeOperation *TBspImporter::operationOfCode(int code)
{
    TPDList *ops = book(m_operations, &TpdScsTypeOperation::staticMetaObject);
    return ops->Locate(QStringLiteral("Code"), code, false) ? static_cast<TpdScsTypeOperation *>(ops->GetCurrent())
                                                            : nullptr;
}

// The operation given to conjunction tickets is the one with code 4. A null result means it was
// skipped, and conjunction() then gives up that ticket alone, not the whole transaction.
TObjectID TBspImporter::FindAdditionOperation()
{
    if (TpdScsTypeOperation *op = operationOfCode(4))
        return op->GetID();
    TObjectID id;
    const QString text = QStringLiteral("Тип операции Дополнение не найден");
    switch (ask(text, text, 6030, id)) {
    case TAnswer::Chosen:
        // A chosen record need not have code 4, so a later call may miss it again; ask() then
        // answers from the remembered choice without a new question.
        m_operations.reset();
        return id;
    case TAnswer::New: {
        TpdScsTypeOperation added(m_session);
        added.SetCode(4);
        return bspSaveNew(added);
    }
    default:
        return TObjectID();
    }
}

// The first prefix in the book's order wins if it starts the ticket number and its e-ticket mark
// equals the sale's. The sale's mark must therefore be set before the call. A matching prefix may
// also mark the sale as alien.
TObjectID TBspImporter::FindBsoTypeByNumber(TpdSale *sale, const QString &ticket)
{
    TPDList *prefixes = book(m_prefixes, &TpdScsTypebsoNum::staticMetaObject);
    for (int i = 0; i < prefixes->Count(); ++i) {
        auto *p = itemAt<TpdScsTypebsoNum>(prefixes, i);
        if (!p->Num().isEmpty() && ticket.startsWith(p->Num()) && p->ETicket() == sale->ETicket()) {
            if (p->Alien() == 1)
                sale->SetAlien(1);
            return p->BsoTypeId();
        }
    }
    const QString text = QStringLiteral("Для бланка БСО ") + sale->KodAvia() + QStringLiteral(" № ") + plain(sale->Num())
        + QStringLiteral(" не найдено соответствие типа и номера.");
    TObjectID chosen;
    // Without a match the user picks a type, and cancelling throws, which gives up the
    // transaction. This choice is not remembered, so each such blank asks again. A silent import
    // only logs the miss and returns a null ID.
    if (!m_log->Silent()) {
        TScsNsiChoice choice;
        choice.Book = 11121;
        choice.KeyField = QStringLiteral("BsoTypeID");
        choice.Caption = text + QStringLiteral(" Выберите тип БСО ");
        QVariant value;
        if (!TTicketBlank::ChooseFromNsi(false, choice, value))
            throw EFWError(Aborted);
        chosen = StrToID(value.toString());
    }
    log(text);
    return chosen;
}

// Takes the process of the first service with the sale's blank form and operation, so both must be
// set before. Without a match the sale's process is left as it was.
void TBspImporter::takeProcess(TpdSale *sale)
{
    TPDList *services = book(m_services, &TpdScsService::staticMetaObject);
    // A sale without a blank type is compared with a null form and can match only a service whose
    // form is null too.
    const TObjectID form = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
    for (int i = 0; i < services->Count(); ++i) {
        auto *s = itemAt<TpdScsService>(services, i);
        if (s->BsoFormId() == form && s->ScsTypeOperationId() == sale->TypeOperationID()) {
            sale->SetFlowProcessInID(s->FlowProcessInId());
            return;
        }
    }
}

// Fills the sale from its BKS24 record and sets m_sign as a side effect. The order matters: the
// e-ticket mark comes before the blank type, which is searched by it, and blank type and operation
// come before takeProcess().
void TBspImporter::ImportTicketHeader(TpdSale *sale, TBKS24 *bks24, const QString &ticket)
{
    const QString code = bks24->Trimmed(TBKS24::TRNC);
    // An electronic ticket has no separate blank, so its number becomes the ticket number already
    // placed in SabreNum by the caller.
    if (code == QLatin1String("TKTT")) {
        sale->SetETicket(1);
        sale->SetNum(number(sale->SabreNum(), QStringLiteral("BKS24.TDNR")));
    }
    const int opCode = ImportTypeOperation(code, m_sign);
    // A code that ImportTypeOperation() does not know leaves the operation unset without a
    // question. The user is asked only when the code is known but the book has no such operation.
    if (opCode != 0) {
        if (TpdScsTypeOperation *op = operationOfCode(opCode)) {
            sale->SetTypeOperationID(op->GetID());
        } else {
            TObjectID id;
            const QString text = QStringLiteral("Тип операции ") + code + QStringLiteral("не найден");
            switch (ask(text, text, 6030, id)) {
            case TAnswer::Chosen:
                sale->SetTypeOperationID(id);
                m_operations.reset();
                break;
            case TAnswer::New: {
                TpdScsTypeOperation added(m_session);
                added.SetCode(opCode);
                sale->SetTypeOperationID(bspSaveNew(added));
                m_operations.reset();
                break;
            }
            case TAnswer::Skip:
                break;
            }
        }
    }
    sale->SetDat(bks24->Date(TBKS24::DAIS, m_log));
    if (m_report->DatEnd().toDate() < sale->Dat().toDate())
        log(QStringLiteral("Дата продажи больше последней даты отчета"));
    sale->SetKodAvia(bks24->DocumentNumber().left(3).trimmed());
    // The number loses its leading zeros on conversion and is padded back to eight places: 1234567
    // becomes "01234567". validator() replaces this name later if it finds a record.
    sale->SetValidatorName(plain(bks24->CheckedNumber(TBKS24::AGTN, m_log)).rightJustified(8, u'0'));
    sale->SetOrDest(bks24->Trimmed(TBKS24::ORIN));
    sale->SetTourCode(bks24->Trimmed(TBKS24::TOUR));
    sale->SetNumBrone(bks24->Trimmed(TBKS24::PNRR));
    sale->SetBsoTypeID(FindBsoTypeByNumber(sale, ticket));
    sale->SetStatus(1);
    takeProcess(sale);
}

// Takes the currency from the first three characters of a type such as "EUR2". The result is never
// null: an unresolved currency throws, so callers use the pointer without a check.
TpdCurrency *TBspImporter::GetCurrency(const QString &type)
{
    const QString t = type.trimmed();
    if (m_currencyOfType.contains(t))
        return m_currencyOfType.value(t);
    const QString code = t.left(3);
    TPDList *currencies = book(m_currencies, &TpdCurrency::staticMetaObject);
    TpdCurrency *currency = nullptr;
    if (currencies->Locate(QStringLiteral("Kod"), code, false)) {
        currency = static_cast<TpdCurrency *>(currencies->GetCurrent());
    } else {
        // An unknown currency is always logged and asked about, whatever the skip-all flag says.
        TObjectID id;
        const QString text = QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена");
        switch (ask(text, text, 6009, id, false)) {
        case TAnswer::Chosen:
            if (currencies->LocateByID(false, id))
                currency = static_cast<TpdCurrency *>(currencies->GetCurrent());
            break;
        case TAnswer::New: {
            // Added to the book's own list, so the list owns it and the next lookup finds it
            // without a reread.
            auto *added = static_cast<TpdCurrency *>(currencies->AddNew());
            added->SetKod(code);
            added->SetName(code);
            if (t.size() < 4 || !t[3].isDigit())
                ShowInfo(QStringLiteral("Неправильный формат типа Currency."));
            added->SetRoundTo(digitAt(t, 3));
            bspSaveNew(*added);
            currency = added;
            break;
        }
        case TAnswer::Skip:
            break;
        }
        // A currency that stays unknown leaves the transaction out: its sums would be taken in
        // some other currency.
        if (!currency)
            throw EBspTransactionDropped();
    }
    // Only a warning: the file's amounts are divided by the digit of the type, not by the book's
    // rounding. Since the type is then remembered, the line appears once per type in a
    // transaction.
    if (digitAt(t, 3) != currency->RoundTo())
        log(QStringLiteral("Примененные правила округления валюты ") + t
            + QStringLiteral(" не совпадают с указанными в справочнике"));
    m_currencyOfType.insert(t, currency);
    return currency;
}

// The amount is in the smallest unit and already signed, and the sale must have been saved, as the
// tax row takes its ID. False means the tax type was skipped; the caller then drops the
// transaction, since the ticket's sums would lack this tax.
bool TBspImporter::ImportTax(TpdSale *sale, const QString &code, qint64 amount, TpdCurrency *currency, int digits)
{
    const QString c = code.trimmed();
    TPDList *types = book(m_taxTypes, &TpdTypeTax::staticMetaObject);
    TObjectID typeId;
    if (types->Locate(QStringLiteral("ShortName"), c, false)) {
        typeId = types->GetCurrent()->GetID();
    } else {
        TObjectID id;
        switch (ask(QStringLiteral("Тип такс ") + c + QStringLiteral(" не найден"),
                    QStringLiteral("Тип такс ") + c + QStringLiteral("не найден"), 6036, id)) {
        case TAnswer::Chosen:
            typeId = id;
            m_taxTypes.reset();
            break;
        case TAnswer::New: {
            TpdTypeTax added(m_session);
            added.SetShortName(c);
            added.SetKod(c);
            added.SetName(c);
            typeId = bspSaveNew(added);
            m_taxTypes.reset();
            break;
        }
        case TAnswer::Skip:
            return false;
        }
    }
    auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
    tax->SetLoading(true);
    tax->SetTypeTaxID(typeId);
    tax->SetCurFareID(currency->GetID());
    tax->SetCurrencyID(currency->GetID());
    tax->SetKurs(1);
    // The tax is in the currency of the fare at rate 1, so both sums are equal: 1250 with 2 digits
    // gives 12.50.
    tax->SetPSum(double(amount) / scale(digits));
    tax->SetPSumFare(double(amount) / scale(digits));
    tax->SetScsSaleID(sale->GetID());
    tax->SetLoading(false);
    bspSaveNew(*tax);
    return true;
}

// Sets the coupon's carrier, asking about a code that is not among the airlines. An empty code is
// accepted and sets nothing; false comes back only when the user or a silent import skips the
// code.
bool TBspImporter::ImportCarrier(TpdSaleDetail *coupon, const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return true;
    if (!m_carriers) {
        m_carriers.reset(TPDList::CreateBySQLFile(nullptr, m_session, &TpdOrg::staticMetaObject, QVariant(),
                                                  QStringLiteral("NullFilter"), QStringLiteral("CreateForAvia")));
        m_carrierByCode.clear();
        for (int i = 0; i < m_carriers->Count(); ++i) {
            auto *org = itemAt<TpdOrg>(m_carriers.get(), i);
            const QString kod = org->GetParamValue(QStringLiteral("Kod")).toUpper();
            // When two organizations share a code, the first one in the list keeps it.
            if (!kod.isEmpty() && !m_carrierByCode.contains(kod))
                m_carrierByCode.insert(kod, org);
        }
    }
    if (m_carrierByCode.contains(c)) {
        coupon->SetCarrier(code);
        return true;
    }
    TObjectID id;
    const QString text = QStringLiteral("Перевозчик ") + c + QStringLiteral(" не найден");
    switch (ask(text, text, 6001, id)) {
    case TAnswer::Chosen: {
        std::unique_ptr<TpdOrg> org(
            static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, m_session, id)));
        // The coupon takes the code of the chosen organization, or the file's own code if that
        // record cannot be read.
        coupon->SetCarrier(org && org->HasID() ? org->Kod() : c);
        return true;
    }
    case TAnswer::New: {
        auto *org = static_cast<TpdOrg *>(m_carriers->AddNew());
        org->SetName(c);
        // A starting value only: the condition meant for new reference records replaces it if one
        // is found.
        org->SetConditionID(TObjectID::fromInt(1));
        std::unique_ptr<TpdCondition> state(TpdCondition::CreateForNsiInsert(m_session, 0));
        if (state && state->HasID())
            org->SetConditionID(state->GetID());
        bspSaveNew(*org);
        // Kod is filled with the record's own ID, which exists only after the first save; hence
        // the second save.
        org->SetKod(IDToStr(org->GetID()));
        bspSaveNew(*org);
        std::unique_ptr<TPDList> groups(TPDList::CreateBySQLFile(nullptr, m_session, &TpdOrgTree::staticMetaObject,
                                                                 QVariant(), QVariant(), QStringLiteral("CreateParent")));
        TpdOrgTreeRef ref(m_session);
        ref.SetOrgID(org->GetID());
        if (groups->Count() > 0)
            ref.SetTreeID(groups->Item(0)->GetID());
        bspSaveNew(ref);
        // The airline code itself is stored as a parameter value, since Kod already holds the ID.
        // If the parameter is not defined, the organization is kept without it.
        std::unique_ptr<TPDObject> param(TPDObject::CreateByFilter(&TpdOrgParams::staticMetaObject, m_session,
                                                                   {QStringLiteral("Kod")}, {QStringLiteral("KOD")}));
        if (param && param->HasID()) {
            TpdOrgParamsValues value(m_session);
            value.SetOrgParamsId(param->GetID());
            value.SetOrgId(org->GetID());
            value.SetFvalue(c);
            bspSaveNew(value);
        }
        // Later coupons of this carrier find it here without a question.
        m_carrierByCode.insert(c.toUpper(), org);
        coupon->SetCarrier(c);
        return true;
    }
    case TAnswer::Skip:
        break;
    }
    return false;
}

// Returns false when an airport or the carrier was skipped, and the coupon is then removed. Both
// callers ignore the result, so the sale goes on without that coupon, unlike a skipped tax or
// payment type, which drops the transaction. The reference date supplies the year for dates given
// as day and month.
bool TBspImporter::ImportCoupon(TpdSale *sale, TBKI63 *record, TDateTime reference)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
    coupon->SetLoading(true);
    coupon->SetScsSaleID(sale->GetID());
    coupon->SetNumCoup(record->CheckedNumber(TBKI63::SEGI, m_log));
    coupon->SetStopoverCode(record->Trimmed(TBKI63::STPO));
    // Looks an airport up by its code and writes its ID to the result, or returns false when the
    // code is skipped. The book is dropped after an answer so that the next lookup reads it again.
    const auto airport = [&](const QString &code, bool arrival, TObjectID &result) {
        TPDList *airports = book(m_airports, &TpdAirport::staticMetaObject);
        if (airports->Locate(QStringLiteral("CodeSim"), code, false)) {
            result = airports->GetCurrent()->GetID();
            return true;
        }
        TObjectID id;
        // The airports' book, whatever the question calls it.
        switch (ask(QStringLiteral("Город ") + code + QStringLiteral("не найден"),
                    QStringLiteral("Город ") + code + (arrival ? QStringLiteral(" не найден") : QStringLiteral("не найден")),
                    6029, id)) {
        case TAnswer::Chosen:
            result = id;
            m_airports.reset();
            return true;
        case TAnswer::New: {
            TpdAirport added(m_session);
            added.SetCodeSim(code);
            added.SetName(code);
            result = bspSaveNew(added);
            m_airports.reset();
            return true;
        }
        case TAnswer::Skip:
            break;
        }
        return false;
    };
    // Once one code is refused the remaining lookups are not made, so the user is not asked about
    // a coupon that will be thrown away.
    bool kept = true;
    const QString from = record->Trimmed(TBKI63::ORAC), to = record->Trimmed(TBKI63::DSTC);
    TObjectID fromId, toId;
    if (!from.isEmpty())
        kept = airport(from, false, fromId);
    if (kept && !to.isEmpty())
        kept = airport(to, true, toId);
    if (kept)
        kept = ImportCarrier(coupon, record->Text(TBKI63::CARR).trimmed());
    if (!kept) {
        // Taken out of the list before it is deleted, or the list would keep a dead pointer and
        // try to save it.
        coupons->Remove(coupon);
        delete coupon;
        return false;
    }
    coupon->SetAirportID(fromId);
    coupon->SetAirportToID(toId);
    coupon->SetNumFlight(record->CheckedNumber(TBKI63::FTNR, m_log));
    coupon->SetDateOrig(record->DayMonth(TBKI63::FTDA, reference, m_log));
    coupon->SetNotValidBefore(record->DayMonth(TBKI63::NBDA, reference, m_log));
    coupon->SetNotValidAfter(record->DayMonth(TBKI63::NADA, reference, m_log));
    coupon->SetTimeOrig(record->DayMonth(TBKI63::FTDA2, reference, m_log));
    coupon->SetStatus(record->Trimmed(TBKI63::FBST));
    // One coupon with this status is enough to make the whole sale an electronic ticket, with the
    // ticket number as its number.
    if (coupon->Status() == QLatin1String("ET")) {
        sale->SetETicket(1);
        sale->SetNum(number(sale->SabreNum(), QStringLiteral("BKS24.TDNR")));
    }
    coupon->SetAllow(record->Trimmed(TBKI63::FBAL));
    coupon->SetFareBasisCode(record->Trimmed(TBKI63::FBTD).remove(u'/'));
    coupon->SetClass1(record->Trimmed(TBKI63::RBKD));
    coupon->SetLoading(false);
    coupon->SetModified(true);
    return true;
}

// Fills the payment row from a BKP84 record. For "VD" and "RO" it returns true with the row
// untouched, and payment() removes it. False means only that the payment type was skipped.
bool TBspImporter::ImportPayment(TpdSale *sale, TBKP84 *record, TpdPay *pay, int digits, int sign)
{
    const QString t = record->Trimmed(TBKP84::FPTP);
    if (t == QLatin1String("VD"))
        return true;
    const double amount = double(record->Amount(TBKP84::FPAM)) / scale(digits);
    if (t == QLatin1String("RO")) {
        // The difference takes the opposite sign of the operation: 500 with 2 digits gives -5.00
        // on a sale and 5.00 on a refund.
        sale->SetTax4(-sign * amount);
        // Kept apart because the check of payments against the total needs it, while the sale's
        // own Tax4 is worked out anew after that check.
        m_roTax4 = sale->Tax4();
        return true;
    }
    // Only the first two characters name the payment type: "CCVI" is looked up as "CC", and the
    // rest is used further down for the additional number.
    const QString code = t.left(2);
    TPDList *types = book(m_payTypes, &TpdTypePay::staticMetaObject);
    TObjectID typeId;
    if (types->Locate(QStringLiteral("ShortName"), code, false)) {
        typeId = types->GetCurrent()->GetID();
    } else {
        TObjectID id;
        const QString text = QStringLiteral("Тип оплат ") + code + QStringLiteral("не найден");
        switch (ask(text, text, 6037, id)) {
        case TAnswer::Chosen:
            typeId = id;
            m_payTypes.reset();
            break;
        case TAnswer::New: {
            TpdTypePay added(m_session);
            added.SetShortName(code);
            added.SetName(code);
            typeId = bspSaveNew(added);
            m_payTypes.reset();
            break;
        }
        case TAnswer::Skip:
            return false;
        }
    }
    pay->SetScsTypePayID(typeId);
    // In the Asr mode the payment takes the sale's fare currency, so the BKS30 records must have
    // been handled by now; otherwise the payment record names its own.
    const TObjectID currency = m_bsp->Asr ? sale->CurFareID() : GetCurrency(record->Text(TBKP84::CUTP))->GetID();
    pay->SetLoading(true);
    pay->SetCurrencyID(currency);
    pay->SetKurs(1);
    pay->SetPSumFare(sign * amount);
    pay->SetPsum(sign * amount);
    pay->SetLoading(false);
    TpdTypePay *type = pay->ScsTypePay();
    const int kind = type ? int(type->TypeAddInf()) : 0;
    const QString account = record->Trimmed(TBKP84::FPAC);
    if (kind == 1) {
        QString info;
        pay->SetAddNum(account);
        pay->SetExchangeDocument(account, info);
    } else if (kind == 3 || kind == 4) {
        // Joins what follows the two-letter type with the account and cuts the result to 20
        // characters, so "CCVI" puts "VI" in front of the account.
        pay->SetAddNum(QString(t.mid(2, 6) + account).left(20));
        pay->SetAddInf(QStringLiteral(" n. ") + pay->AddNum());
    }
    if ((kind == 1 || kind == 3 || kind == 4) && pay->AddNum().isEmpty())
        log(QStringLiteral("Не заполнена доп. информация по оплате."));
    pay->SetModified(true);
    return true;
}

// Leaves the sale with coupons numbered 1 up to the blank's count: surplus ones go, missing ones
// are added. With "FFVV", four places and records for 1 and 2, those two get type 1, and 3 and 4
// are added with type 0. Blank type and operation must be set before.
void TBspImporter::ArrangeCoupons(const QString &indicator, TpdSale *sale)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    // Without a blank type the four coupons a record can hold.
    const int count = sale->BsoType() && sale->BsoType()->HasID() ? sale->BsoType()->CountCoupon() : 4;
    const bool refund = sale->OperationCode() == 2;
    coupons->Sort(QStringLiteral("NumCoup"), false);
    // The list is sorted by number, so the coupons cut from its end are those with the highest
    // numbers.
    while (coupons->Count() > count)
        coupons->DeleteAt(coupons->Count() - 1);
    for (int n = 1; n <= count; ++n) {
        const QChar u = n <= indicator.size() ? indicator[n - 1] : QChar();
        TpdSaleDetail *found = nullptr;
        for (int i = 0; i < coupons->Count(); ++i)
            if (itemAt<TpdSaleDetail>(coupons, i)->NumCoup() == n)
                found = itemAt<TpdSaleDetail>(coupons, i);
        if (found) {
            // A refund gives 4 to each coupon described in the file and 5 to each added one,
            // whatever the indicator says. Otherwise F, S and V give 1, 2 and 0, and any other or
            // absent character gives -1.
            found->SetTypeCoup(refund ? 4 : u == u'F' ? 1 : u == u'S' ? 2 : u == u'V' ? 0 : -1);
            continue;
        }
        auto *added = static_cast<TpdSaleDetail *>(coupons->AddNew());
        added->SetLoading(true);
        added->SetScsSaleID(sale->GetID());
        added->SetNumCoup(n);
        added->SetTypeCoup(refund ? 5 : u == u'F' ? 1 : 0);
        added->SetLoading(false);
        added->SetModified(true);
    }
}

// Loads the payment record of one slot, if there is one. An operation with code 3 takes no
// payments. A skipped payment type throws, and transaction() undoes all that was written for the
// ticket.
void TBspImporter::payment(TBspTransaction *t, TpdSale *sale, int slot)
{
    TBKP84 *record = t->bkp84[slot].get();
    if (!record || sale->OperationCode() == 3)
        return;
    TpdPayList *pays = sale->GetPayList();
    auto *pay = static_cast<TpdPay *>(pays->AddNew());
    pay->SetScsSaleID(sale->GetID());
    if (!ImportPayment(sale, record, pay, m_digits, m_sign))
        throw EBspTransactionDropped();
    const QString type = record->Trimmed(TBKP84::FPTP);
    // A difference and a void leave no payment row.
    if (type == QLatin1String("RO") || type == QLatin1String("VD")) {
        pays->Remove(pay);
        delete pay;
    }
}

// Finds the validator of the block's agent. The result is kept while the agent stays the same, and
// so is a failed search, so the user is asked once per run of equal agents and not for each
// ticket.
void TBspImporter::validator(TBspCycCur *block, TpdSale *sale)
{
    const QString agent = block->boh03->Text(TBOH03::AGTN);
    if (!m_agentKnown || agent != m_agent) {
        m_agent = agent;
        m_agentKnown = true;
        m_validatorId = TObjectID();
        QString compact = agent;
        compact.remove(u' ');
        std::unique_ptr<TpdScsValidatorList> found(
            TpdScsValidatorList::CreateByValidatorDate(m_session, compact, sale->Dat()));
        if (found && found->Count() > 0) {
            m_validatorId = found->Item(0)->GetID();
        } else {
            TScsNsiChoice choice;
            choice.Book = 6020;
            choice.KeyField = QStringLiteral("id");
            choice.Caption = QStringLiteral("Валидатор ") + agent + QStringLiteral(" не найден, выберите из справочника ");
            QVariant value;
            if (TTicketBlank::ChooseFromNsi(false, choice, value))
                m_validatorId = StrToID(value.toString());
        }
    }
    // Without a record the sale keeps the validator name ImportTicketHeader gave it.
    if (m_validatorId.isNull())
        return;
    std::unique_ptr<TpdScsValidator> v(static_cast<TpdScsValidator *>(
        TPDObject::CreateById(&TpdScsValidator::staticMetaObject, m_session, m_validatorId)));
    if (!v || !v->HasID())
        return;
    QString name = v->Validator();
    sale->SetValidatorName(name.remove(u' '));
    sale->SetValidatorID(v->GetID());
}

// Makes a separate sale for one additional ticket and ties it to the main one, which must already
// be saved with its numbers and fare currency. The sale is saved early because its coupons take
// its ID.
void TBspImporter::conjunction(TBspTransaction *t, TpdSale *main, size_t index)
{
    TBKS24 *bks24 = t->conjBks24[index].get();
    auto *sale = static_cast<TpdSale *>(m_sales->AddNew());
    sale->SetReportID(m_report->GetID());
    sale->SetModified(true);
    const QString doc = bks24->DocumentNumber();
    if (!t->conjBru25.empty()) {
        // There may be fewer BRU25 records than tickets; a ticket without one gets no blank number
        // here.
        if (index < t->conjBru25.size()) {
            const QString blank = t->conjBru25[index].record->Text(TBRU25::CPNR);
            sale->SetNum(number(blank.left(10), QStringLiteral("BRU25.CPNR")));
            sale->SetCh(digitAt(blank, 10));
        }
        sale->SetSabreNum(doc.mid(3));
        sale->SetSabreCh(int(bks24->CheckedNumber(TBKS24::CDGT, m_log)));
    } else {
        sale->SetNum(number(doc.mid(3), QStringLiteral("BKS24List[l].TDNR")));
        sale->SetSabreNum(plain(sale->Num()));
        sale->SetCh(int(t->bks24->CheckedNumber(TBKS24::CDGT, m_log)));
        sale->SetSabreCh(main->Ch());
    }
    sale->Save();
    sale->SetNumTicketExchConj(main->Num());
    sale->SetAirlTicketExchConj(main->KodAvia());
    sale->SetCurFareID(main->CurFareID());
    // ImportTicketHeader overwrites m_sign from the additional ticket's code, so the main ticket's
    // sign is put back after it.
    const int sign = m_sign;
    ImportTicketHeader(sale, bks24, main->SabreNum());
    m_sign = sign;
    sale->Save();
    const TDateTime reference = bks24->Date(TBKS24::DAIS, m_log);
    // The coupons of all additional tickets lie in one list and are told apart by the document
    // number.
    for (const auto &c : t->conjCoupons)
        if (c->DocumentNumber() == doc)
            ImportCoupon(sale, c.get(), reference);
    sale->GetDetailList()->SaveAll();
    ArrangeCoupons(bks24->Text(TBKS24::CPUI), sale);
    sale->SetMainParentID(main->GetID());
    const TObjectID op = FindAdditionOperation();
    // Only this ticket is given up and the main sale stays. Its row goes first, then its place in
    // the list, then the object, which is needed until the end.
    if (op.isNull()) {
        sale->Delete();
        m_sales->Remove(sale);
        delete sale;
        return;
    }
    sale->SetTypeOperationID(op);
    // Called a second time because the process depends on the operation, which has just changed.
    takeProcess(sale);
    sale->GetDetailList()->SaveAll();
    sale->SetModified(true);
    sale->Save();
    // Set only once a conjunction ticket is really kept; the last save in steps() stores it.
    main->SetIsConj(1);
}

// Fills one sale in a fixed order: numbers, first save, header, amounts, coupons, payments,
// totals, conjunction tickets, validator. Later steps use the ID, sign, decimals and currency set
// by earlier ones, so moving one can change sums. A throw at any point leaves the cleaning up to
// transaction().
void TBspImporter::steps(TBspCycCur *block, TBspTransaction *t, TpdSale *sale)
{
    TBKS24 *bks24 = t->bks24.get();
    const QString doc = bks24->DocumentNumber();
    const QString code = bks24->Trimmed(TBKS24::TRNC);
    // T2, T3: numbers
    if (t->bru25) {
        if (!m_bsp->Asr) {
            // The first ten characters are the number and the eleventh its check digit:
            // "12345678901" gives 1234567890 and 1.
            const QString blank = t->bru25->Text(TBRU25::CPNR);
            sale->SetNum(number(blank.left(10), QStringLiteral("BRU25.CPNR")));
            sale->SetCh(digitAt(blank, 10));
        }
        sale->SetSabreNum(doc.mid(3));
        sale->SetSabreCh(int(bks24->CheckedNumber(TBKS24::CDGT, m_log)));
        if (sale->SabreNum().trimmed().isEmpty()) {
            log(QStringLiteral("Бланку не присвоен номер билета"));
            sale->SetSabreNum(QString());
            sale->SetSabreCh(0);
        }
        // Blank and ticket numbers that are equal normally call for a warning. A prefix registered
        // for both tickets and blanks makes the match expected, so it keeps the warning away.
        TPDList *prefixes = book(m_prefixes, &TpdScsTypebsoNum::staticMetaObject);
        bool both = false;
        for (int i = 0; i < prefixes->Count() && !both; ++i) {
            auto *p = itemAt<TpdScsTypebsoNum>(prefixes, i);
            both = !p->Num().isEmpty() && sale->SabreNum().startsWith(p->Num()) && p->NumTicket() == 1
                && p->NumBlank() == 1;
        }
        if (!both && sale->SabreNum() == plain(sale->Num()))
            log(QStringLiteral("Номер бланка равен номеру билета. Номера должны различаться"));
    } else {
        const double n = number(doc.mid(3), QStringLiteral("BKS24.TDNR"));
        if (m_bsp->Asr) {
            sale->SetNum(0);
            sale->SetCh(0);
        } else {
            sale->SetNum(n);
            sale->SetCh(int(bks24->CheckedNumber(TBKS24::CDGT, m_log)));
        }
        sale->SetSabreNum(plain(n));
        sale->SetSabreCh(sale->Ch());
    }
    // T4: the coupon use indicator against the coupons
    static const QStringList withCoupons {QStringLiteral("TKTA"), QStringLiteral("TKTM"), QStringLiteral("TKTB"),
                                          QStringLiteral("TKTT")};
    // These checks only write to the log and change nothing in the sale.
    if (withCoupons.contains(code)) {
        const QString u = bks24->Text(TBKS24::CPUI);
        // "FFSV" gives 2 for F and 3 for F and S together. Two coupon records then cover the F
        // coupons but bring the line that not all used ones are described.
        const int flown = int(u.count(u'F')), used = flown + int(u.count(u'S'));
        int records = 0;
        for (const auto &c : t->bki63)
            records += c ? 1 : 0;
        if (u.trimmed().isEmpty()) {
            log(QStringLiteral("В билете нет информации по купонам"));
        } else {
            if (flown == 0)
                log(QStringLiteral("В билете нет использованных купонов"));
            if (records < flown)
                log(QStringLiteral("В билете указано больше купонов, чем есть в БСП"));
            if (records < used)
                log(QStringLiteral("В билете не хватает информации по всем использованным купонам"));
            if (records > used)
                log(QStringLiteral("В билете описываются купоны, которые не были использованы"));
        }
    }
    // T5: the report, the load number and its register
    sale->SetReportID(m_report->GetID());
    // Run() reads these numbers back from Rem on the next import to find the highest load of the
    // report.
    sale->SetRem(QString::number(m_loadNumber));
    sale->SetReestrEID(GetRegisterID(m_loadNumber));
    sale->SetModified(true);
    // Saved here because taxes, coupons and payments each take the sale's ID.
    sale->Save();
    // T6
    ImportTicketHeader(sale, bks24, doc.mid(3));
    // T7: amounts and taxes
    for (size_t i = 0; i < t->bks30.size(); ++i) {
        TBKS30 *r = t->bks30[i].get();
        const QString type = r->Trimmed(TBKS30::CUTP);
        TpdCurrency *fare = GetCurrency(type);
        sale->SetCurFareID(fare->GetID());
        sale->SetCurFareDeclID(m_bsp->Asr && t->bar64 ? GetCurrency(t->bar64->Trimmed(TBAR64::CUTP1))->GetID()
                                                      : fare->GetID());
        m_digits = digitAt(type, 3);
        if (block->boh03->Trimmed(TBOH03::CUTP).left(3) != fare->Kod())
            log(QStringLiteral("В поле BKS30 валюта не совпадает с валютой в BOH03"));
        // Fare and total are taken from the first BKS30 record alone; further ones bring only more
        // taxes.
        if (i == 0) {
            sale->SetKursFare(1);
            sale->SetLoading(true);
            if (m_bsp->Asr && t->bar64)
                sale->SetPsumFareDecl(double(t->bar64->Amount(TBAR64::FARE))
                                      / scale(digitAt(t->bar64->Trimmed(TBAR64::CUTP1), 3)));
            else
                sale->SetPsumFareDecl(sale->KursFare() != 0 ? sale->PsumFare() / sale->KursFare() : 0);
            sale->SetLoading(false);
            // The file's amount is multiplied by the sign, so a refund of 10000 with 2 digits is
            // stored as -100.00.
            sale->SetPsumFare(m_sign * double(r->Amount(TBKS30::COBL)) / scale(m_digits));
            sale->SetPsumTotal(m_sign * double(r->Amount(TBKS30::TDAM)) / scale(m_digits));
        }
        if (!r->Trimmed(TBKS30::TMFT1).isEmpty()) {
            if (!ImportTax(sale, r->Trimmed(TBKS30::TMFT1), m_sign * r->Amount(TBKS30::TMFA1), fare, m_digits))
                throw EBspTransactionDropped();
            // The second tax of a record is looked at only when the first is filled in.
            if (!r->Trimmed(TBKS30::TMFT2).isEmpty()
                && !ImportTax(sale, r->Trimmed(TBKS30::TMFT2), m_sign * r->Amount(TBKS30::TMFA2), fare, m_digits))
                throw EBspTransactionDropped();
        }
    }
    // T8: commission; a refund's fare is negative, its commission positive
    if (t->bks39) {
        sale->SetCom(t->bks39->Percent(TBKS39::CORT) / 100.0);
        sale->SetPsumCom(-m_sign * double(t->bks39->Amount(TBKS39::COAM)) / scale(m_digits));
        // Com is a percentage of the fare: 200.00 at 5 expects 10.00, which on a sale matches a
        // COAM of -1000 with 2 digits. Both sides are rounded before comparing, and a mismatch is
        // only logged.
        if (fwRoundTo(m_digits, m_sign * sale->PsumFare() * sale->Com() / 100) != fwRoundTo(m_digits, sale->PsumCom()))
            log(QStringLiteral("Сумма коммисионных не совпадает с рассчитанной"));
    }
    // T9
    if (t->bks45) {
        const QString rel = t->bks45->Trimmed(TBKS45::RCPI);
        const bool coupons = std::any_of(t->bki63.begin(), t->bki63.end(), [](const auto &c) { return bool(c); });
        if (rel.isEmpty())
            log(QStringLiteral("В билете нет информации по возвращаемым купонам"));
        else if (!rel.contains(u'1'))
            log(QStringLiteral("В билете нет возвращенных купонов"));
        else if (!coupons)
            log(QStringLiteral("В билете отсутствует описание возвращаемых купонов"));
    }
    // T10
    if (t->bks46) {
        sale->SetOriginalIssue(t->bks46->Trimmed(TBKS46::ORIN));
        sale->SetRem(t->bks46->Trimmed(TBKS46::ENRS));
    }
    // T11, T12: coupons and their years
    for (const auto &c : t->bki63)
        if (c)
            ImportCoupon(sale, c.get(), m_report->DatEnd());
    // Needs the sale date set by ImportTicketHeader and the coupons already in the list. It runs
    // before ArrangeCoupons adds rows without a date.
    ShiftCouponYears(sale);
    // T13
    if (t->bar65)
        sale->SetFioPass(t->bar65->Trimmed(TBAR65::PXNM));
    // T14 - T19: payments and their information, the coupons arranged
    const auto info = [&](int slot, bool anyKind) {
        // The text goes to the last row of the payments, so it must follow the payment of its slot
        // directly. For kinds 3 and 4 ImportPayment already composed a text, which the first slot
        // keeps and the second replaces.
        TpdPayList *pays = sale->GetPayList();
        if (!t->bar66[slot] || pays->Count() == 0)
            return;
        auto *pay = itemAt<TpdPay>(pays, pays->Count() - 1);
        const int kind = pay->ScsTypePay() ? int(pay->ScsTypePay()->TypeAddInf()) : 0;
        if (anyKind || (kind != 3 && kind != 4))
            pay->SetAddInf(t->bar66[slot]->Trimmed(TBAR66::FPIN));
    };
    payment(t, sale, 0);
    info(0, false);
    ArrangeCoupons(bks24->Text(TBKS24::CPUI), sale);
    sale->GetDetailList()->SaveAll();
    payment(t, sale, 1);
    info(1, true);
    payment(t, sale, 2);
    // T20: excess baggage
    if (t->bru86) {
        TpdCurrency *fare = sale->CurFare();
        sale->SetLoading(true);
        sale->SetExcessWeight(t->bru86->CheckedNumber(TBRU86::EXWT, m_log));
        sale->SetRate(double(t->bru86->Amount(TBRU86::EXRT)) / scale(fare ? fare->RoundTo() : m_digits));
        sale->SetLoading(false);
    }
    // T21: the payments against the total
    TpdPayList *pays = sale->GetPayList();
    // Recalculated before the rows are added up, so the sum below is of current values.
    pays->RecalcAll();
    double paid = 0;
    for (int i = 0; i < pays->Count(); ++i)
        paid += itemAt<TpdPay>(pays, i)->PSumFare();
    TpdCurrency *fare = sale->CurFare();
    const auto round = [&](double v) { return fare ? fare->RoundSum(v) : fwRoundTo(m_digits, v); };
    // The gap in hundredths, rounded twice so that leftovers of double arithmetic do not count. A
    // total of 100.00 with an "RO" of -5.00 and 95.00 paid gives 0; the same total with 90.00 paid
    // and no "RO" gives 1000, the figure shown in the log.
    const double difference = std::round(round(sale->PsumTotal() + m_roTax4 - paid) * 100);
    if (difference != 0) {
        const int d = fare ? fare->RoundTo() : m_digits;
        log(QStringLiteral("Сумма по билету не совпадает с суммой оплаты: По билету ")
            + QString::number(fwRoundTo(d, sale->PsumTotal()), 'f', d) + u' ' + (fare ? fare->Kod() : QString())
            + QStringLiteral(" .Оплата ") + QString::number(paid, 'f', d) + QStringLiteral(" .Разница ")
            + QString::number(qint64(difference)));
    }
    // T22
    pays->SaveAll();
    sale->RecalcTaxSums();
    sale->SetLoading(true);
    // The total worked out from the fare and the unpaid taxes, so the tax sums have to be
    // recalculated first.
    sale->SetPsumTotalReadOnly(round(sale->PsumFare() + sale->GetTaxList()->GetSumPSumFareUnpaid()));
    sale->SetLoading(false);
    // What the file's total holds beyond the computed one: 120.00 against a fare of 100.00 and
    // taxes of 18.00 leaves 2.00. This replaces the value ImportPayment set from an "RO" record.
    sale->SetTax4(sale->PsumTotal() - sale->PsumTotalReadOnly());
    // T23: conjunction tickets
    for (size_t i = 0; i < t->conjBks24.size(); ++i)
        conjunction(t, sale, i);
    // T24 - T27
    validator(block, sale);
    sale->RecalcTaxSums();
    sale->SetTarifLevelGr(sale->GetFareBasisSummary());
    QString fareCalc;
    for (int i = 0; i < 4; ++i) {
        if (!t->bkf81[i])
            continue;
        if (i > 0)
            fareCalc += QStringLiteral("\r\n");
        fareCalc += t->bkf81[i]->Text(TBKF81::FRCA);
    }
    sale->SetProreitInfo(fareCalc);
    sale->RefreshTypeOplTxt();
    sale->SetModified(true);
    // Stores what was set since the first save, such as the totals, the validator and the
    // conjunction mark.
    sale->Save();
}

// Loads one transaction whole or not at all. It skips a ticket already known, sets the savepoint,
// lets steps() do the work, and on any error rolls back and returns, so the next transaction still
// gets its turn. A transaction without a BKS24 record is passed over.
void TBspImporter::transaction(TBspCycCur *block, TBspTransaction *t)
{
    if (!t->bks24)
        return;
    m_transaction = t->bks24->TransactionNumber();
    m_current = nullptr;
    m_currencyOfType.clear();
    m_roTax4 = 0;
    // A ticket already in the report with the same operation is not loaded again.
    const QString doc = t->bks24->DocumentNumber();
    // A local sign, since this lookup serves only the duplicate check; m_sign is set when the
    // header is loaded.
    int sign = 1;
    TpdScsTypeOperation *op = operationOfCode(ImportTypeOperation(t->bks24->Trimmed(TBKS24::TRNC), sign));
    const QString ticketKey = key(doc.left(3), doc.mid(3), op ? op->GetID() : TObjectID());
    // Without a known operation there is no full key to compare, so the ticket goes on to be
    // loaded.
    if (op && m_loaded.contains(ticketKey)) {
        BspLog(m_log, QStringLiteral("Билет ") + doc.left(3).trimmed() + u' ' + doc.mid(3).trimmed() + u' ' + op->Name()
                          + QStringLiteral(" уже загружен!"));
        return;
    }
    ExecInTransaction(m_session, QStringLiteral("SAVEPOINT ") + Savepoint);
    const int registersBefore = int(m_registersAdded.size());
    auto *sale = static_cast<TpdSale *>(m_sales->AddNew());
    m_current = sale;
    // Brings memory back in line with the database: the rows go first, then the sales, the
    // registers created since the savepoint and, if records were added, the books. m_current is
    // cleared because its sale has been deleted.
    const auto rollBack = [&]() {
        ExecInTransaction(m_session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint);
        clearSales();
        while (m_registersAdded.size() > registersBefore)
            m_registers.remove(m_registersAdded.takeLast());
        if (m_booksChanged)
            forgetBooks();
        m_current = nullptr;
    };
    try {
        steps(block, t, sale);
    } catch (const EBspTransactionDropped &) {
        rollBack();
        return;
    } catch (const EFWError &e) {
        // Logged before the rollback, because the line takes its numbers from the sale that the
        // rollback deletes.
        log(e.message());
        rollBack();
        return;
    } catch (const std::exception &e) {
        log(QString::fromLocal8Bit(e.what()));
        rollBack();
        return;
    }
    // Records added to the books are now part of the loaded data, so a later rollback need not
    // reread the books on their account.
    m_booksChanged = false;
    // Taken from the finished sale, so the same ticket further on in this file is refused as well.
    m_loaded.insert(key(sale->KodAvia(), sale->SabreNum(), sale->TypeOperationID()));
    ++m_imported;
    m_current = nullptr;
    clearSales();
}

void TBspImporter::clearSales()
{
    // The sales of one transaction are kept only while it is imported.
    while (m_sales->Count() > 0) {
        TPDObject *s = m_sales->Item(m_sales->Count() - 1);
        m_sales->Remove(s);
        delete s;
    }
}

// Counts the transactions for the progress display, learns the report's tickets and highest load
// number, loads the transactions in file order and then brings the report's totals up to date.
void TBspImporter::Run()
{
    m_sales = std::make_unique<TpdSaleList>(m_session);
    int total = 0;
    for (const auto &block : m_bsp->cycles.blocks)
        for (const auto &run : block->runs)
            total += int(run->transactions.size());
    {
        // The load number follows the highest one of the report; its tickets are known.
        std::unique_ptr<TpdSaleList> existing(TpdSaleList::CreateByReportID(m_session, m_report->GetID()));
        int highest = 0;
        for (int i = 0; i < existing->Count(); ++i) {
            auto *s = itemAt<TpdSale>(existing.get(), i);
            bool ok = false;
            // A remark that is not a number is ignored: "1", "2" and a text give 3 as the next
            // load number, and an empty report starts with 1.
            const int n = s->Rem().trimmed().toInt(&ok);
            if (ok && n > highest)
                highest = n;
            m_loaded.insert(key(s->KodAvia(), s->SabreNum(), s->TypeOperationID()));
        }
        m_loadNumber = highest + 1;
    }
    TBspProgress progress(m_session);
    int done = 0;
    for (const auto &block : m_bsp->cycles.blocks) {
        for (const auto &run : block->runs) {
            for (const auto &t : run->transactions) {
                progress.Report(QStringLiteral("Загрузка отчета из БСП"), total ? done * 100 / total : 0, done);
                transaction(block.get(), t.get());
                ++done;
            }
            // Each run within a block is a load of its own, with its own number and register.
            ++m_loadNumber;
        }
    }
    // Read again from the database, so it covers sales of earlier imports and conjunction tickets
    // too, and none that were rolled back.
    std::unique_ptr<TpdSaleList> all(TpdSaleList::CreateByReportID(m_session, m_report->GetID()));
    m_report->SetKolBso(all->Count());
    for (int i = 0; i < all->Count(); ++i) {
        auto *s = itemAt<TpdSale>(all.get(), i);
        s->RecalcTaxSums();
        s->Save();
    }
    progress.Report(QString(), 0, 0);
    // Both figures count transactions of the file; the sales made for conjunction tickets are not
    // among them.
    BspLog(m_log, QStringLiteral("Всего загружено билетов ") + QString::number(m_imported) + QStringLiteral(" из ")
                      + QString::number(total));
}

// Fills the report from the file's header and the agent of the first block. An agent without an
// organization of that code leaves the report's organization unchanged. Log must be set before, as
// the date is read with it.
void TBSP::ImportHeader(TDMSession *session, TpdScsReport *report, TLogStream *)
{
    if (cycles.blocks.empty())
        return;
    const QString agent = cycles.blocks.front()->boh03->Trimmed(TBOH03::AGTN);
    std::unique_ptr<TPDList> orgs(TPDList::CreateAll(session, &TpdOrg::staticMetaObject));
    for (int i = 0; i < orgs->Count(); ++i) {
        auto *org = static_cast<TpdOrg *>(orgs->Item(i));
        if (org->Kod().trimmed() == agent) {
            report->SetOrgID(org->GetID());
            break;
        }
    }
    report->SetKodAvia(bfh01->Trimmed(TBFH01::TACN));
    // Must be known before Import(): sale dates are checked against it, and the main ticket's
    // coupons take their year from it.
    report->SetDatEnd(bch02->Date(TBCH02::BAED, Log));
    report->SaveKeepModified();
}

// A file without blocks returns before anything is touched. The importer lives for this one call,
// so remembered choices and the skip-all answer do not carry over to the next import.
void TBSP::Import(TDMSession *session, TpdScsReport *report, TLogStream *log)
{
    if (cycles.blocks.empty())
        return;
    Log = log;
    TBspImporter(this, session, report, log).Run();
}

// Reads the file into a TBSP and loads it into the given report. The log is handed to the TBSP
// before parsing and declared before it, so it outlives it. At the end the report is only marked
// as modified: its last changes, such as the ticket count, are not saved here.
void ImportReportFromBsp(TDMSession *session, const QString &hotFile, bool noProgress, bool silent,
                         TpdScsReport *report, QStringList *logLines, const QString &logFile)
{
    TLogStream log(logFile, silent, logLines);
    TBspParser parser(hotFile, &log, session, noProgress);
    TBSP bsp;
    bsp.Create(session);
    bsp.Log = &log;
    parser.Parse(&bsp);
    bsp.ImportHeader(session, report, &log);
    report->SetProcessStatusID(TObjectID::fromInt(1));
    bsp.Import(session, report, &log);
    report->SetModified(true);
}
