// The posting classes of the money documents: each fills the header of a primary document from
// a group of source lines and its details from a sub-group, on the posting bases of the
// finance model (TExportFlowProcess::CreatePrimaryDocs groups, creates and saves).
#pragma once

#include <finance/model/fin_export_flow_process.h>

class TpdFinMoneyDoc;
class TpdFinMoneyDocContract;

// The parties of a primary document's header: the supplying and the receiving organisation and
// the registration date.
struct TPrimaryParties
{
    TObjectID supplier;
    TObjectID recipient;
    TDateTime datReg;
};

// The statements' lines (TpdFinMoneyDocContract): the header from the line's statement, the
// detail with the sum GetLinesSum gives, the second detail with the VAT of the sub-group.
class TExportFin : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    virtual TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement);
    // The sum of the main detail.
    virtual double GetLinesSum(TPDList *subGroup);

protected:
    static TpdFinMoneyDocContract *firstLine(TPDList *lines);
    static double sumOf(TPDList *lines, double (TpdFinMoneyDocContract::*sum)() const);
};

class TExportBankIn : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

class TExportBankOut : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

class TExportPayAccount : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

class TExportAvansReport : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

class TExportKassaOrgIn : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

class TExportKassaOrgOut : public TExportFin
{
public:
    TPrimaryParties GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement) override;
    double GetLinesSum(TPDList *subGroup) override;
};

// The statements that carry balance articles (on the statement and on every line): the detail
// also names the two balance articles; the second detail is a copy of the detail as a VAT line.
class TExportBankInNew : public TExportBankIn
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

class TExportBankOutNew : public TExportBankOut
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

class TExportKassaOrgInNew : public TExportKassaOrgIn
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

class TExportKassaOrgOutNew : public TExportKassaOrgOut
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// The second detail stays the statements' VAT detail.
class TExportAvansReportNew : public TExportAvansReport
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// Cash on a person: the source list holds the cash documents (TpdKassa) themselves.
class TExportKassaOnMol : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// The debit/credit cash documents (TpdKassaDK): the persons and the balance articles too.
class TExportKassaOnMolNew : public TExportKassaOnMol
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// The lines of an exchange-rate difference document: the national-currency difference only.
class TExportKursRazn : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    // Writes nothing into the second detail.
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void SetRateDiffFields(TpdPrimaryDocDetail *detail, TPDList *subGroup);
    // The organisation of the first line as both parties, the document's accounting date.
    TPrimaryParties GetParties(TPDList *group);
    // The national-currency differences of the lines.
    double GetLinesSum(TPDList *subGroup);
};

// The lines of a penalty document.
class TExportFinMoneyFine : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// The lines of an allocation document, read as the class its business process names; an
// outgoing document swaps the persons and the organisations.
class TExportBank : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};

// The lines of a card-receipt allocation: always incoming; the analytics item whose code is
// the number of the first line's debt-control record.
class TExportCheck : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override;
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override;
};
