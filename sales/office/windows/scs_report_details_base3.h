// The payments and the fare calculation of the ticket dialogs: the payment frame, the page "FC"
// with the fare-calculation lines, the divergence, the sum to pay over, the commission and the
// service fee, the credit-card command and the reservation system's source text. Payments of a
// ticket sent for payment, or tied to a closed executive invoice, stay as they are. Not
// registered: the blank kinds' dialogs derive from it.
#pragma once

#include "scs_report_details_base2.h"

class QAction;
class TbrxDBMemo;
class TFrameOplata;
class TFrameScsSaleDetailFareCalc;
class TFormBaseMessage;

class TFormReportDetailsBase3 : public TFormReportDetailsBase2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase3(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase3() override;

    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;
    void Localize() override;
    void ApplyCurrencyFormats() override;

    // Unless in view mode: the payment frame's "Пересчитать" and a reopen of the frame.
    Q_INVOKABLE void RecalcPay();
    // Payments of pay type "IN" whose executive invoice is closed make the payment grid and the
    // payment currency read-only and disable "Пересчитать"; true when one was found.
    bool LockInvoicedPayments();
    // "Введен некорректный маршрут!" when a coupon departs from another airport than the one the
    // coupon before it arrives at (coupons without the airport break no chain).
    void CheckRoute();
    // The sale's source text in a read-only window, 800 × 400.
    void ShowSource();
    // The window ShowSource opens, filled; the caller shows it.
    TFormBaseMessage *CreateSourceWindow();

    // --- handlers ---------------------------------------------------------------------------
    void frOplataExit();
    void btnFcOptimizeClick();
    void btnCCClick();

    // --- controls ---------------------------------------------------------------------------
    QGroupBox *grOplata;
    TFrameOplata *frOplata;
    QWidget *tsFareCalc;
    TFrameScsSaleDetailFareCalc *frFareCalc;
    TbrxDBCurrencyEditLabeled *edTax4;
    TbrxDBCurrencyEditLabeled *edSumToPay;
    TbrxDBMemo *edProreitInfo;
    QGroupBox *grCom;
    TbrxDBCurrencyEditLabeled *edCom;
    TbrxDBCurrencyEditLabeled *edPSumCom;
    TbrxDBCurrencyEditLabeled *edPSumSpKomis;
    QGroupBox *grFee;
    TbrxDBCurrencyEditLabeled *edPSumOtherCharges;
    QPushButton *btnFcOptimize;
    QPushButton *btnCC;
    QAction *aShowSource;

protected:
    void FormShow() override;
    // "Чек" and "Копия" by the fiscal mode, the printed checks, the mode and the status.
    void UpdateCheckButtons();
    // Status 5: the payments read-only and "Пересчитать" off.
    void LockPaymentsWhenSent();
    void UpdatePayHint();

private:
    void buildPayments();
    void setPaymentsReadOnly();
    void beforePayEdit();
    void beforePayInsert();
    void newPayRecord();
    // After "Чек" and "Опл." of the base.
    void afterPrintCheck();
    void afterPay();
};
