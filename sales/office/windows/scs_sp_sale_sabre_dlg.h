// The dialog of a ticket as the ticket feeds loaded it: the cashier checks the ticket, enters
// the blank number it was printed on, adjusts payments and taxes and starts the payment ("Чек"
// in the fiscal mode, "Опл" when tickets are paid at the separate cash desk).
#pragma once

#include <forms/lists/dlg_base_details.h>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBMaskEditLabeled;
class TFrameOplataKassir;
class TFrameScsSaleDetailFareCalc;
class TFrameScsTaxDetailSabre;
class TFrameScsTaxSabre;
class TpdSaleSP;

// The ticket's head fields (read-only except the blank number, the remark and the money
// fields), its coupons in the grid, the taxes, the tax breakdown and the fare calculation on
// pages and the payments below. A printed ticket (status above 1) opened for editing lets only
// the blank number, the remark, the payments, the taxes and the breakdown change. OK checks
// the payments against the total and saves the ticket; a refused save leaves the database as
// the dialog found it.
class TFormScsSpSaleSabreDlg : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormScsSpSaleSabreDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpSaleSabreDlg() override;

    TpdSaleSP *Sale() const;

    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;
    bool IsInplaceEdit() override;
    bool KeepEditable(const QString &controlName) override;

    // "Чек" and "Копия" enabled by the ticket and the mode; with `visibility` also shown and
    // hidden, and "Опл" with them.
    void UpdatePayButtons(bool visibility);
    // The display formats of the sums by the digits of their currencies.
    void SetDisplayFormats();

    // --- handlers --------------------------------------------------------------------------
    void btnPrintChkClick();
    void btnChkCopyClick();
    void btOplClick();
    void btFcOptimizeClick();
    void edNumExit();
    void taxesExit();
    void paymentsExit();
    void currencyExit();
    void fareSumExit();
    void payTypeChanged();
    void couponButtonClicked(int column);
    // The refusal of the money fields for a user outside "ADMINISTRATORS" while editing is
    // disabled; true when the field was refused.
    bool GuardField(QWidget *field);

    // --- controls --------------------------------------------------------------------------
    QLabel *lbKodAvia;
    TbrxDBEditLabeled *edKodAvia;
    TbrxDBEditLabeled *edSabreNum;
    TbrxDBEditLabeled *edSabreCh;
    TbrxDBMaskEditLabeled *edNum;
    TbrxDBEditLabeled *edPrPrint;
    TbrxDBEditLabeled *edISI;
    TbrxDBEditLabeled *edNumIATA;
    TbrxDBDateEditLabeled *edDat;
    TbrxDBEditLabeled *edNumBrone;
    TbrxDBEditLabeled *edKodOper;
    TbrxDBEditLabeled *edFioPass;
    TbrxDBEditLabeled *edRem;
    TbrxDBEditLabeled *edConjTicket;
    TbrxDBEditLabeled *edOrDest;
    TbrxDBEditLabeled *edTourCode;
    TbrxDBEditLabeled *edExchIssue;
    TbrxDBEditLabeled *edCityName;
    TbrxDBEditLabeled *edRem2;
    TbrxDBEditLabeled *edSabreRem;
    TbrxDBEditLabeled *edTypePay;
    TbrxDBEditLabeled *edNumPlatf;
    TbrxDBEditLabeled *edProreitInfo;
    TbrxDBEditLabeled *edCurFareDecl;
    TbrxDBCurrencyEditLabeled *edPsumFareDecl;
    TbrxDBButtonEditLabeled *edCurFare;
    TbrxDBCurrencyEditLabeled *edPsumFare;
    TbrxDBCurrencyEditLabeled *edPsumTotal;
    QGroupBox *gbCommission;
    TbrxDBCurrencyEditLabeled *edCom;
    TbrxDBCurrencyEditLabeled *edPsumCom;
    TbrxDBCurrencyEditLabeled *edPSumSPKomis;
    QTabWidget *pcDetails;
    TFrameScsTaxSabre *frTaxes;
    TFrameScsTaxDetailSabre *frDetails;
    TFrameScsSaleDetailFareCalc *frFareCalc;
    TFrameOplataKassir *frOplata;
    QPushButton *btnPrintChk;
    QPushButton *btnChkCopy;
    QPushButton *btOpl;
    QPushButton *btFcOptimize;
    // The hidden context-menu item that shows the decimal separator.
    QAction *miDecimalSeparator;

protected:
    void FormShow() override;
    // The agent variant shows the commission fields.
    virtual bool ShowsCommission() const { return false; }

private:
    void buildHead();
    void buildCoupons();
    void buildPages();
    void buildButtons();
    // The total as the fare sum plus the taxes' sums in the payment currency.
    void rebuildTotal();
    bool viewMode() const;
    // The head shown again from the ticket.
    void reloadHead();
    bool m_printedEdit = false;
};

// The same dialog for agent sales: the commission and the super commission shown.
class TFormScsSpSaleSabreDlgAgent : public TFormScsSpSaleSabreDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormScsSpSaleSabreDlgAgent(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    bool ShowsCommission() const override { return true; }
};
