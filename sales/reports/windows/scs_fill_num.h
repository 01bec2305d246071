// The blank-number entry dialog "Ввод номера бланка": the operation, date, blank and ticket numbers
// with their check digits, airline code and blank type of a new sale, checked and prepared (coupons,
// business process, the copy of a refunded ticket) before the sale's own dialog opens.
#pragma once

#include <forms/base/params_edit.h>
#include <forms/lists/dlg_base_details.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_types.h>

#include <QVariantList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TbrxDBButtonEditLabeled;
class TbrxDBCheckEdit;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBMaskEditLabeled;
class TDMSession;
class TpdSale;

// What the dialog is opened with: the sale (PDObject), the edit mode and the session of the base,
// and the values the sale takes.
struct TFillNumParams : public TParamsEdit
{
    TFillNumParams() { PassFlag = 0; }

    // The airline code given to the sale.
    QString KodAvia;
    // The navigation-tree node of the sales.
    int TreeNum = 10101;
    // The agent organisation given to the sale.
    TObjectID OrgID;
    // The report the sale is put into.
    TObjectID ReportID;
    // The sale the new one is copied from (none when none).
    TObjectID RelatedSaleID;
    // The fill mode: 0 a new blank, 1 a conjunction blank, 2 the next blank from a ticket dialog,
    // 3 a copy.
    int Kind = 2;
    // 1 from a cashier report or the ticket office's list: the date is read-only.
    int IsKassir = 0;
    // The date given to the sale.
    TDateTime SaleDate;
    // The e-ticket flag given to the sale.
    int ETicket = 0;
    // Carried unchanged into the base parameters' tag.
    int PassFlag = 0;

    // The nine opening values, in this order: KodAvia, TreeNum, OrgID, ReportID, RelatedSaleID,
    // Kind, IsKassir, SaleDate, ETicket; and back.
    QVariantList OpeningValues() const;
    void SetOpeningValues(const QVariantList &values);
};

class TFormFillNum : public TdlgBaseDetailsDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormFillNum(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFillNum() override;

    // Opens the dialog over the parameters' sale through the edit-dialog framework: 1 on OK (the
    // caller's sale holds the prepared sale), 2 on cancel, 9 when the dialog marked the parameters
    // cancelled, 2 without a sale.
    static int ExecuteFillNum(TFillNumParams &params);

    // The opening values as the dialog read them (with the session, sale and mode of its base).
    const TFillNumParams &Params() const { return m_fill; }
    TpdSale *Sale() const;
    // The blank-check result: -20000 not checked yet, -10000 without a blank number, else 0.
    int BlankCheckResult() const { return m_blankCheck; }

    QLineEdit *KodAviaEdit() const;
    QLineEdit *NumEdit() const;
    QLineEdit *ChEdit() const;
    QPushButton *OkButton() const { return btnOk(); }
    QPushButton *CancelButton() const { return btnCancel(); }

    void LoadDetails() override;
    bool IsModified() override;
    bool Validate() override;
    bool ApplyChanges() override;
    void Localize() override;

    // The blank check: the check digit of airline 628, the organisation from the report, the
    // result kept; from the group "Бланк" also the focus and the blank-type edit's lock.
    void CheckBlank(bool fromGroup);

    QGroupBox *gbTypeOperation = nullptr;
    QComboBox *cbTypeOperation = nullptr;
    QGroupBox *gbOper = nullptr;
    TbrxDBDateEditLabeled *edDate = nullptr;
    QGroupBox *gbSabre = nullptr;
    TbrxDBMaskEditLabeled *edSabreNum = nullptr;
    TbrxDBMaskEditLabeled *edSabreCh = nullptr;
    TbrxDBEditLabeled *edCpn = nullptr;
    TbrxDBButtonEditLabeled *edKodAvia = nullptr;
    TbrxDBCheckEdit *cbAlien = nullptr;
    QCheckBox *cbEticket = nullptr;
    QGroupBox *grNum = nullptr;
    TbrxDBMaskEditLabeled *edNum = nullptr;
    TbrxDBMaskEditLabeled *edCh = nullptr;
    QGroupBox *grBsoType = nullptr;
    TbrxDBButtonEditLabeled *edpBsoType = nullptr;

protected:
    void FormShow() override;
    // Cancel closes without the save question: the caller rolls the new sale back.
    bool FormCloseQuery(int &result) override;

private:
    void buildControls();
    void setBsoTypeLocked(bool locked);
    void edNumExit();
    void edSabreChExit();
    void gbSabreExit();
    void cbAlienClick();
    void cbEticketClick();
    void edKodAviaButtonClick();
    void edpBsoTypeButtonClick();
    void cbTypeOperationChange(int index);
    // Step 7 of OK for a new blank or a copy: false keeps the dialog open.
    bool runSaleDialog();
    void refreshHead();

    TFillNumParams m_fill;
    int m_blankCheck = -20000;
    TObjectID m_bsoTypeAtOpening;
};

// The refund preparation of a new sale (operation "Refund-возврат"): the refunded ticket found by
// the blank number and airline code is copied into the sale with its coupons turned into refund
// coupons; without one the sale is emptied and gets one refund coupon per coupon of its blank type.
// Runs in a savepoint: a refusal ("Нет соответствующего типа купонов в возвратных билетах.")
// leaves the database as it was.
void PrepareScsRefund(TpdSale *sale, TObjectID reportId, TDateTime date);
