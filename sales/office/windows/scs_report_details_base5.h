// The passenger and the additional data of the ticket dialogs: the passenger's name, the published
// and the original fare, origin and destination, booking, operation code, exchange and conjunction
// data, tour code, additional remark, ROE and NUC. Not registered: the dialogs of MCOs and tickets
// derive from it.
#pragma once

#include "scs_report_details_base3.h"

class TFormReportDetailsBase5 : public TFormReportDetailsBase3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase5(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase5() override;

    void ApplyCurrencyFormats() override;
    void Localize() override;
    // With an exchange payment the original fare is shown and the fare stands right of it.
    virtual void LayoutFare();

    void edTourCodeButtonClick();
    void edRem2ButtonClick();

    TbrxDBEditLabeled *edFioPass;
    TbrxDBCurrencyEditLabeled *edPsumFareDecl;
    TbrxDBCurrencyEditLabeled *edPsumFareReadonly;
    QGroupBox *grOther;
    TbrxDBEditLabeled *edOrDest;
    TbrxDBEditLabeled *edNumBrone;
    TbrxDBEditLabeled *edKodOper;
    TbrxDBEditLabeled *edExchIssue;
    TbrxDBEditLabeled *edConjTicket;
    TbrxDBEditLabeled *edOriginalIssue;
    TbrxDBButtonEditLabeled *edTourCode;
    TbrxDBButtonEditLabeled *edRem2;
    TbrxDBEditLabeled *edROE;
    TbrxDBEditLabeled *edTotalFC;

protected:
    void FormShow() override;

private:
    TbrxDBButtonEditLabeled *textButtonEdit(QWidget *parent, const char *name, const char *field, const QString &caption);
};
