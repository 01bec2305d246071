// Certificates of sales from sales reports and their posting.
#include "scs_avia_export_buch_spr.h"

#include "scs_avia_commission.h"
#include "scs_avia_pd_buch_spr_doc.h"
#include "scs_avia_pd_buch_spr_line.h"
#include "scs_avia_pd_contract_doc.h"

#include <finance/model/fin_primary_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>

#include <QList>

#include <iterator>
#include <memory>

namespace {

// Turns a sales report into a certificate of sales, and posts a certificate into primary
// documents. In the first half each sale becomes a row of sums, the rows are added up by currency
// with refunds negative, and each currency group is saved as a line of the certificate. In the
// second half the finance export receives the certificate's lines and has FillHeader and
// FillDetail copy them into the document. The stored lines link the halves: what the export saves
// in a line is what the posting later shows.
constexpr int CertificateRateType = 2;

// The sums of one sale, or of one currency group, in the sale's currency and nationally.
struct TCertificateSums
{
    TObjectID currencyId;
    double fare = 0, commission = 0, commissionCur = 0, rounding = 0, tax1 = 0, tax2 = 0, taxOther = 0;
    double fine = 0, cks = 0;
    double fareNde = 0, commissionNde = 0, commissionTotalNde = 0, roundingNde = 0, tax1Nde = 0, tax2Nde = 0;
    double taxOtherNde = 0, fineNde = 0, cksNde = 0;

    void add(const TCertificateSums &row, double sign)
    {
        // The arrays pair the fields by position and the loop runs to the length of this one. A
        // new sum must enter both at the same place, or amounts land in the wrong field or the
        // loop reads past the end. With sign -1 a group commission of 30 and a refund row of 10
        // leave 20.
        double *mine[] = {&fare,          &commission, &commissionCur, &rounding,           &tax1,
                          &tax2,          &taxOther,   &fine,          &cks,                &fareNde,
                          &commissionNde, &commissionTotalNde,         &roundingNde,        &tax1Nde,
                          &tax2Nde,       &taxOtherNde, &fineNde,      &cksNde};
        const double *theirs[] = {&row.fare,          &row.commission, &row.commissionCur, &row.rounding,
                                  &row.tax1,          &row.tax2,       &row.taxOther,      &row.fine,
                                  &row.cks,           &row.fareNde,    &row.commissionNde, &row.commissionTotalNde,
                                  &row.roundingNde,   &row.tax1Nde,    &row.tax2Nde,       &row.taxOtherNde,
                                  &row.fineNde,       &row.cksNde};
        for (size_t i = 0; i < std::size(mine); ++i)
            *mine[i] += sign * *theirs[i];
    }
};

// The national amounts are rounded to the national currency's digits (the line setters round
// them so anyway); the residue makes the row's national parts add up to its national total.
TCertificateSums saleSums(TpdSale *sale, TpdCurrency *commissionCurrency, TpdCurrency *nde)
{
    TCertificateSums row;
    row.currencyId = sale->CurFareID();
    row.fare = sale->PsumFare();
    row.commission = sale->PsumCom();
    // Stays 0 when the agreement has no commission currency; the lines then use the plain
    // commission instead.
    row.commissionCur = CommissionInCurrency(sale, commissionCurrency);
    row.rounding = sale->Tax4();
    row.tax1 = sale->Tax1();
    row.tax2 = sale->Tax2();
    row.taxOther = sale->TaxOther();
    row.fine = sale->GetTaxList()->SumOfKind(TTypeAnalitic::taNone, 1);
    row.cks = sale->GetTaxList()->SumOfKind(TTypeAnalitic::taCks, 1);
    // The national rate is taken on the row's own date, for refunds too, while
    // CommissionInCurrency goes back to the date of the refunded sale. A refund's two commission
    // amounts can therefore rest on rates of different days.
    const double rate = sale->CurFare()->GetCrossCourse(nde, CertificateRateType, sale->Dat());
    TDMSession *session = sale->GetSession();
    const auto national = [nde, rate, session](double v) { return nde->RoundSum(ConvertSum(session, v, rate, 1)); };
    row.fareNde = national(row.fare);
    row.commissionNde = national(row.commission);
    // The same amount kept twice: commissionNde serves a line that shows its own commission, this
    // one the total gathered over the groups.
    row.commissionTotalNde = row.commissionNde;
    row.tax1Nde = national(row.tax1);
    row.tax2Nde = national(row.tax2);
    row.taxOtherNde = national(row.taxOther);
    row.fineNde = national(row.fine);
    row.cksNde = national(row.cks);
    // Each part is rounded on its own, so the parts can miss the rounded total. With a total of
    // 133.66, a fare of 100.33, a first tax of 33.34 and the rest 0, the residue is -0.01. The
    // commission is not among the parts taken off.
    row.roundingNde = nde->RoundSum(national(sale->PsumTotal()) - row.fareNde - row.tax1Nde - row.taxOtherNde
                                    - row.tax2Nde - row.cksNde - row.fineNde);
    return row;
}

std::unique_ptr<TpdScsAviaBuchSprLine> newLine(TDMSession *session, TObjectID docId, TObjectID orgId,
                                               TObjectID currencyId)
{
    // The line is not saved here; the caller fills in the sums first. The certificate must already
    // have its id.
    std::unique_ptr<TpdScsAviaBuchSprLine> line(new TpdScsAviaBuchSprLine(session));
    line->SetDocId(docId);
    line->SetOrgId(orgId);
    line->SetCurrencyId(currencyId);
    return line;
}

// The lines of a group share the key, so its first line speaks for it.
TpdScsAviaBuchSprLine *certificateLine(TPDList *group)
{
    // An empty group and an item of another class both end as null here, and so in the exception
    // below.
    auto *line = qobject_cast<TpdScsAviaBuchSprLine *>(group->Count() > 0 ? group->Item(0) : nullptr);
    if (!line)
        throw EFWError(QStringLiteral("Строка справки не найдена"));
    return line;
}

// The exporter class decides the registration date and which sums are copied. Grouping by DocID
// puts the whole certificate into one document, and the inner grouping by ID gives each line its
// own detail.
template<class TExporter>
TObjectID postCertificate(TDMSession *session, TObjectID processId, TObjectID certificateId)
{
    std::unique_ptr<TpdScsAviaBuchSprDoc> certificate(new TpdScsAviaBuchSprDoc(session));
    certificate->Load(certificateId);
    TExportFlowProcess::CreatePrimaryDocs<TExporter>(session, certificate->GetLines(), QStringLiteral("DocID"),
                                                     QStringLiteral("ID"), processId, false);
    return certificateId;
}

} // namespace

TObjectID ExportScsReportToBuchSpravka(TDMSession *session, TObjectID processId, TObjectID reportId)
{
    std::unique_ptr<TpdScsReport> report(new TpdScsReport(session));
    report->Load(reportId);
    TObjectID ownOrgId;
    // Without a current organisation the id stays null and the lines are saved with a null
    // organisation.
    if (TpdOrg *own = GetCurrentOrg(session))
        ownOrgId = own->GetID();

    std::unique_ptr<TpdScsAviaBuchSprDoc> certificate(new TpdScsAviaBuchSprDoc(session));
    certificate->SetFlowProcessInID(processId);
    certificate->SetStatus(FlowStatus::Imported);
    certificate->SetDat(GetDateWork(session));
    // Set before the report id, since SetScsReportId fills this date only while it is unset.
    certificate->SetDatProv(report->DatEnd());
    certificate->SetNum(certificate->GetNextNum());
    certificate->SetOrgId(report->OrgID());
    certificate->SetScsReportId(report->GetID());
    certificate->SetPdrId(report->PdrID());
    // Saved before the lines are made, because they are linked to the certificate by its id. A
    // report without sales still leaves a certificate, with no lines.
    certificate->Save();

    std::unique_ptr<TpdSaleList> sales(
        TpdSaleList::CreateSalesAndRefundsOfReport(session, &TpdSale::staticMetaObject, reportId));
    std::unique_ptr<TpdScsAviaContractDoc> agreement(TpdScsAviaContractDoc::CreateByContractId(session, report->ContractID()));
    const TObjectID commissionCurrencyId = agreement->CurrencyId();
    std::unique_ptr<TpdCurrency> commissionCurrency;
    if (!commissionCurrencyId.isNull()) {
        commissionCurrency.reset(new TpdCurrency(session));
        commissionCurrency->Load(commissionCurrencyId);
    }
    // Created with the certificate as its owner, so the certificate has to live as long as this
    // pointer is used.
    TpdCurrency *nde = certificate->CurrencyNDE();

    QList<TCertificateSums> groups;
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        const TCertificateSums row = saleSums(sale, commissionCurrency.get(), nde);
        // Only neighbouring rows are joined, so the list has to bring the sales of one currency
        // together: A, A, B gives two groups, while A, B, A would give three.
        if (groups.isEmpty() || groups.last().currencyId != row.currencyId) {
            groups.append(TCertificateSums());
            groups.last().currencyId = row.currencyId;
        }
        // Code 2 is a refund and is subtracted; a row with another code is added.
        groups.last().add(row, sale->OperationCode() == 2 ? -1 : 1);
    }

    // With a commission currency in the agreement, the commission of all groups is gathered on one
    // line. If group A's commission converts to 9 and group B, in the commission currency, has 20,
    // B's line shows 29 and A's line gets none.
    const bool gathered = !commissionCurrencyId.isNull();
    double commissionCur = 0;
    double commissionNde = 0;
    bool groupInCommissionCurrency = false;
    for (const TCertificateSums &g : groups) {
        commissionCur += g.commissionCur;
        commissionNde += g.commissionTotalNde;
        groupInCommissionCurrency = groupInCommissionCurrency || g.currencyId == commissionCurrencyId;
    }
    for (const TCertificateSums &g : groups) {
        std::unique_ptr<TpdScsAviaBuchSprLine> line = newLine(session, certificate->GetID(), ownOrgId, g.currencyId);
        line->SetPsumTarif(g.fare);
        // Without a commission currency each line keeps the commission of its own group, in its
        // own currency.
        if (!gathered) {
            line->SetPsumKomis(g.commission);
            line->SetPsumKomisNde(g.commissionNde);
        } else if (g.currencyId == commissionCurrencyId) {
            line->SetPsumKomis(commissionCur);
            line->SetPsumKomisNde(commissionNde);
        }
        line->SetPsumOkrugl(g.rounding);
        line->SetPsumTax(g.tax1);
        line->SetPsumStrah(g.tax2);
        line->SetPsumOld(g.taxOther);
        line->SetPsumFine(g.fine);
        line->SetPsumCks(g.cks);
        line->SetPsumTarifNde(g.fareNde);
        line->SetPsumOkruglNde(g.roundingNde);
        line->SetPsumTaxNde(g.tax1Nde);
        line->SetPsumStrahNde(g.tax2Nde);
        line->SetPsumOldNde(g.taxOtherNde);
        line->SetPsumFineNde(g.fineNde);
        line->SetPsumCksNde(g.cksNde);
        line->Save();
    }
    // No group could carry the gathered commission, so it gets a line of its own, with the other
    // sums left unset. With no groups there is nothing to gather and no line is added.
    if (gathered && !groupInCommissionCurrency && !groups.isEmpty()) {
        std::unique_ptr<TpdScsAviaBuchSprLine> line =
            newLine(session, certificate->GetID(), ownOrgId, commissionCurrencyId);
        line->SetPsumKomis(commissionCur);
        line->SetPsumKomisNde(commissionNde);
        line->Save();
    }
    return certificate->GetID();
}

void TExportBuchSpr1::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    TpdScsAviaBuchSprLine *line = certificateLine(group);
    auto *certificate = qobject_cast<TpdScsAviaBuchSprDoc *>(line->Doc());
    if (!certificate)
        throw EFWError(QStringLiteral("Справка строки не найдена"));
    // The receiving side is the line's organisation, which the export sets to the current one; the
    // supplying side is the certificate's, taken from the report.
    doc->SetOrgRecID(line->OrgId());
    doc->SetOrgSupID(certificate->OrgId());
    doc->SetDat(certificate->DatProv());
    // If the report ends on the 31st and the certificate is made on the 5th, the commission
    // posting registers on the 31st and the full posting on the 5th. The document date is the 31st
    // in both.
    doc->SetDatReg(RegisterOnPostingDate() ? certificate->DatProv() : certificate->Dat());
    doc->SetNum(certificate->Num());
    doc->SetNumReg(certificate->Num());
    doc->SetDocID(certificate->GetID());
    // A certificate without a process gives an empty name here, and the remark then starts with
    // the fixed text.
    const QString processName = certificate->FlowProcessIn() ? certificate->FlowProcessIn()->Name() : QString();
    doc->SetRem(processName + QStringLiteral(" по отчету ") + certificate->Report());
}

void TExportBuchSpr1::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    // The subgroup is split by line id, so the first item is the whole of it and nothing has to be
    // added up.
    TpdScsAviaBuchSprLine *line = certificateLine(subGroup);
    detail->SetCurrencyID(line->CurrencyId());
    detail->SetPSum(line->PsumKomis());
    detail->SetPSumNDE(line->PsumKomisNde());
}

// The detail's tax numbers do not follow the sale's. Tax1 takes the rounding (the sale's Tax4),
// Tax2 the sale's Tax1, Tax3 its Tax2, and Tax4 the other taxes. Fine and CKS go to the second and
// third sums. Keep each amount and its national twin in the same slot.
void TExportBuchSpr2::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    TpdScsAviaBuchSprLine *line = certificateLine(subGroup);
    detail->SetCurrencyID(line->CurrencyId());
    detail->SetPSumUch(line->PsumTarif());
    detail->SetPSumUchNDE(line->PsumTarifNde());
    detail->SetPSum(line->PsumKomis());
    detail->SetPSumNDE(line->PsumKomisNde());
    detail->SetTax1(line->PsumOkrugl());
    detail->SetTax1NDE(line->PsumOkruglNde());
    detail->SetTax2(line->PsumTax());
    detail->SetTax2NDE(line->PsumTaxNde());
    detail->SetTax3(line->PsumStrah());
    detail->SetTax3NDE(line->PsumStrahNde());
    detail->SetTax4(line->PsumOld());
    detail->SetTax4NDE(line->PsumOldNde());
    detail->SetPsum2(line->PsumFine());
    detail->SetPsum2Nde(line->PsumFineNde());
    detail->SetPsum3(line->PsumCks());
    detail->SetPsum3Nde(line->PsumCksNde());
}

TObjectID ExportBuchSpravka1(TDMSession *session, TObjectID processId, TObjectID certificateId)
{
    return postCertificate<TExportBuchSpr1>(session, processId, certificateId);
}

TObjectID ExportBuchSpravka2(TDMSession *session, TObjectID processId, TObjectID certificateId)
{
    return postCertificate<TExportBuchSpr2>(session, processId, certificateId);
}

void RegisterBuchSprProcs()
{
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    const struct
    {
        const char *name;
        const char *caption;
        const QMetaObject *cls;
        TObjectID (*proc)(TDMSession *, TObjectID, TObjectID);
    } procs[] = {
        {"ExportScsReportToBuchSpravka", "Бух.справка", &TpdScsReport::staticMetaObject, &ExportScsReportToBuchSpravka},
        {"ExportBuchSpravka1", "", &TpdScsAviaBuchSprDoc::staticMetaObject, &ExportBuchSpravka1},
        {"ExportBuchSpravka2", "", &TpdScsAviaBuchSprDoc::staticMetaObject, &ExportBuchSpravka2}};
    for (const auto &p : procs) {
        const QString name = QLatin1String(p.name);
        // A name already in the factory is left as it is, so a repeated call does not register it
        // again.
        if (exports->FindItem(name))
            continue;
        // Copied out of the local table, so the stored lambda holds the function pointer itself
        // and not a reference to an array that ends with this call.
        auto *proc = p.proc;
        // The factory passes the document id before the process id and the procedures take them
        // the other way round. Both have the same type, so the compiler would not notice a mix-up.
        exports->RegisterProc(
            name,
            [proc](TDMSession *session, const QString &, TPDObject *, TObjectID documentId, TObjectID processId,
                   TpdProcessOut *) { return proc(session, processId, documentId); },
            QString::fromUtf8(p.caption), p.cls, QString());
    }
}
