// The second-family list form: detail levels, the view's filter row, the filter frame at the
// left, the settings inspector and the grid's own stored layout; the rest is the first family's.
#include "form_base_cx_grid.h"

#include "brx_db_grid.h"
#include "form_base_cx_grid_columns.h"
#include "list_settings.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_session.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/vertical_grid.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

// Passes the question to the owning form, whose own virtual GetDetailSQLFile decides. When Form is
// not of this family, the name is emptied and false comes back, the same answer as for a level
// without a file.
bool TParamsCxGrid::GetDetailSQLFile(TDMSession *session, int level, QString &fileName)
{
    if (auto *form = qobject_cast<TFormBaseCxGrid *>(Form))
        return form->GetDetailSQLFile(session, level, fileName);
    fileName.clear();
    return false;
}

namespace {

// What the inspector's combo box lists: a level (-1 the main one) or the view of a level.
struct CxInspected
{
    bool view = false;
    // Counts from 0, as the grid's detailGrid(i) does, while the detail SQL files count from 1:
    // level 0 here is the level fed by file 1.
    int level = -1;
};

} // namespace

// The state of one form. detailQueries and detailModels run in step, entry n - 1 of both belonging
// to SQL file level n, and the form owns both sets of pointers.
struct TFormBaseCxGrid::Private
{
    QSplitter *filterSplitter = nullptr;
    QList<TSDQuery *> detailQueries;
    QList<TSDQueryModel *> detailModels;
    // Set by the first createLevels, so that building the columns again does not add the same
    // levels to the grid a second time.
    bool levelsMade = false;
    QWidget *inspector = nullptr;
    QComboBox *objects = nullptr;
    QLineEdit *caption = nullptr;
    QComboBox *tabs = nullptr;
    QCheckBox *emptyTabs = nullptr;
    // Parallel to the items of objects: the combo box index is used directly as the index here, so
    // both must be filled and cleared together.
    QList<CxInspected> inspected;
    // Raised while code, not the user, changes the inspector's widgets. showInspectorObject and
    // the editors' write-back both return at once while it is set.
    bool filling = false;
    // groupings the column settings asked for, bound once the list query has its fields
    QList<int> pendingGroups;
};

// Reworks the window that the first-family constructor has already built: it renames and sets up
// the grid, wraps the grid's splitter in a second one, replaces three action handlers and makes
// the hidden inspector. Detail levels and columns come later, in BuildColumnFileColumns.
TFormBaseCxGrid::TFormBaseCxGrid(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    DataGrid *grid = DBGrid();
    // The object name is also data: the inspector lists the view under it, and bSaveSettingsClick
    // names the view's layout file after it.
    grid->setObjectName(QLatin1String(CxMainViewName));
    // the row number of this family: "№ пп", 36 wide, out of filtering, sorting and moving
    if (grid->columnCount() > 0 && grid->column(0).kind() == GridColumnKind::RowNumber) {
        // This is a copy of the column, so the changes reach the grid only through setColumn
        // below.
        GridColumn pp = grid->column(0);
        pp.caption = QStringLiteral("№ пп");
        pp.width = 36;
        pp.customizable = false;
        grid->setColumn(0, pp);
    }
    grid->setGroupPanelVisible(false);
    grid->setGroupFootersVisible(true);
    grid->setIncrementalSearch(true);
    grid->setDetailTabsPosition(GridDetailTabs::Top);

    // the vertical grid goes to the right of the grid; the filter frame will stand at the left
    auto *gridSplitter = qobject_cast<QSplitter *>(grid->parentWidget());
    // If the grid does not stand in a splitter, filterSplitter stays null, and placeFilterFrame
    // then leaves the filter frame where it is.
    if (gridSplitter) {
        gridSplitter->setObjectName(QStringLiteral("cxSplitterVGrid"));
        gridSplitter->setOrientation(Qt::Horizontal);
        d->filterSplitter = new QSplitter(Qt::Horizontal, ClientArea());
        d->filterSplitter->setObjectName(QStringLiteral("cxSplitterFilter"));
        // replaceWidget hands back the layout item of the replaced widget, and the caller has to
        // delete it. The old splitter itself lives on and becomes a child of the new one just
        // below.
        if (QLayout *layout = ClientArea()->layout())
            delete layout->replaceWidget(gridSplitter, d->filterSplitter);
        d->filterSplitter->addWidget(gridSplitter);
    }
    VGrid()->setMinimumWidth(75);
    if (auto *result = qobject_cast<QLabel *>(FilterResultPanel())) {
        QFont bold = result->font();
        bold.setBold(true);
        result->setFont(bold);
        result->setForegroundRole(QPalette::Highlight);
    }

    // the view sorts by its headers; the filter and customisation are the view's own
    SetActionHandler(QStringLiteral("aSort"), [] {});
    // The new state is worked out from the grid, not from the action's check mark, so the toggle
    // is also right after FormShow has turned the filter row on by itself.
    SetActionHandler(QStringLiteral("aFilter"), [this] {
        const bool on = !cxGrid()->isFilterRowVisible();
        cxGrid()->setFilterRowVisible(on);
        Action(QStringLiteral("aFilter"))->setChecked(on);
    });
    SetActionHandler(QStringLiteral("aProperties"),
                     [this] { cxGrid()->setColumnCustomizationVisible(!cxGrid()->isColumnCustomizationVisible()); });

    // the settings inspector, a floating panel that the administrator menu shows
    d->inspector = new QWidget(this, Qt::Tool);
    d->inspector->setObjectName(QStringLiteral("dpSettings"));
    d->inspector->setWindowTitle(QStringLiteral("Настройка"));
    auto *box = new QVBoxLayout(d->inspector);
    d->objects = new QComboBox(d->inspector);
    d->objects->setObjectName(QStringLiteral("cbFormObjects"));
    box->addWidget(d->objects);
    auto *form = new QFormLayout;
    d->caption = new QLineEdit(d->inspector);
    d->caption->setObjectName(QStringLiteral("edCaption"));
    d->tabs = new QComboBox(d->inspector);
    d->tabs->setObjectName(QStringLiteral("cbDetailTabsPosition"));
    // The order of the items must match the values of GridDetailTabs, because the index is cast to
    // the enumeration and back: choosing dtpTop gives index 2, which is stored as the enumerator
    // with value 2.
    d->tabs->addItems({QStringLiteral("dtpNone"), QStringLiteral("dtpLeft"), QStringLiteral("dtpTop")});
    d->emptyTabs = new QCheckBox(d->inspector);
    d->emptyTabs->setObjectName(QStringLiteral("chTabsForEmptyDetails"));
    form->addRow(QStringLiteral("Caption"), d->caption);
    form->addRow(QStringLiteral("DetailTabsPosition"), d->tabs);
    form->addRow(QStringLiteral("TabsForEmptyDetails"), d->emptyTabs);
    box->addLayout(form);
    auto *save = new QPushButton(QStringLiteral("Сохранить"), d->inspector);
    save->setObjectName(QStringLiteral("bSaveSettings"));
    box->addWidget(save);
    d->inspector->hide();
    connect(d->objects, &QComboBox::currentIndexChanged, this, [this](int index) { showInspectorObject(index); });
    connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { bSaveSettingsClick(); }); });
    // the editor writes into the chosen level at once
    auto applyLevel = [this] {
        // Views have no caption or tab settings here, so a view entry is left alone. All three
        // editors share this handler, and a change in one writes all three values to the level.
        const int i = d->objects->currentIndex();
        if (d->filling || i < 0 || i >= d->inspected.size() || d->inspected.at(i).view)
            return;
        const int level = d->inspected.at(i).level;
        DataGrid *own = level < 0 ? cxGrid() : cxGrid()->detailGrid(level);
        if (level < 0)
            cxGrid()->setTitle(d->caption->text());
        else
            cxGrid()->setDetailLevelCaption(level, d->caption->text());
        own->setDetailTabsPosition(static_cast<GridDetailTabs>(d->tabs->currentIndex()));
        own->setTabsForEmptyDetails(d->emptyTabs->isChecked());
    };
    connect(d->caption, &QLineEdit::textChanged, this, applyLevel);
    connect(d->tabs, &QComboBox::currentIndexChanged, this, applyLevel);
    connect(d->emptyTabs, &QCheckBox::toggled, this, applyLevel);
    // The menu item is added only where the form has an administrator entry with a submenu;
    // ShowSettingsInspector works without it.
    if (QAction *admin = MenuItem(QStringLiteral("miAdministrator")); admin && admin->menu()) {
        QAction *item = admin->menu()->addAction(QStringLiteral("Настройка"));
        item->setObjectName(QStringLiteral("miSettingsInspector"));
        connect(item, &QAction::triggered, this, [this] { ShowSettingsInspector(); });
    }
}

TFormBaseCxGrid::~TFormBaseCxGrid()
{
    // the views go before the datasets they show
    for (int i = 0; i < cxGrid()->detailLevelCount(); ++i)
        cxGrid()->detailGrid(i)->setModel(nullptr);
    // The models go before the queries they were opened on, so no model is left pointing at a
    // deleted query.
    qDeleteAll(d->detailModels);
    qDeleteAll(d->detailQueries);
}

namespace {

// The list a first-family opener made, when it is of this family; none is an error.
TFormBaseCxGrid *cxListMade(TFormBaseDBGrid *made, TFormClass cls)
{
    auto *form = qobject_cast<TFormBaseCxGrid *>(made);
    // A null from the opener ends here too, and deleting null does nothing. A form of the other
    // family is freed before the throw, since the caller gets no pointer to it.
    if (!form) {
        delete made;
        throw EFWError(QStringLiteral("%1 is no second-family list form").arg(QLatin1String(cls->className())));
    }
    return form;
}

} // namespace

TFormBaseCxGrid *TFormBaseCxGrid::CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix)
{
    return cxListMade(TFormBaseDBGrid::CreateWithParams(cls, params, keySuffix), cls);
}

TFormBaseCxGrid *TFormBaseCxGrid::CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node)
{
    return cxListMade(TFormBaseDBGrid::CreateMDI(cls, owner, node), cls);
}

DataGrid *TFormBaseCxGrid::cxGrid() const { return DBGrid(); }
// Null when the grid had no splitter around it at construction.
QSplitter *TFormBaseCxGrid::cxSplitterFilter() const { return d->filterSplitter; }
QWidget *TFormBaseCxGrid::SettingsInspector() const { return d->inspector; }
QComboBox *TFormBaseCxGrid::cbFormObjects() const { return d->objects; }
const QList<TSDQuery *> &TFormBaseCxGrid::DetailDatasets() const { return d->detailQueries; }
const QList<TSDQueryModel *> &TFormBaseCxGrid::DetailSources() const { return d->detailModels; }

// --- detail levels ---------------------------------------------------------------------------------

bool TFormBaseCxGrid::GetDetailSQLFile(TDMSession *, int level, QString &fileName)
{
    return CxDetailSQLFile(*Settings(), ListType, level, fileName);
}

// Grows both lists until they hold the given number of levels, counted from 1. With one pair
// present, level 3 adds two pairs; with three or more nothing happens. Existing pairs stay, so the
// grid's views keep their models. Without an SQL session it throws before adding to either list.
void TFormBaseCxGrid::ensureDetailDataset(int level)
{
    while (d->detailQueries.size() < level) {
        auto *session = dynamic_cast<TSDSession *>(GetSession());
        if (!session)
            throw EFWError(QStringLiteral("%1: no SQL session").arg(QLatin1String(metaObject()->className())));
        d->detailQueries << session->NewQuery();
        d->detailModels << new TSDQueryModel;
    }
}

// Asks for the files of levels 1, 2, 3 and so on and stops at the first one missing: with files
// for 1 and 3 but not 2, the grid gets one level. The models are still closed at this point;
// AfterListQueryOpened fills them.
void TFormBaseCxGrid::createLevels()
{
    if (d->levelsMade)
        return;
    d->levelsMade = true;
    QString file;
    for (int n = 1; GetDetailSQLFile(GetSession(), n, file); ++n) {
        ensureDetailDataset(n);
        const QString number = QString::number(n);
        // File level 1 becomes AChildLevel1 with the view AView1 on model 0. PARENT_ID and ID are
        // the fields that tie detail rows to their master row, so a detail query has to supply its
        // link field.
        DataGrid *view = cxGrid()->addDetailLevel(QStringLiteral("AChildLevel") + number, d->detailModels.at(n - 1),
                                                  QStringLiteral("PARENT_ID"), QStringLiteral("ID"));
        view->setObjectName(QStringLiteral("AView") + number);
        view->setGroupPanelVisible(false);
        view->setEditing(false);
        view->setReadOnly(true);
    }
}

// Second half of the opening: binds the groupings kept by BuildColumnFileColumns, then opens each
// detail level with the same parameter pairs as the list query.
void TFormBaseCxGrid::AfterListQueryOpened(const QStringList &pairs)
{
    // Takes the list and leaves it empty, so a later reopening does not force these groupings on
    // the grid again. The position becomes the grouping depth: pending columns 4 and 2 make column
    // 4 the outer group and column 2 the inner one.
    const QList<int> groups = std::exchange(d->pendingGroups, {});
    for (int i = 0; i < groups.size(); ++i)
        cxGrid()->groupBy(groups.at(i), i);
    TDMSession *session = GetSession();
    QString file;
    for (int n = 1; GetDetailSQLFile(session, n, file); ++n) {
        // Needed here as well, because a level whose file is found now may have no pair yet.
        ensureDetailDataset(n);
        TSDQuery *query = d->detailQueries.at(n - 1);
        TSDQueryModel *model = d->detailModels.at(n - 1);
        // The model closes before its query and opens after it, so it does not stand open on a
        // query that is being refilled.
        model->Close();
        query->Close();
        OpenSQLFileByPath(session, GetPDClass(), query, pairs, GetListParam(), QStringLiteral("Filter"), file);
        model->Open(query);
    }
}

void TFormBaseCxGrid::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // every load ends with the details read again, in level order
    QString file;
    // A level is read again only when it has a dataset, its file is found and its model is open.
    // The first missing file ends the pass, while a closed model is merely skipped.
    for (int n = 1; n <= d->detailModels.size() && GetDetailSQLFile(GetSession(), n, file); ++n)
        if (d->detailModels.at(n - 1)->Active())
            d->detailModels.at(n - 1)->Requery();
}

// Shared by LoadLevels and bSaveSettingsClick, so what the inspector saves for a level is what the
// next load reads.
QString TFormBaseCxGrid::LevelsFile() const
{
    return ReportsFolder() + QStringLiteral("/FormSettings/") + Settings()->SettingsName() + QStringLiteral("/Levels.ini");
}

void TFormBaseCxGrid::LoadLevels()
{
    LoadCxLevels(cxGrid(), LevelsFile());
}

// --- show -------------------------------------------------------------------------------------------

bool TFormBaseCxGrid::BuildColumnFileColumns(bool &)
{
    // the columns wait for the list query's fields: a grouping asked for now binds to them
    cxGrid()->setModel(nullptr);
    createLevels();
    BuildCxColumns(metaObject(), cxGrid(), GetColumnSettings(), TreeNode(), GetSession(), {}, Settings()->GetBands());
    // The build leaves its groupings on the grid while no model is attached. They are noted here
    // and applied by AfterListQueryOpened, once the fields exist.
    d->pendingGroups = cxGrid()->groupColumns();
    return true;
}

// The empty bodies switch off the first family's focus and colouring steps for this family.
void TFormBaseCxGrid::FocusOnShow() {}
void TFormBaseCxGrid::ColourOnShow() {}

void TFormBaseCxGrid::SheetChosen()
{
    LoadLevels();
}

void TFormBaseCxGrid::placeFilterFrame()
{
    auto *frame = dynamic_cast<QWidget *>(FilterFrame());
    // A frame already in the splitter is left alone, so showing the form again does not move it.
    if (!frame || !d->filterSplitter || frame->parentWidget() == d->filterSplitter)
        return;
    // Changing the parent can alter visibility, so the state is noted first and restored after.
    // isHidden is asked because isVisible would also be false merely while the window itself is
    // not yet shown.
    const bool visible = !frame->isHidden();
    d->filterSplitter->insertWidget(0, frame);
    frame->setVisible(visible);
}

void TFormBaseCxGrid::FormShow()
{
    TFormBaseDBGrid::FormShow();
    // without the tool bar the view's filter row stands in for the filter command
    if (ToolButtonsPanel()->isHidden())
        cxGrid()->setFilterRowVisible(true);
    placeFilterFrame();
    // Comes after the first family's show, so the inspector lists the levels that exist by then.
    fillInspector();
    d->inspector->hide();
}

// --- settings inspector --------------------------------------------------------------------------------

void TFormBaseCxGrid::fillInspector()
{
    // Adding the first item to an empty combo box changes its current index and emits the signal,
    // when inspected does not yet hold the matching entry. The flag drops that call, and the
    // explicit one at the end loads the editors instead.
    d->filling = true;
    d->objects->clear();
    d->inspected.clear();
    auto add = [this](const QString &name, bool view, int level) {
        d->objects->addItem(name);
        d->inspected << CxInspected{view, level};
    };
    add(QLatin1String(CxMainLevelName), false, -1);
    add(QLatin1String(CxMainViewName), true, -1);
    // Each level adds two entries, itself and its view. With two detail levels the box holds six:
    // 0 and 1 for the main level and view, 2 and 3 for detail level 0, 4 and 5 for detail level 1.
    for (int i = 0; i < cxGrid()->detailLevelCount(); ++i) {
        add(cxGrid()->detailLevelName(i), false, i);
        add(cxGrid()->detailGrid(i)->objectName(), true, i);
    }
    d->filling = false;
    showInspectorObject(d->objects->currentIndex());
}

void TFormBaseCxGrid::showInspectorObject(int index)
{
    if (d->filling || index < 0 || index >= d->inspected.size())
        return;
    const CxInspected &it = d->inspected.at(index);
    // Each setter below fires the write-back handler. Without the flag, setting the caption would
    // at once write the previous entry's tab position and check mark into the newly chosen level.
    d->filling = true;
    for (QWidget *w : {static_cast<QWidget *>(d->caption), static_cast<QWidget *>(d->tabs),
                       static_cast<QWidget *>(d->emptyTabs)})
        w->setEnabled(!it.view);
    if (!it.view) {
        DataGrid *own = it.level < 0 ? cxGrid() : cxGrid()->detailGrid(it.level);
        d->caption->setText(it.level < 0 ? cxGrid()->title() : cxGrid()->detailLevelCaption(it.level));
        d->tabs->setCurrentIndex(static_cast<int>(own->detailTabsPosition()));
        d->emptyTabs->setChecked(own->tabsForEmptyDetails());
    }
    d->filling = false;
}

// Refills the list on each call, which also puts the choice back on the first entry, the main
// level.
void TFormBaseCxGrid::ShowSettingsInspector()
{
    fillInspector();
    d->inspector->show();
    d->inspector->raise();
}

// Saves the chosen entry alone. A level goes to the common Levels.ini, a view to a file of its own
// in the same folder, for example AView1.ini for the first detail view. Without a valid choice
// nothing is written and no hint appears.
void TFormBaseCxGrid::bSaveSettingsClick()
{
    const int index = d->objects->currentIndex();
    if (index < 0 || index >= d->inspected.size())
        return;
    const CxInspected it = d->inspected.at(index);
    QString file;
    if (!it.view) {
        file = LevelsFile();
        SaveCxLevel(cxGrid(), it.level, file);
    } else {
        DataGrid *view = it.level < 0 ? cxGrid() : cxGrid()->detailGrid(it.level);
        file = ReportsFolder() + QStringLiteral("/FormSettings/") + Settings()->SettingsName() + u'/'
               + view->objectName() + QStringLiteral(".ini");
        SaveCxViewLayout(view, view->objectName(), file);
    }
    ShowTrayHint(QStringLiteral("Сохранение настроек"), QStringLiteral("Сохранено в ") + file, TBalloonIcon::Info);
}

// --- sheets, read-only, export and print ------------------------------------------------------------------

void TFormBaseCxGrid::SaveSheetLayout(const QString &sheet)
{
    SaveCxSheetLayout(metaObject(), cxGrid(), sheet);
}

void TFormBaseCxGrid::LoadSheetLayout(const QString &sheet)
{
    LoadCxSheetLayout(metaObject(), cxGrid(), GetSession(), QString(), sheet, NoStoredLayout());
}

void TFormBaseCxGrid::ApplyGridReadOnly(bool on)
{
    SetCxGridReadOnly(cxGrid(), on, this);
}

void TFormBaseCxGrid::exportExecute()
{
    // groups and details go out expanded: the export walks every group and detail row
    ExportGrid(this, cxGrid(), ListExportKinds{&CxExportFileName, GridExportFormat::FramedText});
}

void TFormBaseCxGrid::printExecute()
{
    cxGrid()->setPrintSettings(GridPrintSettings::secondFamily());
    cxGrid()->printPreview();
}

bool TFormBaseCxGrid::NoCtrlEnter()
{
    return true;
}

void TFormBaseCxGrid::Localize()
{
    // The base goes first, so this family's caption stands whatever the base has put on column 0.
    // The kind is checked because the first column need not be the row number.
    TFormBaseDBGrid::Localize();
    if (cxGrid()->columnCount() > 0 && cxGrid()->column(0).kind() == GridColumnKind::RowNumber)
        cxGrid()->setColumnCaption(0, QStringLiteral("№ пп"));
}

// --- selection ------------------------------------------------------------------------------------------

void TFormBaseCxGrid::GetSelectedValue(QVariant &value)
{
    // The hook answers only when multiple selection is on, a hook is set and a key field is known;
    // otherwise the first family's way applies.
    if (IsMultiSelect() && SelectedValueHook && !GetKeyField().isEmpty()) {
        value = SelectedValueHook(this);
        return;
    }
    TFormBaseDBGrid::GetSelectedValue(value);
}

// Adapts the wider procedure to ForEachSelected. The two flags are the caller's own, the same for
// every row, and note the order: the procedure takes the keep flag before the value.
void TFormBaseCxGrid::ForEachSelectedEx(bool keepSelection, bool refresh, const QVariant &value,
                                        const TSelectedProcEx &proc)
{
    ForEachSelected(value, keepSelection, refresh, [&](TPDObject *object, const QVariant &v) {
        proc(object, keepSelection, v, refresh);
    });
}

void TFormBaseCxGrid::GetSelectedValues(const QString &field, QString &text)
{
    // These are row numbers of the source data, not positions on screen, because the datasets
    // below are read by them. With no selection the current row is used, and with no current row
    // either the text comes out empty.
    QList<int> rows = cxGrid()->selectedSourceRows();
    if (rows.isEmpty() && cxGrid()->currentSourceRow() >= 0)
        rows << cxGrid()->currentSourceRow();
    QStringList ids;
    for (int row : rows) {
        // Stays an invalid value when neither dataset can be read. An entry is added even so, and
        // equal values are not merged, so the text has one entry per row.
        QVariant v;
        if (TFormBaseDBGrid::UsesColumnFile() && SqlDataset())
            v = SqlDataset()->Value(row, field);
        else if (Dataset()->Active())
            v = Dataset()->Value(row, Dataset()->FieldIndex(field));
        ids << IDToStr(StrToID(v.toString()));
    }
    text = ids.join(QStringLiteral(", "));
}

// --- the record operations helper's view of the form --------------------------------------------------------

TDMSession *TFormBaseCxGrid::ListSession() const { return GetSession(); }
TPDClass TFormBaseCxGrid::ListPDClass() const { return GetPDClass(); }
// The qualified name matters in this and the next three methods: a plain call would reach this
// override again and recurse without end. CheckObjectStateCx has a name of its own, so it needs no
// qualification.
bool TFormBaseCxGrid::UsesColumnFile() const { return TFormBaseDBGrid::UsesColumnFile(); }
bool TFormBaseCxGrid::CanChangeRecord() { return TFormBaseDBGrid::CanChangeRecord(); }
bool TFormBaseCxGrid::CheckInsertRight() { return TFormBaseDBGrid::CheckInsertRight(); }
void TFormBaseCxGrid::RefreshList() { TFormBaseDBGrid::RefreshList(); }
bool TFormBaseCxGrid::CheckObjectStateCx(int state) { return CheckObjectState(state); }
