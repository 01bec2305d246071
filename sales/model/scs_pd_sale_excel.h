// Ticket rows of a spreadsheet: one row is one ticket, every cell a text that the row's setters
// turn at once into the fields, coupons, taxes and payments of a sale the row owns; and the
// rows of a spreadsheet of internet sales, which only carry a booking reference and a referrer.
// Both are filled by the generic spreadsheet import (TpdExcelImport::ImportFromExcel).
#pragma once

#include <sales/model/scs_ticket_lookups.h>

#include <core/model/fw.h>

#include <QObject>
#include <QStringList>

class TPDList;
class TpdSale;
class TpdSaleDetail;
class TpdScsServiceList;
class TpdScsTypebsoNum;
class TpdScsTypebsoNumList;

// Items of a cell text split at the delimiter: blanks split as well and are dropped around
// items, a part in double quotes is one item (a doubled quote stands for one), and a delimiter
// at the very end gives a last empty item. An empty text has no items.
QStringList ScsSplitItems(const QString &text, QChar delimiter);
// A number of a cell, written with "." whatever the program's decimal separator; a text that is
// not a number reads as 0.
double ScsCellNumber(const QString &text);

// What the starting dialog gives the spreadsheet import: the function with which the user picks
// or adds a reference row that a code does not name.
class TChooseObject : public QObject
{
    Q_OBJECT
public:
    explicit TChooseObject(TScsChooseFunction choose = {}, QObject *parent = nullptr)
        : QObject(parent), Choose(std::move(choose))
    {
    }
    TScsChooseFunction Choose;
};

// One spreadsheet row of a ticket. The row is never stored: saving it saves its sale. Its
// properties keep nothing (a text reads empty, a number 0); the order in which the import sets
// them matters: a negative fare before the route makes refund coupons, the route comes before
// the per-coupon values. Before anything is looked up, a cell is refused (EFWError "Поле <name>:
// значение "<at most 100 characters>" <reason>") when its text is longer than its column, its
// number is not finite or past what the column holds, a currency code is no three letters or
// is not found, a route makes more coupons than the blank type holds (16 when it gives none),
// or a row has more than 30 taxes or 10 payments.
class TpdSaleExcel : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Билет для загрузки из Excel")
    Q_PROPERTY(QString KodAvia READ none WRITE SetKodAvia)
    Q_PROPERTY(double Num READ zero WRITE SetNum)
    Q_PROPERTY(QString SabreNum READ none WRITE SetSabreNum)
    Q_PROPERTY(QString CurFare READ none WRITE SetCurFare)
    Q_PROPERTY(QString CurFareDecl READ none WRITE SetCurFareDecl)
    Q_PROPERTY(QString Dat READ none WRITE SetDat)
    Q_PROPERTY(TObjectID ReportID READ noId WRITE SetReportID)
    Q_PROPERTY(QString Route READ none WRITE SetRoute)
    Q_PROPERTY(QString FareBasisCode READ none WRITE SetFareBasisCode)
    Q_PROPERTY(QString DetailDat READ none WRITE SetDetailDat)
    Q_PROPERTY(QString Class1 READ none WRITE SetClass1)
    Q_PROPERTY(QString PSumFare READ none WRITE SetPSumFare)
    Q_PROPERTY(QString PSumFareDecl READ none WRITE SetPSumFareDecl)
    Q_PROPERTY(QString PSumTax READ none WRITE SetPSumTax)
    Q_PROPERTY(QString Tax READ none WRITE SetTax)
    Q_PROPERTY(QString PSumTotal READ none WRITE SetPSumTotal)
    Q_PROPERTY(QString PSumCom READ none WRITE SetPSumCom)
    Q_PROPERTY(QString Com READ none WRITE SetCom)
    Q_PROPERTY(QString Tax4 READ none WRITE SetTax4)
    Q_PROPERTY(QString Pay READ none WRITE SetPay)
    Q_PROPERTY(QString MainNum READ none WRITE SetMainNum)
    Q_PROPERTY(QString FioPass READ none WRITE SetFioPass)
    Q_PROPERTY(QString ExcessWeight READ none WRITE SetExcessWeight)
    Q_PROPERTY(QString ExcessPiece READ none WRITE SetExcessPiece)
    Q_PROPERTY(QString NumFlight READ none WRITE SetNumFlight)
    Q_PROPERTY(QString Carrier READ none WRITE SetCarrier)
public:
    Q_INVOKABLE explicit TpdSaleExcel(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The row's sale, created on first use.
    TpdSale *Sale();

    void SetKodAvia(const QString &text);
    // The blank number, and its check digit.
    void SetNum(double num);
    // The ticket number, and its check digit.
    void SetSabreNum(const QString &text);
    // The payment currency by code; also the fare currency while that is not set.
    void SetCurFare(const QString &text);
    void SetCurFareDecl(const QString &text);
    // An empty text leaves the date; a text that is no date fails.
    void SetDat(const QString &text);
    void SetReportID(TObjectID id);
    // "VOID" (any case) makes an annulment; else the coupons of the route: words at blanks,
    // airport codes at "-", one empty coupon between two words.
    void SetRoute(const QString &text);
    // Per coupon, items at "-" ("_" leaves its coupon); one item serves every coupon. An empty
    // text leaves the coupons.
    void SetFareBasisCode(const QString &text);
    void SetDetailDat(const QString &text);
    void SetClass1(const QString &text);
    // A negative fare makes a refund; the fare is kept without its sign.
    void SetPSumFare(const QString &text);
    void SetPSumFareDecl(const QString &text);
    void SetPSumTax(const QString &text);
    // Items "sum(code)" at ","; "sum()" is a tax without type.
    void SetTax(const QString &text);
    void SetPSumTotal(const QString &text);
    // The commission sum as written, and the percent it makes of the fare.
    void SetPSumCom(const QString &text);
    // The percent (above 100 refused), and the commission sum it makes of the fare.
    void SetCom(const QString &text);
    void SetTax4(const QString &text);
    // Items "code(sum)" at ",", in the payment currency.
    void SetPay(const QString &text);
    // The blank number of the main sale, which becomes a conjunction main sale.
    void SetMainNum(const QString &text);
    void SetFioPass(const QString &text);
    void SetExcessWeight(const QString &text);
    void SetExcessPiece(const QString &text);
    // Flight numbers, one per coupon, stored without the coupon's flight lookup.
    void SetNumFlight(const QString &text);
    void SetCarrier(const QString &text);

    // The chooser's function goes to every reference lookup of the row.
    void AssignChooser(QObject *chooser);
    // Completes the sale once every cell is set: operation, blank type, status, business
    // process, total, coupons up to the blank type's count, change log, fare level.
    void AfterImport(int flag);

    // The import's hooks: the chooser before the cells, the completion after them.
    void BeforeImport(QObject *chooser) override { AssignChooser(chooser); }
    void AfterHook1() override { AfterImport(0); }
    // Saves the sale.
    void Save() override;
    // A row the import drops takes its stored sale with it.
    void Delete() override;
    // The flag goes on to the sale.
    void SetModified(bool value) override;

private:
    QString none() const { return QString(); }
    double zero() const { return 0; }
    TObjectID noId() const { return TObjectID(); }
    void setOperation(int code);
    TpdSaleDetail *addCoupon();
    // Gives item i of the text to coupon i (see SetFareBasisCode); with exact one item per
    // coupon is required. True when one item served every coupon.
    // Every item is checked by `check` before the first coupon changes.
    bool forCoupons(const QString &text, const QString &mismatch, bool exact,
                    const std::function<void(TpdSaleDetail *coupon, const QString &item, bool shared)> &apply,
                    const std::function<void(const QString &item)> &check);
    // The "(" pairs of the items of a tax or payment text; fails with the message and the text,
    // and refuses more than `most` items.
    static QList<QStringList> pairs(const char *field, const QString &text, const QString &failure, int most);
    // The currency of a code cell: three letters, found in the book; refused otherwise.
    TObjectID currency(const char *field, const QString &text);
    // The first number prefix of the book that the number starts with, or nil.
    TpdScsTypebsoNum *prefixOf(const QString &number);
    // The coupons a route may make: the count of the blank type known so far (by the sale's
    // blank type or its ticket number), else 16.
    int couponLimit();
    TpdScsTypebsoNumList *prefixes();
    TpdScsServiceList *services();

    TpdSale *m_sale = nullptr;
    TScsChooseFunction m_choose;
    TpdScsTypebsoNumList *m_prefixes = nullptr;
    TpdScsServiceList *m_services = nullptr;
    // Set while the sale is made, so that its first modification is not passed back to it.
    bool m_makingSale = false;
};

// One row of a spreadsheet of internet sales. Never stored.
class TpdScsSaleExcelWeb : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Билеты-web для загрузки информации из Excel")
    Q_PROPERTY(QString ReferrerID READ ReferrerID WRITE SetReferrerID)
    Q_PROPERTY(QString PNR READ PNR WRITE SetPNR)
public:
    Q_INVOKABLE explicit TpdScsSaleExcelWeb(TFWObject *owner = nullptr) : TPDObject(owner) { }

    QString ReferrerID() const { return m_referrerId; }
    void SetReferrerID(const QString &v) { SetStringField(m_referrerId, v); }
    QString PNR() const { return m_pnr; }
    void SetPNR(const QString &v) { SetStringField(m_pnr, v); }

    void Save() override { }
    void Delete() override { }

private:
    QString m_referrerId;
    QString m_pnr;
};

// For every TpdScsSaleExcelWeb row of the list: the internet sales of its PNR in the
// sub-division (named query "GetWebSalesByPnr") take its ReferrerID into Info1 and are saved.
// The result has a line "PNR <pnr> ReferrerID <referrer>" per row, each followed by the ticket
// numbers of the sales changed, one a line; `changed` (when given) gets the number of sales
// changed. Nothing is committed here.
QString ScsApplyWebReferrers(TDMSession *session, TObjectID pdrId, TPDList *rows, int *changed = nullptr);
