// Recording printed tickets and pushing loaded tickets into the cashier's report.
#include "scs_office_print_confirm.h"

#include "scs_office_pay_sales.h"

#include <flow/exchange/flow_web_xml.h>
#include <flow/flow_doc_log.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_web_fetch.h>

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Two kinds of work meet here: recording a ticket as printed, and paying a loaded ticket into the
// cashier's report. PushLoadedToReport first offers an electronic ticket to the web-shop path and,
// when that pays nothing, to the charter path. Both paths end in confirmAndPay, which records the
// print through PrintConfirm and only then calls PaySales. The record commits on its own, so a
// payment that fails afterwards leaves the ticket recorded as printed. Settings are read from the
// session's constants at each call, and the flight-list limits are process-wide values handed out
// by reference.
const char *const TrayTitle = "Зелмар";

// Change-log kind "Печать".
constexpr int PrintLogKind = 9;
// The owner kind of Sabre in tickets.xml.
constexpr int SabreOwnerKind = 5;

bool settingFlag(const QString &text)
{
    return ScsFlag::Read(text);
}

QString globalText(TDMSession *session, const char *key)
{
    return GetConstValue(session, QLatin1String(key)).trimmed();
}

QString userText(TDMSession *session, const char *key)
{
    return GetUserConstValue(session, QLatin1String(key), ConstantsCurrentUserID()).trimmed();
}

// Text that is no number gives 0, the same value as a number that was never set.
double readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// The blank number of a paper ticket: the numerator's value before it advances. The value is
// tested before the numerator moves, so a refused number is never lost; a number that another
// workstation took meanwhile is tested again after the draw and given back when refused.
// drawn is the numerator's value after the draw (0 when nothing was drawn).
void assignBlankNumber(TDMSession *session, TpdSale *sale, const QString &numerator, TObjectID &drawn)
{
    // The limit is read once, so the test before the draw and the one after it use the same end
    // number.
    const double numEnd = GetScsSabreNumEnd(session);
    const auto check = [&](double number) {
        if (number == 0)
            throw EFWError(QStringLiteral("Номер из нумератора не присвоился"));
        // The end number itself is still usable: with an end of 1050, number 1050 passes and 1051
        // is refused.
        if (number > numEnd)
            throw EFWError(
                QStringLiteral("Закончились бланки в принтере или неправильно указаны начальный и конечный номер бланка"));
    };
    // An empty numerator name counts as 0 and is refused here, before anything is drawn.
    check(numerator.isEmpty() ? 0 : session->GetGeneratorValue(numerator, 0).toDouble());
    // The draw goes into the caller's variable at once, so the caller can give the number back
    // even when the second check throws.
    drawn = session->GetGeneratorValue(numerator, 1);
    // The draw returns the advanced value. With the numerator at 1000, the test above sees 1000,
    // the draw gives 1001, and the ticket gets 1001 - 1 = 1000.
    const double number = drawn.toDouble() - 1;
    check(number);
    sale->SetNum(number);
    // The check digit is computed from the sale itself, so the number has to be set first.
    sale->SetCh(sale->CalcCheckDigit());
}

void trayError(const QString &text)
{
    ShowTrayHint(QString::fromUtf8(TrayTitle), text, TBalloonIcon::Error);
}

QString ticketText(TpdSale *sale)
{
    return sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum();
}

// Confirms and pays one ticket; each failing step rolls back and gives its notice under the
// prefix. True when paid.
bool confirmAndPay(TDMSession *session, TpdSale *sale, int ownerKind, bool useTicketDate,
                   const QMetaObject *orgDialogClass, QObject *owner, const QString &prefix, bool &done)
{
    // No rollback is needed in this handler: the true passed to PrintConfirm makes the recording
    // roll back before it raises the error again.
    try {
        PrintConfirm(session, sale, ownerKind, true);
    } catch (const std::exception &) {
        trayError(prefix + ticketText(sale) + QStringLiteral(" Ошибка печати"));
        return false;
    }
    try {
        PaySales(session, {IDToStr(sale->GetID())}, orgDialogClass, useTicketDate, owner, done);
        session->Commit();
    } catch (const std::exception &) {
        session->Rollback();
        // PaySales may have set the flag before the commit failed, so it is cleared to keep the
        // caller from seeing a payment that was rolled back.
        done = false;
        trayError(prefix + ticketText(sale) + QStringLiteral(" Ошибка оплаты"));
        return false;
    }
    return true;
}

// The flight list: from the address when SCS_PAY_TO_REPORT_WEB is on, else from the file.
XmlDocumentPtr readFlightList(TDMSession *session)
{
    QByteArray text;
    if (settingFlag(globalText(session, "SCS_PAY_TO_REPORT_WEB"))) {
        const QString url = globalText(session, "SCS_PAY_TO_REPORT_URL");
        if (url.isEmpty())
            throw EFWError(QStringLiteral("Не указана ссылка для загрузки билетов в отчет"));
        TWebLimits limits;
        limits.TotalSeconds = ScsFlightListTimeoutSeconds();
        limits.MaxBody = ScsFlightListMaxBytes();
        const TWebReply reply = WebGet(url, limits);
        if (!reply.Ok())
            throw EFWError(QStringLiteral("Список рейсов не получен: ") + ShownUrl(url) + QLatin1Char(' ')
                           + (reply.Answered ? QString::number(reply.Status) : reply.ErrorText));
        text = reply.Body;
    } else {
        const QString path = globalText(session, "SCS_PAY_TO_REPORT_PATH");
        if (path.isEmpty())
            throw EFWError(QStringLiteral("не указан каталог для загрузки билетов в отчет"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
        // The size is tested first so that an oversized list is refused with a message rather than
        // cut off; the read below is capped by the same limit.
        if (file.size() > ScsFlightListMaxBytes())
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" слишком велик"));
        text = file.read(ScsFlightListMaxBytes());
    }
    return XmlLoadReply(text);
}

// The flight number of a list node: its "Number" with any carrier letters in front dropped.
double nodeFlightNumber(const QString &number)
{
    // The digits must end the text: "SU 0123" gives 123, while "123A" or an empty text gives -1,
    // which the caller skips.
    static const QRegularExpression digits(QStringLiteral("(\\d+)\\s*$"));
    const QRegularExpressionMatch match = digits.match(number.trimmed());
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// Whether a flight coupon of the sale flies the flight of a node of the list.
bool flightListHasCoupon(TDMSession *session, TpdSale *sale)
{
    const XmlDocumentPtr doc = readFlightList(session);
    const QList<xmlNodePtr> nodes = XmlSelectNodes(doc.get(), globalText(session, "SCS_PAY_TO_REPORT_PARAM"));
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (xmlNodePtr node : nodes) {
        const double number = nodeFlightNumber(XmlGetAttribute(node, QStringLiteral("Number")));
        // Cutting to ten characters drops a time part, so "2024-03-05T10:20" is read as
        // 2024-03-05. A node with an unreadable date is passed over and does not stop the search.
        const QDate date = QDate::fromString(XmlGetAttribute(node, QStringLiteral("Date")).left(10), QStringLiteral("yyyy-MM-dd"));
        if (number < 0 || !date.isValid())
            continue;
        for (int i = 0; i < coupons->Count(); ++i) {
            auto *coupon = static_cast<TpdSaleDetail *>(coupons->GetItem(i));
            // only flown coupons (F) and open ones (O) are valid
            if (coupon->TypeCoup() != 1 && coupon->TypeCoup() != 3)
                continue;
            // Number and date must both agree on the same coupon; one matching coupon is enough
            // for the whole ticket.
            if (coupon->NumFlight() == number && coupon->DateOrig().toDate() == date)
                return true;
        }
    }
    return false;
}

// The charter path of SCS_PAY_TO_REPORT; its failures reach the caller.
bool pushCharter(TDMSession *session, TpdSale *sale, const QMetaObject *orgDialogClass, QObject *owner, bool &done)
{
    const QString prefix = QStringLiteral("Билет чартер №");
    const QString type = GetUserOrGlobalConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE")).trimmed();
    if (settingFlag(globalText(session, "SCS_PAY_TO_REPORT_FROM_BASE"))) {
        if (globalText(session, "SCS_PAY_TO_REPORT_TYPE").isEmpty())
            throw EFWError(QStringLiteral("Не указан тип оплаты для загрузки билетов в отчет"));
        if (type != sale->TypeOplTxt())
            return false;
        // The query runs only after the pay type has matched; a ticket it finds no rows for is
        // left unpaid without a notice.
        if (!ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckTolvaneTicket"),
                                  {QVariant::fromValue(sale->GetID())}, {QStringLiteral("SaleID")}))
            return false;
        return confirmAndPay(session, sale, SabreOwnerKind, false, orgDialogClass, owner, prefix, done);
    }
    // The pay type is compared before the flight list is read, so tickets of other types cost no
    // fetch or file access.
    if (type != sale->TypeOplTxt())
        return false;
    if (!flightListHasCoupon(session, sale))
        return false;
    return confirmAndPay(session, sale, SabreOwnerKind, false, orgDialogClass, owner, prefix, done);
}

} // namespace

qint64 &ScsFlightListMaxBytes()
{
    // The value is returned by reference, so an assignment through it changes the limit for later
    // reads, including those of the timetable load.
    static qint64 bytes = 8 * 1024 * 1024;
    return bytes;
}

int &ScsFlightListTimeoutSeconds()
{
    static int seconds = 30;
    return seconds;
}

void ScsRecordTicketPrinted(TDMSession *session, TpdSale *sale, const TScsPrintRecord &how)
{
    if (!sale || !sale->HasID())
        return;
    // Both variables live outside the try block because the handler needs them to return a drawn
    // number.
    QString numerator;
    TObjectID drawn;
    try {
        const int status = sale->TicketStatus()->ValueIndex() + 2;
        // Bounded, an index of 0 becomes 2, and an index of 1 would become 3 but is held at 2;
        // unbounded, 1 becomes 3.
        sale->TicketStatus()->SetValueIndex(how.BoundStatus ? std::min(status, 2) : status);
        if (how.DrawBlankNumber && sale->ETicket() == 0 && sale->Num() == 0) {
            TpdSequences *sequence = GetScsSabreSequence(session);
            // A missing sequence leaves the name empty, which assignBlankNumber refuses with an
            // exception, so the ticket is not recorded without a number.
            numerator = sequence ? sequence->Name() : QString();
            assignBlankNumber(session, sale, numerator, drawn);
        }
        if (sale->ETicket() != 0)
            sale->SetNum(readNumber(sale->SabreNum()));
        FareFromTourCode(session, sale);
        TpdFlowDocLog::AddDocLog(sale, PrintLogKind, QString());
        if (how.OwnerKind != 0)
            ApplyTicketsOwner(sale, sale->KodOper(), how.OwnerKind);
        // The status, number, fare, log row and owner are all set before this save and the single
        // commit after it, so a failure in any of them ends in the handler below.
        sale->Save();
        session->Commit();
    } catch (...) {
        if (how.RollbackOnFailure)
            session->Rollback();
        // A null value means nothing was drawn, for example when the first check refused the
        // number. The return does not depend on RollbackOnFailure, so the number goes back even
        // when the session is not rolled back here.
        if (!drawn.isNull()) {
            try {
                session->ReturnGeneratorValue(numerator, 1, drawn);
            } catch (...) {
                // the number stays drawn; the failure that matters is the first one
            }
        }
        // The inner handler has finished by now, so this raises the original exception, not one
        // from returning the number.
        throw;
    }
}

void PrintConfirm(TDMSession *session, TpdSale *sale, int ownerKind, bool explicitTransactions)
{
    TScsPrintRecord how;
    // BoundStatus keeps its default, so the status stops at 2; a paper ticket without a number
    // stays without one.
    how.DrawBlankNumber = false;
    how.OwnerKind = ownerKind;
    how.RollbackOnFailure = explicitTransactions;
    ScsRecordTicketPrinted(session, sale, how);
}

bool PayLoadedToReport(TDMSession *session, TpdSale *sale, const QMetaObject *orgDialogClass, QObject *owner,
                       bool &done)
{
    done = false;
    if (!sale || !sale->HasID())
        return false;
    std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, session, sale->GetID()));
    auto *ticket = static_cast<TpdSale *>(loaded.get());
    if (!ticket || !ticket->HasID())
        return false;
    if (!ticket->MainParentID().isNull()) {
        std::unique_ptr<TPDObject> main(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, session, ticket->MainParentID()));
        // The move destroys the first object, which leaves the ticket pointer dangling until it is
        // taken again from loaded below. If the main sale cannot be loaded, the ticket's own sale
        // is used.
        if (main && main->HasID())
            loaded = std::move(main);
        ticket = static_cast<TpdSale *>(loaded.get());
    }
    QList<TObjectID> types;
    for (const char *key : {"SCS_PAY_TO_REPORT_TYPE_INET", "SCS_PAY_TO_REPORT_TYPE_INET2", "SCS_PAY_TO_REPORT_TYPE_INET3"}) {
        const TObjectID id = StrToID(userText(session, key));
        // Null ids are left out, so a payment without a pay type can never match a setting that is
        // not filled in.
        if (!id.isNull())
            types << id;
    }
    TpdPayList *pays = ticket->GetPayList();
    bool matches = false;
    for (int i = 0; i < pays->Count() && !matches; ++i)
        matches = types.contains(static_cast<TpdPay *>(pays->GetItem(i))->ScsTypePayID());
    if (!matches)
        return false;
    // Owner kind 0 leaves the ticket's owner untouched, unlike the charter path, which sets it and
    // does not pay by the ticket's date.
    return confirmAndPay(session, ticket, 0, true, orgDialogClass, owner, QStringLiteral("Билет №"), done);
}

bool PushLoadedToReport(TDMSession *session, TpdSale *sale, const QMetaObject *orgDialogClass, QObject *owner,
                        bool &done)
{
    done = false;
    // Paper tickets are turned away here, before either path reads its settings.
    if (!sale || !sale->HasID() || sale->ETicket() == 0)
        return false;
    bool paid = false;
    if (settingFlag(userText(session, "SCS_PAY_TO_REPORT_INET"))
        && (!StrToID(userText(session, "SCS_PAY_TO_REPORT_TYPE_INET")).isNull()
            || !StrToID(userText(session, "SCS_PAY_TO_REPORT_TYPE_INET2")).isNull()))
        paid = PayLoadedToReport(session, sale, orgDialogClass, owner, done);
    // a ticket paid already is not paid a second time by the charter path
    if (paid || !settingFlag(globalText(session, "SCS_PAY_TO_REPORT"))
        || GetUserOrGlobalConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE")).trimmed().isEmpty())
        return paid;
    try {
        // A separate flag keeps the caller's value unchanged unless the charter path really pays.
        bool charterDone = false;
        if (pushCharter(session, sale, orgDialogClass, owner, charterDone)) {
            done = charterDone;
            paid = true;
        }
    } catch (const std::exception &) {
        // Failures of confirming and paying are already handled in confirmAndPay; what arrives
        // here comes from the steps before it, such as a missing setting, an unreadable flight
        // list or the database check.
        session->Rollback();
        trayError(QStringLiteral("Билет чартер №") + ticketText(sale) + QStringLiteral(" ошибка авт. загрузки в отчет"));
    }
    return paid;
}
