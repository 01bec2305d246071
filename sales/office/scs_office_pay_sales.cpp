// The group payment of tickets.
#include "scs_office_pay_sales.h"

#include "scs_office_hooks.h"
#include "scs_office_payment.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_settings.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_divergence.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common.h>
#include <core/base/fw_messages.h>

#include <QDate>

#include <cmath>
#include <memory>

namespace {

const char *const StoppedText = "Операция печати чека прекращена";

// Writes typeOpl only on a match: 0 for "CA", 1 for "CC". For other types, and for a payment
// without a type, it returns false and leaves the variable as it was, so callers set it to 0
// beforehand.
bool isCashOrCard(TpdPay *pay, int *typeOpl = nullptr)
{
    TpdTypePay *type = pay->ScsTypePay();
    if (!type)
        return false;
    if (type->ShortName() == QLatin1String("CA")) {
        if (typeOpl)
            *typeOpl = 0;
        return true;
    }
    if (type->ShortName() == QLatin1String("CC")) {
        if (typeOpl)
            *typeOpl = 1;
        return true;
    }
    return false;
}

bool isCash(TpdPay *pay)
{
    return pay->ScsTypePay() && pay->ScsTypePay()->ShortName() == QLatin1String("CA");
}

// Fifteen significant digits drop the binary noise of a double and add no trailing zeros: 0.1 +
// 0.2 is shown as 0.3, and 1250.50 as 1250.5. The text is what the sum dialog starts from and what
// ScsReadSum parses back.
QString sumText(double sum)
{
    return QString::number(sum, 'g', 15);
}

QString ticketCaption(TpdSale *sale)
{
    return sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum();
}

// The sum dialog; "Операция печати чека прекращена" unless confirmed with a readable sum.
double askSum(TpdSale *sale, TpdPay *pay, double proposed, double cost)
{
    // The hook takes this text by reference, so after the call it holds what the user left in the
    // dialog and no longer the proposal.
    QString text = sumText(proposed);
    const QString currency = pay->Currency() ? pay->Currency()->Kod() : QString();
    // With no AskSum hook installed the result is 0, which counts as a refusal: the caller gets
    // the exception and not the proposed sum.
    const int result = ScsOfficeHooks().AskSum ? ScsOfficeHooks().AskSum(ticketCaption(sale), currency, text, cost, QString()) : 0;
    double confirmed = 0;
    if (result != 1 || !ScsReadSum(text, &confirmed))
        throw EFWError(QString::fromUtf8(StoppedText));
    return confirmed;
}

// Runs the named query of TpdSale and returns only the number of its rows. values and names are
// parallel lists, so the n-th value belongs to the n-th name.
int namedRowCount(TDMSession *session, const QString &name, const QVariantList &values, const QStringList &names)
{
    return int(FiscalQueryRows(session, &TpdSale::staticMetaObject, values, names, name).size());
}

void showProgress(TDMSession *session, const QString &text, int percent)
{
    if (!session->OnProgress)
        return;
    // The handler needs a cancel flag to write to, but its answer is not read, so the payment loop
    // runs on whatever the user presses there.
    bool cancel = false;
    session->OnProgress(nullptr, text, cancel, percent, percent);
}

// Only cash is rounded, by the rule of the payment's currency. A card or other payment is proposed
// at its exact sum.
double proposedSum(TDMSession *session, TpdPay *pay)
{
    return isCash(pay) ? ScsRoundCashSum(session, pay->CurrencyID(), pay->Psum()) : pay->Psum();
}

// A nonzero check number marks the payment as already printed. Called before the sum is asked, so
// that a printed payment is neither changed nor put on a second check.
void refusePrinted(TpdPay *pay)
{
    if (pay->NumCheck() != 0)
        throw EFWError(QStringLiteral("Операция печати чека прекращена. Билет уже оплачен."));
}

// The printed tickets of the ids as one payment check for the cashier.
void sendToCashier(TDMSession *session, const QStringList &ids)
{
    // Both process constants are required up front, though a check uses just one of them, so a
    // missing setting stops the work before anything is written.
    const TObjectID saleProc = GetScsFinCheckSaleProc(session);
    if (saleProc.isNull())
        throw EFWError(QStringLiteral("Константа \"Б\\п чека для продажи билетов\" не установлена."));
    const TObjectID refProc = GetScsFinCheckRefProc(session);
    if (refProc.isNull())
        throw EFWError(QStringLiteral("Константа \"Б\\п чека для возврата билетов\" не установлена."));

    TpdSale first(session);
    first.Load(StrToID(ids.first()));
    // Operation code 2 is a refund. The first ticket decides for the whole check, which holds
    // because PaySales has already refused groups of mixed operation types.
    const bool refund = first.TypeOperation() && first.TypeOperation()->Code() == 2;
    TpdFinCheck check(session);
    check.SetDat(TDateTime::fromDate(QDate::currentDate()));
    check.SetFlowProcessInID(refund ? refProc : saleProc);
    check.SetFinCheckTypeId(refund ? GetScsFinCheckRefType(session) : GetScsFinCheckSaleType(session));
    check.SetStatus(5);
    check.SetNum(check.GetNextNum());

    // A single ticket has its sum confirmed before the check is saved, so a refused dialog throws
    // before a check is stored.
    if (ids.size() == 1) {
        TpdPayList *pays = first.GetPayList();
        double confirmed = 0;
        for (int i = 0; i < pays->Count(); ++i) {
            TpdPay *pay = pays->GetItem(i);
            int typeOpl = 0;
            if (!isCashOrCard(pay, &typeOpl))
                continue;
            refusePrinted(pay);
            check.SetCurrencyId(pay->CurrencyID());
            check.SetTypeOplIndex(typeOpl);
            confirmed = askSum(&first, pay, proposedSum(session, pay), pay->Psum());
            pay->SetPsum(confirmed);
            pay->Save();
            first.Save();
        }
        // The check is saved ahead of its line, because AddSaleToFinCheck copies the check's id
        // into the line.
        check.Save();
        AddSaleToFinCheck(&check, &first, confirmed);
        return;
    }

    // The ids go in as one comma-separated parameter. From here on the tickets are taken in the
    // order the query returns them, which need not be the order of ids.
    std::unique_ptr<TPDList> sales(TPDList::CreateBySQLFile(&TpdSaleList::staticMetaObject, session,
                                                            &TpdSale::staticMetaObject, QVariantList {ids.join(QLatin1Char(','))},
                                                            QStringList {QStringLiteral("SaleIDs")},
                                                            QStringLiteral("CreateForFinCheck")));
    // A check has one payment type and one currency, both read from the first ticket returned.
    // Where that ticket has several payments, the later ones overwrite the earlier.
    if (sales->Count() > 0) {
        auto *head = static_cast<TpdSale *>(sales->Item(0));
        TpdPayList *pays = head->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            TpdPay *pay = pays->GetItem(i);
            int typeOpl = 0;
            if (isCashOrCard(pay, &typeOpl))
                check.SetTypeOplIndex(typeOpl);
            check.SetCurrencyId(pay->CurrencyID());
        }
    }
    // Here the check is stored before any sum is asked, since lines are added to it as the loop
    // goes. A refusal on a later ticket leaves by exception after earlier lines were saved, and
    // this function does no rollback of its own.
    check.Save();
    double previous = 0;
    double confirmed = 0;
    for (int s = 0; s < sales->Count(); ++s) {
        auto *sale = static_cast<TpdSale *>(sales->Item(s));
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            TpdPay *pay = pays->GetItem(i);
            if (!isCashOrCard(pay))
                continue;
            refusePrinted(pay);
            const double proposed = proposedSum(session, pay);
            // The dialog is skipped when the proposal equals that of the payment just before it.
            // Proposals of 100, 100, 250 ask twice, while 100, 250, 100 ask three times, as only
            // neighbours are compared. Both sides are rounded alike so that noise in the doubles
            // does not cause a needless question.
            if (fwRoundTo(2, proposed) == fwRoundTo(2, previous)) {
                pay->SetPsum(proposed);
                pay->Save();
                AddSaleToFinCheck(&check, sale, confirmed);
            } else {
                confirmed = askSum(sale, pay, proposed, pay->Psum());
                pay->SetPsum(confirmed);
                pay->Save();
                AddSaleToFinCheck(&check, sale, confirmed);
            }
            previous = proposed;
        }
    }
}

} // namespace

// The rounding step comes from the divergence record of the currency. A currency without such a
// record keeps its sum unchanged.
double ScsRoundCashSum(TDMSession *session, TObjectID currencyId, double sum)
{
    std::unique_ptr<TpdScsDivergence> divergence(TpdScsDivergence::CreateByCurrency(session, currencyId));
    if (!divergence || !divergence->HasID())
        return sum;
    return fwRoundTo(int(divergence->RoundTo()), sum);
}

// Adds one line for the sale, refreshes the commission line and moves the ticket to the sent
// status. The check must already have its id. The sale is saved here, so unsaved changes the
// caller made to it are stored as well.
void AddSaleToFinCheck(TpdFinCheck *check, TpdSale *sale, double sum)
{
    TDMSession *session = check->GetSession();
    auto *line = static_cast<TpdFinCheckLine *>(check->Lines()->AddNew());
    line->SetDocId(check->GetID());
    line->SetDat(sale->Dat());
    line->SetName(sale->FlowProcessIn() ? sale->FlowProcessIn()->Name() : QString());
    // The carrier code is followed by the conjunction ticket text when IsConj is 1, otherwise by
    // the ticket's own number.
    line->SetNum(sale->KodAvia() + QLatin1Char(' ') + (sale->IsConj() == 1 ? sale->ConjTicket() : sale->SabreNum()));
    line->SetInfo1(sale->Way());
    line->SetInfo2(sale->FioPass());
    line->SetPsum(sum);
    line->SetPSumCom(sale->PsumCom());
    line->SetSaleID(sale->GetID());
    // The table name is stored next to the sale id, in upper case, taken from the mapper of the
    // sale's actual class. SCS_SALE stands in when there is no mapper.
    TDMObject *mapper = GetDMObjectOf(session, sale);
    line->SetSaleTable(mapper ? mapper->TableName().toUpper() : QStringLiteral("SCS_SALE"));
    line->Save();
    check->UpdateCommissionLine();
    sale->TicketStatus()->SetValueIndex(ScsSentTicketStatus);
    sale->Save();
}

// Checks the group as a whole, then splits it: staying tickets are stored in the report and, in
// fiscal mode, get their receipts, while the others go on one check to the cashier. Refusals are
// exceptions. done is written only in the branch for staying tickets, so the caller must
// initialise it: an empty list, a declined payer dialog or a group sent wholly to the cashier
// leaves it untouched.
void PaySales(TDMSession *session, const QStringList &ids, const QMetaObject *orgDialogClass, bool useTicketDate,
              QObject *owner, bool &done)
{
    if (ids.isEmpty())
        return;
    // The group rule.
    TpdSale first(session);
    first.Load(StrToID(ids.first()));
    if (!first.HasID())
        throw EFWError(QStringLiteral("Билет не найден: ") + ids.first().left(20));
    // Comparing every other ticket with the first is enough to prove the group uniform. The loop
    // only reads, so a mixed group is refused before any ticket is changed.
    const TObjectID firstPayType = GetSalePayTypeID(&first);
    for (int i = 1; i < ids.size(); ++i) {
        TpdSale sale(session);
        sale.Load(StrToID(ids.at(i)));
        if (!sale.HasID())
            throw EFWError(QStringLiteral("Билет не найден: ") + ids.at(i).left(20));
        if (sale.TypeOperationID() != first.TypeOperationID())
            throw EFWError(QStringLiteral("Невозможно обработать группу с различными типами операций."));
        if (sale.CurFareID() != first.CurFareID())
            throw EFWError(QStringLiteral("Невозможно обработать группу с различными валютами."));
        if (GetSalePayTypeID(&sale) != firstPayType)
            throw EFWError(QStringLiteral("Невозможно обработать группу с различными типами оплаты."));
        if (sale.Dat() != first.Dat())
            throw EFWError(QStringLiteral("Невозможно обработать группу с различными датами."));
    }

    // One report serves the whole group and is chosen by the first ticket, which relies on the
    // equal dates and currencies checked above.
    std::unique_ptr<TpdScsReport> report = GetPayReport(session, &first, useTicketDate);
    if (IsReportFiscal(report.get()))
        throw EFWError(QStringLiteral("Смена закрыта"));

    // Routing, from the last ticket to the first.
    const bool useKassa = GetScsUseKassa(session);
    // One slot for each id, so that an index here matches the one in ids. The slot of a ticket
    // that does not stay remains an invalid QVariant, and the storing loop skips it.
    QVariantList group;
    for (int i = 0; i < ids.size(); ++i)
        group << QVariant();
    QStringList staying;
    QStringList cashier;
    // Walking backwards, prepend restores the given order for the cashier, while staying ends up
    // reversed: for A, B, C it holds C, B, A if all stay. The later storing loop follows group and
    // so keeps the given order.
    for (int i = int(ids.size()) - 1; i >= 0; --i) {
        TpdSale sale(session);
        sale.Load(StrToID(ids.at(i)));
        const int status = sale.TicketStatus()->ValueIndex();
        bool stays = true;
        // Only tickets that have a payment type can leave the group, and only when the cashier
        // desk is in use. With a type, status 2 or 3 goes to the cashier, and 5 gets a message and
        // is then neither stored nor sent. A ticket of status 3 without a type stays.
        if (useKassa && status != 6 && status != 4 && !GetSalePayTypeID(&sale).isNull()) {
            if (status == 5) {
                ShowMessage(QStringLiteral("Оплата кассиром еще не проведена для билета ") + QString::number(sale.Num(), 'f', 0));
                stays = false;
            } else if (status == 2 || status == 3) {
                cashier.prepend(IDToStr(sale.GetID()));
                stays = false;
            }
        }
        if (!stays)
            continue;
        group[i] = QVariantList {IDToStr(sale.GetID()), IDToStr(sale.CurFareID()), sale.Dat().value};
        staying << IDToStr(sale.GetID());
    }

    if (!staying.isEmpty()) {
        const QString filter = staying.join(QStringLiteral(", "));
        const bool singleFr = GetScsSingleFr(session) && FiscalMode();
        const bool askPayer = !singleFr
                              && namedRowCount(session, QStringLiteral("InExist"), {filter}, {QStringLiteral("ScsFilterID")}) > 0;
        // Any row returned means a ticket whose date differs from the working date. The test is
        // made before the first save and is skipped when the caller asks for the ticket's own
        // date.
        if (!useTicketDate
            && namedRowCount(session, QStringLiteral("GetCountDatesPay"), {filter, GetDateWork(session).toDateTime()},
                             {QStringLiteral("ScsFilterID"), QStringLiteral("aDat")})
                   > 0)
            throw EFWError(QStringLiteral("Оформление оплаты не возможно. Дата продажи билета не совпадает с рабочей датой"));

        // In this mode no ticket is put into the report here and the payer is not asked. The mode
        // implies FiscalMode, so the receipt step below still runs.
        if (singleFr) {
            done = false;
        } else {
            bool store = true;
            // A missing dialog hook counts as a declined dialog: nothing is stored. The dialog
            // opens over the first ticket of the whole group, even if that one does not stay.
            if (askPayer)
                store = ScsOfficeHooks().EditSaleDialog
                        && ScsOfficeHooks().EditSaleDialog(orgDialogClass, session, first.GetID(), group, owner);
            if (store) {
                for (int i = 0; i < group.size(); ++i) {
                    if (!group.at(i).isValid())
                        continue;
                    TpdSaleSP sale(session);
                    sale.Load(StrToID(group.at(i).toList().first().toString()));
                    // The percentage is the position in the full group, skipped tickets included:
                    // index 2 of 4 shows 50.
                    showProgress(session, QStringLiteral("Оплата билета ") + sale.KodAvia() + QLatin1Char(' ') + sale.SabreNum(),
                                 int(i * 100 / ids.size()));
                    // A ticket with both a number and a blank number goes through SaveToReport.
                    // One lacking either is only linked to the report and marked as sent.
                    if (sale.Num() != 0 && !sale.SabreNum().isEmpty()) {
                        sale.SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), useTicketDate);
                    } else {
                        sale.SetReportID(report->GetID());
                        sale.TicketStatus()->SetValueIndex(ScsSentTicketStatus);
                        sale.Save();
                    }
                }
                showProgress(session, QString(), 0);
                // The blank count is taken after all the tickets are stored, so that it covers
                // them, and before the report is saved.
                if (auto *kassir = qobject_cast<TpdScsReportKassirBase *>(report.get()))
                    kassir->CalcKolBso();
                else
                    report->SetKolBso(TpdScsReport::CountBlanks(session, report->GetID()));
                report->Save();
                done = true;
            }
        }

        if (FiscalMode()) {
            std::unique_ptr<TPDList> cash(TPDList::CreateBySQLFile(&TpdSaleList::staticMetaObject, session,
                                                                   &TpdSale::staticMetaObject, QVariantList {filter},
                                                                   QStringList {QStringLiteral("ScsFilterID")},
                                                                   QStringLiteral("CreateCash")));
            QList<TObjectID> cashIds;
            for (int i = 0; i < cash->Count(); ++i)
                cashIds << cash->Item(i)->GetID();
            for (TObjectID id : cashIds) {
                TpdSale sale(session);
                sale.Load(id);
                TpdPayList *pays = sale.GetPayList();
                // The last payment whose type has a positive TypeKassaCheck supplies the currency
                // and the proposed sum. A sale with no such payment prints no receipt.
                TpdPay *last = nullptr;
                for (int i = 0; i < pays->Count(); ++i)
                    if (pays->GetItem(i)->ScsTypePay() && pays->GetItem(i)->ScsTypePay()->TypeKassaCheck() > 0)
                        last = pays->GetItem(i);
                if (!last)
                    continue;
                // A refusal throws out of the loop, so the remaining tickets get no receipt and
                // the cashier step below is not reached.
                const double confirmed = askSum(&sale, last, proposedSum(session, last), last->Psum());
                for (int i = 0; i < pays->Count(); ++i) {
                    TpdPay *pay = pays->GetItem(i);
                    if (pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() > 0) {
                        pay->SetPsum(confirmed);
                        pay->Save();
                    }
                }
                // Printed only after the confirmed sum has been saved to the payments.
                PrintSaleCheck(session, owner, &sale, report->GetID());
            }
        }
    }

    if (!cashier.isEmpty())
        sendToCashier(session, cashier);
}
