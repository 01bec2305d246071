// The monitor windows of running workflow instances.
#include "flow_monitor_forms.h"

#include "flow_operations_grid.h"

#include <flow/workflow/flow_monitor.h>
#include <flow/workflow/flow_pattern.h>
#include <flow/workflow/flow_pattern_operations.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The tree node whose rights an instance start from a frame names.
constexpr int StartNodeNum = 12092;

// Field paths that lead through linked objects, added to the default fields by both the frame and
// the list window. Each one repeats a dotted column name of addLineColumns; columns with plain
// names such as Info or ChangeTime are not listed here. Keep the two places in step when a dotted
// column is added or renamed.
const QStringList LinePaths {QStringLiteral("FlowPattern.Name"),
    QStringLiteral("FlowPatternObject.FlowObject.ObjectType.Name"),
    QStringLiteral("FlowPatternObject.FlowObject.Name"), QStringLiteral("MonitorStatus.Name")};

// The columns of the frame and of the list window, in the band "Дополнительно".
void addLineColumns(TbrxDBGrid *grid)
{
    const int band = grid->addBand(QStringLiteral("Дополнительно"));
    // Field names are plain ASCII and can be read as Latin-1, while the captions hold Cyrillic and
    // have to go through fromUtf8, or they would come out garbled.
    const struct
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"FlowPattern.Name", "Название б/п", GridColumnKind::Text, 160},
        {"FlowPatternObject.FlowObject.ObjectType.Name", "Тип", GridColumnKind::Text, 120},
        {"Name", "\"№ экз. б/п", GridColumnKind::Text, 80},
        {"FlowPatternObject.FlowObject.Name", "Бизнес объект", GridColumnKind::Text, 160},
        {"MonitorStatus.Name", "Статус", GridColumnKind::Text, 100},
        {"IdDoc", "ИД документа", GridColumnKind::Number, 90},
        {"Info", "Примечание", GridColumnKind::Text, 200},
        {"Owner", "Пользователь", GridColumnKind::Text, 100},
        {"ChildID", "Созданная линия", GridColumnKind::Number, 90},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 130}};
    for (const auto &c : columns)
        grid->setColumnBand(
            grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width),
            band);
    const int id = grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор"));
    grid->setColumnBand(id, band);
    grid->setColumnVisible(id, false);
}

// "Вперед" (numeric-keypad plus) and "Назад" (numeric-keypad minus) after a separator.
std::pair<QAction *, QAction *> addMoveItems(QMenu *menu)
{
    menu->addSeparator();
    QAction *forward = menu->addAction(QStringLiteral("Вперед"));
    // The object names are the only link to setMoveShortcuts, which looks the actions up by them.
    // A name changed in one place only would leave the item without its key and raise no error.
    forward->setObjectName(QStringLiteral("pmForward"));
    QAction *back = menu->addAction(QStringLiteral("Назад"));
    back->setObjectName(QStringLiteral("pmBack"));
    return {forward, back};
}

// Finds the two actions by name instead of taking pointers, so it can run long after the menu was
// built: the frame calls it in its constructor, the list window at each FormShow. An action that
// is not found is skipped. KeypadModifier ties the keys to the numeric keypad.
void setMoveShortcuts(QMenu *menu)
{
    if (QAction *forward = menu->findChild<QAction *>(QStringLiteral("pmForward")))
        forward->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    if (QAction *back = menu->findChild<QAction *>(QStringLiteral("pmBack")))
        back->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
}

// The lines a rolled-back command left without a row go; the rest is filtered by rights.
void dropUnstoredAndFilter(TPDList *list)
{
    if (!list)
        return;
    // Runs from the last line to the first, so that a deleted line does not shift the ones still
    // to be looked at.
    for (int i = list->Count() - 1; i >= 0; --i)
        if (!list->Item(i)->HasID())
            delete list->Item(i);
    FilterByRights(list);
}

// The tree node of the step a line stands on. A null line, a line without a step and a step with
// node number 0 all give null, so callers may pass the current line unchecked.
TpdTree *nodeOf(TpdFlowMonitorLine *line)
{
    TpdFlowPatternObject *step = line ? line->FlowPatternObject() : nullptr;
    return step && step->TreeNum() != 0 ? FindTreeNodeByNum(int(step->TreeNum()), QString())
                                        : nullptr;
}

} // namespace

// --- the frame
// ---------------------------------------------------------------------------------------

TFrameFlowMonitor::TFrameFlowMonitor(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    addLineColumns(DBGrid());
    SetReadOnly(true);
    SetActionHandler(QStringLiteral("aRefresh"), [this] { Refresh(); });
    SetActionHandler(QStringLiteral("aInsert"), [this] { RunOperation(MonitorOp::Start); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditLineExecute(); });
    // a delete needs a line to act on
    SetActionHandler(QStringLiteral("aDelete"), [this] {
        if (CurrentLine())
            RunOperation(MonitorOp::Delete);
    });
    // Copy gets an empty handler, as MonitorOp has no code for copying a line.
    SetActionHandler(QStringLiteral("aCopy"), {});
    const auto [forward, back] = addMoveItems(pmMainMenu());
    setMoveShortcuts(pmMainMenu());
    // RunOperation throws its errors on after bringing the lists in step, and Qt does not support
    // exceptions that leave a slot, so both menu items run inside RunGuarded.
    connect(
        forward, &QAction::triggered, this, [this] { RunGuarded([this] { ForwardExecute(); }); });
    connect(back, &QAction::triggered, this, [this] { RunGuarded([this] { BackExecute(); }); });
}

// Members are destroyed after this body, so the view has to let go of the list here. Otherwise it
// would still point to lines that m_list has already freed.
TFrameFlowMonitor::~TFrameFlowMonitor()
{
    FDataset()->Close();
    FDataset()->SetPDList(nullptr);
}

// Falls back to the main session until SetSession gives one. The pointer is only borrowed; the
// frame never deletes it.
TDMSession *TFrameFlowMonitor::Session() const
{
    return m_session ? m_session : MainSession();
}

// Null when the view has no current object or the object is not a monitor line, so each command
// checks it before use.
TpdFlowMonitorLine *TFrameFlowMonitor::CurrentLine() const
{
    return qobject_cast<TpdFlowMonitorLine *>(FDataset()->GetCurrentObject());
}

// Reloads from the database in a fixed order: the view is closed and detached before reset() frees
// the old lines, and gets the new list only after the lines of the wrong kind and those without
// rights are gone. Kinds 2 and -1 skip the removal by kind.
void TFrameFlowMonitor::Refresh()
{
    TPDListDataset *ds = FDataset();
    ds->Close();
    ds->SetPDList(nullptr);
    m_list.reset(TpdFlowMonitorLineList::CreateByOrg(Session(), OrgID));
    // a tab of the two-level window keeps the lines of its kind
    for (int i = m_list->Count() - 1; i >= 0 && (m_kind == 0 || m_kind == 1); --i) {
        // With kind 1 a line in work gives false against true and is deleted; with kind 0 a closed
        // line gives true against false and is deleted. The lines that belong to the tab compare
        // equal and stay.
        const bool closed = m_list->ItemAt(i)->MonitorStatusInt() == LineStatus::Closed;
        if (closed != (m_kind == 1))
            delete m_list->ItemAt(i);
    }
    FilterByRights(m_list.get());
    ds->SetPDList(m_list.get());
    ds->Open();
    // the path fields join the default ones once, on the open view
    ds->ExtendDefaultFields(&TpdFlowMonitorLine::staticMetaObject, LinePaths);
}

// Sets up an operations object for a single run on this frame's view and brings the lists in step
// afterwards, whether the run succeeded or threw. The object lives only for this call, so nothing
// set here carries over to the next command.
void TFrameFlowMonitor::RunOperation(int code)
{
    TProcOperationsPattern ops;
    ops.Session = Session();
    ops.Operation = code;
    ops.Dataset = FDataset();
    // A start has no line to take a node from, so it uses the fixed node; every other command uses
    // the node of the current line's step, which may be null.
    ops.TreeNode = code == MonitorOp::Start ? FindTreeNodeByNum(StartNodeNum, QString())
                                            : nodeOf(CurrentLine());
    ops.RefreshAction = [this] { Refresh(); };
    ops.ExplicitIds = true;
    ops.OwnTransaction = true;
    // The commands act on the current line only, whatever is selected in the grid.
    ops.MultiSelect = false;
    if (!m_datasets.isEmpty())
        ops.SetDatasets(m_datasets);
    ops.OrgID = OrgID;
    try {
        ops.ExecuteSelected();
    } catch (...) {
        // the lists follow the rollback before the message is shown
        afterOperation();
        throw;
    }
    afterOperation();
}

// Works in two ways. With shared views, every view that has a list is closed, cleaned and opened
// again, and the method ends there without restoring a cursor. Without them, only the frame's own
// view is treated, and its cursor goes back to the line it stood on. Nothing is read from the
// database here; that is the work of Refresh.
void TFrameFlowMonitor::afterOperation()
{
    if (!m_datasets.isEmpty()) {
        for (TPDListDataset *view : std::as_const(m_datasets)) {
            // A tab that was never opened has no list yet; its first Refresh will load one.
            if (!view || !view->PDList())
                continue;
            // The view is closed before lines are deleted, so that it does not show rows whose
            // objects are gone.
            view->Close();
            dropUnstoredAndFilter(view->PDList());
            view->Open();
        }
        return;
    }
    TPDListDataset *ds = FDataset();
    // The id is copied before the cleanup, because the current line may itself be deleted there
    // and its pointer would then dangle. A line without an id gives a null id, and the cursor is
    // not moved.
    TpdFlowMonitorLine *current = CurrentLine();
    const TObjectID id = current ? current->GetID() : TObjectID();
    ds->Close();
    dropUnstoredAndFilter(ds->PDList());
    ds->Open();
    if (!id.isNull())
        ds->Locate(QStringLiteral("ID"), QVariant::fromValue(id));
}

// Narrower than ForwardExecute: only an operation step can be edited, a condition cannot. Without
// a line, or on another step, nothing happens.
void TFrameFlowMonitor::EditLineExecute()
{
    TpdFlowMonitorLine *line = CurrentLine();
    if (line && line->StepKind() == FlowStep::Operation)
        RunOperation(MonitorOp::Edit);
}

void TFrameFlowMonitor::ForwardExecute()
{
    TpdFlowMonitorLine *line = CurrentLine();
    if (!line)
        return;
    const int kind = line->StepKind();
    if (kind == FlowStep::Operation || kind == FlowStep::Condition)
        RunOperation(MonitorOp::Forward);
}

void TFrameFlowMonitor::BackExecute()
{
    TpdFlowMonitorLine *line = CurrentLine();
    if (!line)
        return;
    // The step kind is tested before the status, so neither Back nor Delete can reach a step of
    // another kind from this command.
    const int kind = line->StepKind();
    if (kind != FlowStep::Operation && kind != FlowStep::Condition)
        return;
    RunOperation(
        line->MonitorStatusInt() == LineStatus::Closed ? MonitorOp::Back : MonitorOp::Delete);
}

// --- the list window
// ------------------------------------------------------------------------------------

TFormFlowMonitor::TFormFlowMonitor(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Монитор б/о"));
    addLineColumns(DBGrid());
    auto *kindLabel = new QLabel(QStringLiteral("Тип бизнес объекта"));
    kindLabel->setObjectName(QStringLiteral("lbObjectType"));
    kindLabel->setContentsMargins(8, 0, 8, 0);
    ToolButtonsPanel()->addWidget(kindLabel);
    SetActionHandler(QStringLiteral("aInsert"), [this] { RunOperation(MonitorOp::Start); });
    SetActionHandler(QStringLiteral("aEdit"), [this] {
        TpdFlowMonitorLine *line = currentLine();
        if (line && line->StepKind() == FlowStep::Operation)
            RunOperation(MonitorOp::Edit);
    });
    SetActionHandler(QStringLiteral("aDelete"), [this] {
        if (currentLine())
            RunOperation(MonitorOp::Delete);
    });
    // The keys are not set here, unlike in the frame; FormShow does that.
    const auto [forward, back] = addMoveItems(pmMainMenu());
    connect(forward, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (currentLine())
                RunOperation(MonitorOp::Forward);
        });
    });
    // Sends Back for any current line, whatever its step or status, whereas the frame's command
    // turns it into Delete for a line that is not closed.
    connect(back, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (currentLine())
                RunOperation(MonitorOp::Back);
        });
    });
}

TpdFlowMonitorLine *TFormFlowMonitor::currentLine()
{
    return qobject_cast<TpdFlowMonitorLine *>(Dataset()->GetCurrentObject());
}

// Runs at each showing, after the base class has done its part. Setting the same keys again
// changes nothing.
void TFormFlowMonitor::FormShow()
{
    TFormBaseDBGrid::FormShow();
    setMoveShortcuts(pmMainMenu());
}

void TFormFlowMonitor::CreateListByType()
{
    if (ListType != AtObjectListType) {
        // other list types have no list of their own
        SetList(new TpdFlowMonitorLineList(GetSession()));
        return;
    }
    const QVariantList param = GetListParam().toList();
    SetList(TpdFlowMonitorLineList::CreateAtObject(GetSession(), param.value(2).toInt(),
        VariantToObjectID(param.value(1)), VariantToObjectID(param.value(0))));
}

// The path fields are added after the base class has loaded the list, the counterpart of the last
// step in the frame's Refresh.
void TFormFlowMonitor::LoadList()
{
    TFormBaseDBGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), LinePaths);
}

// Takes session, view, node and refresh from the window itself, so a start here uses the window's
// node and not the fixed one of the frame. The adapter is a local that the operations point to,
// and it has to live until ExecuteSelected returns.
void TFormFlowMonitor::RunOperation(int code)
{
    TProcOperationsPattern ops;
    std::unique_ptr<TFlowListFormAdapter> adapter;
    BindOperationsToListForm(ops, this, adapter);
    // These settings come after the binding on purpose: it fills MultiSelect from the form, and an
    // earlier false would be overwritten.
    ops.Operation = code;
    ops.ExplicitIds = true;
    ops.MultiSelect = false;
    try {
        ops.ExecuteSelected();
    } catch (...) {
        // lines of a rolled-back command leave the list before the message is shown
        RefreshList();
        throw;
    }
}

// --- the two-level window
// -------------------------------------------------------------------------------

TFormFlowMonitor2::TFormFlowMonitor2(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Монитор бизнес процесов"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);
    FrameWork = new TFrameFlowMonitor(this, QStringLiteral("FrameWork"));
    FrameClosed = new TFrameFlowMonitor(this, QStringLiteral("FrameClosed"));
    FrameMy = new TFrameFlowMonitor(this, QStringLiteral("FrameMy"));
    pcMain->addTab(FrameWork, QStringLiteral("В работе"));
    pcMain->addTab(FrameClosed, QStringLiteral("Обработанные"));
    pcMain->addTab(FrameMy, QStringLiteral("Все мои документы"));
    // Collected once all three frames exist; FormShow hands the same list to each of them.
    m_datasets = {FrameWork->FDataset(), FrameClosed->FDataset(), FrameMy->FDataset()};
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would load a frame that has no kind yet.
    connect(pcMain, &QTabWidget::currentChanged, this,
        [this](int index) { RunGuarded([this, index] { tabChanged(index); }); });
}

void TFormFlowMonitor2::FormShow()
{
    TFormBaseFMdi::FormShow();
    // Cleared at each showing, so that the first two tabs load again even if they were filled
    // before.
    m_workShown = false;
    m_closedShown = false;
    {
        // Going back to the first tab would otherwise call tabChanged, which would load the frame
        // before its session and kind are set, and a second time below.
        const QSignalBlocker quiet(pcMain);
        pcMain->setCurrentIndex(0);
    }
    // The kinds follow the order of the frames in the loop: FrameWork 0, FrameClosed 1, FrameMy 2.
    // Reordering the frames would change which lines each tab keeps.
    int kind = 0;
    for (TFrameFlowMonitor *frame : {FrameWork, FrameClosed, FrameMy}) {
        frame->LoadSettings();
        frame->SetSession(MainSession());
        frame->SetKind(kind++);
        frame->SetDatasets(m_datasets);
    }
    // Only the visible tab is loaded now; the other two wait until the user opens them.
    FrameWork->Refresh();
    m_workShown = true;
}

// The first two tabs load once per showing and then rely on afterOperation to stay current. The
// third is read again each time it is opened.
void TFormFlowMonitor2::tabChanged(int index)
{
    if (index == 0) {
        // The flag is set only after Refresh returns, so a load that throws is tried again at the
        // next switch to the tab.
        if (!m_workShown)
            FrameWork->Refresh();
        m_workShown = true;
    } else if (index == 1) {
        if (!m_closedShown)
            FrameClosed->Refresh();
        m_closedShown = true;
    } else if (index == 2) {
        FrameMy->Refresh();
    }
}

// Each class is looked up first, so calling this again does not register it twice.
void RegisterFlowMonitorForms()
{
    if (!LookupFormClass(QStringLiteral("TFormFlowMonitor")))
        RegisterFormClass(&TFormFlowMonitor::staticMetaObject, QStringLiteral("Монитор б/о"));
    if (!LookupFormClass(QStringLiteral("TFormFlowMonitor2")))
        RegisterFormClass(
            &TFormFlowMonitor2::staticMetaObject, QStringLiteral("Монитор бизнес процесов"));
}
