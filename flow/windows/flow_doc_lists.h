// The generic document lists of the two grid families: status, process and state columns, close
// and reopen, the document operations, the filter by the tree node, printing, logs, the change of
// state and process, accounting entries and the administrator runs of procedures. The behaviour is
// written once (TFlowDocListCommands) and the families only bind it to their bases.
#pragma once

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_types.h>

#include <functional>
#include <memory>

class DataGrid;
class TProcOperationsDoc;
class TpdFlowDoc;

// The virtual operations of the full lists, with the values of the generic lists.
class IFlowDocList
{
public:
    virtual ~IFlowDocList() = default;
    // The extra value handed to the document dialog.
    virtual QVariant GetDialogValue() { return QVariant(); }
    // The current document; none on a quick list or an empty one.
    virtual TPDObject *GetCurrentObject() = 0;
    // The operations object of the family.
    virtual std::unique_ptr<TProcOperationsDoc> GetOperationsClass() = 0;
    virtual bool SkipCloseAfterSave() { return false; }
    // Older family only: a copy keeps its source's process without asking.
    virtual bool CopyKeepsProcess() { return false; }
    virtual bool AllowMultiPrint() { return false; }
    virtual int GetDialogTag() { return 0; }
    virtual TObjectID GetDefaultProcessID() { return TObjectID(); }
    virtual bool FilterByTreeProcess() { return true; }
};

// The one implementation of the document lists' commands over a list form of either family.
class TFlowDocListCommands
{
public:
    // newer: the cx family.
    TFlowDocListCommands(TFormBaseDBGrid *form, bool newer);
    ~TFlowDocListCommands();
    TFlowDocListCommands(const TFlowDocListCommands &) = delete;
    TFlowDocListCommands &operator=(const TFlowDocListCommands &) = delete;

    // The full list's commands on top of the base ones.
    void MakeFull(IFlowDocList *full);
    // The action or menu item of that name made here.
    QAction *Item(const QString &name) const;
    // The accountant's items shown, the administrator's log items hidden for others.
    void FormShow();
    void Localize();

    // --- base lists ------------------------------------------------------------------------
    void ActCloseDocExecute();
    void ActOpenDocExecute();
    void DeleteExecute();
    void pmRunWireClick();
    void pmDeleteWireClick();
    void pmShowWireClick();
    // The out-procedure kinds: 3 open, 0 export, 4 close.
    void RunProcedure(int kind);
    void RunExportProcedure(TpdFlowDoc *doc, TObjectID procOutId);
    // The distinct process ids of the selected documents (collected by the entries and the runs).
    QList<TObjectID> ProcessIds;

    // --- full lists -------------------------------------------------------------------------
    void RunOperation(int operation, bool noConfirm);
    void PrintDocuments(bool flag1, bool flag2, bool singleDoc);
    // The current document; "Данная операция не поддерживается на быстром списке" on a quick list.
    TpdFlowDoc *GetCurrentDoc();
    // The current row's document (none on a quick or empty list).
    TPDObject *CurrentObject();
    void DblClick();
    void brxSaveClick();
    void brxConditionClick();
    void ChangeProcessClick();
    void aProcessEditExecute();
    void btLogClick();
    void btLogPrintClick();
    void pmPrintListClick();
    void pmCleareLogClick();
    void brxDetailClick();
    // The list filter the node adds.
    void AppendFilter(QString &text);
    // The status class of the status button (0 none, 1 in work, 2 finished).
    int StatusClass = 0;
    // The bookmark tabs handed to the operations (older family).
    std::function<QWidget *()> BookmarkPanel;

private:
    void closeOrReopen(bool close);
    struct Private;
    std::unique_ptr<Private> d;
};

// Prints the list grid ("Печать списка"): the print preview unless replaced.
std::function<void(DataGrid *grid, const QString &title)> &FlowDocListPrinter();

// --- older family --------------------------------------------------------------------------------

class TFormFlowDoc : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDoc")
public:
    Q_INVOKABLE explicit TFormFlowDoc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFlowDoc() override;
    TFlowDocListCommands *Commands() const { return m_commands.get(); }
    void Localize() override;
    // The rows also give the property paths the columns show ("Currency.Kod", "Mol.Name", …).
    void LoadList() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<TFlowDocListCommands> m_commands;
};

class TFormFlowDoc2 : public TFormFlowDoc, public IFlowDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormFlowDoc2(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void RunOperation(int operation, bool noConfirm) { Commands()->RunOperation(operation, noConfirm); }
    void PrintDocuments(bool flag1, bool flag2, bool singleDoc) { Commands()->PrintDocuments(flag1, flag2, singleDoc); }
    TpdFlowDoc *GetCurrentDoc() { return Commands()->GetCurrentDoc(); }

    TPDObject *GetCurrentObject() override;
    std::unique_ptr<TProcOperationsDoc> GetOperationsClass() override;
    void GetFilterStr(QString &text) override;
    void DBGridDblClick() override;
    TListBookmarks *GetBookmarkClass() override;

protected:
    void printExecute() override;
};

// The dated numbered documents: list type 1, the documents of the form's class by the filter.
class TFormFlowDocNumDat : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDocDatNum")
public:
    Q_INVOKABLE explicit TFormFlowDocNumDat(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
};

class TFormFlowDocCur : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDocCur")
public:
    Q_INVOKABLE explicit TFormFlowDocCur(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormFlowDocSum : public TFormFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDocSum")
public:
    Q_INVOKABLE explicit TFormFlowDocSum(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormFlowDocSumNde : public TFormFlowDocSum
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDocSumNde")
public:
    Q_INVOKABLE explicit TFormFlowDocSumNde(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// --- newer family --------------------------------------------------------------------------------

class TFormFlowcxDoc : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDoc")
public:
    Q_INVOKABLE explicit TFormFlowcxDoc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFlowcxDoc() override;
    TFlowDocListCommands *Commands() const { return m_commands.get(); }
    void Localize() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<TFlowDocListCommands> m_commands;
};

class TFormFlowcxDoc2 : public TFormFlowcxDoc, public IFlowDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormFlowcxDoc2(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void RunOperation(int operation, bool noConfirm) { Commands()->RunOperation(operation, noConfirm); }
    void PrintDocuments(bool flag1, bool flag2, bool singleDoc) { Commands()->PrintDocuments(flag1, flag2, singleDoc); }
    TpdFlowDoc *GetCurrentDoc() { return Commands()->GetCurrentDoc(); }

    TPDObject *GetCurrentObject() override;
    std::unique_ptr<TProcOperationsDoc> GetOperationsClass() override;
    void GetFilterStr(QString &text) override;
    void DBGridDblClick() override;
    // Row dragging: off after a double click until the mouse leaves the grid.
    bool DragEnabled = true;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void FormShow() override;
    void printExecute() override;
};

