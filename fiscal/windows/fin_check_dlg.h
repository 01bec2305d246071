// "Квитанция на оплату": the full dialog of a payment check with its lines, its operation type,
// payment kind and payment currency, and the commands that print the receipt or its copy.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <functional>

class QComboBox;
class QLabel;
class TbrxButtonEdit;
class QLineEdit;
class QPushButton;
class TpdFinCheck;
class TPDList;

class TFormFinCheckDlg : public TFormFlowDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
public:
    Q_INVOKABLE explicit TFormFinCheckDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    // The organisation, client, client-name and employee fields stay editable in a read-only
    // dialog.
    bool KeepEditable(const QString &controlName) override;
    // A new line takes the check's date.
    void InitNewLine(TPDObject *line) override;

    // The operation type chosen (a row of the generic reference book), then the rule of leaving
    // its field: the types of the settings FIN_CHECK_REF_TYPE, FIN_CHECK_SALE_TYPE,
    // FIN_CHECK_SALE_TOUR_PROC and FIN_CHECK_REF_TOUR_PROC are refused and cleared.
    void SetOperationType(TObjectID typeId);
    // The line's name from book 12014 (reasons).
    void ChooseLineName();
    // After the settlement currency, the payment currency or the cross rate was left: with a
    // cross rate other than on entry every line is computed again and saved.
    void RatesLeft();
    // The totals of the lines.
    void RecalcTotals();
    // A line needs the operation type ("Не указан тип операции!") and the currency ("Не указана
    // валюта!") of the check.
    void CheckLineAllowed();
    // Whether the line of the row pays a source document (non-zero SaleID): such lines are
    // neither deleted nor copied and their cells are skipped.
    bool RowTiedToSale(int row) const;
    // The organisation typed: looked up by its name ("CreateLikeName"); none gives "Организация
    // <text> не найдена", one is taken, several open book 6001 filtered by the text.
    void OrgTyped();
    // The organisation's buttons: 0 the chooser of book 6001, 1 its own dialog.
    void OrgButton(int button);
    // The client typed: looked up among the persons of the check's organisation by the name;
    // one is taken, several open book 6038 filtered by the text and the organisation.
    void ClientTyped();
    // The client's buttons: 0 the chooser of book 6038 filtered by the organisation, 1 its record.
    void ClientButton(int button);
    // The employee's button: the chooser of book 6039.
    void EmployeeButton();
    // "Пробить Чек" and "Копия Чека".
    void PrintCheck();
    void PrintCheckCopy();

    QLineEdit *OperationTypeEdit() const { return edFinCheckType; }
    QComboBox *PayKindCombo() const { return cbTypeOpl; }
    QLineEdit *PayCurrencyEdit() const { return edCurrencyPay; }
    QLabel *SumLabel() const { return edSum; }
    QLabel *SumPayLabel() const { return edSumPay; }
    QPushButton *CheckButton() const { return btCheck; }
    QPushButton *CheckCopyButton() const { return btCheckCopy; }
    TbrxButtonEdit *OrgEdit() const { return edOrg; }
    TbrxButtonEdit *ClientEdit() const { return edPeopleClient; }
    QLineEdit *ClientNameEdit() const { return edPeopleClientName; }
    TbrxButtonEdit *EmployeeEdit() const { return edEmployee; }

private:
    TpdFinCheck *check() const;
    void lockTypeWithLines();
    void showPersons();
    // A name typed into a head field: unchanged does nothing, empty clears the record; of the
    // records found one is taken, several are offered in the book, none keeps the current one
    // (with the message notFound when one is given).
    void takeTyped(const QString &typed, const QString &shown, TObjectID current, const std::function<TPDList *()> &find,
                   int book, const QVariant &listParam, int listType, const QString &notFound,
                   const std::function<void(TObjectID)> &set);
    TObjectID chosenFrom(int book, const QString &caption, const QVariant &listParam, int listType, TObjectID current);

    QLineEdit *edFinCheckType;
    QComboBox *cbTypeOpl;
    QLineEdit *edCurrencyPay;
    QLabel *edSum;
    QLabel *edSumPay;
    QPushButton *btCheck;
    QPushButton *btCheckCopy;
    TbrxButtonEdit *edOrg;
    TbrxButtonEdit *edPeopleClient;
    QLineEdit *edPeopleClientName;
    TbrxButtonEdit *edEmployee;
    double m_crossOnEntry = 0;
};
