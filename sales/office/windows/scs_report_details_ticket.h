// The passenger-ticket dialogs of the ticket office: the ticket with its flight coupons ("Билет"),
// the TKT sale with its joined blanks ("Продажа ТКТ"), the TKT refund ("Возврат ТКТ") and the
// joined blank itself ("Составной бланк"). Each is a registered dialog form that a business
// process names.
#pragma once

#include "scs_report_details_base5.h"

#include <QPointer>

class QCheckBox;
class TbrxDBCheckEdit;
class TpdSaleDetail;
class TScsCouponTyping;

class TFormReportDetailsBase10 : public TFormReportDetailsBase5
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase10(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase10() override;

    void LoadList() override;
    bool Validate() override;
    void Localize() override;
    void FillCouponTypes() override;
    void ApplyCurrencyFormats() override;
    void SetupCouponColumns() override;
    void HookCouponColumns() override;
    void LayoutRemark() override;
    void LayoutFare() override;

    // The coupon grid's column of a field (-1 when the grid has none).
    int CouponColumn(const char *field) const;

    // --- handlers ---------------------------------------------------------------------------
    // The chooser of the column's button.
    void couponButtonClick(int column);
    void chooseFlight();
    void chooseAirport(bool arrival);
    void chooseCarrier();
    void chooseClass();
    void chooseFareBasis();
    // The published-fare group entered: the sale's published fare refreshed, the head reloaded.
    void grFareDeclEnter();

    TbrxDBCurrencyEditLabeled *edRD;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The coupon list opened again on the same coupon and column.
    void reopenCoupons(int column = -1);

private:
    void buildCoupons();
    bool couponKey(QKeyEvent *event);
    void couponFieldChanged(const QString &field);
    void flightNumberTyped(TpdSaleDetail *coupon);
    void couponColumnEntered(int column);

    // The typed airports and the columns that advance when full.
    TScsCouponTyping *m_typing = nullptr;
    // One flight of the typed number was found: the move to "From" goes to "Class".
    bool m_jumpToClass = false;
};

class TFormReportDetailsBase11 : public TFormReportDetailsBase10
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase11(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase11() override;

    void LoadDetails() override;
    bool Validate() override;
    void Localize() override;
    void LayoutFare() override;

    // "Добавить": a joined blank of this sale, its number entered in the blank-number dialog.
    void btnAddConjClick();
    // Leaving "Составной бланк" unchecked: the joined blanks deleted on confirmation.
    void ceIsConjExit();
    // "Добавить" and the blank-number column by the box; the group off in view mode.
    void UpdateConjGroup();
    // "Присоединённые бланки будут удалены.\r\nПродолжить?": Yes deletes the joined blanks, No
    // checks the box again; the sale is marked modified either way.
    void askDeleteJoined();

    QGroupBox *grConj;
    TbrxDBCheckEdit *ceIsConj;
    QPushButton *btnAddConj;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How OK or "Новый" last took the focus: only a mouse press on it is carried out after the
    // question of the box.
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
    QPointer<QObject> m_swallow;
};

class TFormReportDetailsBase12 : public TFormReportDetailsBase10
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase12(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase12() override;

    void FillCouponTypes() override;
    int DefaultCouponType() const override;
    void Localize() override;

    // "Продажа": the sold ticket in its own dialog.
    QPushButton *btnSale;
};

class TFormReportDetailsBase14 : public TFormReportDetailsBase10
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase14(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase14() override;

    // Refuses the insert mode; the joined blank shows its main ticket and none of the money.
    void LoadDetails() override;

    QGroupBox *grMainParent;
    TbrxDBEditLabeled *edMainParentCpn;
    TbrxDBEditLabeled *edMainParentKodAvia;
    TbrxDBEditLabeled *edMainParentNum;
    TbrxDBEditLabeled *edMainParentCh;

protected:
    void FormShow() override;

private:
    void hideMoney();
};

// The registration of the four dialogs under their descriptions, and its removal.
void RegisterReportDetailsTicketForms();
void UnregisterReportDetailsTicketForms();
