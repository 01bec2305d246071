// The payment dialog "Платеж" of a payment line and the payment lists "Список платежей" of a
// proforma and of an agent invoice.
#pragma once

#include <forms/base/form_base_db.h>

#include <memory>

class QComboBox;
class QWidget;
class TbrxDBButtonEdit;
class TbrxDBCurrencyEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TFrameBaseGrid;
class TpdScsAgentSpAccountLineOplata;
class TpdScsAgentSpAccountLineOplataList;

// "Платеж": one payment line. The fields follow the pay type's code; OK checks the payment date
// and confirms the line (posted to the cashier's report when it pays an invoice) in one
// savepoint, so that a failure leaves the line and its cashier sale as they were.
class TFormScsSpAccountDlgAgentDlgDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpAccountLineOplata")
public:
    // The navigation-tree numbers of the pay types (by short code), the organisations and the
    // currencies.
    static constexpr int PayTypeBook = 60037;
    static constexpr int OrgBook = 6001;
    static constexpr int CurrencyBook = 6009;

    Q_INVOKABLE explicit TFormScsSpAccountDlgAgentDlgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdScsAgentSpAccountLineOplata *Line() const;
    // The pay type's code of the working copy, trimmed and upper-cased.
    QString PayTypeCode() const;
    // Hides every optional row, then shows the rows of the code; an empty payer organisation
    // of an invoice's line becomes the invoice's.
    void ApplyPayTypeFields();
    // The object names of the edits shown now, in layout order.
    QStringList ShownFields() const;

    void LoadDetails() override;
    // A new line counts as changed: OK confirms what was proposed.
    bool IsModified() override;
    bool Validate() override;
    bool ApplyChanges() override;

    // A typed pay-type code, currency code or organisation name.
    void TypePayTyped();
    void CurrencyTyped();
    void OrgTyped();

    TbrxDBButtonEdit *edTypePay;
    TbrxDBEdit *edTypePayName;
    TbrxDBEdit *edCurFare;
    TbrxDBButtonEdit *edCurrency;
    TbrxDBCurrencyEdit *edPsum;
    TbrxDBCurrencyEdit *edPsumCurrOpl;
    TbrxDBCurrencyEdit *edKurs;
    TbrxDBEdit *edAddNum;
    TbrxDBButtonEdit *edOrg;
    TbrxDBEdit *edBankDoc;
    TbrxDBDateEdit *edAddDat;
    TbrxDBEdit *edNumDoc;
    QComboBox *cbPayer;

protected:
    void FormShow() override;

private:
    QWidget *addRow(const QString &caption, QWidget *edit, bool optional);
    void showRow(QWidget *edit, bool on);
    void refreshHead();
    QList<QWidget *> m_rows;
};

// "Список платежей": the payment lines of a proforma. Insert, edit (also double click and
// Enter) and delete act on one line through "Платеж".
class TFormScsSpAccountDlgAgentDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpProforma")
public:
    Q_INVOKABLE explicit TFormScsSpAccountDlgAgentDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpAccountDlgAgentDlg() override;

    TFrameBaseGrid *Frame() const { return m_frame; }
    TpdScsAgentSpAccountLineOplataList *PaymentLines() const { return m_lines.get(); }
    TpdScsAgentSpAccountLineOplata *CurrentLine() const;

    void LoadDetails() override;
    // Nothing to write but the owner document's paid sums, which the lines keep up to date.
    bool IsModified() override { return true; }

    // The new line is saved, "Платеж" opens in insert mode; OK keeps it, cancel takes it out.
    void InsertLine();
    void EditLine();
    // After the standard question the line leaves with its cashier sale.
    void DeleteLine();
    // The lines read again, the owner document reloaded and marked modified, the row of the id.
    void ReloadLines(TObjectID locateId, bool reloadOwner = true);

protected:
    // The lines of the owner document and the proposed values of a new one.
    virtual TpdScsAgentSpAccountLineOplataList *ReadLines();
    virtual void ProposeLine(TpdScsAgentSpAccountLineOplata *line);

private:
    TFrameBaseGrid *m_frame = nullptr;
    std::unique_ptr<TpdScsAgentSpAccountLineOplataList> m_lines;
};

// The payment lines of an agent invoice.
class TFormScsSpAccountDlgAgentAccountDlg : public TFormScsSpAccountDlgAgentDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountAgent")
public:
    Q_INVOKABLE explicit TFormScsSpAccountDlgAgentAccountDlg(QWidget *owner = nullptr,
                                                              const QString &keySuffix = QString());

protected:
    TpdScsAgentSpAccountLineOplataList *ReadLines() override;
    void ProposeLine(TpdScsAgentSpAccountLineOplata *line) override;
};
