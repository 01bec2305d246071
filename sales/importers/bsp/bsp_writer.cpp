// The settlement-file writer: office blocks, runs and transactions from the sales of a report,
// their checks, subtotals and totals.
#include "bsp_writer.h"

#include "bsp_log.h"

#include <sales/reports/scs_report.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_type_pay_for_bsp.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <finance/model/fin_pd_services.h>
#include <avia/avia_airport.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_type.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// Turns on the tax detail list as the source of a transaction's taxes; a sale whose detail list is
// missing or empty still falls back to its plain tax list.
const ScsKey UseTaxDetail {"SCS_BSP_USE_TAX_DETAIL", ScsScope::Global};
// While this flag is off, Build reads neither of the two fare basis settings below.
const ScsKey HideSums {"SCS_SALE_HIDE_TOLVANE_SUMS", ScsScope::Global};
// The same setting name in two scopes: the user's value is asked first, and the global one serves
// when the user's is blank after trimming.
const ScsKey HiddenFareBasisUser {"SCS_SALE_HIDE_TOLVANE_FAREBASISCODE", ScsScope::User};
const ScsKey HiddenFareBasisGlobal {"SCS_SALE_HIDE_TOLVANE_FAREBASISCODE", ScsScope::Global};

// An empty hidden fare basis hides nothing, so sales without a tariff level are not caught by
// accident. A hidden sale is still written as a transaction, but its fare, taxes, total and
// payments become zero; TBspTotals::Of skips it to match.
bool hidden(TpdSale *sale)
{
    return !TBSP::HiddenFareBasis().isEmpty() && sale->TarifLevelGr() == TBSP::HiddenFareBasis();
}

// Amounts are held unsigned by direction in the sales, so records and totals multiply by this: a
// refund of 120 is written as -120, while the other codes keep the sign they have.
int signOf(TpdSale *sale)
{
    return sale->GetTransactionCode() == QLatin1String("RFND") ? -1 : 1;
}

// Yields 0 for a sale without a blank type, which matches neither form 1 nor form 2, so the
// itinerary, baggage and form-bound checks pass it by.
int formOf(TpdSale *sale)
{
    return sale->BsoType() ? int(sale->BsoType()->GetBSOFormID().toInt()) : 0;
}

// Blank numbers come as doubles. Rounding to a 64-bit integer before printing keeps out fractions
// and exponents, so the text can be compared with a ticket number character by character.
QString numText(double num)
{
    return QString::number(qint64(std::llround(num)));
}

// A null list gives an empty result, so callers loop without a test. The pointers are borrowed
// from the list and must not outlive its items. The cast is unchecked: T has to be the class the
// list really holds.
template<class T>
QList<T *> itemsOf(TPDList *list)
{
    QList<T *> items;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            items << static_cast<T *>(list->Item(i));
    return items;
}

// Positions in the coupon indicators are matched to this order, so it has to follow the coupon
// number and not the order of the list. The stable sort keeps coupons with equal numbers in list
// order.
QList<TpdSaleDetail *> couponsOf(TpdSale *sale)
{
    QList<TpdSaleDetail *> coupons = itemsOf<TpdSaleDetail>(sale->GetDetailList());
    std::stable_sort(coupons.begin(), coupons.end(),
                     [](TpdSaleDetail *a, TpdSaleDetail *b) { return a->NumCoup() < b->NumCoup(); });
    return coupons;
}

// Sums every payment, although a transaction has room for two of them; the check against the
// ticket total and the tax total both rest on this full sum.
double paidOf(TpdSale *sale)
{
    double paid = 0;
    for (TpdPay *pay : itemsOf<TpdPay>(sale->GetPayList()))
        paid += pay->PSumFare();
    return paid;
}

} // namespace

// The writer's work on one TBSP.
class TBspWriter
{
public:
    // Takes the session from the TBSP while constructing, so TBSP::Create must have run first. The
    // three pointers are borrowed.
    TBspWriter(TBSP *bsp, TpdScsReport *report) : m_bsp(bsp), m_report(report), m_session(bsp->Session) { }

    // Entry point for the whole file: groups the sales, passes each part to block(), which checks
    // them, cuts them into runs and calls transaction() for each, and finally writes the totals
    // that block() gathered by currency.
    void Build(TpdSaleList *sales);

private:
    // The currency of one office block: amounts are scaled by digits and the records carry Type().
    struct TCurrencyOf
    {
        QString code;
        int digits = 0;
        // Rendered from both code and digits, then trimmed. The result also serves as the key
        // under which block totals are merged.
        QString Type() const { return TCurBsp(code, digits).Render().trimmed(); }
    };
    TCurrencyOf currencyOf(TpdCurrency *currency);
    void block(const TSaleList &sales, const TCurrencyOf &cur);
    void check(TpdSale *sale);
    std::unique_ptr<TBspTransaction> transaction(TpdSale *sale, qint64 t, const TCurrencyOf &cur);
    std::unique_ptr<TBKI63> coupon(TpdSale *sale, TpdSaleDetail *c, qint64 t);
    std::unique_ptr<TBKP84> payment(TpdSale *sale, TpdPay *pay, qint64 t, const TCurrencyOf &cur);
    std::unique_ptr<TBKP84> basePayment(TpdTypePay *type, double amount, qint64 t, const TCurrencyOf &cur);
    template<class R>
    void totals(R &record, const TBspTotals &sums, int digits);
    void noteRefused(const TBSPLine *record, const QString &ticket, qint64 t);
    void log(TpdSale *sale, const QString &text);

    TBSP *m_bsp;
    TpdScsReport *m_report;
    TDMSession *m_session;
    // Number of the next transaction. It runs on through the runs and blocks of the file and is
    // not reset for a new office block.
    qint64 m_next = 1;
    // This list and the two members below are loaded at first use and kept for the life of the
    // writer, so a file of many sales reads them once.
    std::unique_ptr<TpdScsTypebsoNumList> m_prefixes;
    std::unique_ptr<TPDList> m_payForBsp;
    std::unique_ptr<TpdCurrency> m_nde;
    // Running sums for one currency type over the office blocks written so far; each entry later
    // yields one BCT95 and one BFT99.
    struct TCurrencyTotals
    {
        QString type;
        TBspTotals sums;
        int digits;
    };
    QList<TCurrencyTotals> m_currencyTotals;
};

// Must succeed before the writer runs, because payments use PayCA, PayRO and PayVD without a null
// test. Problems are collected into one message and thrown together, so the user sees everything
// missing in the reference books at once.
void TBSP::Create(TDMSession *session)
{
    Session = session;
    QString message;
    const QPair<const char *, QString> payTypes[] = {{"CA", QStringLiteral("Тип оплаты СА не найден.")},
                                                     {"RO", QStringLiteral("Тип оплаты RO не найден.")},
                                                     {"EX", QStringLiteral("Тип оплаты EX не найден.")},
                                                     {"VD", QStringLiteral("Тип оплаты VD не найден.")}};
    // Runs parallel to payTypes: the index ties a short name to its member, so both arrays must
    // keep the same order and length.
    TpdTypePay **slots[] = {&PayCA, &PayRO, &PayEX, &PayVD};
    // m_payTypes owns the objects, and the Pay members only point into it. Clearing it here
    // invalidates pointers from an earlier call until the loop sets them again.
    m_payTypes.clear();
    for (int i = 0; i < 4; ++i) {
        m_payTypes.emplace_back(TpdTypePay::CreateByShortName(session, QString::fromLatin1(payTypes[i].first)));
        *slots[i] = m_payTypes.back().get();
        // A short name that is not in the book shows up as an object without an ID, so this test,
        // not a null pointer, decides whether the type was found.
        if (!m_payTypes.back()->HasID())
            message += payTypes[i].second + QStringLiteral("\r\n");
    }
    std::unique_ptr<TpdScsValidatorList> validators(TpdScsValidatorList::CreateAutoLoad(session));
    if (!validators || validators->Count() == 0)
        message += QStringLiteral("Не указан валидатор для автозагрузки в справочнике валидаторов.\r\n");
    else
        AutoLoadValidator() = static_cast<TpdScsValidator *>(validators->Item(0))->Validator();
    // Thrown before the reference books are cached, so a failed set-up does not pay for that
    // reading.
    if (!message.isEmpty())
        throw EFWError(message);
    // The books every transaction looks up, read whole once.
    for (const QMetaObject *c : {&TpdCurrency::staticMetaObject, &TpdAirport::staticMetaObject,
                                 &TpdTypePay::staticMetaObject, &TpdTypeTax::staticMetaObject,
                                 &TpdBSOType::staticMetaObject, &TpdBSOForm::staticMetaObject})
        if (TDMObject *mapper = GetDMObject(session, c, true))
            CacheAll(mapper, c);
}

// The sales list is changed by this call: Build deletes the additions and sorts the rest. The log
// is kept as a plain pointer in the result, so it has to live as long as the returned TBSP writes
// to it.
std::unique_ptr<TBSP> TBSP::CreateForReport(TpdScsReport *report, TLogStream *log, bool inspector, bool asia,
                                            TpdSaleList *sales)
{
    auto bsp = std::make_unique<TBSP>();
    bsp->Create(report->GetSession());
    bsp->Log = log;
    // These fields are set before Build, which reads them while sorting, grouping and filling
    // records.
    bsp->Inspector = inspector;
    bsp->AsiaFlag = asia;
    bsp->KodAvia = report->KodAvia().trimmed();
    bsp->DatEnd = report->DatEnd();
    TBspWriter(bsp.get(), report).Build(sales);
    return bsp;
}

// A missing currency, or one without an ID, is replaced by the object from CreateNde, so the rest
// of the writer can count on having a code and a number of digits.
TBspWriter::TCurrencyOf TBspWriter::currencyOf(TpdCurrency *currency)
{
    if (!currency || !currency->HasID()) {
        if (!m_nde)
            m_nde.reset(TpdCurrency::CreateNde(m_session));
        currency = m_nde.get();
    }
    return {currency->Kod(), currency->RoundTo()};
}

// Call it once a record is filled: it reads the fields whose values did not fit. Each is logged
// with its ticket and transaction number and also remembered in the TBSP. Total records pass an
// empty ticket and 0, as they belong to no single sale.
void TBspWriter::noteRefused(const TBSPLine *record, const QString &ticket, qint64 t)
{
    for (const QString &field : record->Refused()) {
        BspLog(m_bsp->Log, QStringLiteral("Значение не помещается в поле ") + field, ticket, t);
        m_bsp->Refused << field;
    }
}

// An electronic ticket has no paper blank to point at, so the blank number is passed as 0 for it.
void TBspWriter::log(TpdSale *sale, const QString &text)
{
    BspLog(m_bsp->Log, text, sale->SabreNum(), 0, sale->ETicket() == 1 ? 0 : sale->Num());
}

// Works for each record type that names its fields GROS, TREM, TCOM and TTMF: BOT93, BOT94, BCT95
// and BFT99. A new total record needs the same four names.
template<class R>
void TBspWriter::totals(R &record, const TBspTotals &sums, int digits)
{
    record.SetAmount(R::GROS, sums.gross, digits);
    record.SetAmount(R::TREM, sums.remittance, digits);
    record.SetAmount(R::TCOM, sums.commission, digits);
    record.SetAmount(R::TTMF, sums.tax, digits);
}

void TBspWriter::Build(TpdSaleList *sales)
{
    // The BSP identifier: the city code of the report organisation's city.
    std::unique_ptr<TpdOrg> org(static_cast<TpdOrg *>(
        TPDObject::CreateById(&TpdOrg::staticMetaObject, m_session, m_report->OrgID())));
    // Without an organisation, its city or the city's record the identifier is left as it was, and
    // the export goes on without an error.
    if (org && org->HasID() && !org->CityID().isNull()) {
        std::unique_ptr<TpdCity> city(static_cast<TpdCity *>(
            TPDObject::CreateById(&TpdCity::staticMetaObject, m_session, org->CityID())));
        if (city && city->HasID())
            m_bsp->BspId = city->CodeSim();
    }
    if (ScsGet<ScsFlag>(m_session, HideSums)) {
        QString fareBasis = ScsReadText(m_session, HiddenFareBasisUser).trimmed();
        if (fareBasis.isEmpty())
            fareBasis = ScsReadText(m_session, HiddenFareBasisGlobal).trimmed();
        if (!fareBasis.isEmpty())
            TBSP::HiddenFareBasis() = fareBasis;
    }

    // Additions are written through their main sales.
    for (int i = sales->Count() - 1; i >= 0; --i) {
        // The walk goes from the end, so a list that shrinks on deletion does not shift the
        // indexes still to be visited.
        auto *sale = static_cast<TpdSale *>(sales->Item(i));
        if (sale->OperationCode() == 4)
            delete sale;
    }
    // Grouping below compares only neighbours, so the sort has to bring sales of one group
    // together. Whoever changes the grouping keys must change the sort keys with them.
    sales->Sort(m_bsp->Inspector ? QStringLiteral("ScsReestrProverkaID;ValidatorName;NumPzInReestr")
                                 : QStringLiteral("ReestrEID;ValidatorName;CurFareID;TransactionCode;Dat;Num"),
                false);

    m_bsp->bfh01 = std::make_unique<TBFH01>();
    TBFH01 &h = *m_bsp->bfh01;
    h.SetText(TBFH01::BSPI, m_bsp->BspId);
    h.SetText(TBFH01::TACN, m_bsp->KodAvia);
    h.SetText(TBFH01::REVN, QStringLiteral("002"));
    h.SetText(TBFH01::TPST, QStringLiteral("PROD"));
    h.SetDate(TBFH01::PRDA, GetDateWork(m_session));
    h.SetTime(TBFH01::TIME, TDateTime::fromDateTime(QDateTime::currentDateTime()));
    m_bsp->bch02 = std::make_unique<TBCH02>();
    m_bsp->bch02->SetNumber(TBCH02::PRCI, 1);
    m_bsp->bch02->SetDate(TBCH02::BAED, m_bsp->DatEnd);

    const int first = GetScsKolFirstBsp(m_session), second = GetScsKolSecondBsp(m_session);
    const TSaleList all = itemsOf<TpdSale>(sales);
    TSaleList group;
    for (int i = 0; i < all.size(); ++i) {
        TpdSale *sale = all[i];
        // The sale joins the group before the look ahead, so a group that gets closed holds at
        // least one sale; block() relies on this when it takes the first one.
        group << sale;
        TpdSale *next = i + 1 < all.size() ? all[i + 1] : nullptr;
        // A group ends with the list or when a key changes: the check register for the inspector,
        // otherwise the register, the fare currency or the validator.
        const bool ends = !next
            || (m_bsp->Inspector ? next->ScsReestrProverkaID() != sale->ScsReestrProverkaID()
                                 : next->ReestrEID() != sale->ReestrEID() || next->CurFareID() != sale->CurFareID()
                                       || next->ValidatorName() != sale->ValidatorName());
        if (!ends)
            continue;
        // One currency serves the whole group, taken from its first sale, and the blocks split
        // from the group share it.
        const TCurrencyOf cur = currencyOf(group.first()->CurFare());
        for (const TSaleList &part : SplitOfficeBlocks(group, first, second))
            block(part, cur);
        group.clear();
    }

    for (const TCurrencyTotals &c : m_currencyTotals) {
        auto bct = std::make_unique<TBCT95>();
        // Two digits of the month of the report's last date followed by a 4: a report ending in
        // March gives 034.
        bct->SetText(TBCT95::BCNM, m_bsp->DatEnd.toDate().toString(QStringLiteral("MM")) + u'4');
        bct->SetText(TBCT95::PRCI, QStringLiteral("1"));
        bct->SetNumber(TBCT95::OFCC, 1);
        totals(*bct, c.sums, c.digits);
        bct->SetText(TBCT95::CUTP, c.type);
        noteRefused(bct.get(), QString(), 0);
        m_bsp->bct95.push_back(std::move(bct));
    }
    // A second pass over the same sums: the BFT99 records repeat the BCT95 amounts per currency
    // and add the BSP identifier.
    for (const TCurrencyTotals &c : m_currencyTotals) {
        auto bft = std::make_unique<TBFT99>();
        bft->SetText(TBFT99::BSPI, m_bsp->BspId);
        bft->SetNumber(TBFT99::OFCC, 1);
        totals(*bft, c.sums, c.digits);
        bft->SetText(TBFT99::CUTP, c.type);
        noteRefused(bft.get(), QString(), 0);
        m_bsp->bft99.push_back(std::move(bft));
    }
}

// The first block may have its own size, and later ones share another. With first 3 and second 2,
// eight sales split into 3, 2, 2 and 1. A limit of zero or less switches splitting off, which also
// keeps the loop below from standing still on a zero step.
QList<TSaleList> SplitOfficeBlocks(const TSaleList &group, int first, int second)
{
    if (first <= 0 || second <= 0 || group.size() <= first)
        return {group};
    QList<TSaleList> blocks {group.mid(0, first)};
    for (int i = first; i < group.size(); i += second)
        blocks << group.mid(i, second);
    return blocks;
}

// Adds without rounding: the operands were rounded by Of(), so the currency totals of the file are
// the sum of the printed office totals.
void TBspTotals::Add(const TBspTotals &other)
{
    gross += other.gross;
    remittance += other.remittance;
    commission += other.commission;
    tax += other.tax;
}

// Sums run unrounded and are rounded once at the end, so small remainders do not pile up. A sale
// with fare 100, total 120, commission 5 and one payment of 120 adds gross 120, commission 5,
// remittance 115 and tax 20; the same refund adds these with a minus.
TBspTotals TBspTotals::Of(const TSaleList &sales, int digits)
{
    TBspTotals t;
    for (TpdSale *sale : sales) {
        if (hidden(sale))
            continue;
        const int sign = signOf(sale);
        t.gross += sale->PsumTotal() * sign;
        t.commission += sale->PsumCom() * sign;
        const QList<TpdPay *> pays = itemsOf<TpdPay>(sale->GetPayList());
        // The commission is taken off once, at the first payment; the second payment is added in
        // full. The payment records instead share it out between them.
        if (!pays.isEmpty())
            t.remittance += (pays[0]->PSumFare() - sale->PsumCom()) * sign;
        if (pays.size() >= 2)
            t.remittance += pays[1]->PSumFare() * sign;
        // Tax is not summed from the tax rows: it is what was paid beyond the fare.
        t.tax += (paidOf(sale) - sale->PsumFare()) * sign;
    }
    t.gross = fwRoundTo(digits, t.gross);
    t.commission = fwRoundTo(digits, t.commission);
    t.remittance = fwRoundTo(digits, t.remittance);
    t.tax = fwRoundTo(digits, t.tax);
    return t;
}

// Writes one office block in file order: header, runs with their subtotals, block total. The sales
// must not be empty and should share a currency, since cur scales every amount in the block.
void TBspWriter::block(const TSaleList &sales, const TCurrencyOf &cur)
{
    auto b = std::make_unique<TBspCycCur>();
    TpdSale *firstSale = sales.first();
    QString agent;
    const QString validator = firstSale->ValidatorName();
    // Eight spaces count as no validator. The gap is reported unless the first sale has operation
    // code 0; then the agent number is simply eight spaces.
    if ((validator.isEmpty() || validator == QString(8, u' ')) && firstSale->OperationCode() != 0)
        BspLog(m_bsp->Log, QStringLiteral("Не заполнено поле \"Валидатор\""));
    else
        agent = validator.right(8).rightJustified(8, u' ');
    b->boh03 = std::make_unique<TBOH03>();
    b->boh03->SetText(TBOH03::AGTN, agent);
    b->boh03->SetDate(TBOH03::RMED, m_bsp->DatEnd);
    b->boh03->SetText(TBOH03::CUTP, cur.Type());

    // The checks go through the whole block before a transaction is built, so their messages stand
    // in the log ahead of those about values that did not fit. They only report; a sale with
    // errors is still written.
    for (TpdSale *sale : sales)
        check(sale);

    TSaleList run;
    QString runCode;
    // Turns the collected sales into one run with its BOT93 subtotal and empties the list. An
    // empty list does nothing, so the final call after the loop needs no test.
    const auto closeRun = [&]() {
        if (run.isEmpty())
            return;
        auto r = std::make_unique<TBspCycTrCode>();
        for (TpdSale *sale : run)
            r->transactions.push_back(transaction(sale, m_next++, cur));
        r->bot93 = std::make_unique<TBOT93>();
        r->bot93->SetText(TBOT93::AGTN, TBSP::AutoLoadValidator());
        r->bot93->SetDate(TBOT93::RMED, m_bsp->DatEnd);
        totals(*r->bot93, TBspTotals::Of(run, cur.digits), cur.digits);
        // Sales without a transaction code form a run of their own, and its subtotal is labelled
        // TKTA.
        r->bot93->SetText(TBOT93::TRNC, runCode.isEmpty() ? QStringLiteral("TKTA") : runCode);
        r->bot93->SetText(TBOT93::CUTP, cur.Type());
        noteRefused(r->bot93.get(), QString(), 0);
        b->runs.push_back(std::move(r));
        run.clear();
    };
    for (TpdSale *sale : sales) {
        const QString code = sale->GetTransactionCode();
        // A run is a stretch of neighbouring sales with the same code. The sequence TKTT, TKTT,
        // RFND, TKTT gives three runs, as a code that comes back later starts a new one.
        if (!run.isEmpty() && code != runCode)
            closeRun();
        if (run.isEmpty())
            runCode = code;
        run << sale;
    }
    // The loop closes a run only when the code changes, so the last one is still open here and
    // would be lost without this call.
    closeRun();

    // Computed from the sales again rather than from the run subtotals, then used both for BOT94
    // and for the currency totals of the file.
    const TBspTotals sums = TBspTotals::Of(sales, cur.digits);
    b->bot94 = std::make_unique<TBOT94>();
    b->bot94->SetText(TBOT94::AGTN, TBSP::AutoLoadValidator());
    b->bot94->SetDate(TBOT94::RMED, m_bsp->DatEnd);
    totals(*b->bot94, sums, cur.digits);
    b->bot94->SetText(TBOT94::CUTP, cur.Type());
    noteRefused(b->bot94.get(), QString(), 0);
    m_bsp->cycles.blocks.push_back(std::move(b));

    const QString type = cur.Type();
    // Matched by the rendered currency type, not by object, so blocks from different groups in the
    // same currency meet in one entry.
    auto it = std::find_if(m_currencyTotals.begin(), m_currencyTotals.end(),
                           [&](const TCurrencyTotals &c) { return c.type == type; });
    if (it == m_currencyTotals.end())
        m_currencyTotals << TCurrencyTotals {type, sums, cur.digits};
    else
        it->sums.Add(sums);
}

// Writes findings to the log and changes nothing in the sale. The result still matters:
// ExportReportToBsp can refuse to save when the log is not empty.
void TBspWriter::check(TpdSale *sale)
{
    const int code = sale->OperationCode();
    const QString sabreNum = sale->SabreNum().trimmed();
    if (sale->Dat().toDate() > m_bsp->DatEnd.toDate())
        log(sale, QStringLiteral("Дата продажи больше последней даты отчета"));
    if (!m_prefixes)
        m_prefixes.reset(TpdScsTypebsoNumList::CreateAll(m_session));
    // An equal ticket and blank number is reported for paper tickets, unless the prefix list
    // recognises the number as one that serves as both.
    if (!m_prefixes->IsTicketAndBlankNumber(sale->SabreNum()) && sabreNum == numText(sale->Num())
        && sale->ETicket() != 1)
        log(sale, QStringLiteral("Номер бланка равен номеру билета. Номера должны различаться"));
    if (formOf(sale) == 2 && sale->ExcessPiece() == 0 && sale->ExcessWeight() == 0)
        log(sale, QStringLiteral("Не заполнен багаж "));
    if (sabreNum.isEmpty() && code != 0)
        log(sale, QStringLiteral("Бланку не присвоен номер билета"));
    TpdCurrency *cur = sale->CurFare();
    const int digits = cur ? cur->RoundTo() : 2;
    const double paid = fwRoundTo(digits, paidOf(sale));
    // The ticket total plus Tax4 has to equal the payments: total 120 with Tax4 of 5 needs 125
    // paid.
    const double difference = fwRoundTo(digits, sale->Tax4() + sale->PsumTotal() - paid);
    // Compared in whole hundredths, so binary noise left by the subtraction does not raise a false
    // message.
    if (std::llround(difference * 100) != 0) {
        const QString kod = cur ? cur->Kod() : QString();
        log(sale, QStringLiteral("Сумма по билету не совпадает с суммой оплаты. По билету итого ")
                      + QString::number(fwRoundTo(digits, sale->PsumTotal()), 'f', digits) + u' ' + kod
                      + QStringLiteral(" + откл. ") + QString::number(sale->Tax4(), 'f', digits)
                      + QStringLiteral(" - оплата ") + QString::number(paid, 'f', digits) + u' ' + kod);
    }
    const QList<TpdSaleDetail *> coupons = couponsOf(sale);
    // Shared by sales and refunds, which differ in the indicator, the mark looked for and the
    // wording. The first two tests return early, because without a marked coupon there is nothing
    // to check one by one.
    const auto couponChecks = [&](const QString &indicator, QChar mark, const QString &none, const QString &departure,
                                  const QString &arrival) {
        if (indicator.trimmed().isEmpty()) {
            log(sale, QStringLiteral("В билете нет информации по купонам"));
            return;
        }
        if (!indicator.contains(mark)) {
            log(sale, none);
            return;
        }
        // Position n of the indicator stands for the n-th coupon in number order. With mark F, the
        // indicator VFFV checks coupons 2 and 3. Marks beyond the last coupon are passed over.
        for (int n = 1; n <= indicator.size(); ++n) {
            if (indicator[n - 1] != mark || n > coupons.size())
                continue;
            TpdSaleDetail *c = coupons[n - 1];
            const QString num = QString::number(n);
            // The coupon number is appended only to a text that ends in the number sign; the sales
            // wording has none and stays as it is.
            if (!c->Airport() || c->Airport()->CodeSim().trimmed().isEmpty())
                log(sale, departure + (departure.endsWith(u'№') ? num : QString()));
            if (!c->AirportTo() || c->AirportTo()->CodeSim().trimmed().isEmpty())
                log(sale, arrival + num);
            // Flight number and date are demanded of the first coupon only, while the airports and
            // the carrier are demanded of each marked one.
            if (n == 1 && c->NumFlight() == 0)
                log(sale, QStringLiteral("В билете незаполнен номер рейса. Купон №") + num);
            if (n == 1 && c->DateOrig().isNull())
                log(sale, QStringLiteral("В билете незаполнена дата. Купон №") + num);
            if (c->Carrier().trimmed().isEmpty())
                log(sale, QStringLiteral("В билете незаполнен перевозчик. Купон №") + num);
        }
    };
    if (code == 1 && formOf(sale) == 1)
        couponChecks(sale->GetCouponUseInd(), u'F', QStringLiteral("В билете нет использованных купонов"),
                     QStringLiteral("В билете незаполнен aэропорт отправления"),
                     QStringLiteral("В билете незаполнен аэропорт прибытия. Купон №"));
    if (code == 2)
        couponChecks(sale->GetRelatedCouponUseInd(), u'1', QStringLiteral("В билете нет возвращенных купонов"),
                     QStringLiteral("В билете незаполнен аэропорт отправления. Купон №"),
                     QStringLiteral("В билете незаполнен город прибытия. Купон №"));
    for (TpdPay *pay : itemsOf<TpdPay>(sale->GetPayList())) {
        TpdTypePay *type = pay->ScsTypePay();
        const int kind = type ? int(type->TypeAddInf()) : 0;
        // Payments of these kinds carry AddNum into the file, so an empty one would leave their
        // account or information field blank.
        if ((kind == 1 || kind == 3 || kind == 4) && pay->AddNum().trimmed().isEmpty())
            log(sale, QStringLiteral("Не заполнена доп. информация по оплате."));
    }
}

// Also used for conjunction tickets, so airline, number and date come from the sale passed in, not
// from the report or the main ticket.
std::unique_ptr<TBKI63> TBspWriter::coupon(TpdSale *sale, TpdSaleDetail *c, qint64 t)
{
    auto r = std::make_unique<TBKI63>();
    r->SetTransaction(sale->Dat(), t, sale->KodAvia(), sale->SabreNum(), sale->SabreCh());
    r->SetNumber(TBKI63::SEGI, c->NumCoup());
    r->SetText(TBKI63::STPO, c->StopoverCode());
    r->SetDayMonth(TBKI63::NBDA, c->NotValidBefore());
    r->SetDayMonth(TBKI63::NADA, c->NotValidAfter());
    // A coupon without an airport gets an empty field here; check() has reported it where the
    // coupon was marked.
    r->SetText(TBKI63::ORAC, c->Airport() ? c->Airport()->CodeSim() : QString());
    r->SetText(TBKI63::DSTC, c->AirportTo() ? c->AirportTo()->CodeSim() : QString());
    r->SetText(TBKI63::CARR, c->Carrier());
    r->SetNumber(TBKI63::FTNR, c->NumFlight());
    r->SetText(TBKI63::RBKD, c->Class1());
    r->SetDayMonth(TBKI63::FTDA, c->DateOrig());
    r->SetDayMonth(TBKI63::FTDA2, c->DateOrig());
    r->SetText(TBKI63::FBST, c->Status());
    r->SetText(TBKI63::FBAL, c->Allow());
    // The slash is dropped from the code: YOW/CH is written as YOWCH.
    r->SetText(TBKI63::FBTD, QString(c->FareBasisCode()).remove(u'/'));
    return r;
}

// For payment lines that have no payment row in the sale. They carry the report's last date
// instead of the sale date and a zero remittance. The type must not be null.
std::unique_ptr<TBKP84> TBspWriter::basePayment(TpdTypePay *type, double amount, qint64 t, const TCurrencyOf &cur)
{
    auto r = std::make_unique<TBKP84>();
    r->SetDate(TBKP84::DAIS, m_bsp->DatEnd);
    r->SetNumber(TBKP84::TRNN, double(t));
    r->SetText(TBKP84::FPTP, type->ShortName());
    r->SetAmount(TBKP84::FPAM, amount, cur.digits);
    r->SetAmount(TBKP84::REMT, 0, cur.digits);
    r->SetText(TBKP84::CUTP, type->ShortName().isEmpty() ? QString() : cur.Type());
    return r;
}

// Builds the record for a real payment: the form and account from its type, the signed amount, and
// the remittance left after its share of the commission.
std::unique_ptr<TBKP84> TBspWriter::payment(TpdSale *sale, TpdPay *pay, qint64 t, const TCurrencyOf &cur)
{
    const int sign = signOf(sale);
    TpdTypePay *type = pay->ScsTypePay();
    const QString shortName = type ? type->ShortName() : QString();
    const int kind = type ? int(type->TypeAddInf()) : 0;
    QString form = shortName, account;
    if (kind == 1 || kind == 5)
        account = pay->AddNum();
    if (kind == 3 || kind == 4) {
        // Non-digits are dropped, then the first six digits join the form and the rest become the
        // account. For type CC, 1234 5678 9012 gives form CC123456 and account 789012.
        QString digits;
        for (QChar c : pay->AddNum())
            if (c.isDigit())
                digits += c;
        form += digits.left(6);
        account = digits.mid(6);
    }
    if (m_bsp->AsiaFlag && type) {
        // The table is read at the first payment that needs it. If it has no row for the type, the
        // form built above stays.
        if (!m_payForBsp)
            m_payForBsp.reset(TPDList::CreateAll(m_session, &TpdScsTypePayForBsp::staticMetaObject));
        if (m_payForBsp->Locate(QStringLiteral("ScsTypePayId"), QVariant::fromValue(type->GetID()), false))
            form = static_cast<TpdScsTypePayForBsp *>(m_payForBsp->GetCurrent())->TypePayBsp();
    }
    double amount = sign * pay->PSumFare();
    double net = amount;
    // The commission is shared in proportion to the payment. With total 120 and commission 6,
    // payments of 80 and 40 carry 4 and 2, leaving 76 and 38. A zero total cannot be divided by,
    // so the remittance then equals the amount.
    if (sale->PsumTotal() != 0) {
        TpdCurrency *decl = sale->CurFareDecl();
        // The share is rounded to the digits of the declared currency, or to those of the block
        // when none is declared.
        const int declDigits = decl && decl->HasID() ? decl->RoundTo() : cur.digits;
        net = sign * (pay->PSumFare() - fwRoundTo(declDigits, pay->PSumFare() / sale->PsumTotal() * sale->PsumCom()));
    }
    if (hidden(sale))
        amount = net = 0;
    auto r = std::make_unique<TBKP84>();
    r->SetDate(TBKP84::DAIS, sale->Dat());
    r->SetNumber(TBKP84::TRNN, double(t));
    r->SetText(TBKP84::FPTP, form);
    r->SetAmount(TBKP84::FPAM, amount, cur.digits);
    r->SetText(TBKP84::FPAC, account.toUpper());
    r->SetAmount(TBKP84::REMT, net, cur.digits);
    r->SetText(TBKP84::TRNC, sale->GetTransactionCode());
    r->SetText(TBKP84::CUTP, shortName.isEmpty() ? QString() : cur.Type());
    return r;
}

// Fills the record group of one sale under the number t, which links its records. Optional records
// stay null when the sale has no data for them, and code that walks the group must expect that.
std::unique_ptr<TBspTransaction> TBspWriter::transaction(TpdSale *sale, qint64 t, const TCurrencyOf &cur)
{
    auto tr = std::make_unique<TBspTransaction>();
    const QString kodAvia = m_bsp->KodAvia;
    const QString code = sale->GetTransactionCode();
    const int sign = signOf(sale);
    const bool hide = hidden(sale);
    const int d = cur.digits;
    const int opCode = sale->OperationCode();
    const QList<TpdSaleDetail *> coupons = couponsOf(sale);
    const QList<TpdPay *> pays = itemsOf<TpdPay>(sale->GetPayList());
    int count = 4;

    // For a conjunction ticket the airline, number and date come from s, while agent, tour code,
    // transaction code and booking stay those of the main sale, as both belong to one transaction.
    const auto ticketRecord = [&](TpdSale *s, const QString &indicator, bool conjunction) {
        auto r = std::make_unique<TBKS24>();
        r->SetTransaction(s->Dat(), t, conjunction ? s->KodAvia() : kodAvia, s->SabreNum(), s->SabreCh());
        r->SetText(TBKS24::CPUI, indicator);
        r->SetText(TBKS24::CJCP, conjunction ? QStringLiteral("CNJ") : QString());
        bool numeric = false;
        const double agent = sale->ValidatorName().trimmed().toDouble(&numeric);
        // A validator that does not read as a number is written as 0.
        r->SetNumber(TBKS24::AGTN, numeric ? agent : 0);
        r->SetText(TBKS24::TOUR, sale->TourCode());
        r->SetText(TBKS24::TRNC, code);
        r->SetText(TBKS24::ORIN, code == QLatin1String("RFND") ? QString() : sale->OrDest());
        r->SetText(TBKS24::PNRR, sale->NumBrone());
        return r;
    };
    // The blank number padded to ten digits, followed by Ch: number 1234567 with Ch 3 gives
    // 00012345673. An electronic ticket has ten zeros in place of the number.
    const auto blankRecord = [&](TpdSale *s, bool conjunction) {
        auto r = std::make_unique<TBRU25>();
        r->SetTransaction(s->Dat(), t, conjunction ? s->KodAvia() : kodAvia, s->SabreNum(), s->SabreCh());
        const QString blank = s->ETicket() == 1 ? QStringLiteral("0000000000") : numText(s->Num()).rightJustified(10, u'0');
        r->SetText(TBRU25::CPNR, blank + QString::number(s->Ch()));
        return r;
    };

    // 1: the ticket
    const QString indicator = code == QLatin1String("CANX") ? QStringLiteral("VVVV")
        : code == QLatin1String("RFND")                     ? QString()
                                                            : sale->GetCouponUseInd(m_bsp->AsiaFlag);
    tr->bks24 = ticketRecord(sale, indicator, false);
    // 2: its blank
    if (sale->SabreNum() != numText(sale->Num())) {
        // Written only when the blank number differs from the ticket number; otherwise it would
        // repeat what BKS24 already says.
        tr->bru25 = blankRecord(sale, false);
        ++count;
    }
    // 3: amounts, two taxes a record
    QList<QPair<QString, double>> taxes;
    // One source is used, never both, so a tax is not written twice. In the plain list, rows with
    // PD() equal to 1 are left out.
    if (ScsGet<ScsFlag>(m_session, UseTaxDetail) && sale->GetTaxDetailList() && sale->GetTaxDetailList()->Count() > 0) {
        for (TpdTaxDetail *x : itemsOf<TpdTaxDetail>(sale->GetTaxDetailList()))
            taxes << qMakePair(x->TypeTax() ? x->TypeTax()->ShortName() : QString(), x->PSumFare());
    } else {
        for (TpdTax *x : itemsOf<TpdTax>(sale->GetTaxList()))
            if (x->PD() != 1)
                taxes << qMakePair(x->TypeTax() ? x->TypeTax()->ShortName() : QString(), x->PSumFare());
    }
    // Rounds up and gives at least one record: no taxes, one or two need one, three need two. A
    // sale without taxes thus still gets its fare and total written.
    const int amountRecords = std::max(1, int((taxes.size() + 1) / 2));
    for (int k = 0; k < amountRecords; ++k) {
        auto r = std::make_unique<TBKS30>();
        r->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        // Fare and total are repeated in each amount record of the sale; only the taxes differ
        // from one to the next.
        const double fare = hide ? 0 : sign * sale->PsumFare();
        r->SetAmount(TBKS30::COBL, fare, d);
        r->SetAmount(TBKS30::NTFA, fare, d);
        // An index past the last tax gives an empty code and zero. With three taxes the second
        // record holds the third and one empty place.
        const auto tax = [&](int index, TBspField codeField, TBspField amountField) {
            const bool has = index < taxes.size();
            r->SetText(codeField, has ? taxes[index].first : QString());
            r->SetAmount(amountField, has && !hide ? sign * taxes[index].second : 0, d);
        };
        tax(2 * k, TBKS30::TMFT1, TBKS30::TMFA1);
        tax(2 * k + 1, TBKS30::TMFT2, TBKS30::TMFA2);
        r->SetAmount(TBKS30::TDAM, hide ? 0 : sign * sale->PsumTotal(), d);
        r->SetAmount(TBKS30::MNAM, 0, d);
        r->SetText(TBKS30::CUTP, cur.Type());
        tr->bks30.push_back(std::move(r));
    }
    count += amountRecords;
    // 4: commission
    tr->bks39 = std::make_unique<TBKS39>();
    tr->bks39->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
    tr->bks39->SetPercent(TBKS39::CORT, sale->Com());
    // Commission runs against the sale: 6 on a sale is written as -6, and on a refund as 6.
    tr->bks39->SetAmount(TBKS39::COAM, -sign * sale->PsumCom(), d);
    tr->bks39->SetPercent(TBKS39::SPRT, 0);
    tr->bks39->SetPercent(TBKS39::EFRT, sale->Com());
    tr->bks39->SetAmount(TBKS39::EFCO, -sign * sale->PsumCom(), d);
    tr->bks39->SetText(TBKS39::CUTP, cur.Type());
    // 5, 6: related ticket, original issue and endorsements
    const QString related = sale->GetRelatedCouponUseInd();
    if (!related.isEmpty()) {
        tr->bks45 = std::make_unique<TBKS45>();
        tr->bks45->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        tr->bks45->SetText(TBKS45::RCPI, related);
        ++count;
    }
    // Either text is enough for the record; the other field is then written empty.
    if (!sale->OriginalIssue().isEmpty() || !sale->Rem().isEmpty()) {
        tr->bks46 = std::make_unique<TBKS46>();
        tr->bks46->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        tr->bks46->SetText(TBKS46::ORIN, sale->OriginalIssue());
        tr->bks46->SetText(TBKS46::ENRS, sale->Rem());
        ++count;
    }
    // 7: itinerary of sales and refunds on blanks of form 1 or 2
    const int form = formOf(sale);
    const bool itinerary = (opCode == 1 || opCode == 2) && (form == 1 || form == 2);
    if (itinerary) {
        // Counts filled places apart from the coupon index, so a coupon of another type leaves no
        // gap: types 1, 5, 2 fill places 0 and 1. Only the first four coupons are looked at.
        int slot = 0;
        for (int i = 0; i < coupons.size() && i < 4; ++i) {
            const int type = coupons[i]->TypeCoup();
            if (type >= 1 && type <= 4) {
                tr->bki63[slot++] = coupon(sale, coupons[i], t);
                ++count;
            }
        }
    }
    // 8, 9: passenger and forms of payment information
    if (code != QLatin1String("RFND") && code != QLatin1String("CANX")) {
        tr->bar65 = std::make_unique<TBAR65>();
        tr->bar65->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        tr->bar65->SetText(TBAR65::PXNM, sale->FioPass());
        ++count;
    }
    if (code != QLatin1String("RFND")) {
        for (int i = 0; i < 2 && i < pays.size(); ++i) {
            auto r = std::make_unique<TBAR66>();
            r->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
            r->SetNumber(TBAR66::FPSN, 1);
            TpdTypePay *type = pays[i]->ScsTypePay();
            const int kind = type ? int(type->TypeAddInf()) : 0;
            // Which text goes out depends on the kind of payment: the number for 1, 3, 4 and 10,
            // nothing for 2, and the general information for the rest.
            r->SetText(TBAR66::FPIN, kind == 1 || kind == 3 || kind == 4 || kind == 10 ? pays[i]->AddNum()
                                         : kind == 2                                    ? QString()
                                                                                        : pays[i]->AddInf());
            tr->bar66[i] = std::move(r);
            ++count;
        }
    }
    // 10: fare calculation
    const QStringList fareLines = sale->ProreitInfo().split(u'\n');
    // At most four lines are kept. An empty last line, left by a closing line break, is dropped,
    // while an empty line in between keeps its place.
    for (int i = 0, slot = 0; i < fareLines.size() && slot < 4; ++i) {
        QString line = fareLines[i];
        line.remove(u'\r');
        if (i == fareLines.size() - 1 && line.isEmpty())
            break;
        auto r = std::make_unique<TBKF81>();
        r->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        r->SetNumber(TBKF81::FRCS, 1);
        r->SetText(TBKF81::FRCA, line);
        tr->bkf81[slot++] = std::move(r);
        ++count;
    }
    // 11: conjunction tickets
    if (opCode == 1) {
        for (TpdSale *child : itemsOf<TpdSale>(sale->MainChildren())) {
            tr->conjBks24.push_back(ticketRecord(child, child->GetCouponUseInd(m_bsp->AsiaFlag), true));
            // The flag repeats the main ticket's test for a differing blank number. The record is
            // stored either way, so the conjunction lists stay aligned by index.
            tr->conjBru25.push_back({blankRecord(child, true), child->SabreNum() != numText(child->Num())});
            std::vector<std::unique_ptr<TBKI63>> childCoupons;
            for (TpdSaleDetail *c : couponsOf(child))
                if (c->TypeCoup() >= 1 && c->TypeCoup() <= 4)
                    childCoupons.push_back(coupon(child, c, t));
            // Added even when the ticket has no suitable coupons, so that position i here still
            // belongs to ticket i in conjBks24.
            tr->conjCouponsByTicket.push_back(std::move(childCoupons));
            count += 3;
        }
    }
    // 12: forms of payment
    if (!pays.isEmpty())
        tr->bkp84[0] = payment(sale, pays[0], t, cur);
    else
        tr->bkp84[0] = basePayment(m_bsp->PayCA, 0, t, cur);
    const bool ro = sale->Tax4() != 0;
    // The Tax4 deviation is balanced by an RO line with the opposite sign: 5 on a sale gives -5.
    // It takes the first free place after the real payments.
    const double roAmount = hide ? 0 : -sign * sale->Tax4();
    if (pays.size() > 1) {
        tr->bkp84[1] = payment(sale, pays[1], t, cur);
        if (ro)
            tr->bkp84[2] = basePayment(m_bsp->PayRO, roAmount, t, cur);
    } else if (ro) {
        tr->bkp84[1] = basePayment(m_bsp->PayRO, roAmount, t, cur);
    }
    // A cancelled ticket gets a zero VD line, but only if the second place was not already taken
    // by a payment or the RO line.
    if (code == QLatin1String("CANX") && !tr->bkp84[1])
        tr->bkp84[1] = basePayment(m_bsp->PayVD, 0, t, cur);
    for (const auto &r : tr->bkp84)
        if (r)
            ++count;
    // 13: excess baggage
    if (form == 2) {
        double rate = sale->Rate();
        if (sale->CurFareDeclID().toInt() != 0 && sale->CurFareDeclID() != sale->CurFareID()) {
            rate = sale->ExcessPiece() != 0 ? sale->ExcessPiece() : sale->ExcessWeight();
            // The weight test keeps zero out of the division: a fare of 900 over a weight of 30
            // gives a rate of 30.
            if (rate != 0 && sale->ExcessWeight() != 0)
                rate = fwRoundTo(d, sale->PsumFare() / sale->ExcessWeight());
        }
        tr->bru86 = std::make_unique<TBRU86>();
        tr->bru86->SetTransaction(sale->Dat(), t, kodAvia, sale->SabreNum(), sale->SabreCh());
        tr->bru86->SetNumber(TBRU86::EXWT, std::round(sale->ExcessWeight()));
        tr->bru86->SetAmount(TBRU86::EXRT, rate, d);
    }
    // 14: the header with the record count
    tr->bkt06 = std::make_unique<TBKT06>();
    // Filled last, because the count grows through the steps above.
    tr->bkt06->SetNumber(TBKT06::TRNN, double(t));
    tr->bkt06->SetNumber(TBKT06::NRID, count);
    tr->bkt06->SetText(TBKT06::TRNF, itinerary ? QStringLiteral("X") : QString());
    tr->bkt06->SetText(TBKT06::TACN, kodAvia);
    tr->bkt06->SetText(TBKT06::ISOC, QStringLiteral("MANU"));

    // Done after every field is set, so one pass covers the whole transaction and names the ticket
    // in each message.
    for (const TBSPLine *r : tr->Records())
        noteRefused(r, sale->SabreNum(), t);
    return tr;
}

bool ExportReportToBsp(TpdScsReport *report, TpdSaleList *sales, const QString &logFileName, QStringList *logLines,
                       bool inspector, bool asia)
{
    // Declared before the TBSP, which keeps a pointer to it, so the log is destroyed after its
    // user.
    TLogStream log(logFileName, false, logLines);
    std::unique_ptr<TBSP> bsp = TBSP::CreateForReport(report, &log, inspector, asia, sales);
    // With the setting on, a single logged message is enough to stop anyone but an administrator.
    // The file has been built in memory by then, but nothing is saved, and the log still tells
    // what to correct.
    if (GetScsOnlyAdminSaveBsp(report->GetSession()) && !IsAdministrator() && log.Count() > 0) {
        ShowInfo(QStringLiteral("Сохранить отчет с ошибками может только администратор"));
        return false;
    }
    return bsp->SaveToFile();
}
