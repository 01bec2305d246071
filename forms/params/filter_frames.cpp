// The filter frames of the list forms and the reference-book choice frame.
#include "filter_frames.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base.h>
#include <forms/lists/list_settings.h>
#include <forms/lists/nsi_select.h>
#include "param_columns.h"
#include "param_controls.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_txt.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_common.h>
#include <forms/grid/param_strip.h>
#include <reports/form_pd_report_params.h>

#include <QBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

using Kind = TpdReportInfoBase::Kind;

namespace {

// The editor as the filter script sees it: a "*" typed into a text parameter is the SQL
// wildcard "%". Only the published text values change; the script's own text and its Result
// stay as written.
class WildcardEditor : public TParamEditor
{
public:
    // Holds both arguments by reference, so it must not outlive them; GetWhere makes one on the
    // stack for a single run.
    WildcardEditor(const TParamSet &set, TParamEditor &inner) : m_set(set), m_inner(inner) {}
    TParamStyle Style() const override { return m_inner.Style(); }
    QVariant Value(int index) const override
    {
        const QVariant v = m_inner.Value(index);
        // Both the parameter's kind and the value's type must be text; other values pass through
        // untouched. "ab*" is returned as "ab%", but the replacement is made in a copy, so the
        // user still sees the star in the frame.
        if (m_set.Kind(index) == Kind::KindString && v.typeId() == QMetaType::QString)
            return v.toString().replace(QLatin1Char('*'), QLatin1Char('%'));
        return v;
    }
    void SetValue(int index, const QVariant &value) override { m_inner.SetValue(index, value); }
    QString DisplayText(int index) const override { return m_inner.DisplayText(index); }
    bool Tick(int index) const override { return m_inner.Tick(index); }
    void SetTick(int index, bool checked) override { m_inner.SetTick(index, checked); }
    QString RowCaption(int index) const override { return m_inner.RowCaption(index); }
    void SetRowError(int index, bool error) override { m_inner.SetRowError(index, error); }
    void FocusRow(int index) override { m_inner.FocusRow(index); }

private:
    const TParamSet &m_set;
    TParamEditor &m_inner;
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->resize(75, 23);
    return b;
}

} // namespace

// ---- TFrameFilter

struct TFrameFilter::Private
{
    // Not owned, and null until SetOwner, so the commands test it before use.
    TFormBaseDBGrid *owner = nullptr;
    // Owned: read by ParamList on first use and deleted in FreeState.
    TpdReportInfoLineList *params = nullptr;
    // Built from pointers to the items of params, so it must not be used once that list is gone.
    std::unique_ptr<TParamSet> set;
    bool initialised = false;
    // the values were saved and the state freed: the frame is not built again
    bool freed = false;
    bool checkRequired = false;
    QPushButton *ok = nullptr;
    QPushButton *close = nullptr;
    QPushButton *clear = nullptr;
};

TFrameFilter::TFrameFilter(QWidget *parent)
    : QFrame(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FrameFilter"));
    setFrameShape(QFrame::StyledPanel);
    // "ОК" in Cyrillic letters, as the first family's frames have it
    d->ok = makeButton(this, "btOK", QStringLiteral("ОК"));
    d->close = makeButton(this, "btClose", QStringLiteral("Закрыть"));
    d->clear = makeButton(this, "btClear", QStringLiteral("Очистить"), QStringLiteral("Очистить все фильтры"));
    d->clear->hide();
    connect(d->ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOKClick(); }); });
    connect(d->close, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCloseClick(); }); });
    connect(d->clear, &QPushButton::clicked, this, [this] { RunGuarded([this] { btClearClick(); }); });
}

// Frees without saving: the styles' editors are already destroyed when this runs, so values are
// kept only if SaveValues was called before.
TFrameFilter::~TFrameFilter()
{
    FreeState();
}

TFormBaseDBGrid *TFrameFilter::Owner() const { return d->owner; }
void TFrameFilter::SetOwner(TFormBaseDBGrid *owner) { d->owner = owner; }
bool TFrameFilter::IsInitialised() const { return d->initialised; }
TParamSet *TFrameFilter::ParamSet() const { return d->set.get(); }
TParamEditor *TFrameFilter::Editor() { return nullptr; }
void TFrameFilter::SetCheckRequiredOnOK(bool on) { d->checkRequired = on; }
QPushButton *TFrameFilter::OkButton() const { return d->ok; }
QPushButton *TFrameFilter::CloseButton() const { return d->close; }
QPushButton *TFrameFilter::ClearButton() const { return d->clear; }

TFrameFilter::TFilePicker &TFrameFilter::FilePicker()
{
    // One picker shared by all the frames; a replacement assigned through the returned reference
    // stays in force until the next one.
    static TFilePicker picker = [](QWidget *parent) { return QFileDialog::getOpenFileName(parent); };
    return picker;
}

TpdReportInfoLineList *TFrameFilter::ParamList()
{
    if (!d->params) {
        TpdListTxt *list = TpdListTxt::CreateFromFile(MainSession(), &TpdReportInfoLine::staticMetaObject, FilterFile,
            &TpdReportInfoLineList::staticMetaObject);
        d->params = qobject_cast<TpdReportInfoLineList *>(list);
        // The cast gives null both for a missing list and for one of another class. The params
        // pointer then stays null, so a later call tries the file again.
        if (!d->params) {
            delete list;
            throw EFWError(QStringLiteral("Неверный файл фильтра ") + FilterFile);
        }
    }
    return d->params;
}

void TFrameFilter::FreeState()
{
    // The set refers to the list's items and therefore goes first. The freed flag is left alone
    // here; SaveAndFree sets it.
    d->set.reset();
    delete d->params;
    d->params = nullptr;
    d->initialised = false;
}

void TFrameFilter::SaveAndFree()
{
    FreeState();
    // From here EnsureInit does nothing, so a later GetWhere finds no parameter set and gives an
    // empty text without reading the files again.
    d->freed = true;
}

// The styles call this first in their own Init, since their editors are built from the parameter
// set made here. The position of an item in the list becomes its parameter index.
void TFrameFilter::Init()
{
    QList<TpdReportInfoBase *> params;
    TpdReportInfoLineList *list = ParamList();
    for (int i = 0; i < list->Count(); ++i)
        params << qobject_cast<TpdReportInfoBase *>(list->Item(i));
    d->set = std::make_unique<TParamSet>(params);
    d->initialised = true;
    // an administrator sees the frame at once when the list form has shown
    if (d->owner && IsAdministrator()) {
        // The zero timer fires only once control is back in the event loop, when the style's Init
        // has finished building its editor. With the frame as context object, the call is dropped
        // if the frame is destroyed first. The isHidden test keeps Shown from running again for a
        // frame that is already shown.
        QTimer::singleShot(0, this, [this] {
            if (isHidden()) {
                show();
                RunGuarded([this] { Shown(); });
            }
        });
    }
}

// Init is virtual, so this builds the whole style. Without a FilterFile it does nothing and a
// later call tries again, which lets the list form create the frame first and name its file
// afterwards.
void TFrameFilter::EnsureInit()
{
    if (!d->initialised && !d->freed && !FilterFile.isEmpty())
        Init();
}

void TFrameFilter::GetWhere(QString &text)
{
    EnsureInit();
    // Cleared before the early return, so a frame without a set or an editor yields an empty text
    // and no leftover of the caller's.
    text.clear();
    TParamEditor *editor = Editor();
    if (!d->set || !editor)
        return;
    if (!TListSettings::Exists(ScriptFile))
        throw EFWError(QStringLiteral("Не найден файл ") + ScriptFile);
    TFWScript script;
    script.SetSourceName(ScriptFile);
    script.SetText(TListSettings::ReadText(ScriptFile));
    WildcardEditor published(*d->set, *editor);
    PublishParamVariables(*d->set, published, script);
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    text = script.ResultText();
    // Reached only when the script ran through; an exception above leaves Modified as it was.
    Modified = false;
}

void TFrameFilter::Shown() {}

void TFrameFilter::GetDescription(QString &text)
{
    text.clear();
}

// The list form asks through const accessors; the frame builds itself on the first of them.
QString TFrameFilter::GetWhereStr() const
{
    QString text;
    const_cast<TFrameFilter *>(this)->GetWhere(text);
    return text;
}

QString TFrameFilter::GetDescription() const
{
    auto *self = const_cast<TFrameFilter *>(this);
    // GetWhere builds the frame itself, but the GetDescription overloads with an argument do not,
    // so it is done here. Otherwise a summary asked for before the where text would be empty.
    self->EnsureInit();
    QString text;
    self->GetDescription(text);
    return text;
}

void TFrameFilter::SaveValues()
{
    // A frame that was never built has nothing to save. A second call also does nothing, as
    // freeing the state resets the flag.
    if (d->initialised)
        SaveAndFree();
}

void TFrameFilter::SaveParamFile()
{
    // Needs both the set and the editor, so the styles call it as the first step of SaveAndFree,
    // before either is released.
    if (d->set && Editor() && !ValuesFile.isEmpty())
        SaveParamValues(*d->set, *Editor(), ValuesFile);
}

void TFrameFilter::LoadParamFile()
{
    if (d->set && Editor() && !ValuesFile.isEmpty())
        LoadParamValues(*d->set, *Editor(), ValuesFile);
}

// The lambdas capture the frame, so whatever keeps a copy of them must not call it after the frame
// is gone. The two record choices set Modified once the chooser returns, even if the value is the
// same as before; the file choice leaves the flag to PickFile, which sets it only when a file was
// picked.
TParamHandlers TFrameFilter::Handlers()
{
    TParamHandlers h;
    h.Changed = [this] { Modified = true; };
    h.SingleChoice = [this](int param) {
        RunGuarded([&] {
            ChooseRecord(param);
            Modified = true;
        });
    };
    h.MultiChoice = [this](int param, int button) {
        RunGuarded([&] {
            ChooseRecords(param, button);
            Modified = true;
        });
    };
    h.FilePick = [this](int param) {
        RunGuarded([&] { PickFile(param); });
    };
    return h;
}

void TFrameFilter::ChooseRecord(int param)
{
    if (TParamEditor *editor = Editor(); editor && ParamSet())
        ChooseParamRecord(*editor, *ParamSet(), param);
}

void TFrameFilter::ChooseRecords(int param, int button)
{
    if (TParamEditor *editor = Editor(); editor && ParamSet())
        ChooseParamRecords(*editor, button, *ParamSet(), param, MainSession());
}

void TFrameFilter::PickFile(int param)
{
    // An unset picker and a cancelled dialog both give an empty name, which leaves the value and
    // Modified unchanged.
    const QString file = FilePicker() ? FilePicker()(this) : QString();
    if (file.isEmpty() || !Editor())
        return;
    Editor()->SetValue(param, file);
    Modified = true;
}

void TFrameFilter::btOKClick()
{
    // With the check switched on, a missing required value returns before the owner is told, so
    // the list keeps its current state.
    if (d->checkRequired && d->set && Editor() && !CheckRequiredParams(*d->set, *Editor(), true))
        return;
    if (d->owner)
        d->owner->FilterConfirmed();
}

void TFrameFilter::btCloseClick()
{
    // Hidden first, so Visible is already false when the owner is told. Closing confirms the
    // filter just as OK does, but without the check of required values.
    hide();
    if (d->owner) {
        d->owner->FilterConfirmed();
        d->owner->DBGrid()->setFocus();
    }
}

void TFrameFilter::btClearClick() {}

// ---- TFrameFilterGrid

TFrameFilterGrid::TFrameFilterGrid(QWidget *parent)
    : TFrameFilter(parent)
{
    setObjectName(QStringLiteral("FrameFilterGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_strip = new TParamStrip(this);
    m_strip->setObjectName(QStringLiteral("ListOpt"));
    layout->addWidget(m_strip);
    m_tooltip = new QLabel(m_strip->ButtonPanel());
    m_tooltip->setObjectName(QStringLiteral("edTooltip"));
    // Stands to the right of the two buttons: they are 75 px wide and placed at 2 and 82, so the
    // second ends at 157.
    m_tooltip->move(170, 8);
    m_tooltip->resize(400, 16);
    setFrameShape(QFrame::NoFrame);
}

TFrameFilterGrid::~TFrameFilterGrid() = default;

TParamStrip *TFrameFilterGrid::ListOpt() const { return m_strip; }

TParamEditor *TFrameFilterGrid::Editor() { return m_editor.get(); }

void TFrameFilterGrid::Init()
{
    // The order matters: the base makes the parameter set, BuildParamColumns makes a line for each
    // of its parameters, and only then can LoadParamFile put values into those lines.
    TFrameFilter::Init();
    m_editor = std::make_unique<TParamStripEditor>(m_strip);
    BuildParamColumns(*ParamSet(), m_strip, Handlers());
    connect(m_strip, &TParamStrip::ValueChanged, this, &TFrameFilterGrid::showTooltip);
    LoadParamFile();
    // With lines of 20 px and a panel of 30 px, four parameters give 4 * 20 + 30 = 110 px.
    setFixedHeight(TParamStrip::LineHeight * ParamSet()->Count() + TParamStrip::PanelHeight);
    // Changing the parent of a widget hides it, hence the show() after each move.
    OkButton()->setParent(m_strip->ButtonPanel());
    OkButton()->move(2, 5);
    OkButton()->show();
    CloseButton()->setParent(m_strip->ButtonPanel());
    CloseButton()->move(82, 5);
    CloseButton()->show();
}

void TFrameFilterGrid::showTooltip(int line)
{
    // SaveAndFree drops the editor before it clears the strip, so a change signalled after that
    // has no text to show.
    if (m_editor)
        m_tooltip->setText(m_editor->DisplayText(line));
}

void TFrameFilterGrid::SaveAndFree()
{
    // The values are read through the editor, so they are saved first. The strip's lines go before
    // the base frees the set, because the strip's click handler refers to that set.
    SaveParamFile();
    m_editor.reset();
    m_strip->Clear();
    TFrameFilter::SaveAndFree();
}

// ---- TFrameFilterControl

TFrameFilterControl::TFrameFilterControl(QWidget *parent)
    : TFrameFilter(parent)
{
    setObjectName(QStringLiteral("FrameFilterControl"));
    // The base constructor hides this button; this style is the one that offers it.
    ClearButton()->show();
    placeButtons();
}

TFrameFilterControl::~TFrameFilterControl() = default;

TParamEditor *TFrameFilterControl::Editor() { return m_editor.get(); }

void TFrameFilterControl::Init()
{
    TFrameFilter::Init();
    m_controls.clear();
    // The editor gets the address of m_controls, not a copy, so it sees the controls added to the
    // list by the next call.
    m_editor = std::make_unique<TParamControlsEditor>(&m_controls);
    const int maxTop = BuildParamControls(m_controls, *ParamSet(), this, Handlers(), [this](int param, QKeyEvent *event) {
        // Only a key that ParamControlKey took counts as a change; the result is passed back so
        // that the caller can tell the two cases apart.
        const bool taken = ParamControlKey(*ParamSet(), m_controls, param, event);
        if (taken)
            Modified = true;
        return taken;
    });
    LoadParamFile();
    // The extra 50 px make room for the buttons below the controls. If BuildParamControls returns
    // 100, the frame is 150 px high and the 23 px buttons stand at 150 - 23 - 3 = 124.
    setFixedHeight(maxTop + 50);
    // Controls made after the buttons lie above them in the stacking order, so the buttons are
    // placed and raised once more.
    placeButtons();
}

void TFrameFilterControl::placeButtons()
{
    // the commands stand in the frame's lower right corner, under the controls
    int x = width() - 3 * 80;
    // Each button takes a step of 80 px. In a frame 640 px wide they stand at 400, 480 and 560,
    // and the last one ends 5 px before the edge. The lower bounds of 0 and 5 keep them from
    // moving out past the left or top edge of a small frame.
    for (QPushButton *b : {OkButton(), CloseButton(), ClearButton()}) {
        b->move(std::max(x, 0), std::max(height() - b->height() - 3, 5));
        b->raise();
        x += 80;
    }
}

void TFrameFilterControl::resizeEvent(QResizeEvent *event)
{
    TFrameFilter::resizeEvent(event);
    // The buttons are in no layout, so they have to be moved by hand whenever the size changes.
    placeButtons();
}

void TFrameFilterControl::Shown()
{
    if (!m_controls.isEmpty() && m_editor)
        m_editor->FocusRow(0);
    // Init has already loaded the values file, so when stored settings are to be ignored the
    // values are emptied here, each time the frame is shown.
    if (IgnoreStoredSettings() && ParamSet() && m_editor)
        ClearParamValues(*ParamSet(), *m_editor);
}

void TFrameFilterControl::GetDescription(QString &text)
{
    text.clear();
    if (ParamSet() && m_editor)
        DescribeParamValues(*ParamSet(), *m_editor, text);
}

void TFrameFilterControl::btClearClick()
{
    if (ParamSet() && m_editor) {
        ClearParamValues(*ParamSet(), *m_editor);
        // Only the flag is set; the owner hears of the cleared values when the user presses OK or
        // close.
        Modified = true;
    }
}

void TFrameFilterControl::SaveAndFree()
{
    SaveParamFile();
    m_editor.reset();
    // the controls call into the state freed below: they go with it
    for (QWidget *control : std::as_const(m_controls)) {
        // The label is looked up through its control, so it must be deleted before the control is.
        delete ParamControlLabel(control);
        delete control;
    }
    // The pointers are dangling after the loop; an empty list keeps Shown and Controls from
    // handing them out.
    m_controls.clear();
    TFrameFilter::SaveAndFree();
}

// ---- the list form's side

void TFrameFilter::SetVisible(bool on)
{
    // Shown is called here and not in setVisible, so a plain show() does not run it; the timer in
    // Init therefore calls it itself.
    setVisible(on);
    if (on)
        Shown();
}

void TFrameFilter::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    // Qt's show() and hide() both go through this virtual method, so the hide() in btCloseClick
    // updates Visible too.
    Visible = visible;
}

namespace {

// The frame goes above the grid: into the box of the grid's host (the grid's splitter), right
// before it.
void placeAboveGrid(TFormBaseDBGrid *form, TFrameFilter *frame)
{
    // Climbs out of nested splitters, since a frame added to one would become a pane of its own.
    // For a grid in splitter A inside splitter B, it stops at B, and the frame goes into the
    // layout of B's parent.
    QWidget *above = form->DBGrid();
    while (above->parentWidget() && qobject_cast<QSplitter *>(above->parentWidget()))
        above = above->parentWidget();
    QWidget *area = above->parentWidget();
    auto *box = area ? qobject_cast<QBoxLayout *>(area->layout()) : nullptr;
    frame->setParent(area);
    // indexOf gives -1 when the widget is not directly in this box; the frame then goes to the
    // top. With a layout that is not a box, the frame gets its parent but no place in the layout.
    if (box)
        box->insertWidget(std::max(0, box->indexOf(above)), frame);
}

} // namespace

void RegisterFilterFrames()
{
    ListFilterFrameMaker() = [](TFormBaseDBGrid *form, const QString &file, bool control) -> TListFilterFrame * {
        TFrameFilter *frame = control ? static_cast<TFrameFilter *>(new TFrameFilterControl)
                                      : static_cast<TFrameFilter *>(new TFrameFilterGrid);
        // Hidden explicitly, so that Qt does not show it together with its new parent, and so that
        // the isHidden test in Init holds.
        frame->hide();
        placeAboveGrid(form, frame);
        frame->SetOwner(form);
        // Init does not run here: the parameters are read when the list form first asks for the
        // where text or the summary.
        frame->FilterFile = file;
        return frame;
    };
}

// ---- TFrameBaseFilter

struct TFrameBaseFilter::Private
{
    QTreeWidget *tree = nullptr;
    // Owned, and null until List() is first called; code that only reads the choice tests it and
    // does not create it.
    TPDList *list = nullptr;
};

TFrameBaseFilter::TFrameBaseFilter(QWidget *parent)
    : QGroupBox(QStringLiteral("Справочник"), parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("gbSpr"));
    auto *layout = new QVBoxLayout(this);
    d->tree = new QTreeWidget(this);
    d->tree->setObjectName(QStringLiteral("dxSpr"));
    d->tree->setHeaderLabels({QStringLiteral("Наименование")});
    d->tree->setRootIsDecorated(false);
    layout->addWidget(d->tree);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenuFilter"));
    QAction *insert = menu->addAction(QStringLiteral("Добавить"));
    insert->setObjectName(QStringLiteral("pmInsert"));
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    insert->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction *del = menu->addAction(QStringLiteral("Удалить"));
    del->setObjectName(QStringLiteral("pmDel"));
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works in the widget its action is added to. Being in the menu alone would not let
    // Insert and Delete act while the focus is in the tree.
    addAction(insert);
    addAction(del);
    connect(insert, &QAction::triggered, this, [this] { RunGuarded([this] { pmInsertClick(); }); });
    connect(del, &QAction::triggered, this, [this] { RunGuarded([this] { pmDelClick(); }); });
    d->tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so it is mapped from the
    // viewport and not from the tree, whose header would shift the menu.
    connect(d->tree, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint &pos) { menu->popup(d->tree->viewport()->mapToGlobal(pos)); });
    // choosing several to delete once the user is in the frame
    d->tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

TFrameBaseFilter::~TFrameBaseFilter()
{
    // The tree is a child widget and is deleted later by Qt, but the list has no such parent set
    // here and is released by hand.
    if (d->list) {
        d->list->Clear();
        delete d->list;
    }
}

QTreeWidget *TFrameBaseFilter::Tree() const { return d->tree; }

QString TFrameBaseFilter::DisplayText(TPDObject *record) const
{
    return record ? record->property("name").toString() : QString();
}

TPDList *TFrameBaseFilter::List()
{
    if (!d->list) {
        const QMetaObject *cls = ListClass();
        // newInstance finds only constructors marked invokable and returns null when none takes
        // these arguments. That case, a null class and an object that is not a TPDList all end in
        // the plain TPDList below.
        QObject *made = cls ? cls->newInstance(Q_ARG(TFWObject *, MainSession())) : nullptr;
        d->list = qobject_cast<TPDList *>(made);
        if (!d->list) {
            delete made;
            d->list = new TPDList(MainSession());
        }
        d->list->SetPDClass(RecordClass());
    }
    return d->list;
}

QString TFrameBaseFilter::IDListText()
{
    QStringList ids;
    // Reads the field and not List(), so asking for the ids does not create a list.
    if (d->list) {
        for (int i = 0; i < d->list->Count(); ++i)
            ids << IDToStr(d->list->Item(i)->GetID());
    }
    // No ids give an empty text and not "()", which SQL does not accept after "not in";
    // pmInsertClick relies on this to leave the condition out.
    return ids.isEmpty() ? QString() : QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TFrameBaseFilter::AddRecord(TObjectID id)
{
    TPDObject *record = List()->AddNew();
    // Loaded before the node is made, because DisplayText reads the record's name.
    record->Load(id);
    auto *node = new QTreeWidgetItem(d->tree, {DisplayText(record)});
    // Stored as a QObject pointer, and pmDelClick must read it back as exactly that type. A
    // subclass that fills its own columns has to store the record the same way, or deleting the
    // node would leave the record in the list.
    node->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(record));
}

void TFrameBaseFilter::pmInsertClick()
{
    QString condition;
    const QString ids = IDListText();
    // Records already chosen are left out of the chooser, which is what prevents duplicates, since
    // AddRecord does not look for them. With the records 3 and 9, the column "id" and the extra
    // condition "kind = 1", the text is "id not in (3,9) and kind = 1".
    if (!ids.isEmpty())
        condition = IdColumn() + QStringLiteral(" not in ") + ids;
    if (!ExtraCondition.isEmpty())
        condition = condition.isEmpty() ? ExtraCondition : condition + QStringLiteral(" and ") + ExtraCondition;
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("id"), value, NodeNum(), QString(), condition, nullptr, false, QString(), true,
            true, QVariant(), ListType()))
        return;
    // The chooser may return a list or a single value; a single 5 becomes a list of one, so the
    // loop serves both.
    const QVariantList chosen = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    for (const QVariant &v : chosen) {
        const TObjectID id = StrToID(v.toString());
        // A value that gives no id is skipped and does not mark the frame as modified.
        if (id.isNull())
            continue;
        Modified = true;
        AddRecord(id);
    }
}

void TFrameBaseFilter::pmDelClick()
{
    const QList<QTreeWidgetItem *> selected = d->tree->selectedItems();
    if (selected.isEmpty())
        return;
    // selectedItems returned a separate list, so deleting nodes does not disturb the loop. The
    // nodes made by AddRecord are all top-level, so deleting one does not take another with it.
    for (QTreeWidgetItem *node : selected) {
        // The record is read from the node before the node is deleted, and leaves the list first,
        // so no node points to a removed record afterwards.
        auto *record = qobject_cast<TPDObject *>(node->data(0, Qt::UserRole).value<QObject *>());
        if (record && d->list)
            d->list->Remove(record);
        delete node;
    }
    d->tree->viewport()->update();
    Modified = true;
}
