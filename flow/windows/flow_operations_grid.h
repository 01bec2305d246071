// The document operations bound to the list forms of the two grid families: thin classes over
// the one implementation of the flow engine.
#pragma once

#include <flow/flow_operations.h>

#include <memory>

class QWidget;
class TFormBaseDBGrid;

// The list form and its grid as the operations see them (both families: the newer list form
// derives from the older one and keeps its grid in cxGrid()).
class TFlowListFormAdapter : public IFlowOperationsList, public IFlowOperationsGrid
{
public:
    explicit TFlowListFormAdapter(TFormBaseDBGrid *form);
    // The grid's selection when the run asks first; later in the run (until ClearSelection) the
    // ids of that selection still in the list, since a delete opens the view again.
    QList<TObjectID> SelectedIds() override;
    // Also forgets the ids of the run.
    void ClearSelection() override;
    void SelectIds(const QList<TObjectID> &ids) override;
    void BeforeListRebuilt() override;
    TFormBaseDBGrid *Form() const { return m_form; }

private:
    TFormBaseDBGrid *m_form;
    QList<TObjectID> m_runSelection;
};

// Fills the settings the list form gives: session, dataset view, node, refresh, transactions,
// list form and grid, multi-selection.
void BindOperationsToListForm(TProcOperationsBase &operations, TFormBaseDBGrid *form,
                              std::unique_ptr<TFlowListFormAdapter> &adapter);

// What both grid variants share: the list form bound, and the list brought in step without a
// dataset view (the form's list refreshed and the document's row located there).
class TProcOperationsDocGrid : public TProcOperationsDoc
{
public:
    explicit TProcOperationsDocGrid(TFormBaseDBGrid *form);
    ~TProcOperationsDocGrid() override;

    void AfterOperation() override;

private:
    std::unique_ptr<TFlowListFormAdapter> m_adapter;
};

// The older-grid variant.
class TProcOperationsDocDBGrid : public TProcOperationsDocGrid
{
public:
    explicit TProcOperationsDocDBGrid(TFormBaseDBGrid *form = nullptr);
    ~TProcOperationsDocDBGrid() override;

    // A copy takes the business process of the current row, as an edit does.
    bool CopyKeepsProcess = false;
    // Asks for the process again as for an add and puts the current document into it; a cancel
    // of the chooser is ignored.
    void ChangeProcess();
    // The bookmark panel refreshed after a delete.
    void SetBookmark(QWidget *panel);

protected:
    QString DeleteForbiddenText(const QString &stateName) override;
    bool CopyTakesRowProcess() override { return CopyKeepsProcess; }

private:
    QWidget *m_bookmark = nullptr;
};

// The cx-grid variant.
class TProcOperationsDocCxGrid : public TProcOperationsDocGrid
{
public:
    explicit TProcOperationsDocCxGrid(TFormBaseDBGrid *form = nullptr);
    ~TProcOperationsDocCxGrid() override;
};
