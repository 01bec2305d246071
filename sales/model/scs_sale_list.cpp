// The operations of the sale list: the sales of non-scheduled airlines, the write-off of the
// used blanks when a cashier's report is closed, and the cash orders filled from sales.
#include "scs_sale.h"

#include "scs_dm_sql_sale.h"
#include "scs_mapper.h"
#include "scs_pd_ak_tolvane.h"
#include "scs_pd_sale_lines.h"
#include "scs_pd_type_operation.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

#include <QHash>

#include <algorithm>
#include <memory>

namespace {

// Blank numbers are held as doubles. Fifteen significant digits print any whole number up to that
// length in full: 1234567 gives "1234567", while the default precision of six would give
// "1.23457e+06".
QString blankNumberText(double v)
{
    return QString::number(v, 'g', 15);
}

// Code 2 is the refund operation. A sale without a type of operation counts as no refund, so it
// still takes part in the write-off.
bool isRefund(TpdSale *sale)
{
    return sale->TypeOperation() && sale->TypeOperation()->Code() == 2;
}

// The organisation of a carrier code: the first one whose "Kod" parameter is the code as a whole.
TObjectID carrierOrg(TDMSession *session, const QString &carrier)
{
    // The mapper of the organisation class is fetched only to reach the SQL session in which the
    // query must run.
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, &TpdOrg::staticMetaObject, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, &TpdOrg::staticMetaObject, query.get(), QVariantList {carrier},
                QStringList {QStringLiteral("Carrier")}, QStringLiteral("CheckCarrier"));
    TObjectID org;
    // Without a row the id stays null, which IsTolvaneSale takes as "carrier not listed".
    if (!query->Eof())
        org = TObjectID::fromDouble(query->FieldValue(0).toDouble());
    query->Close();
    return org;
}

// The process of a code with the name of its create procedure; none when not registered.
std::unique_ptr<TpdProcessIn> processByKod(TFWObject *owner, const QString &kod)
{
    std::unique_ptr<TpdProcessIn> process(TpdProcessIn::CreateByKod(owner, kod));
    // An unknown code shows as an object without id, not as a null pointer. It is turned into null
    // here so that callers have a single test.
    if (!process->HasID())
        return nullptr;
    return process;
}

// The date is read by property name, so it works for any class of report. No report, or a report
// without that property, gives a default-constructed date.
TDateTime reportDate(TpdSale *sale, const char *name)
{
    TPDObject *report = sale->GetReport();
    return report ? report->property(name).value<TDateTime>() : TDateTime();
}

// Writes the document's id into the sales and their rows.
void writeOffInto(TDMSession *session, const QList<TpdSale *> &sales, TPDObject *doc)
{
    QList<TObjectID> ids;
    for (TpdSale *sale : sales) {
        // The loaded sales must get the id as well as the rows: CreateWriteOffDocs tests DocID in
        // memory to see which sales already belong to a document. The document therefore needs its
        // id before this call.
        sale->SetDocID(doc->GetID());
        ids << sale->GetID();
    }
    ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject)->UpdateDocIDOf(ids, doc->GetID());
}

} // namespace

void TpdSaleList::SetWriteOffDoc(TpdSaleList *sales, TPDObject *doc)
{
    if (!sales || sales->Count() == 0)
        return;
    QList<TpdSale *> list;
    for (int i = 0; i < sales->Count(); ++i)
        list << sales->GetItem(i);
    writeOffInto(sales->Session(), list, doc);
}

// Works by the report's id directly through the mapper; the sales loaded in this list are not
// touched here.
void TpdSaleList::DetachAirlineReport(TObjectID reportId)
{
    ScsMapperOf<TSQLpdSale>(Session(), &TpdSale::staticMetaObject)->DeleteAirlineReport(reportId);
}

void TpdSaleList::SetOrgOfReport(TObjectID orgId, TObjectID reportId)
{
    ScsMapperOf<TSQLpdSale>(Session(), &TpdSale::staticMetaObject)->SetOrgByReport(orgId, reportId);
}

// True when at least one coupon names a carrier and every named carrier has an organisation in the
// list. Coupons with XX, blank, XX cost one lookup and give true if XX is listed; a single
// unlisted carrier makes the whole sale false.
bool TpdSaleList::IsTolvaneSale(TpdSale *sale)
{
    // Each carrier is looked up once within the call.
    QHash<QString, bool> listed;
    bool anyCarrier = false;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i) {
        const QString carrier = static_cast<TpdSaleDetail *>(coupons->Item(i))->Carrier().trimmed();
        // A coupon without carrier neither confirms nor refuses. If all coupons are like that,
        // anyCarrier stays false and so does the result.
        if (carrier.isEmpty())
            continue;
        anyCarrier = true;
        auto it = listed.constFind(carrier);
        if (it == listed.constEnd()) {
            bool inList = false;
            const TObjectID org = carrierOrg(sale->GetSession(), carrier);
            if (!org.isNull()) {
                std::unique_ptr<TpdScsAkTolvaneList> rows(TpdScsAkTolvaneList::CreateByOrg(sale->GetSession(), org));
                inList = rows->Count() > 0 && rows->Item(0)->HasID();
            }
            // insert returns the iterator of the new entry, so the test below reads the answer the
            // same way for a fresh and for a remembered carrier.
            it = listed.insert(carrier, inList);
        }
        if (!it.value())
            return false;
    }
    return anyCarrier;
}

// Clears the sums of the sale together with those of its payments and tax lines, so that head and
// lines still agree. Only the loaded objects change; nothing is saved here.
void TpdSaleList::ZeroTolvaneSums()
{
    for (int i = 0; i < Count(); ++i) {
        TpdSale *sale = GetItem(i);
        if (!IsTolvaneSale(sale))
            continue;
        sale->SetPsumFareDecl(0);
        sale->SetPsumFare(0);
        sale->SetPsumTotal(0);
        sale->SetPsumTotalReadOnly(0);
        sale->SetPsumCom(0);
        sale->SetTaxOther(0);
        sale->SetTax4(0);
        sale->SetTax1(0);
        sale->SetTax2(0);
        sale->SetPsumTax(0);
        TpdPayList *pays = sale->GetPayList();
        for (int p = 0; p < pays->Count(); ++p) {
            auto *pay = static_cast<TpdPay *>(pays->Item(p));
            pay->SetPsum(0);
            pay->SetPSumFare(0);
        }
        TpdTaxList *taxes = sale->GetTaxList();
        for (int t = 0; t < taxes->Count(); ++t) {
            auto *tax = static_cast<TpdTax *>(taxes->Item(t));
            tax->SetPSum(0);
            tax->SetPSumFare(0);
        }
    }
}

// Takes each sale's cashier from its blank, looked up by series and number as of the end date of
// the sale's report.
void TpdSaleList::AssignCashiersFromBlanks()
{
    for (int i = 0; i < Count(); ++i) {
        TpdSale *sale = GetItem(i);
        std::unique_ptr<TpdBSOObj> blank(
            TpdBSOObj::CreateByNumberAt(Session(), sale->KodAvia(), sale->Num(), reportDate(sale, "DatEnd")));
        // The assignment is unconditional: a blank without cashier clears the one on the sale.
        // CreateWriteOffDocs then writes that sale off to an organisation instead of a cashier.
        sale->SetMolID(blank->MolID());
    }
    SaveAll();
}

bool TpdSaleList::AddWriteOffLines(TpdSaleList *sales, TPDObject *doc, TDateTime dat, TObjectID orgId)
{
    QList<TpdSale *> list;
    for (int i = 0; i < sales->Count(); ++i)
        list << sales->GetItem(i);
    return AddWriteOffLines(list, doc, dat, orgId);
}

// Sorts the sales by blank number, finds the pack for the lowest one left and issues all following
// numbers of that pack in one call. With a pack of 100 to 199 and blanks 105, 250, 101, the first
// call gets "101,105" and 250 starts a search for its own pack.
bool TpdSaleList::AddWriteOffLines(QList<TpdSale *> sales, TPDObject *doc, TDateTime dat, TObjectID orgId)
{
    auto *bsoDoc = qobject_cast<TpdBSODoc *>(doc);
    // The class is checked before any pack is looked up, so a wrong document stops the write-off
    // with nothing issued.
    if (!bsoDoc)
        throw EFWError(QStringLiteral("Документ списания не является документом БСО"));
    QList<TpdSale *> numbered;
    // Number 0 means that the sale has no paper blank, as with an e-ticket, so there is nothing to
    // issue.
    for (TpdSale *sale : sales)
        if (sale->Num() != 0)
            numbered << sale;
    // The runs collected below rely on ascending numbers. The series is not part of the key, so
    // sales of two series with interleaved numbers give several shorter runs.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](TpdSale *a, TpdSale *b) { return a->Num() < b->Num(); });
    int i = 0;
    while (i < numbered.size()) {
        TpdSale *sale = numbered.at(i);
        std::unique_ptr<TpdBSOObjList> packs(TpdBSOObjList::CreateByNumberAt(sale->GetSession(), sale->KodAvia(), sale->Num(), dat));
        TpdBSOObj *pack = nullptr;
        for (int p = 0; p < packs->Count() && !pack; ++p) {
            // Packs that already carry a DocOutID are passed over; the first one without it is
            // used.
            auto *candidate = static_cast<TpdBSOObj *>(packs->Item(p));
            if (candidate->DocOutID().isNull())
                pack = candidate;
        }
        if (!pack) {
            // A missing pack is an error unless the sale is marked as alien. Such a sale is
            // stepped over, and the index must move on here because no run is collected for it.
            if (sale->Alien() != 1)
                throw EFWError(QStringLiteral("Для бланка с номером - ") + blankNumberText(sale->Num())
                               + QStringLiteral(" пачка не найдена! "));
            ++i;
            continue;
        }
        QStringList numbers;
        // The run ends at the first number outside the pack or at a change of series. The index
        // moves with it, so the outer loop continues with the first sale not yet covered.
        while (i < numbered.size() && numbered.at(i)->Num() >= pack->StartNum() && numbered.at(i)->Num() <= pack->EndNum()
               && numbered.at(i)->KodAvia() == pack->KodAvia()) {
            numbers << blankNumberText(numbered.at(i)->Num());
            ++i;
        }
        pack->IssueRanges(bsoDoc, numbers.join(QLatin1Char(',')), orgId);
    }
    // Failures leave this overload as exceptions, so a return means that every numbered sale was
    // issued or skipped as alien.
    return true;
}

// Creates one write-off document per organisation for sales without cashier and one per cashier
// for the others. Both processes are checked before the first change; if one is missing, the
// session is rolled back and the result is false.
bool TpdSaleList::CreateWriteOffDocs(TObjectID orgId, TDateTime dat)
{
    TDMSession *session = Session();
    std::unique_ptr<TpdProcessIn> pdrProcess = processByKod(session, QStringLiteral("10901"));
    if (!pdrProcess) {
        ShowInfo(QStringLiteral("Бизнес-процесс для документа списания на внутреннее подразделение автоматически по "
                                "оформленным бланкам не зарегистрирован"));
        session->Rollback();
        return false;
    }
    std::unique_ptr<TpdProcessIn> orgProcess = processByKod(session, QStringLiteral("11101"));
    if (!orgProcess) {
        ShowInfo(QStringLiteral("Бизнес-процесс для документа списания на организацию автоматически по оформленным "
                                "бланкам не зарегистрирован"));
        session->Rollback();
        return false;
    }
    // Must run before the passes below, which divide and group the sales by the cashier set here.
    AssignCashiersFromBlanks();

    // A new write-off document of the process, numbered and dated.
    auto newDoc = [&](TpdProcessIn *process) -> std::unique_ptr<TpdBSODoc> {
        // A process that names no create procedure falls back to the default one.
        const QString proc = process->ProcCreate().isEmpty() ? QStringLiteral("DefaultProcCreate") : process->ProcCreate();
        TPDObject *made = nullptr;
        bool cancel = false;
        TFlowCreateFactory::Instance()->Execute(proc, made, TObjectID(), process->GetID(), cancel);
        // Ownership is taken at once, so that the object is deleted if the creation was cancelled
        // or gave another class. It is released only after the cast has succeeded, and the result
        // pointer takes over.
        std::unique_ptr<TPDObject> owned(made);
        auto *doc = qobject_cast<TpdBSODoc *>(owned.get());
        if (cancel || !doc)
            throw EFWError(QStringLiteral("Ошибка при создании документа."));
        owned.release();
        std::unique_ptr<TpdBSODoc> result(doc);
        result->SetNumReg(result->NextNumReg());
        result->SetStatus(2);
        std::unique_ptr<TpdReasonWOff> reason(new TpdReasonWOff(session));
        reason->LoadByKodValue(QStringLiteral("1"));
        result->SetReasonWOffID(reason->GetID());
        result->SetDatReg(dat);
        return result;
    };
    // Only sales not written off yet: a report closed again must not move the blanks of an
    // earlier document nor write their numbers off twice.
    auto pending = [](TpdSale *s) { return s->DocID().isNull(); };
    auto hasMol = [](TpdSale *s) { return !s->MolID().isNull(); };

    {
        // The first pass handles sales without cashier, grouped by organisation under process
        // 11101; the second handles those with one, grouped by cashier under process 10901.
        for (int pass = 0; pass < 2; ++pass) {
            const bool byMol = pass == 1;
            for (int i = 0; i < Count(); ++i) {
                TpdSale *sale = GetItem(i);
                // Sales collected by an earlier document have their DocID by now and drop out
                // here, which keeps each group to one document. Refunds are left out.
                if (hasMol(sale) != byMol || !pending(sale) || isRefund(sale))
                    continue;
                std::unique_ptr<TpdBSODoc> doc = newDoc(byMol ? pdrProcess.get() : orgProcess.get());
                if (byMol) {
                    doc->SetPdrSrcID(sale->PdrID());
                    doc->SetMolSrcID(sale->MolID());
                } else {
                    doc->SetOrgID(sale->OrgID());
                }
                // Saved before its id is written into the sales and before the packs are issued
                // against it.
                doc->Save();
                QList<TpdSale *> collected;
                // Starting at i is enough, since earlier members of the group would have collected
                // this sale. With cashiers A, B, A the first document takes sales 0 and 2, the
                // second takes sale 1, and index 2 is skipped.
                for (int j = i; j < Count(); ++j) {
                    TpdSale *other = GetItem(j);
                    if (hasMol(other) != byMol || !pending(other) || isRefund(other))
                        continue;
                    if (byMol ? !(other->MolID() == sale->MolID()) : !(other->OrgID() == sale->OrgID()))
                        continue;
                    collected << other;
                }
                writeOffInto(session, collected, doc.get());
                AddWriteOffLines(collected, doc.get(), dat, orgId);
                doc->Save();
            }
        }
    }
    return true;
}

// Fills and saves the cash order of a sale or, with perReport, of a whole report. It has to run
// before FillMoneyLine, which copies the order's id, date and currency.
void TpdSaleList::FillMoneyDoc(TpdSale *sale, bool perReport, TPDObject *moneyDoc)
{
    auto *doc = static_cast<TpdFinMoneyDoc2 *>(moneyDoc);
    const TDateTime begin = reportDate(sale, "DatBegin");
    doc->SetDat(begin);
    if (TpdMol *keeper = GetBookKeeper(sale->GetSession()))
        doc->SetMolTgtId(keeper->GetID());
    TpdPayList *pays = sale->GetPayList();
    // The currency comes from the first payment alone; without payments the order keeps the one it
    // has.
    if (pays->Count() > 0)
        doc->SetCurrencyId(static_cast<TpdPay *>(pays->Item(0))->CurrencyID());
    const QString dateText = sale->Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (perReport)
        doc->SetRem(sale->FlowProcessName() + QStringLiteral(" по отчету ") + sale->MolName() + QStringLiteral(" за дату ")
                    + dateText);
    else
        doc->SetRem(QStringLiteral(" Билет № ") + sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum());
    doc->SetFoundation(QStringLiteral("Отчет по продаже ") + sale->MolName() + QStringLiteral(" за дату ") + dateText);
    doc->TypeOpl()->SetValueIndex(0);
    doc->SetOrgSobstvID(sale->OrgID());
    doc->SetParentDocId(sale->GetID());
    doc->Save();
}

// Adds up the sale's cash payments into the line, as income for direction 1 and as expense for any
// other value. Payments CA 100, CC 50 and CA 30 raise the sum by 130.
void TpdSaleList::FillMoneyLine(TpdSale *sale, int direction, TPDObject *moneyDoc, TPDObject *moneyLine)
{
    auto *doc = static_cast<TpdFinMoneyDoc2 *>(moneyDoc);
    auto *line = static_cast<TpdFinMoneyLine2Org *>(moneyLine);
    doc->LineMode = 3;
    line->SetDocId(doc->GetID());
    line->SetDat(doc->Dat());
    line->SetFinArticleID(doc->FinArticleID());
    line->SetCurrencyId(doc->CurrencyId());
    line->SetParentID(sale->GetID());
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->Item(i));
        if (!pay->ScsTypePay() || pay->ScsTypePay()->ShortName() != QLatin1String("CA"))
            continue;
        // The amount is added to what the line already holds, so a line filled before keeps its
        // earlier sum.
        if (direction == 1)
            line->SetPsumIn(line->PsumIn() + pay->Psum());
        else
            line->SetPsumOut(line->PsumOut() + pay->Psum());
    }
    if (!sale->SabreNum().isEmpty())
        line->SetInfo(QStringLiteral("Билет № ") + sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum());
    const double sum = direction == 1 ? line->PsumIn() : line->PsumOut();
    // A line with a zero sum is neither saved nor added to the order, for example when the sale
    // was paid by card only.
    if (sum == 0)
        return;
    line->Save();
    doc->GetLines()->AddOrUpdate(line);
}
