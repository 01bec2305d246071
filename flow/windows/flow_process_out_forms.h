// The chooser of procedure rows of a business process ("Процедуры", book 6110).
#pragma once

#include <forms/lists/dlg_base_details.h>
#include <forms/lists/form_base_db_grid.h>

class QPushButton;

class TFormFlowProcessOut : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6110")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdProcessOut")
    Q_CLASSINFO("PDListClass", "TpdProcessOutList")
public:
    Q_INVOKABLE explicit TFormFlowProcessOut(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // List type 1: the rows of the process and kind of the list parameter [process id, kind],
    // switched-on rows only unless the user may administer them.
    void GetFilterStr(QString &text) override;
    void LoadList() override;
    // Delete switches the current row off after "Выключить процедуру?".
    void DisableExecute();
    // An administrator (member of "ADMINISTRATORS") or the tree administrator of the form's node.
    bool MayAdminister() const;

protected:
    void FormShow() override;

private:
    // While the list of list type 1 loads.
    bool m_byProcess = false;
};

// The export rows of a business process (book 6049, "Экспорт"): as a dialog on a process its
// export rows, with list type 1 the chooser of the export rows of the process in the parameter.
class TFormFlowProcessInOutDlg : public TFormBaseGridDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6049")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdProcessOut")
    Q_CLASSINFO("PDListClass", "TpdProcessOutList")
public:
    Q_INVOKABLE explicit TFormFlowProcessInOutDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void GetFilterStr(QString &text) override;
    void LoadList() override;
    QPushButton *btnExportAll() const { return m_exportAll; }
    // Selects every row and presses OK.
    void ExportAllExecute();
    // The procedure of the current row chosen from book 1003 (list type 3, [7, the process's
    // class]); without that node "Не могу найти справочник Процедуры и классы - 1003".
    void ChooseProcExport();
    // The address of the current row chosen from book 1005 into PDAddressID.
    void ChooseAddress();
    // The process the rows belong to: the parameter with list type 1, else the dialog's object.
    TObjectID ProcessId() const;
    // Saves the export list first (the edited row posted with its checks), then the dialog.
    bool ApplyChanges() override;
    // The revision text of the class chain with every "Revision:" and "$" removed (any case).
    static QString RevisionText();

protected:
    void FormShow() override;

private:
    void checkRowBeforePost();
    QPushButton *m_exportAll = nullptr;
    bool m_byProcess = false;
};

// Registers the windows of the procedure rows in the form registry.
void RegisterFlowProcessOutForms();
