// The blank write-off export procedures: the blank numbers of a cashier report's sales are cut
// into continuous ranges per series and written off in one outgoing document of the new blank
// model, whose lines take each range out of the packs that hold it. Nothing commits here: the
// close that runs the export is one transaction of its caller.
#include "scs_office_writeoff.h"

#include <blanks/bso_doc_new.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj_new.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>

#include <cmath>
#include <memory>

// The helpers have a namespace of their own: the library's sources may be compiled in one batch.
namespace scs_writeoff {
namespace {

// The status the outgoing documents are written in.
constexpr int WriteOffStatus = 5;

// A blank number as a plain whole number.
QString numberText(double number)
{
    return QString::number(qint64(std::llround(number)));
}

// "№<n>" for one number, "№№<first>-<last>" for a range.
QString rangeText(double first, double last)
{
    if (first == last)
        return QStringLiteral("№") + numberText(first);
    return QStringLiteral("№№") + numberText(first) + QLatin1Char('-') + numberText(last);
}

// The source of the document as a refusal names it: each holder it has on a line of its own.
QString sourceText(TpdBSODocNew *doc)
{
    QString text;
    if (!doc->OrgSrcID().isNull())
        text += QStringLiteral("Организация: ") + doc->OrgSrc()->Name() + QLatin1Char('\r');
    if (!doc->PdrSrcID().isNull())
        text += QStringLiteral("Подразделение: ") + doc->PdrSrc()->Name() + QLatin1Char('\r');
    if (!doc->MolSrcID().isNull())
        text += QStringLiteral("МОЛ: ") + doc->MolSrc()->GetName() + QLatin1Char('\r');
    return text;
}

// Writes off the numbers first..last of the series into lines of the document, one line for each
// pack the range crosses: a piece ends where its pack ends, and the next piece starts in the pack
// that holds the number after it.
void WriteOffRange(TDMSession *session, TpdBSODocOutNew *doc, const QString &series, double first, double last)
{
    double n = first;
    double end = 0;
    while (end <= last) {
        std::unique_ptr<TpdBSOObjNewList> free(TpdBSOObjNewList::CreateFreeByNumber(session, series, n, TObjectID()));
        QString range;
        bool found = free->Count() > 0;
        if (found) {
            TpdBSOObjNew *current = free->Items(free->Count() - 1);
            end = current->EndNum();
            range = rangeText(current->StartNum(), current->EndNum());
        } else {
            // No free pack holds the number: a pack that does is written off already.
            std::unique_ptr<TpdBSOObjNew> any(TpdBSOObjNewList::FirstByStartEndNum(
                session, n, n, TObjectID(), TObjectID(), TObjectID(), TObjectID(), series, TDateTime(), true,
                TObjectID()));
            found = any->HasID();
            range = found ? QStringLiteral("№№") + numberText(any->StartNum()) + QLatin1Char('-')
                    + numberText(any->EndNum())
                          : rangeText(first, last);
        }
        if (end < n) {
            if (found)
                throw EFWError(QStringLiteral("По выбранным бланкам существует движение. ") + range);
            throw EFWError(QStringLiteral("По выбранным номерам нет бланков. ") + range);
        }
        if (end > last)
            end = last;

        std::unique_ptr<TpdBSOObjNew> pack(TpdBSOObjNew::CreateFreeByRange(
            session, series, n, end, doc->OrgSrcID(), doc->PdrSrcID(), doc->MolSrcID(), TObjectID(), doc->DatReg(),
            false, TObjectID()));
        if (!pack->HasID())
            throw EFWError(sourceText(doc) + QStringLiteral("нет бланков ") + range);

        auto *line = static_cast<TpdBSODocLine *>(doc->GetLines()->AddNew());
        line->Assign(pack->BSOLine());
        line->SetDocId(doc->GetID());
        line->SetHolder(doc->OrgSrcID(), doc->PdrSrcID(), doc->MolSrcID());
        // Taking the pack locks it: a pack another desk holds is refused here.
        line->SetBSOObjID(pack->GetID());
        line->SetStartNum(n);
        line->SetEndNum(end);
        line->Save();
        doc->SetPCount(doc->PCount() + end - n + 1);
        doc->FitPacks(line);

        n = end + 1;
        if (end == last)
            end = last + 1;
    }
}

// The continuous runs of the sales in list order: numbers rising by exactly 1 within one series.
struct TRange
{
    QString series;
    double first = 0;
    double last = 0;
};

QList<TRange> rangesOf(const QList<TpdSale *> &sales)
{
    QList<TRange> ranges;
    for (TpdSale *sale : sales) {
        if (!ranges.isEmpty() && ranges.last().series == sale->KodAvia() && sale->Num() == ranges.last().last + 1) {
            ranges.last().last = sale->Num();
            continue;
        }
        ranges << TRange {sale->KodAvia(), sale->Num(), sale->Num()};
    }
    // A last sale standing alone is written just before the range that precedes it.
    if (ranges.size() >= 2 && ranges.last().first == ranges.last().last)
        ranges.swapItemsAt(ranges.size() - 1, ranges.size() - 2);
    return ranges;
}

QString infoOf(TpdScsReport *report)
{
    const QString head = QStringLiteral("Док-т № ") + numberText(report->Num());
    if (report->DatBegin().toDate() == report->DatEnd().toDate())
        return head + QStringLiteral(" за ") + ConstDateText(report->DatEnd());
    return head + QStringLiteral(" за период ") + ConstDateText(report->DatBegin()) + QLatin1Char('-')
        + ConstDateText(report->DatEnd());
}

// One outgoing document for the sales of the report (sorted), written off the organisation of
// the last sale and, per cashier, off its cashier and sub-division as well; its id, or none when
// the last sale has no number.
TObjectID CreateWriteOffDoc(TDMSession *session, const QList<TpdSale *> &sales, bool perCashier,
                            TObjectID nextProcessId, TpdScsReport *report)
{
    TpdSale *last = sales.last();
    if (last->Num() == 0)
        return TObjectID();
    auto doc = std::make_unique<TpdBSODocOutNew>(session);
    doc->SetDocID(report->GetID());
    doc->SetFlowProcessInID(nextProcessId);
    doc->SetNumReg(int(doc->GetNextNum()));
    doc->SetStatus(WriteOffStatus);
    doc->SetDatReg(report->DatEnd());
    doc->SetCurrencyId(GetNdeCurrencyID(session));
    doc->SetInfo(infoOf(report));
    std::unique_ptr<TPDObject> reason(
        TPDObject::CreateByKodValue(&TpdReasonWOff::staticMetaObject, session, QStringLiteral("1")));
    doc->SetReasonWoffID(reason->HasID() ? reason->GetID() : TObjectID());
    // The person brings its sub-division and the sub-division its organisation: the organisation
    // of the sale is set last.
    if (perCashier) {
        doc->SetMolSrcID(last->MolID());
        doc->SetPdrSrcID(last->PdrID());
    }
    doc->SetOrgSrcID(last->OrgID());
    doc->BeforeSave(nullptr);
    doc->Save();

    for (const TRange &range : rangesOf(sales))
        WriteOffRange(session, doc.get(), range.series, range.first, range.last);

    doc->SetStatus(WriteOffStatus);
    doc->Save();
    return doc->GetID();
}

// The cashier report loaded as the class its business process names, with the sales whose blanks
// are written off: no refunds, no sales without a number, no electronic or foreign tickets.
struct TWriteOffSource
{
    std::unique_ptr<TpdScsReport> report;
    QList<TpdSale *> sales;
};

TWriteOffSource selectSales(TDMSession *session, TObjectID reportId, const QString &order)
{
    TWriteOffSource source;
    std::unique_ptr<TpdScsReport> loaded(static_cast<TpdScsReport *>(
        TPDObject::CreateById(&TpdScsReport::staticMetaObject, session, reportId)));
    TPDClass cls = FindPDClass(loaded->FlowProcessIn()->PDSClass());
    if (!cls || !cls->inherits(&TpdScsReport::staticMetaObject))
        cls = &TpdScsReport::staticMetaObject;
    source.report.reset(static_cast<TpdScsReport *>(TPDObject::CreateById(cls, session, reportId)));
    TpdSaleList *lines = source.report->GetLines();
    lines->Sort(order, false);
    for (int i = 0; i < lines->Count(); ++i) {
        TpdSale *sale = lines->GetItem(i);
        if (sale->TypeOperation()->Code() == TpdScsTypeOperation::CodeRefund || sale->Num() == 0
            || sale->ETicket() == 1 || sale->Alien() == 1)
            continue;
        source.sales << sale;
    }
    return source;
}

} // namespace
} // namespace scs_writeoff

using namespace scs_writeoff;

TObjectID ScsWriteOffSales(TDMSession *session, TObjectID reportId, TObjectID nextProcessId)
{
    TWriteOffSource source = selectSales(session, reportId, QStringLiteral("Num"));
    if (source.sales.isEmpty())
        return reportId;
    return CreateWriteOffDoc(session, source.sales, false, nextProcessId, source.report.get());
}

TObjectID ScsWriteOffSalesMol(TDMSession *session, TObjectID reportId, TObjectID nextProcessId)
{
    TWriteOffSource source = selectSales(session, reportId, QStringLiteral("MolID;Num"));
    if (source.sales.isEmpty())
        return reportId;
    QList<TpdSale *> cashiers;
    for (TpdSale *sale : std::as_const(source.sales)) {
        if (!cashiers.isEmpty() && sale->MolID() != cashiers.last()->MolID()) {
            CreateWriteOffDoc(session, cashiers, true, nextProcessId, source.report.get());
            cashiers.clear();
        }
        cashiers << sale;
    }
    return CreateWriteOffDoc(session, cashiers, true, nextProcessId, source.report.get());
}
