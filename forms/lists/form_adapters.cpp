// The master-detail adapters and the first-family list form as they see it.
#include "form_adapters.h"

#include "brx_db_grid.h"
#include <forms/base/form_base_db.h>
#include "form_base_cx_grid.h"
#include "form_base_db_grid.h"
#include "frame_base_cx_grid.h"
#include "frame_base_grid.h"
#include <forms/base/params_edit.h>

#include <forms/grid/data_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Shows a list form to the detail adapters through one interface, so they need not know its
// family. A detail adapter takes over the form's actions, after-scroll and settings hooks, places
// the detail below the grid and reloads it when the current record may have changed. Each hook is
// read before it is replaced and is called first by its successor, so handlers installed earlier
// keep working.
class TDBGridAdapterListForm : public IAdapterListForm
{
public:
    // The connection has the form as its context and captures only the form, so it lasts as long
    // as the form and does not depend on this object. Each wrapper adds its own connection: a form
    // wrapped twice would run its hook twice per scroll.
    explicit TDBGridAdapterListForm(TFormBaseDBGrid *form)
        : m_form(form)
    {
        // the list's after-scroll slot: the form calls it in column-file mode, the dataset's
        // event in object mode
        QObject::connect(form->Dataset(), &TPDListDataset::afterScroll, form, [form] {
            if (form->AfterScrollHook)
                form->AfterScrollHook(form->Dataset()->CurrentRow());
        });
    }
    QWidget *Form() const override { return m_form; }
    QWidget *Grid() const override { return m_form->DBGrid(); }
    QTabBar *Sheets() const override { return m_form->ListSet(); }
    QMenu *PopupMenu() const override { return m_form->pmMainMenu(); }
    std::function<void()> ActionHandler(const QString &action) const override { return m_form->ActionHandler(action); }
    void SetActionHandler(const QString &action, const std::function<void()> &handler) override
    {
        m_form->SetActionHandler(action, handler);
    }
    std::function<void()> AfterScroll() const override
    {
        // The hook is copied here and not looked up at the call. The caller goes on to install a
        // handler that calls the returned function; a late lookup would find that handler and
        // recurse without end.
        const std::function<void(int)> hook = m_form->AfterScrollHook;
        if (!hook)
            return {};
        TFormBaseDBGrid *form = m_form;
        return [hook, form] { hook(form->Dataset()->CurrentRow()); };
    }
    void SetAfterScroll(const std::function<void()> &handler) override
    {
        // An empty handler has to clear the hook. Wrapped in the lambda it would look set, and
        // calling it would throw std::bad_function_call.
        if (handler)
            m_form->AfterScrollHook = [handler](int) { handler(); };
        else
            m_form->AfterScrollHook = nullptr;
    }
    std::function<void(const QString &)> SaveSettingsHook() const override
    {
        const auto hook = m_form->SaveSettingsHook;
        if (!hook)
            return {};
        TFormBaseDBGrid *form = m_form;
        return [hook, form](const QString &sheet) { hook(form, sheet); };
    }
    void SetSaveSettingsHook(const std::function<void(const QString &)> &hook) override
    {
        // The hook is wrapped without a test, so it must be callable.
        m_form->SaveSettingsHook = [hook](TFormBaseDBGrid *, const QString &sheet) { hook(sheet); };
    }
    QVariant StoredValue(const QString &key, const QVariant &defaultValue) const override
    {
        return m_form->StoredValue(key, defaultValue);
    }
    void SetStoredValue(const QString &key, const QVariant &value) override { m_form->SetStoredValue(key, value); }
    int RowCount() const override { return m_form->RowCount(); }
    QVariant CurrentId() const override { return m_form->CurrentFieldValue(QStringLiteral("ID")); }
    TDMSession *Session() const override { return m_form->GetSession(); }
    TPDClass PDClass() const override { return m_form->PDClass(); }
    TpdTree *TreeNode() const override { return m_form->TreeNode(); }
    void KeepAdapter(QObject *adapter) override { m_form->FormAdapter = adapter; }

private:
    TFormBaseDBGrid *m_form;
};

// The second family keeps the first family's hooks and actions; its grid is the banded view.
class TCxGridAdapterListForm : public TDBGridAdapterListForm
{
public:
    explicit TCxGridAdapterListForm(TFormBaseCxGrid *form)
        : TDBGridAdapterListForm(form)
        , m_cx(form)
    {
    }
    QWidget *Grid() const override { return m_cx->cxGrid(); }

private:
    TFormBaseCxGrid *m_cx;
};

// The widget of the list form's client layout that holds the grid (the grid itself, or the
// splitter it shares with the vertical grid).
QWidget *adapterGridBlock(QWidget *grid, QWidget *layoutOwner)
{
    // Climbs until the block is a direct child of the layout owner. A grid placed straight in the
    // host is returned itself; a grid inside a splitter inside the host gives the splitter. If the
    // owner is no ancestor, the climb ends at the top-level widget.
    QWidget *block = grid;
    while (block->parentWidget() && block->parentWidget() != layoutOwner)
        block = block->parentWidget();
    return block;
}

} // namespace

std::unique_ptr<IAdapterListForm> AdapterListForm(TFormBaseDBGrid *form)
{
    return std::make_unique<TDBGridAdapterListForm>(form);
}

std::unique_ptr<IAdapterListForm> AdapterCxListForm(TFormBaseCxGrid *form)
{
    return std::make_unique<TCxGridAdapterListForm>(form);
}

// --- the shared part ---------------------------------------------------------------------------------

TFormDetailAdapter::TFormDetailAdapter(std::unique_ptr<IAdapterListForm> list)
    : m_list(std::move(list))
{
}

TFormDetailAdapter::~TFormDetailAdapter()
{
    // the panels belong to the list form and keep its grid; the detail goes with the adapter
    delete m_detail.data();
    // The item is a child of the popup menu, so it has already gone if the menu has. While the
    // menu lives, the item is removed here, or it would stay there with no adapter behind it.
    if (m_showItem && m_list->PopupMenu())
        delete m_showItem;
}

// False until Attach has made the menu item, so a ReloadDetail that comes earlier returns at once
// in both adapters.
bool TFormDetailAdapter::DetailShown() const
{
    return m_showItem && m_showItem->isChecked();
}

void TFormDetailAdapter::WithoutScroll(const std::function<void()> &step)
{
    // The earlier value is restored, not simply true, so a nested call leaves the scroll handler
    // detached until the outermost step ends. An exception restores it as well.
    const bool was = m_scrollAttached;
    m_scrollAttached = false;
    try {
        step();
    } catch (...) {
        m_scrollAttached = was;
        throw;
    }
    m_scrollAttached = was;
}

void TFormDetailAdapter::chainAction(const QString &action)
{
    // Read before the replacement below, otherwise the new handler would call itself. The kept
    // action may move the cursor many times; with scrolling detached the detail is reloaded once,
    // after it. If the action throws, no reload follows.
    const std::function<void()> kept = m_list->ActionHandler(action);
    m_list->SetActionHandler(action, [this, kept] {
        WithoutScroll([&] {
            if (kept)
                kept();
        });
        ReloadDetail();
    });
}

// Meant to run once per adapter: a second call would wrap the handlers installed by the first and
// build the panels again.
void TFormDetailAdapter::Attach(QWidget *detail)
{
    m_detail = detail;
    // the refresh runs the kept one with the after-scroll detached, then reloads once
    const std::function<void()> keptRefresh = m_list->ActionHandler(QStringLiteral("aRefresh"));
    m_list->SetActionHandler(QStringLiteral("aRefresh"), [this, keptRefresh] {
        SetRefreshing(true);
        try {
            WithoutScroll([&] {
                if (keptRefresh)
                    keptRefresh();
            });
        } catch (...) {
            SetRefreshing(false);
            throw;
        }
        // The mark must be off before the reload, because the form adapter's ReloadDetail returns
        // early while Refreshing is set.
        SetRefreshing(false);
        ReloadDetail();
    });

    // layout: the grid and the sheet tabs in the inner panel, the detail a quarter high below
    QWidget *form = m_list->Form();
    QTabBar *sheets = m_list->Sheets();
    QWidget *host = sheets->parentWidget();
    QWidget *block = adapterGridBlock(m_list->Grid(), host);
    m_outer = new QFrame(host);
    m_outer->setObjectName(QStringLiteral("OuterPanel"));
    auto *outerLayout = new QVBoxLayout(m_outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, m_outer);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setHandleWidth(10);
    m_splitter->setChildrenCollapsible(false);
    outerLayout->addWidget(m_splitter);
    if (QLayout *layout = host->layout()) {
        // The outer panel takes the block's place in the host layout. The tabs leave that layout
        // because they move with the block into the inner panel, whose layout becomes their
        // parent's.
        layout->replaceWidget(block, m_outer);
        layout->removeWidget(sheets);
        if (auto *box = qobject_cast<QBoxLayout *>(layout))
            box->setStretchFactor(m_outer, 1);
    }
    m_inner = new QFrame(m_splitter);
    m_inner->setObjectName(QStringLiteral("InnerPanel"));
    auto *innerLayout = new QVBoxLayout(m_inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->addWidget(block, 1);
    innerLayout->addWidget(sheets);
    detail->setParent(m_splitter);
    // The order fixes the indexes: list 0, detail 1. The sizes and stretch factors below rely on
    // it, and so does the handle lookup in setDetailVisible.
    m_splitter->addWidget(m_inner);
    m_splitter->addWidget(detail);
    // A form not yet laid out may report a small height, so at least 400 is assumed, giving 300
    // and 100. Subtracting the quarter keeps the rounding remainder: 601 gives 451 and 150.
    const int height = qMax(form->height(), 400);
    m_splitter->setSizes({height - height / 4, height / 4});
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    AfterAttach();
    ReloadDetail();

    // The refresh is not among these, as it was wrapped above with its extra refreshing mark.
    for (const char *name : {"aDelete", "aInsert", "aEdit"})
        chainAction(QLatin1String(name));

    m_keptScroll = m_list->AfterScroll();
    m_list->SetAfterScroll([this] {
        // While detached, the kept handler is skipped too, not only the reload.
        if (!m_scrollAttached)
            return;
        if (m_keptScroll)
            m_keptScroll();
        ReloadDetail();
    });

    // "Окно режимов": kept per sheet caption; a list with a current sheet starts hidden
    m_showItem = new QAction(QStringLiteral("Окно режимов"), m_list->PopupMenu());
    m_showItem->setObjectName(QStringLiteral("pmIsShow"));
    m_showItem->setCheckable(true);
    m_showItem->setChecked(true);
    if (sheets->currentIndex() >= 0)
        m_showItem->setChecked(m_list->StoredValue(sheetKey(false), false).toBool());
    QMenu *menu = m_list->PopupMenu();
    const QList<QAction *> items = menu->actions();
    QAction *before = nullptr;
    for (QAction *a : items)
        if (a->text() == QStringLiteral("Отменить выделение"))
            before = a;
    // Without the item to stand before, the new one goes ahead of the sixth: of eight items,
    // between the fifth and the sixth. With five or fewer, before stays null and insertAction
    // appends at the end.
    if (!before && items.size() > 5)
        before = items.at(5);
    menu->insertAction(before, m_showItem);
    setDetailVisible(m_showItem->isChecked());
    // The signal triggered comes from the user's choice, while setChecked in code emits only
    // toggled. The reload is needed because a hidden detail skips its reloads and may still hold
    // an earlier record.
    connect(m_showItem, &QAction::triggered, this, [this](bool checked) {
        setDetailVisible(checked);
        RunGuarded([this] { ReloadDetail(); });
    });

    m_keptSave = m_list->SaveSettingsHook();
    m_list->SetSaveSettingsHook([this](const QString &sheet) {
        if (m_keptSave)
            m_keptSave(sheet);
        m_list->SetStoredValue(sheetKey(true), m_showItem->isChecked());
    });
}

// With the current tab captioned "A" the key is "Config/A/pmIsShow.Checked". If no tab is current,
// saving passes true and uses the first tab; with no tabs at all the caption part is empty.
QString TFormDetailAdapter::sheetKey(bool firstWhenNone) const
{
    QTabBar *sheets = m_list->Sheets();
    int index = sheets->currentIndex();
    if (index < 0 && firstWhenNone && sheets->count() > 0)
        index = 0;
    const QString caption = index >= 0 ? sheets->tabText(index) : QString();
    return QStringLiteral("Config/") + caption + QStringLiteral("/pmIsShow.Checked");
}

// A splitter's handle i lies before widget i and handle 0 is never shown, so only an index above 0
// counts. An index of -1, for a detail outside the splitter, is left out by the same test.
void TFormDetailAdapter::setDetailVisible(bool on)
{
    if (!m_detail)
        return;
    m_detail->setVisible(on);
    // the splitter between list and detail goes and comes with the detail
    if (const int at = m_splitter->indexOf(m_detail); at > 0)
        m_splitter->handle(at)->setVisible(on);
}

// --- the frame adapter -----------------------------------------------------------------------------------

TFormFrameAdapter::TFormFrameAdapter(TFormBaseDBGrid *listForm, bool readOnly, const QMetaObject *frameClass)
    : TFormDetailAdapter(AdapterListForm(listForm))
{
    make(readOnly, frameClass, &TFrameBaseGrid::staticMetaObject);
}

TFormFrameAdapter::TFormFrameAdapter(std::unique_ptr<IAdapterListForm> listForm, bool readOnly,
                                     const QMetaObject *frameClass)
    : TFormDetailAdapter(std::move(listForm))
{
    make(readOnly, frameClass, &TFrameBaseGrid::staticMetaObject);
}

// Lets a derived adapter demand another base class for its frames, as TFormCxFrameAdapter does
// with TFrameBasecxGrid.
TFormFrameAdapter::TFormFrameAdapter(std::unique_ptr<IAdapterListForm> listForm, bool readOnly,
                                     const QMetaObject *frameClass, const QMetaObject *frameBase)
    : TFormDetailAdapter(std::move(listForm))
{
    make(readOnly, frameClass, frameBase);
}

TFormFrameAdapter::~TFormFrameAdapter() = default;

// Runs inside the constructor, so virtual calls made by Attach do not reach classes derived
// further. GetDetailList is not asked at that point, because DetailShown is still false.
void TFormFrameAdapter::make(bool readOnly, const QMetaObject *frameClass, const QMetaObject *frameBase)
{
    if (!frameClass->inherits(frameBase))
        throw EFWError(QStringLiteral("%1 is no %2").arg(QLatin1String(frameClass->className()),
                                                          QLatin1String(frameBase->className())));
    QObject *made = frameClass->newInstance(Q_ARG(QWidget *, ListForm()->Form()), Q_ARG(QString, QString()));
    auto *frame = qobject_cast<TFrameGridCommon *>(made);
    if (!frame) {
        // The pointer may be null here: newInstance returns null for a class without an invokable
        // constructor taking these two arguments. Deleting null does nothing.
        delete made;
        throw EFWError(QStringLiteral("%1 is no grid frame").arg(QLatin1String(frameClass->className())));
    }
    // Read before Attach replaces the handler, so the frame gets the form's own refresh and not
    // the one that reloads the detail afterwards.
    frame->MasterRefresh = ListForm()->ActionHandler(QStringLiteral("aRefresh"));
    Attach(frame);
    frame->SetReadOnly(readOnly);
}

// Null when the frame comes from another base, such as the second family's; GridFrame serves both.
TFrameBaseGrid *TFormFrameAdapter::Frame() const
{
    return qobject_cast<TFrameBaseGrid *>(Detail());
}

TFrameGridCommon *TFormFrameAdapter::GridFrame() const
{
    return qobject_cast<TFrameGridCommon *>(Detail());
}

void TFormFrameAdapter::ReloadDetail()
{
    TFrameGridCommon *frame = GridFrame();
    if (!DetailShown() || !frame)
        return;
    TPDListDataset *dataset = frame->FDataset();
    DataGrid *grid = frame->FrameGrid();
    // Painting is off while the grid is closed and refilled, so the empty state in between is not
    // drawn. The catch block turns it on again, or a failed load would leave the grid frozen.
    grid->setUpdatesEnabled(false);
    try {
        // Closes whatever the grid shows now, which may be the adapter's own dataset from an
        // earlier reload. If neither a list nor a dataset is supplied below, the grid stays
        // closed.
        grid->dataset()->Close();
        if (TPDList *list = GetDetailList()) {
            if (grid->dataset() != dataset)
                grid->setDataset(dataset);
            dataset->SetPDList(list);
            dataset->Open();
        } else if (TPDListDataset *other = GetDetailDataSet()) {
            // The adapter owns a dataset supplied this way. Resetting to the pointer it already
            // holds would delete that dataset, hence the comparison. No Open call follows, unlike
            // in the list case.
            if (other != m_ownDataset.get())
                m_ownDataset.reset(other);
            grid->setDataset(other);
        }
        frame->UpdateMenu();
    } catch (...) {
        grid->setUpdatesEnabled(true);
        throw;
    }
    grid->setUpdatesEnabled(true);
}

void TFormFrameAdapter::AfterAttach()
{
    if (TFrameGridCommon *frame = GridFrame())
        frame->LoadSettings();
}

// --- the second-family frame adapter ---------------------------------------------------------------------

TFormCxFrameAdapter::TFormCxFrameAdapter(TFormBaseCxGrid *listForm, bool readOnly, const QMetaObject *frameClass)
    : TFormFrameAdapter(AdapterCxListForm(listForm), readOnly, frameClass, &TFrameBasecxGrid::staticMetaObject)
{
}

TFormCxFrameAdapter::~TFormCxFrameAdapter() = default;

TFrameBasecxGrid *TFormCxFrameAdapter::Frame() const
{
    return qobject_cast<TFrameBasecxGrid *>(Detail());
}

// --- the form adapter --------------------------------------------------------------------------------------

TFormFormAdapter::TFormFormAdapter(TFormBaseDBGrid *listForm, bool viewMode, TFormClass dialogClass)
    : TFormDetailAdapter(AdapterListForm(listForm))
{
    make(viewMode, dialogClass);
}

TFormFormAdapter::TFormFormAdapter(std::unique_ptr<IAdapterListForm> listForm, bool viewMode, TFormClass dialogClass)
    : TFormDetailAdapter(std::move(listForm))
{
    make(viewMode, dialogClass);
}

TFormFormAdapter::~TFormFormAdapter()
{
    // the dialog lets go of the head list and the parameters before they go
    if (m_dialog) {
        m_dialog->DatasetHead()->Close();
        m_dialog->DatasetHead()->SetPDList(nullptr);
        // Deleting the dialog here also clears the base class's guarded pointer to it, so the base
        // destructor does not delete it again.
        delete m_dialog.data();
    }
}

void TFormFormAdapter::make(bool viewMode, TFormClass dialogClass)
{
    // The parameters are made first and kept as a member, because the dialog is created with a
    // plain pointer to them and must not outlive them.
    m_params = std::make_unique<TParamsEdit>();
    m_params->TreeNode = ListForm()->TreeNode();
    m_params->Mode = viewMode ? TParamsEdit::mdView : TParamsEdit::mdEdit;
    m_params->Session = ListForm()->Session();
    m_dialog = TFormBaseDB::CreateWithParams(dialogClass, m_params.get(), QStringLiteral("FRAME"));
    m_dialog->SetTreeNode(m_params->TreeNode);
    if (m_dialog->ButtonPanel())
        m_dialog->ButtonPanel()->hide();
    // A dialog is a window of its own by default; these flags make it an ordinary child that the
    // splitter can hold.
    m_dialog->setWindowFlags(Qt::Widget);
    Attach(m_dialog);
    // The reload inside Attach came before the menu item existed and loaded nothing, so the first
    // record is loaded here, provided the detail is shown.
    if (!m_params->PDObject)
        ReloadDetail();
}

void TFormFormAdapter::AfterAttach() {}

TFormBaseDB *TFormFormAdapter::Dialog() const
{
    return m_dialog;
}

TParamsEdit *TFormFormAdapter::Params() const
{
    return m_params.get();
}

void TFormFormAdapter::ReloadDetail()
{
    // Reloads asked for during a refresh are dropped; the refresh handler asks once more when it
    // has finished.
    if (!DetailShown() || Refreshing || !m_dialog)
        return;
    TPDListDataset *head = m_dialog->DatasetHead();
    head->Close();
    // The head list is made on the first real reload and then reused, so later reloads only
    // exchange its single object.
    if (!m_head) {
        m_head = std::make_unique<TPDList>(ListForm()->Session());
        m_head->SetPDClass(ListForm()->PDClass());
    }
    if (head->PDList() != m_head.get())
        head->SetPDList(m_head.get());
    // the previous object goes with the items
    m_head->Clear();
    // The pointer referred to an object that went with the items. It must be null before the
    // return below, which leaves an empty list with a closed head and no object.
    m_params->PDObject = nullptr;
    if (ListForm()->RowCount() == 0)
        return;
    const TObjectID id = StrToID(ListForm()->CurrentId().toString());
    // The record is loaded by its ID into an object of its own within the head list, apart from
    // the row object of the list form.
    TPDObject *object = TPDObject::Create(ListForm()->PDClass(), m_head.get());
    object->Load(id);
    m_params->PDObject = object;
    // an empty head stays closed: the edit mode's LoadDetails would insert a row into it
    m_dialog->LoadDetails();
}
