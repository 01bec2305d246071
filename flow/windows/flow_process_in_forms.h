// The administrator's windows of business processes: the process list, the process dialog and
// the frames of its pages, one per kind of procedure row.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_ids.h>

#include <QHash>
#include <QVariant>

#include <functional>

class QCheckBox;
class QGroupBox;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBCheckEdit;
class TbrxDBEdit;
class TPDList;
class TpdProcessIn;
class TpdProcessOut;
class TpdTree;

// The file dialogs of the process windows: an open (save false) or save dialog in the folder
// with the filter and default extension; the chosen path, empty when cancelled. Tests replace
// it; by default the platform's file dialog.
using TProcessFileDialog = std::function<QString(QWidget *parent, bool save, const QString &folder,
                                                 const QString &filter, const QString &defaultExtension)>;
TProcessFileDialog &ProcessFileDialog();

// The folder of a page's file dialog: the reports folder with a trailing separator, then the
// sub-folder. With create the missing folders are made; one that cannot be made fails with
// "Невозможно создать директорию <path>".
QString ProcessDialogFolder(TDMSession *session, const QString &subFolder, bool create);

// "Бизнес процессы", book 1021: insert, edit and copy open TFormFlowProcessInDlg in the list's
// transaction, the view action the current process in view mode.
class TFormProcessIn : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1021")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdProcessIn")
    Q_CLASSINFO("PDListClass", "TpdProcessInList")
public:
    Q_INVOKABLE explicit TFormProcessIn(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The dialog the list opens; a derived list (the finance module's) sets its own.
    TFormClass DialogClass;

    // The choice of the process a new document enters (see the free SelectProcess).
    static bool SelectProcess(TFormClass formClass, TObjectID &processId, const QVariant &listParam, int listType,
                              TDMSession *session, TpdTree *node, const QString &condition);

    // List types 1 and 13 to 20 (the processes of the list parameter); others the default list.
    void CreateListByType() override;
    // The Enter walk also stops on columns bound to no field.
    bool AllowNonTabFocus() override { return true; }

    void InsertProcess();
    void EditProcess();
    void CopyProcess();
    void ViewProcess();
    // "Удалить все": every process of the list after "Удалить все бизнес-процессы?"; the list
    // is saved and refreshed whatever the answer.
    void DeleteAllExecute();
    // "Экспортировать в файл" and "Импортировать из файла".
    void ExportToFileExecute();
    void ImportFromFileExecute();

private:
    void runDialog(int operation);
};

// One page of the process dialog: the rows of one kind of one process. A new row belongs to the
// process and is stored at once (kind 0 until its procedure is chosen); the procedure button
// chooses from the registered procedures (book 6102) with [kind, class of the process].
class TFrameFlowProc : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowProc(QWidget *owner = nullptr, const QString &name = QString());

    // The caption of the procedure column.
    void SetProcCaption(const QString &caption);
    // Binds the frame to the list of the process (not owned) and gives it the process and kind.
    void SetProcess(TpdProcessIn *process, TPDList *list, int kind);
    TpdProcessIn *Process() const { return m_process; }
    int Kind() const { return m_kind; }
    TpdProcessOut *CurrentRow() const;
    // The procedure of the current row chosen from book 6102.
    void ChooseProcedure();
    // The pick list of the check kinds in the "Тип" column (check and update pages).
    void FillCheckKinds();
    // The SQL file of the "Файл" column (check and update pages), in "SQL" of the reports folder.
    void ChooseFileName();

    // Set when the frame stored or removed a row.
    std::function<void()> OnRowsChanged;

protected:
    // The fields of the grid that are property paths; the frame adds them to its dataset.
    QStringList PathFields;
    // Display labels of the dataset's fields, by field name.
    QHash<QString, QString> FieldLabels;
    // The dataset's fields once more, with the path fields added (after the list is bound).
    void openWithPathFields();
    // Marks the row changed, posts it and reopens the grid on it.
    void postRow(TpdProcessOut *row);
    // The file dialog of a file column in the sub-folder of the reports folder.
    void chooseFile(const QString &field, const QString &subFolder, bool create, const QString &filter,
                    const QString &extension);
    void newRowStored();
    virtual void columnButton(const QString &field);

    TpdProcessIn *m_process = nullptr;
    int m_kind = -1;
};

// The export page: the external address, the next process, the condition and its check row.
class TFrameFlowProcOut : public TFrameFlowProc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowProcOut(QWidget *owner = nullptr, const QString &name = QString());

    // The code of the next process, from book 6032 (field "Kod").
    void ChooseNextProcess();
    // The recipient address from book 1005 into PDAddressID.
    void ChooseAddress();
    // The check row of the same process from book 6110 ([process id, 9], key "ID").
    void ChooseCheckProc();
    // The SQL file of the condition in "DocReports".
    void ChooseFilePath();

protected:
    void columnButton(const QString &field) override;
};

// The check page: the SQL file in "SQL", the check kind, the error and quiet switches.
class TFrameFlowProcCheck : public TFrameFlowProc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowProcCheck(QWidget *owner = nullptr, const QString &name = QString());
};

// The update page: the SQL file in "SQL" and the check kind.
class TFrameFlowProcUpdate : public TFrameFlowProc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowProcUpdate(QWidget *owner = nullptr, const QString &name = QString());
};

// The print page: a registered report form (book 6111) or a user-defined report (book 6114,
// stored as "-" + its code, or "-" + its form name without code) and its template file.
class TFrameFlowReport : public TFrameFlowProc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowReport(QWidget *owner = nullptr, const QString &name = QString());

    void ChooseReportForm();
    void ChooseReportDefinition();
    // The template file in "DocReports" (default extension "frf").
    void ChooseFilePath();
    // The filter of the template dialog ("*.frf|*.frf|*.fr3|*.fr3" in the process dialog).
    QString TemplateFilter;

protected:
    void columnButton(const QString &field) override;

private:
    void chosen(TpdProcessOut *row);
};

// The timer page: the scheduled procedures bound to the process (book 6112).
class TFrameFlowUpdate : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowUpdate(QWidget *owner = nullptr, const QString &name = QString());

    void SetProcess(TpdProcessIn *process);
    // The scheduled procedure of the current binding chosen from book 6112 (key "ID").
    void ChooseUpdate();
    std::function<void()> OnRowsChanged;

private:
    void reopen();
    TpdProcessIn *m_process = nullptr;
};

// "Бизнес операция": the process row in the group "Общее" and its rows on seven pages.
class TFormFlowProcessInDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdProcessIn")
public:
    Q_INVOKABLE explicit TFormFlowProcessInDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdProcessIn *Process() const;

    void LoadDetails() override;
    // "Такой код уже существует." when another process has the code (any letter case).
    bool Validate() override;
    // The copy back, then the caller's process is stored.
    bool ApplyChanges() override;
    // A row stored on a page counts as a change of the process.
    bool IsModified() override;

    // The choosers of the group.
    void ChooseTree();
    // The clearing keystroke of the tree edit: TreeID 0, the derived fields stay.
    void ClearTree();
    void ChooseTask();
    void ChooseType();
    void ChooseSequence();
    // "Не заполнен узел дерева.", "Форма <name>не найдена", then book 6101.
    void ChoosePDClass();
    // "Не заполнен PD - класс.", then book 6103.
    void ChooseForm();
    void ChooseProcCreate();
    void ChooseProcImport();

    QGroupBox *gbMain;
    TbrxDBEdit *edKod;
    TbrxDBEdit *edName;
    TbrxDBButtonEdit *edpTree = nullptr;
    TbrxDBButtonEdit *edpTaskName;
    TbrxDBButtonEdit *edpType;
    TbrxDBButtonEdit *edpSequence;
    TbrxDBButtonEdit *edpPD;
    TbrxDBButtonEdit *edpForm;
    TbrxDBCheckEdit *cbIsLoged;
    TbrxDBCheckEdit *cbNotClose;
    TbrxDBCheckEdit *edIsMarkDelete;
    TbrxDBCheckEdit *edIsAuto;
    TbrxDBButtonEdit *edpProcCreate;
    TbrxDBButtonEdit *edpProcImport;
    QTabWidget *pcProc;
    TFrameFlowProc *frOpen;
    TFrameFlowProc *frClose;
    TFrameFlowProcOut *frExport;
    TFrameFlowProcCheck *frCheck;
    TFrameFlowReport *frPrint;
    TFrameFlowUpdate *frTimer;
    TFrameFlowProcUpdate *frUpdate;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Writes the value into the field of the head record and shows the record again.
    void setHeadField(const QString &field, const QVariant &value);
    void chooseInto(int book, const QString &idField);
    void chooseProcName(int kind, const QString &field);
    bool m_rowsChanged = false;
};

// Registers the process list (without caption; it leaves the registry when the program ends).
void RegisterFlowProcessInForms();
