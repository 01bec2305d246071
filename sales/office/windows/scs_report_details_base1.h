// The ticket dialog base: the header of one ticket sale (date, operation, airline code, ticket
// and blank numbers with their check digits, blank type, register, payment currency, validator,
// cashier, remark) and the commands that follow the sale through the ticket office: the next
// blank from this one, the fiscal check and its copy, the hand-over for payment. The dialogs of
// every blank kind derive from it; it is also the registered dialog of annulments.
#pragma once

#include <forms/lists/dlg_base_details.h>

#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class TbrxDBButtonEditLabeled;
class TbrxDBCheckEdit;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBMaskEditLabeled;
class TpdSale;

class TFormReportDetailsBase1 : public TFormBaseGridDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSale")
public:
    Q_INVOKABLE explicit TFormReportDetailsBase1(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBase1() override;

    // The caption suffix of a ticket status (0 to 6), Russian or, with the English locale, the
    // program resource that the language file may replace.
    static QString StatusSuffix(int status);

    TpdSale *Sale() const;

    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;
    void Localize() override;
    // Places the remark group: beside the blank number for a paper ticket, over the whole row for
    // an e-ticket (whose blank-number group is hidden).
    virtual void LayoutRemark();
    // Visibility and state of "Опл.", "Чек" and "Копия" from the settings and the sale.
    void UpdatePayButtons();

    // --- handlers --------------------------------------------------------------------------
    void btnNewClick();
    void btnPrintChkClick();
    void btnChkCopyClick();
    void btOplClick();
    void cbEticketClick();
    void grNumExit();
    void gbSabreExit();
    void edNumExit();
    void edChExit();
    void edSabreNumExit();
    void edKodAviaButtonClick();
    void edKodAviaExit();
    void grValidatorExit();
    void edpValidatorExit();
    void edpValidatorChange();
    void edpValidatorButtonClick();
    void edRemButtonClick();

    // --- controls --------------------------------------------------------------------------
    TbrxDBEditLabeled *edOper;
    TbrxDBDateEditLabeled *edDate;
    TbrxDBEditLabeled *edCpn;
    TbrxDBButtonEditLabeled *edKodAvia;
    QGroupBox *grNum;
    TbrxDBMaskEditLabeled *edSabreNum;
    TbrxDBMaskEditLabeled *edSabreCH;
    QGroupBox *grBsoType;
    TbrxDBEditLabeled *edpBsoType;
    QCheckBox *cbEticket;
    TbrxDBCheckEdit *ceAlien;
    QGroupBox *grReestr;
    TbrxDBButtonEditLabeled *edpReestr;
    QGroupBox *grCurrency;
    TbrxDBButtonEditLabeled *edpCurrency;
    QGroupBox *grValidator;
    TbrxDBButtonEditLabeled *edpValidator;
    QGroupBox *grOrg;
    TbrxDBButtonEditLabeled *edpOrg;
    QGroupBox *grKassir;
    TbrxDBButtonEditLabeled *edpKassir;
    QGroupBox *gbSabre;
    TbrxDBMaskEditLabeled *edNum;
    TbrxDBMaskEditLabeled *edCh;
    QGroupBox *grRem;
    TbrxDBButtonEditLabeled *edRem;
    QPushButton *btnNew;
    QPushButton *btnChkCopy;
    QPushButton *btnPrintChk;
    QPushButton *btOpl;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    // The operation code of the sale (1 sale, 2 refund, 3 annulment, 4 addition).
    int OperationCode() const;
    // The blank type, neutral flag and airline code from the ticket number, and the blank-type
    // message when the blank number does not fit it.
    void detectFromTicketNumber();
    void checkBlankNumbers();
    void reloadHead();
    // The base caption (the operation and the status) without the suffixes added later.
    QString m_baseCaption;
    // The handler runs after the edit's own exit step (which writes its value), or when the focus
    // leaves the area for a control outside it.
    static void OnEditExit(QWidget *edit, std::function<void()> handler);
    static void OnAreaExit(QWidget *area, std::function<void()> handler);
    // Whether the captions are English, and the English caption of a resource entry: the
    // language file's text when it gives one.
    static bool IsEnglish();
    static QString ResourceText(const char *name, const char *builtIn);
    // A text of the list (book 1000) for the sale's airline code or for no airline; false when
    // none was chosen.
    bool PickAirlineText(const QString &list, const QString &caption, QString &text);

private:
    void buildHead();
    void buildButtons();
};
