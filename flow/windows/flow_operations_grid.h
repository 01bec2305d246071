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
    QList<TObjectID> SelectedIds() override;
    void ClearSelection() override;
    void SelectIds(const QList<TObjectID> &ids) override;
    void BeforeListRebuilt() override;

private:
    TFormBaseDBGrid *m_form;
};

// Fills the settings the list form gives: session, dataset view, node, refresh, transactions,
// list form and grid, multi-selection.
void BindOperationsToListForm(TProcOperationsBase &operations, TFormBaseDBGrid *form,
                              std::unique_ptr<TFlowListFormAdapter> &adapter);

// The older-grid variant.
class TProcOperationsDocDBGrid : public TProcOperationsDoc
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
    std::unique_ptr<TFlowListFormAdapter> m_adapter;
    QWidget *m_bookmark = nullptr;
};

// The cx-grid variant.
class TProcOperationsDocCxGrid : public TProcOperationsDoc
{
public:
    explicit TProcOperationsDocCxGrid(TFormBaseDBGrid *form = nullptr);
    ~TProcOperationsDocCxGrid() override;

private:
    std::unique_ptr<TFlowListFormAdapter> m_adapter;
};
