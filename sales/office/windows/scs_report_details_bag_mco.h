// The registered ticket dialogs of excess baggage, cargo waybills, ticket blanks and MCOs, sale
// and refund: each gives its blank kind's coupon columns, coupon-type choices, default coupon
// type and checks on top of the shared layers. Baggage takes a rate by weight or by places and
// names the passenger ticket it belongs to; cargo waybills and ticket blanks take a weight or
// places, never both; MCOs carry the recipient, endorsement and value of each coupon.
#pragma once

#include "scs_report_details_base5.h"

class TbrxDBCurrencyEditLabeled;
class TScsCouponTyping;

class TFormReportDetailsBase4 : public TFormReportDetailsBase3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase4(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase4() override;

    void LoadList() override;
    bool Validate() override;
    void Localize() override;
    void FillCouponTypes() override;
    void ApplyCurrencyFormats() override;
    void SetupCouponColumns() override;
    void HookCouponColumns() override;
    int DefaultCouponType() const override;

    // --- handlers ---------------------------------------------------------------------------
    // The choosers of the coupon columns: flight, departure and arrival airport, carrier.
    void couponButtonClicked(int column);
    // A typed flight number of which several flights exist opens the flight chooser.
    void numFlightChanged();
    // Entering the published-fare group: the published fare refreshed and the head shown again.
    void grFareDeclEnter();

    // --- controls ---------------------------------------------------------------------------
    TbrxDBCurrencyEditLabeled *edRate;
    TbrxDBCurrencyEditLabeled *edExcessWeight;
    TbrxDBCurrencyEditLabeled *edExcessPiece;
    QGroupBox *grPassTicket;
    TbrxDBEditLabeled *edAirlPassTicket;
    TbrxDBCurrencyEditLabeled *edNumPassTicket;
    // "Продажа" of the refunds; hidden in the sales.
    QPushButton *btnSale;

protected:
    // The flight chooser (book 6031) into the current coupon's flight, airports and carrier.
    void chooseFlight();
    bool m_choosingFlight = false;
    // The typed airports and the codes that advance when full.
    TScsCouponTyping *m_typing = nullptr;
};

class TFormReportDetailsBase9 : public TFormReportDetailsBase4
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase9(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void FillCouponTypes() override;
    int DefaultCouponType() const override;
};

class TFormReportDetailsBase15 : public TFormReportDetailsBase9
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase15(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // The sale takes a weight or places, not both.
    void LoadDetails() override;
    // A weight and places entered together are refused before anything else.
    bool Validate() override;
    void FillCouponTypes() override;
    int DefaultCouponType() const override;
};

class TFormReportDetailsBase16 : public TFormReportDetailsBase15
{
    Q_OBJECT
    Q_CLASSINFO("Revision",
                "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase16(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void FillCouponTypes() override;
    int DefaultCouponType() const override;
};

class TFormReportDetailsBase6 : public TFormReportDetailsBase5
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase6(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase6() override;

    void Localize() override;
    void FillCouponTypes() override;

    // The carrier chooser of the coupon column.
    void couponButtonClicked(int column);
    // The text list "SCS_TYPE_OF_SERVICE" of the sale's airline into the type of service.
    void edTypeServiceButtonClick();

    TbrxDBEditLabeled *edSumInWorld;
    TbrxDBEditLabeled *edIssuedInConWith;
    TbrxDBButtonEditLabeled *edTypeService;
    // "Продажа" of the refund; hidden in the sales.
    QPushButton *btnSale;
};

// The MCO in its English form ("MISCELLANEOUS CHARGES ORDER"), without fare calculation, joined
// blank, tour code, ROE and NUC.
class TFormReportDetailsBaseMCO : public TFormReportDetailsBase6
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseMCO(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    void FormShow() override;
};

class TFormReportDetailsBase7 : public TFormReportDetailsBase6
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase7(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void FillCouponTypes() override;
    int DefaultCouponType() const override;
};

// The seven dialogs in the registry of dialog forms under their descriptions, and out again.
void RegisterReportDetailsBagMcoForms();
void UnregisterReportDetailsBagMcoForms();
