// The coupons and taxes of the ticket dialogs: the coupon grid, the tax page with its breakdown
// ("Сборы", "Подробно"), the box "PD" of taxes paid earlier, the published fare's currency, the
// rate and fare, and the total. The concrete dialogs of each blank kind fill the coupon-type
// choices and the coupon columns; this layer is not registered and cannot be shown alone.
#pragma once

#include "scs_report_details_base1.h"

class QGridLayout;
class QTabWidget;
class TbrxDBCurrencyEditLabeled;
class TFrameScsTax;
class TFrameScsTaxDetail;
class TpdCurrency;
class TpdSaleDetail;

class TFormReportDetailsBase2 : public TFormReportDetailsBase1
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    // Coupon types by index.
    enum TCouponType { ctVoid = 0, ctFlight = 1, ctArnk = 2, ctPay = 3, ctRefund = 4, ctNo = 5 };

    Q_INVOKABLE explicit TFormReportDetailsBase2(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase2() override;

    void LoadDetails() override;
    void LoadList() override;
    void Localize() override;

    // --- the family's operations, called in this order when the dialog is shown -------------
    // The choices of the coupon-type column ("V-Void" … "N-No", as the blank kind allows).
    virtual void FillCouponTypes();
    // The decimal digits of the sum edits.
    virtual void ApplyCurrencyFormats();
    // The maximum lengths of the coupon columns.
    virtual void SetupCouponColumns();
    // A limited coupon column acts as Enter as soon as its text reaches the maximum length.
    virtual void HookCouponColumns();
    // The type index of the coupons the dialog adds itself.
    virtual int DefaultCouponType() const;

    // --- checks a member runs in its validation; each failure is a warning box -------------
    // Each coupon may not fly later than the coupon numbered after it (skipped for an annulment).
    bool CheckCouponDates();
    // The fields the coupon's type needs; class and fare basis of flown coupons unless left out.
    bool CheckCoupons(bool withClassAndFareBasis = true);

    // --- handlers ---------------------------------------------------------------------------
    // "Подробно" shown: the breakdown rebuilt on request when its sum differs from the taxes'.
    void tsTaxDetailShow();
    // "PD": every tax and breakdown line takes the box's state.
    void cbPDClick();
    void frTaxExit();
    void grCurrencyExit();
    void edKursFareExit();
    void currencyEditExit();
    // "Продажа" of the refund dialogs: the sold ticket of the same number in its own dialog,
    // in view mode.
    void ShowSoldTicket();

    // --- controls ---------------------------------------------------------------------------
    QTabWidget *pcTax;
    QWidget *tsTax;
    QWidget *tsTaxDetail;
    TFrameScsTax *frTax;
    TFrameScsTaxDetail *frTaxDetail;
    QCheckBox *cbPD;
    QGroupBox *grFareDecl;
    TbrxDBButtonEditLabeled *edpCurFareDecl;
    QGroupBox *grFare;
    TbrxDBCurrencyEditLabeled *edKursFare;
    TbrxDBCurrencyEditLabeled *edPSumFare;
    QGroupBox *grTotal;
    TbrxDBCurrencyEditLabeled *edPsumTotalReadOnly;
    TbrxDBCurrencyEditLabeled *edPsumTotal;

    // The coupon grid's column of the coupon type.
    int TypeColumn() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The row of the second part of the dialog (the tax pages and the sums beside them), in which
    // the layers above put their groups.
    QGridLayout *BodyLayout() const { return m_body; }
    // The payment currency's digits (2 without one) and those of another currency.
    int PaymentDigits();
    static int CurrencyDigits(TpdCurrency *currency);
    // A number edit bound to the head.
    TbrxDBCurrencyEditLabeled *currencyEdit(QWidget *parent, const char *name, const char *field, const QString &caption);
    // A labelled text edit bound to the head.
    TbrxDBEditLabeled *textEdit(QWidget *parent, const char *name, const char *field, const QString &caption);
    // The tax hints from the lists.
    void UpdateTaxHints();
    // The head's pending values go into the sale before the sale is changed in code; editing goes
    // on afterwards (so that a refresh of the head shows what the code wrote).
    void PostHead();
    void EditHead();
    // Opens both tax frames on the sale's lists again.
    void ReopenTaxFrames();
    TpdSaleDetail *CurrentCoupon() const;
    // The coupons of the sale by sale and coupon number.
    QList<TpdSaleDetail *> OrderedCoupons();

private:
    void buildBody();
    // V-Void and N-No coupons: their other columns read-only, their buttons hidden.
    void applyCouponRowState();
    bool couponGridKey(QKeyEvent *event);
    void moveToNextCouponType();
    void setCouponType(TpdSaleDetail *coupon, int type);

    QGridLayout *m_body = nullptr;
    bool m_pdUpdating = false;
};
