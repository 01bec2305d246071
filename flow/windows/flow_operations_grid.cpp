// The document operations bound to the list forms of the two grid families.
#include "flow_operations_grid.h"

#include <flow/flow_cancel.h>
#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/model/pd_list_dataset.h>

#include <QWidget>

namespace {

// The newer form has to be tested first: it derives from the older one, so it would also answer to
// DBGrid(), but its rows are in cxGrid().
DataGrid *flowOperationsGridOf(TFormBaseDBGrid *form)
{
    if (auto *cx = qobject_cast<TFormBaseCxGrid *>(form))
        return cx->cxGrid();
    return form->DBGrid();
}

// The id of the object in a row of the dataset view; the cursor is put back.
TObjectID flowOperationsRowId(TPDListDataset *dataset, int row)
{
    const int saved = dataset->CurrentRow();
    TObjectID id;
    // A row that cannot be made current, or that has no object, leaves the id null.
    if (dataset->SetCurrentRow(row))
        if (TPDObject *object = dataset->GetCurrentObject())
            id = object->GetID();
    dataset->SetCurrentRow(saved);
    return id;
}

} // namespace

TFlowListFormAdapter::TFlowListFormAdapter(TFormBaseDBGrid *form)
    : m_form(form)
{
}

// The first call reads the grid and remembers the ids; later calls go through the list and return
// what is left, in list order. With 5, 8 and 9 selected and 8 deleted, the next call returns 5 and
// 9 and remembers only those. While nothing is remembered, the grid is read again.
QList<TObjectID> TFlowListFormAdapter::SelectedIds()
{
    QList<TObjectID> ids;
    DataGrid *grid = flowOperationsGridOf(m_form);
    TPDListDataset *dataset = m_form->Dataset();
    if (!grid || !dataset)
        return ids;
    if (m_runSelection.isEmpty()) {
        for (int row : grid->selectedSourceRows())
            if (TObjectID id = flowOperationsRowId(dataset, row); !id.isNull())
                ids << id;
        m_runSelection = ids;
        return ids;
    }
    // Later in the run the view may have been opened again (a delete frees the row's object),
    // which loses the grid's selection: the ids asked first that are still in the list.
    for (int row = 0; row < dataset->RecordCount(); ++row)
        if (const TObjectID id = flowOperationsRowId(dataset, row); m_runSelection.contains(id))
            ids << id;
    m_runSelection = ids;
    return ids;
}

// Forgetting the remembered ids ends the run. Otherwise the next run would get the old ids instead
// of the new selection.
void TFlowListFormAdapter::ClearSelection()
{
    m_runSelection.clear();
    if (DataGrid *grid = flowOperationsGridOf(m_form))
        grid->clearSelection();
}

// Turns ids into rows by reading the id of each row, since row numbers do not survive a reopened
// view. Ids no longer in the list are passed over.
void TFlowListFormAdapter::SelectIds(const QList<TObjectID> &ids)
{
    DataGrid *grid = flowOperationsGridOf(m_form);
    TPDListDataset *dataset = m_form->Dataset();
    if (!grid || !dataset)
        return;
    QList<int> rows;
    for (int row = 0; row < dataset->RecordCount(); ++row)
        if (ids.contains(flowOperationsRowId(dataset, row)))
            rows << row;
    grid->selectSourceRows(rows);
}

// Nothing to prepare: the adapter remembers ids, not rows or objects.
void TFlowListFormAdapter::BeforeListRebuilt() {}

// The caller owns the adapter and has to keep it, and the form, alive as long as the operations
// are used, because they hold plain pointers to both. A null form leaves the operations and the
// adapter untouched.
void BindOperationsToListForm(TProcOperationsBase &operations, TFormBaseDBGrid *form,
                              std::unique_ptr<TFlowListFormAdapter> &adapter)
{
    if (!form)
        return;
    adapter = std::make_unique<TFlowListFormAdapter>(form);
    operations.Session = form->GetSession();
    // A list of query rows (the settings' SQL file) has no dataset view of documents.
    operations.Dataset = form->UsesColumnFile() && form->SqlDataset() ? nullptr : form->Dataset();
    operations.TreeNode = form->TreeNode();
    operations.RefreshAction = [form] { form->RefreshList(); };
    operations.OwnTransaction = form->UseTransactions();
    // One adapter serves both interfaces, so the list side and the grid side share the same
    // remembered selection.
    operations.ListForm = adapter.get();
    operations.Grid = adapter.get();
    operations.MultiSelect = form->IsMultiSelect();
}

// --- both grids ---------------------------------------------------------------------------------

TProcOperationsDocGrid::TProcOperationsDocGrid(TFormBaseDBGrid *form)
{
    // With a null form m_adapter stays empty, which AfterOperation checks.
    BindOperationsToListForm(*this, form, m_adapter);
}

TProcOperationsDocGrid::~TProcOperationsDocGrid() = default;

void TProcOperationsDocGrid::AfterOperation()
{
    TProcOperationsDoc::AfterOperation();
    if (Dataset || !m_adapter)
        return;
    TFormBaseDBGrid *form = m_adapter->Form();
    // A document without an id cannot be located, so DocID is used in its place.
    const TObjectID id = CurrentDoc() && CurrentDoc()->HasID() ? CurrentDoc()->GetID() : DocID;
    if (form->RowCount() > 0 && !id.isNull())
        form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(id));
}

// --- older grid ---------------------------------------------------------------------------------

TProcOperationsDocDBGrid::TProcOperationsDocDBGrid(TFormBaseDBGrid *form)
    : TProcOperationsDocGrid(form)
{
}

TProcOperationsDocDBGrid::~TProcOperationsDocDBGrid() = default;

QString TProcOperationsDocDBGrid::DeleteForbiddenText(const QString &)
{
    return QStringLiteral("Удаление запрещено");
}

// The panel is not owned. The callback reads m_bookmark when it runs, so a later call can replace
// the panel or, with null, switch the refresh off; do that before the panel is destroyed.
void TProcOperationsDocDBGrid::SetBookmark(QWidget *panel)
{
    m_bookmark = panel;
    BookmarkRefresh = [this] {
        if (m_bookmark)
            m_bookmark->update();
    };
}

// The process is dropped before the question so that a remembered one is not reused, and dropped
// again afterwards so that the answer does not leak into the next operation. On a cancel the
// exception comes before SetFlowProcessInID, and the document keeps its process.
void TProcOperationsDocDBGrid::ChangeProcess()
{
    TpdFlowDoc *doc = Doc();
    if (!doc)
        return;
    dropProcess();
    const int operation = Operation;
    Operation = FlowOp::Add;
    try {
        doc->SetFlowProcessInID(GetProcessIn()->GetID());
    } catch (const TFlowCancelException &) {
    }
    dropProcess();
    Operation = operation;
}

// --- cx grid ------------------------------------------------------------------------------------

TProcOperationsDocCxGrid::TProcOperationsDocCxGrid(TFormBaseDBGrid *form)
    : TProcOperationsDocGrid(form)
{
}

TProcOperationsDocCxGrid::~TProcOperationsDocCxGrid() = default;
