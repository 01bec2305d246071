// The posting classes of received and issued invoices: one primary document per invoice, one
// detail per finance article of its lines.
#pragma once

#include <finance/model/fin_export_flow_process.h>

#include <QString>

// A received invoice: the header from the invoice, the detail from the first line of the
// article with the invoice's balance article as the object and the line's as the source.
class TExportAccount : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    // Invoices post without a second detail.
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }

    // The registration number read as a whole number; 0 when it is not one ("15/A").
    static double NumberOf(const QString &numReg);
};

// An issued invoice: as a received one with the two balance articles the other way round.
class TExportAccountSale : public TExportAccount
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};
