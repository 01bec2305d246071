// Certificates of sales made from a sales report, and their posting into primary documents.
#pragma once

#include <finance/model/fin_export_flow_process.h>

// "ExportScsReportToBuchSpravka": a certificate in the process with one line per settlement
// currency of the report's sales and refunds (and one commission line in the agreement's
// commission currency when no group is in it); answers the certificate's id.
TObjectID ExportScsReportToBuchSpravka(TDMSession *session, TObjectID processId, TObjectID reportId);
// "ExportBuchSpravka1" / "ExportBuchSpravka2": one primary document of the certificate in the
// process, one detail per line; answer the certificate's id.
TObjectID ExportBuchSpravka1(TDMSession *session, TObjectID processId, TObjectID certificateId);
TObjectID ExportBuchSpravka2(TDMSession *session, TObjectID processId, TObjectID certificateId);

// The header both postings give the primary document.
class TExportBuchSpr1 : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    // The commissions only.
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    // Never asked for.
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }

protected:
    // DatProv for the commissions, the certificate's date for the full sums.
    virtual bool RegisterOnPostingDate() const { return true; }
};

class TExportBuchSpr2 : public TExportBuchSpr1
{
public:
    // The fare, commission, rounding, taxes, fine and CKS with their national amounts.
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;

protected:
    bool RegisterOnPostingDate() const override { return false; }
};

// Registers the three procedures with the export factory, once.
void RegisterBuchSprProcs();
