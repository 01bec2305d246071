// "Передаточная опись чеков": the lists of agent-invoice payments of one currency and pay type
// handed over to the bank, their dialog that gathers and releases the payment lines, the variant
// "Финансовый отчет" that enters payments directly, and the printed list.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_lists.h>
#include <reports/windows/form_base_report.h>

#include <core/base/fw_ids.h>

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class TPDList;
class TPDListDataset;
class TbrxDBButtonEditLabeled;
class TpdScsAgentSpAccountLineOplata;
class TpdScsAgentSpListCheck;

// The lists of the node's processes.
class TFormScsAgentSpListCheck : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10203")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpListCheck")
    Q_CLASSINFO("PDListClass", "TpdScsAgentSpListCheckList")
public:
    Q_INVOKABLE explicit TFormScsAgentSpListCheck(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// A list's head ("Вал.", "Тип оплаты", "Банк") over its payment lines. The lines are payments of
// agent invoices that the list names without owning them: gathering a line gives it the list's
// id and date, releasing it takes them away; neither deletes a payment. Gathering and releasing
// move every line or none.
class TFormScsAgentSpListCheckDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpListCheck")
public:
    // The payment lines' list (book 10202) and its list type of the lines a list can take.
    static constexpr int PaymentLinesBook = 10202;
    static constexpr int PaymentLinesListType = 1;

    Q_INVOKABLE explicit TFormScsAgentSpListCheckDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdScsAgentSpListCheck *List() const;
    TpdScsAgentSpAccountLineOplata *CurrentLine() const;

    // A new list: the national currency and the bank of the latest other list.
    void LoadDetails() override;
    // Psum, Kol and every line's NumDoc and DatDoc from the list, then the save, in one step.
    bool ApplyChanges() override;

    // "Загрузить все": the payments of the list's currency and pay type up to its date that are
    // on no list.
    void LoadAllClick();
    // "Удалить все": every line released.
    void DeleteAllClick();
    // "Добавить списком": the payments chosen in the payment lines' list.
    void AddByListClick();
    // The current line released after the question "Удалить запис(и)ь?".
    void DeleteLineExecute();

    // The head's choosers: book 6009 into CurrencyId, 6037 into ScsTypePayID, 6001 into OrgId.
    void ChooseCurrency();
    void ChooseTypePay();
    void ChooseOrg();

    TbrxDBButtonEditLabeled *edpCurrency = nullptr;
    TbrxDBButtonEditLabeled *edpTypePay = nullptr;
    TbrxDBButtonEditLabeled *edpOrg = nullptr;
    QPushButton *btLoadAll = nullptr;
    QPushButton *btDeleteAll = nullptr;
    QAction *miAddByList = nullptr;

protected:
    // The first of the line columns this dialog adds (after the row numbers).
    int LineColumnsFrom = 0;
    // Gives the lines the list's id and date, saves them and moves them into the list's lines,
    // all or none; the grid reopens on the last one.
    void GatherLines(TPDList *taken);
    // Releases the lines (no list, no number, no date) and takes them out of the list's lines,
    // all or none.
    void ReleaseLines(const QList<TpdScsAgentSpAccountLineOplata *> &lines);
    bool Editable() const;

private:
    void buildLineColumns();
    void chooseIntoHead(int book, const QString &idField, const QString &keyField = QStringLiteral("ID"));
};

// "Финансовый отчет": the list's payment lines entered directly, each through the payment
// dialog; a new line is dated by the list and in its currency.
class TFormScsAgentSpListPayDlg : public TFormScsAgentSpListCheckDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpListCheck")
public:
    Q_INVOKABLE explicit TFormScsAgentSpListPayDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // A payment line of the list saved, then edited in the payment dialog; cancelled, it goes.
    // Nothing without a payment dialog.
    void InsertLineExecute();

    // The payment dialog of a payment line in insert mode; true on OK. The payments of the agent
    // invoices set it at start-up.
    static std::function<bool(QWidget *owner, TpdScsAgentSpAccountLineOplata *line)> &PaymentDialog();

private:
    // The line columns of the financial report in place of the list's.
    void buildPayColumns();
};

// The printed list: the list whose id is the report's parameter, with its payment lines as the
// detail dataset "Lines" of the master dataset "DataSet".
class TFormScsAgentRepSpCheckList : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10207")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAgentSpListCheck")
    Q_CLASSINFO("PDListClass", "TpdScsAgentSpListCheckList")
public:
    Q_INVOKABLE explicit TFormScsAgentRepSpCheckList(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsAgentRepSpCheckList() override;

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    // The master dataset also gives the currency code and the bank's name and mail address.
    void BuildData() override;
    TPDListDataset *LinesDataset() const;

private:
    std::unique_ptr<TPDListDataset> m_linesDataset;
};

void RegisterScsAgentSpListCheckForms();
void UnregisterScsAgentSpListCheckForms();
