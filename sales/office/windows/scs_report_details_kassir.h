// The cashier's own money operations in a cashier report: cash put into or taken out of the
// till, cash handed from one cashier to another, and money operations paid in cash, by card or
// against an invoice. Each is a cashier-side sale with a single payment line, edited here by its
// currency, sum, description and (in the person variants) a person, with the button that prints
// the operation's fiscal check and the one that prints its copy.
#pragma once

#include <forms/base/form_base_db.h>

#include <core/base/fw_ids.h>

class QLabel;
class QLineEdit;
class QPushButton;
class TbrxButtonEdit;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TpdSale;

// "Операции кассира": currency, sum, description, check number, "Чек" and "Копия"; the check
// is a cash deposit or withdrawal.
class TFormReportDetailsBaseKassir : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseKassir(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormReportDetailsBaseKassir() override;

    TpdSale *Document() const;

    // The short code of the payment line's pay type: "CA" here.
    virtual QString GetPayTypeCode();
    // The text appended to the check's remark: the name of the document's cashier here.
    virtual QString GetCheckRemark();

    void LoadDetails() override;
    bool ApplyChanges() override;
    void Localize() override;

    // --- handlers --------------------------------------------------------------------------
    void btnPrintChkClick();
    void btnChkCopyClick();
    void edpCurrencyExit();
    void edRemPay1ButtonClick();
    void edRemPay1Change();
    // The person variants' chooser of the employee reference book.
    void edMolPayButtonClick();

    // The person chosen or loaded (0 until then).
    TObjectID MolPayID() const { return m_molPayId; }

    // --- controls --------------------------------------------------------------------------
    TbrxDBButtonEditLabeled *edpCurrency;
    TbrxDBCurrencyEditLabeled *edPsumTotal;
    QLabel *lbRemPay1;
    TbrxButtonEdit *edRemPay1;
    QLabel *lbNumCheck;
    QLineEdit *edNumCheck;
    // The person edit of the variants that have one ("Кассир" or "МОЛ"); null otherwise.
    QLabel *lbMolPay = nullptr;
    TbrxButtonEdit *edMolPay = nullptr;
    QPushButton *btnPrintChk;
    QPushButton *btnChkCopy;

protected:
    bool FormCloseQuery(int &result) override;
    // Prints the check of the saved document.
    virtual void PrintCheck();
    // Adds the person edit under the caption; with setsRemark a chosen person's name also
    // becomes the document's remark.
    void addPerson(const QString &caption, bool setsRemark);
    bool hasPerson() const { return edMolPay != nullptr; }
    // The sum edit's display format and decimal places from the currency's digits.
    void formatSum();

private:
    void buildControls();
    // The currency and the sum read-only or editable.
    void lockSums(bool readOnly);

    TObjectID m_molPayId;
    bool m_personSetsRemark = false;
};

// "Операции кассира" with the person "Кассир": the remark takes the person's name and "Чек"
// requires the person.
class TFormReportDetailsBaseKassirMol : public TFormReportDetailsBaseKassir
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseKassirMol(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Прием/передача между кассирами": the person "МОЛ" is required on save, the description is
// hidden and nothing is appended to the check's remark.
class TFormReportDetailsBaseKassirMolPay : public TFormReportDetailsBaseKassir
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseKassirMolPay(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QString GetCheckRemark() override;
    bool ApplyChanges() override;
};

// "Денежные операции кассира": the pay type follows the document's process through the six
// FLOW_FR_MONEY_* settings, and the check is the sale check of the document in its cashier report.
class TFormReportDetailsBaseKassirMoney : public TFormReportDetailsBaseKassir
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseKassirMoney(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QString GetPayTypeCode() override;

protected:
    void PrintCheck() override;
};

// "Денежные операции кассира" with the person "Кассир" as in TFormReportDetailsBaseKassirMol.
class TFormReportDetailsBaseKassirMoneyMol : public TFormReportDetailsBaseKassirMoney
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormReportDetailsBaseKassirMoneyMol(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The five dialogs in the registry of dialog forms with their descriptions (each once), and out
// of it again.
void RegisterReportDetailsKassirForms();
void UnregisterReportDetailsKassirForms();
