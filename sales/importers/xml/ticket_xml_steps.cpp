// The steps the XML ticket readers share.
#include "ticket_xml_steps.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_sale.h>

#include <avia/avia_airport.h>
#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <flow/exchange/flow_std_procs.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <memory>

namespace {

// The order is the rule: the index plus one is the month number, for FormatTicketDate when writing
// and for ParseDayMonth when reading.
const QStringList &monthLetters()
{
    static const QStringList names {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return names;
}


} // namespace

TObjectID TicketCurrencyId(TDMSession *session, const QString &code)
{
    // Both no object and an object without an ID mean an unknown code and give a null ID. No
    // currency is added here, unlike tax types.
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(session, code));
    return currency && currency->HasID() ? currency->GetID() : TObjectID();
}

namespace {

// The tax type of the code, added when missing (an empty code is never added).
TObjectID taxTypeOf(TDMSession *session, const QString &code)
{
    return TTicketBlank::FindTypeTaxId(session, code, true, {});
}

// The name is used only in the text about a process that was not found. A value outside the listed
// ones gives an empty string.
QString gdsName(TTicketGds gds)
{
    switch (gds) {
    case TTicketGds::Sabre: return QStringLiteral("Sabre");
    case TTicketGds::Amadeus: return QStringLiteral("Amadeus");
    case TTicketGds::Sirena: return QStringLiteral("Sirena");
    case TTicketGds::Galileo: return QStringLiteral("Galileo");
    case TTicketGds::Gabriel: return QStringLiteral("Gabriel");
    }
    return QString();
}

// Turns the one enum value into the separate flags the rule search takes, so at most one of the
// five systems is set. The result is null when there is no rule or the rule names no process;
// callers test for that.
TObjectID processOf(TDMSession *session, TObjectID formId, TObjectID operationId, TTicketGds gds, bool eTicket)
{
    std::unique_ptr<TpdScsService> rule(TpdScsService::CreateByFormOperation(
        session, gds == TTicketGds::Sabre, formId, operationId, eTicket, gds == TTicketGds::Amadeus,
        gds == TTicketGds::Sirena, gds == TTicketGds::Galileo, gds == TTicketGds::Gabriel, false));
    return rule ? rule->FlowProcessInId() : TObjectID();
}

QString operationName(TpdSale *sale)
{
    return sale->TypeOperation() ? sale->TypeOperation()->Name() : QString();
}

void setTicketStatus(TpdSale *sale, int index)
{
    sale->TicketStatus()->SetValueIndex(index);
}

} // namespace

// --- dates ---------------------------------------------------------------------------------------

QString &TicketShortDateFormat()
{
    // One shared value returned by reference: a caller that assigns to it changes the exchange
    // date format for every later export.
    static QString format = QStringLiteral("dd.MM.yyyy");
    return format;
}

QString FormatTicketDate(TDateTime date)
{
    // A value of zero or below counts as no date and gives five blanks, the width of a real result
    // such as "05MAR".
    if (date.value <= 0)
        return QStringLiteral("     ");
    const QDate d = date.toDate();
    return QString::asprintf("%02d", d.day()) + monthLetters().at(d.month() - 1);
}

QString FormatTicketTime(TDateTime time)
{
    // Zero or below counts as no time and gives four blanks, the width of "0930".
    if (time.value <= 0)
        return QStringLiteral("    ");
    const QTime t = time.toTime();
    return QString::asprintf("%02d%02d", t.hour(), t.minute());
}

// Reads "15MAR" as day 15 and month 3 in the year of the reference date, or in the current year if
// the reference is not valid. An empty text quietly gives a null date; a wrong one shows a message
// first. The month letters must be capitals.
TDateTime ParseDayMonth(const QString &text, TDateTime reference)
{
    if (text.isEmpty())
        return TDateTime();
    bool ok = false;
    const QString dayText = text.left(2);
    const int day = dayText.toInt(&ok);
    const int month = monthLetters().indexOf(text.mid(2, 3)) + 1;
    const QDate date(reference.toDate().isValid() ? reference.toDate().year() : QDate::currentDate().year(), month, day);
    // The size is tested before the first character is read, which keeps at(0) within the text.
    // The digit test refuses "+5MAR", whose "+5" toInt would accept. The validity test refuses
    // 29FEB when the chosen year is not a leap year.
    if (!ok || dayText.size() != 2 || !dayText.at(0).isDigit() || month == 0 || !date.isValid()) {
        ShowInfo(QStringLiteral("Неверный формат для поля дата ddmmm."));
        return TDateTime();
    }
    return TDateTime::fromDate(date);
}

// --- the load log --------------------------------------------------------------------------------

QString &TicketLoadLog()
{
    // One log shared by all loads in the process. AddLoadMessage only appends to it, and the
    // reference lets a caller read or empty it.
    static QString log;
    return log;
}

void AddLoadMessage(TDMSession *session, const QString &text, int kind)
{
    // The message is addressed to the first group of the active user, or to the user if there is
    // no group. With no active user the ID stays null.
    TpdUserGroup *user = ActiveUser();
    TObjectID group;
    if (user) {
        TpdUserGroupList *groups = user->Groups();
        if (groups && groups->Count() > 0)
            group = groups->Item(0)->GetID();
        else
            group = user->GetID();
    }
    // The message is stored at once on the second session; a reader that itself works there
    // leaves the commit to its caller.
    if (TDMSession *second = SecondSession()) {
        SendUserMessage(QStringLiteral("Загрузка билетов"), text, kind, GetDateWork(session), group);
        if (second != session)
            second->Commit();
    }
    // The text is added to the log even when there is no second session, since the ChangeLog step
    // of FinishImportedSale reads it from here. The line break goes only between messages.
    QString &log = TicketLoadLog();
    if (!log.isEmpty())
        log += QStringLiteral("\r\n");
    log += text;
}

// --- taxes ---------------------------------------------------------------------------------------

void AddImportedTax(TDMSession *session, TpdSale *sale, const QString &taxCode, double amount, double amountFare,
                    const QString &currencyCode)
{
    // The row is linked through sale->GetID() and saved at once, so the sale needs its ID before
    // this call. The fare currency comes from the sale and the rate is fixed at 1, while the tax's
    // own currency comes from the given code.
    const TObjectID type = taxTypeOf(session, taxCode);
    const TObjectID currency = TicketCurrencyId(session, currencyCode);
    auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
    tax->SetTypeTaxID(type);
    tax->SetCurrencyID(currency);
    tax->SetCurFareID(sale->CurFareID());
    tax->SetScsSaleID(sale->GetID());
    tax->SetKurs(1);
    tax->SetPSum(amount);
    // The loading flag is up only while the fare amount is set, and is down again before the row
    // is saved.
    tax->SetLoading(true);
    tax->SetPSumFare(amountFare);
    tax->SetLoading(false);
    SaveTicketRow(tax);
}

void AddImportedTaxDetail(TDMSession *session, TpdSale *sale, const QString &taxCode, int couponNumber, double rate,
                          double amountFare, double amount, const QString &fareCurrencyCode, const QString &currencyCode)
{
    // Differs from AddImportedTax in that the row belongs to one coupon, and the rate and the fare
    // currency are given by the caller instead of being 1 and the sale's currency.
    const TObjectID type = taxTypeOf(session, taxCode);
    auto *detail = static_cast<TpdTaxDetail *>(sale->GetTaxDetailList()->AddNew());
    detail->SetTypeTaxId(type);
    detail->SetCurrencyId(TicketCurrencyId(session, currencyCode));
    detail->SetCurFareID(TicketCurrencyId(session, fareCurrencyCode));
    detail->SetScsSaleID(sale->GetID());
    detail->SetKurs(rate);
    detail->SetPsum(amount);
    detail->SetNumCoup(couponNumber);
    detail->SetLoading(true);
    detail->SetPSumFare(amountFare);
    detail->SetLoading(false);
    SaveTicketRow(detail);
}

QString TicketPayCode(const QString &formOfPayment)
{
    // The tests are not exclusive and the last match wins: a text with both "CC" and "CASH" gives
    // "CA". With no match the code is empty, and AddTotalPayment then adds nothing.
    QString code;
    if (formOfPayment.contains(QLatin1String("CC")))
        code = QStringLiteral("CC");
    if (formOfPayment.contains(QLatin1String("INVOICE")))
        code = QStringLiteral("IN");
    if (formOfPayment.contains(QLatin1String("CASH")))
        code = QStringLiteral("CA");
    return code;
}

void AddTotalPayment(TDMSession *session, TpdSale *sale, const QString &code)
{
    if (code.isEmpty())
        return;
    // An unknown code does not stop the payment: the row is saved with a null payment type, and
    // the code itself is still kept in the sale's text.
    std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(session, code));
    auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
    // One payment covers the whole total in the sale's fare currency, so both sums are equal and
    // the rate is 1.
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetPsum(sale->PsumTotal());
    pay->SetPSumFare(sale->PsumTotal());
    pay->SetKurs(1);
    pay->SetScsSaleID(sale->GetID());
    pay->SetScsTypePayID(type && type->HasID() ? type->GetID() : TObjectID());
    // Only the payment row is saved below; this change to the sale is left for the caller to save.
    sale->SetTypeOplTxt(code);
    SaveTicketRow(pay);
}

void SaveTicketRow(TPDObject *row)
{
    // The flag is set by hand so that the row counts as modified even if no setter has marked it.
    row->SetModified(true);
    row->Save();
}

double TicketTimeFraction(const QString &text)
{
    // Puts a colon between the two pairs of digits: "0930" is read as 09:30 and "1200" returns
    // 0.5, the part of the day that has passed. An empty or unreadable text counts as midnight and
    // returns 0.
    QTime t = text.isEmpty() ? QTime(0, 0) : QTime::fromString(text.left(2) + u':' + text.mid(2, 2), QStringLiteral("hh:mm"));
    if (!t.isValid())
        t = QTime(0, 0);
    return t.msecsSinceStartOfDay() / 86400000.0;
}

void FixValidityYear(TpdSaleDetail *coupon)
{
    // Leaves the coupon alone if it has no end date or the dates are already in order.
    if (coupon->NotValidAfter().isNull() || coupon->NotValidBefore() <= coupon->NotValidAfter())
        return;
    // Day and month texts carry no year, so a period over New Year can end before it starts: from
    // 20 December 2024 to 10 January 2024. Moving the end by one year makes it 10 January 2025.
    const QDate later = coupon->NotValidAfter().toDate().addYears(1);
    if (later.isValid())
        coupon->SetNotValidAfter(TDateTime::fromDate(later));
}

// --- the books -----------------------------------------------------------------------------------

TObjectID FindOrAddAirport(TDMSession *session, const QString &code, const QString &name)
{
    if (code.isEmpty())
        return TObjectID();
    QString text = code;
    // One replacement turns four blanks into two, so it is repeated until single blanks are left.
    // Both the search and a new airport use this form of the code.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // The lookup gives an object even when nothing is found; HasID tells whether it is a stored
    // airport.
    std::unique_ptr<TpdAirport> found(TpdAirport::CreateByCode(session, text));
    if (found->HasID())
        return found->GetID();
    // Second try, by name. The first match is used as it is, and its code is not changed to the
    // one asked for. Only when this fails too is an airport added, with the one name in both name
    // fields.
    std::unique_ptr<TPDList> like(TPDList::CreateBySQLFile(nullptr, session, &TpdAirport::staticMetaObject, {name},
                                                           {QStringLiteral("aKod")}, QStringLiteral("CreateLikeName")));
    if (like->Count() > 0)
        return like->Item(0)->GetID();
    TpdAirport added(session);
    added.SetCodeSim(text);
    added.SetName(name);
    added.SetNameLat(name);
    SaveTicketRow(&added);
    return added.GetID();
}

QString FindOrAddCarrier(TDMSession *session, const QString &code, TpdSaleDetail *coupon)
{
    if (code.isEmpty())
        return QString();
    bool added = false;
    // The search and the adding are done by TTicketBlank, which reports through the flag whether
    // the carrier is new; only then does a message go to the load log.
    const QString result = TTicketBlank::CarrierCode(session, code, coupon, TTicketBlank::CarrierImported, added);
    if (added)
        AddLoadMessage(session, QStringLiteral("Добавлен перевозчик ") + result, 0);
    return result;
}

QString FindOrAddClass(TDMSession *session, const QString &code, TpdSaleDetail *)
{
    if (code.isEmpty())
        return QString();
    // Returns the code as the book holds it. A missing class is saved at once and reported in the
    // load log, so a second coupon with the same code should find it.
    std::unique_ptr<TpdScsClass> found(TpdScsClass::CreateByCode(session, code));
    if (found->HasID())
        return found->CodeSim();
    TpdScsClass added(session);
    added.SetCodeSim(code);
    SaveTicketRow(&added);
    AddLoadMessage(session, QStringLiteral("Добавлен класс ") + code, 0);
    return added.CodeSim();
}

// --- the finishing steps -------------------------------------------------------------------------

QString TicketLoadedText(TpdSale *sale)
{
    // Shared by the log entry and the exception of the Duplicate step, so both read the same.
    return QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum() + u' ' + operationName(sale)
           + QStringLiteral(" уже загружен!");
}

// Runs the steps in the order the caller lists them, and later ones use what earlier ones set:
// Process needs the blank type and the operation, and ChangeLog writes only the messages gathered
// before it. The result is false only if a report was sent as a load message; a raised report
// leaves at once and skips the remaining steps.
bool FinishImportedSale(TDMSession *session, TpdSale *sale, const TTicketFinish &finish)
{
    bool clean = true;
    const auto report = [&](TFinishReport how, const QString &text) {
        switch (how) {
        case TFinishReport::Raise: throw EFWError(text);
        case TFinishReport::LoadMessage:
            AddLoadMessage(session, text, 1);
            clean = false;
            break;
        case TFinishReport::Show: ShowInfo(text); break;
        }
    };
    for (TFinishStep step : finish.Steps) {
        switch (step) {
        case TFinishStep::TaxSums: sale->RecalcTaxSums(); break;
        case TFinishStep::BlankType: {
            std::unique_ptr<TpdScsTypebsoNumList> prefixes(TpdScsTypebsoNumList::CreateAll(session));
            bool alien = false;
            // PaperBlank overrides the sale's own flag, so the blank is then searched for as a
            // paper one even for an electronic ticket.
            const bool eTicket = !finish.PaperBlank && sale->ETicket() == 1;
            sale->SetBsoTypeID(prefixes->FindBsoTypeId(sale->SabreNum(), TpdScsTypebsoNumList::ModeTicket, eTicket,
                                                       sale->KodAvia(), alien));
            // The null type is already set on the sale at this point. Unless the report raises,
            // the load goes on with it, and Process then searches with a null form.
            if (sale->BsoTypeID().isNull())
                report(finish.BlankReport, QStringLiteral("Не найден тип БСО для билета №") + sale->KodAvia() + u'-'
                                               + sale->SabreNum());
            break;
        }
        case TFinishStep::Operation: {
            std::unique_ptr<TpdScsTypeOperation> op(TpdScsTypeOperation::CreateByCode(session, finish.OperationCode));
            sale->SetTypeOperationID(op->GetID());
            break;
        }
        case TFinishStep::Process: {
            const TObjectID formId = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
            sale->SetFlowProcessInID(processOf(session, formId, sale->TypeOperationID(), finish.Gds, sale->ETicket() == 1));
            if (sale->FlowProcessInID().isNull())
                report(finish.ProcessReport,
                       QStringLiteral("Бизнес процесс не найден АК ") + sale->KodAvia() + QStringLiteral("\r\n")
                           + (finish.ProcessDetail.isNull() ? QStringLiteral("GDS ") + gdsName(finish.Gds)
                                                            : finish.ProcessDetail));
            break;
        }
        case TFinishStep::Duplicate:
            if (IsTicketLoaded(session, sale)) {
                // The message has to be logged before the throw, as nothing after it runs.
                if (finish.LogDuplicate)
                    AddLoadMessage(session, TicketLoadedText(sale), 1);
                throw EFWError(TicketLoadedText(sale));
            }
            break;
        case TFinishStep::Responsible: {
            TpdMol *mol = GetCurrentMol(session);
            if (mol && mol->HasID()) {
                sale->SetMolID(mol->GetID());
                // Must come before sale->Pdr(), which is read next to find the organisation.
                // Without a current responsible person all three fields stay as they were.
                sale->SetPdrID(mol->GetPdrID());
                TpdPdr *pdr = sale->Pdr();
                if (pdr && pdr->HasID())
                    sale->SetOrgID(pdr->property("OrgID").value<TObjectID>());
            }
            break;
        }
        case TFinishStep::ChangeLog:
            if (!TicketLoadLog().isEmpty()) {
                // The log entry belongs to a stored sale, so a sale without an ID is saved first.
                if (!sale->HasID())
                    SaveTicketRow(sale);
                sale->WriteLog(4, TicketLoadLog(), QStringLiteral("Импорт билета"), sale->Status());
                setTicketStatus(sale, TicketLoadedLogged);
            }
            break;
        case TFinishStep::Source:
            // A source text that cannot be stored does not stop the load: the failure becomes a
            // load message and the returned result stays as it was. Other kinds of exception still
            // go up to the caller.
            try {
                StoreSourceFile(session, sale, finish.SourceText, 3);
            } catch (const EFWError &) {
                AddLoadMessage(session,
                               QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum() + u' '
                                   + operationName(sale) + QStringLiteral(" XML - Ошибка сохранения файла в базу.!"),
                               1);
            }
            break;
        case TFinishStep::Balloon:
            ShowTrayHint(QStringLiteral("Зелмар"),
                         QStringLiteral("Билет №") + sale->KodAvia() + u' ' + sale->SabreNum()
                             + QStringLiteral(" успешно загружен"),
                         TBalloonIcon::Info);
            break;
        }
    }
    return clean;
}

// --- the conjunction ticket ----------------------------------------------------------------------

void SplitConjunctionTicket(TDMSession *session, TpdSale *sale)
{
    // Splits the coupons that do not fit on one blank off to a second ticket, which takes over the
    // passenger, fare and validator data of the first.
    std::unique_ptr<TpdSaleSP> conj(new TpdSaleSP(session));
    conj->SetMainParentID(sale->GetID());
    // Read here because the sale's ConjTicket is overwritten further down.
    conj->SetSabreNum(sale->ConjTicket());
    conj->SetIsConj(0);
    conj->SetETicket(sale->ETicket());
    setTicketStatus(conj.get(), sale->TicketStatus()->ValueIndex());
    std::unique_ptr<TpdScsTypeOperation> op(TpdScsTypeOperation::CreateByCode(session, 4));
    conj->SetTypeOperationID(op->GetID());
    const TObjectID formId = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
    // The rule is always searched for under Gabriel, with the new ticket's operation but the form
    // and electronic flag of the sale. If there is none, the exception comes before any row has
    // been saved.
    conj->SetFlowProcessInID(processOf(session, formId, conj->TypeOperationID(), TTicketGds::Gabriel, sale->ETicket() == 1));
    if (conj->FlowProcessInID().isNull())
        throw EFWError(QStringLiteral("Бизнес-процесс не найден"));
    conj->SetDat(sale->Dat());
    conj->SetKodAvia(sale->KodAvia());
    conj->SetFioPass(sale->FioPass());
    conj->SetBsoTypeID(sale->BsoTypeID());
    conj->SetCurFareID(sale->CurFareID());
    conj->SetProreitInfo(sale->ProreitInfo());
    conj->SetRem(sale->Rem());
    conj->SetNumBrone(sale->NumBrone());
    conj->SetKodOper(sale->KodOper());
    conj->SetOrDest(sale->OrDest());
    conj->SetValidatorID(sale->ValidatorID());
    conj->SetOrgID(sale->OrgID());
    conj->SetValidatorName(sale->ValidatorName());
    conj->SetStatus(1);
    sale->SetConjTicket(conj->ConjTicket());
    // Saved before the coupons are touched, because they are linked to the new ticket by its ID.
    SaveTicketRow(conj.get());
    SaveTicketRow(sale);

    const int count = sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    const int total = coupons->Count();
    for (int pos = 1; pos <= total; ++pos) {
        // The first blank keeps positions 1 to count. With 4 coupons to a blank and 6 in all,
        // positions 5 and 6 go to the new ticket as its coupons 1 and 2.
        if (pos <= count)
            continue;
        TpdSaleDetail *c = coupons->GetItem(pos - 1);
        c->SetScsSaleID(conj->GetID());
        c->SetNumCoup(pos - count);
        SaveTicketRow(c);
    }
    TpdSaleDetailList *moved = conj->GetDetailList();
    // Fills the new ticket up to number 4 with void coupons. In the same example n starts at 6 + 1
    // - 4 = 3, so coupons 3 and 4 are void.
    for (int n = total + 1 - count; n <= 4; ++n) {
        auto *v = static_cast<TpdSaleDetail *>(moved->AddNew());
        v->SetScsSaleID(conj->GetID());
        v->SetTypeCoup(CouponVoid);
        v->SetNumCoup(n);
        SaveTicketRow(v);
    }
    // Done after the coupons are in place, and the ticket is then saved a second time to keep the
    // new sums.
    conj->RecalcTaxSums();
    SaveTicketRow(conj.get());
}

// --- XML and numbers -----------------------------------------------------------------------------

QByteArray ReadTicketXmlFile(TDMSession *session, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ") + file.errorString());
    const qint64 limit = TTicketBlank::MaxFileBytes(session);
    if (file.size() > limit)
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" больше допустимого размера (")
                       + QString::number(limit) + QStringLiteral(" байт)"));
    // The read has a bound of its own, so a file that grows after the size check cannot bring in
    // more than limit + 1 bytes.
    return file.read(limit + 1);
}

XmlDocumentPtr ParseTicketXml(const QByteArray &text, const QString &fileName)
{
    try {
        XmlDocumentPtr doc = XmlLoadFromText(text);
        // Thrown inside the try on purpose: the handler below adds the file name, so a missing
        // root and a syntax error reach the user in the same form.
        if (!xmlDocGetRootElement(doc.get()))
            throw EFWError(QStringLiteral("нет корневого элемента"));
        return doc;
    } catch (const EFWError &e) {
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" не является XML-файлом: ") + e.message());
    }
}

xmlNodePtr XmlChildNamed(xmlNodePtr node, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    // Looks only at direct children and returns the first match; text and comment nodes between
    // the elements are passed over. A null node gives null, so calls can be nested without a check
    // at each level. Case matters in the name.
    for (xmlNodePtr n = node ? node->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>(wanted.constData())) == 0)
            return n;
    return nullptr;
}

void RefuseTicketValue(const QString &element, const QString &value)
{
    throw EFWError(QStringLiteral("Неверное значение элемента ") + element + QStringLiteral(": \"") + value + u'"');
}

double TicketNumber(const QString &text)
{
    QString t = text;
    // Blanks are taken as thousands separators and a comma as the decimal one: "1 234,50" becomes
    // 1234.5. A text with both signs, such as "1,234.50", turns into "1.234.50", which is not a
    // number and gives 0, as an empty text does.
    t.remove(u' ');
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

TDotSeparatorScope::TDotSeparatorScope()
{
    // the locale's own separator is given back as "none set", so that the locale still rules
    const QChar current = fwDecimalSeparator();
    // An empty saved value stands for the locale's own separator; any other is kept as it was set.
    m_saved = current == QLocale().decimalPoint().at(0) ? QString() : QString(current);
    fwSetDecimalSeparator(u'.');
}

TDotSeparatorScope::~TDotSeparatorScope()
{
    // Runs on an exception too, so a failed export does not leave the dot behind. A null character
    // means that no separator is set.
    fwSetDecimalSeparator(m_saved.isEmpty() ? QChar() : m_saved.at(0));
}
