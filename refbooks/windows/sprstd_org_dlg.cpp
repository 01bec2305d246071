// The edit dialog of one organisation.
#include "sprstd_org_dlg.h"
#include "sprstd_book_numbers.h"

#include "sprstd_bank_account_forms.h"
#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_lookups.h"
#include "sprstd_people_forms.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/db_binding.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/grid/tree_list.h>
#include <forms/grid/vertical_grid.h>
#include <forms/controls/lookup_edit.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTime>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

constexpr int GroupRole = Qt::UserRole + 1;   // the TpdOrgTree of a node
constexpr int GroupIdRole = Qt::UserRole + 2; // its id as a number
constexpr int CheckValueRole = Qt::UserRole + 3; // "1" or "0"

// The pointer travels through the item as a number and is not owned by it: it stays valid while
// the root in Private lives. An item without the role gives 0, hence null.
TpdOrgTree *groupOfNode(const QStandardItem *item)
{
    return item ? reinterpret_cast<TpdOrgTree *>(item->data(GroupRole).value<quintptr>()) : nullptr;
}

// The editor of a value by its parameter's TypeEdit.
GridEditorSpec orgValueEditor(TpdOrgParams *param)
{
    GridEditorSpec spec;
    // The index decides both the editor and how EditParams is read: a comma list of choices for 5,
    // an input mask for 8. An index without a case of its own falls back to plain text.
    switch (param->TypeEdit()->ValueIndex()) {
    case 1:
        spec.kind = GridColumnKind::Memo;
        break;
    case 2:
        spec.kind = GridColumnKind::Button;
        spec.buttons = {QStringLiteral("…")};
        break;
    case 3:
        spec.kind = GridColumnKind::Number;
        spec.editorKind = QStringLiteral("Calculator");
        break;
    case 4:
        spec.kind = GridColumnKind::Check;
        break;
    case 5:
        // EditParams "a,b,c" offers three choices; the parts are not trimmed, so a space after a
        // comma becomes part of the choice.
        spec.kind = GridColumnKind::PickList;
        spec.items = param->EditParams().split(QLatin1Char(','));
        break;
    case 6:
        spec.kind = GridColumnKind::Date;
        break;
    case 7:
        spec.kind = GridColumnKind::Text;
        spec.editorKind = QStringLiteral("Hyperlink");
        break;
    case 8:
        spec.kind = GridColumnKind::MaskedText;
        spec.mask = param->EditParams();
        break;
    case 10:
        spec.kind = GridColumnKind::Number;
        spec.decimals = 0;
        break;
    case 12:
        spec.kind = GridColumnKind::Time;
        break;
    default: // 0 the default editor, 9 a label, 11 a text edit
        spec.kind = GridColumnKind::Text;
        break;
    }
    return spec;
}

// A row's value as the text a parameter value stores.
QString orgValueText(const QVariant &value)
{
    // The stored type is tested, not whether the value could be converted, so text that looks like
    // a date passes unchanged. 5 March 2024 becomes "05.03.2024" whatever the system locale; an
    // invalid date becomes empty text, which ApplyChanges treats as not filled in.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Without this branch toString would store "true" or "false" in place of "1" or "0".
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Reports the Delete key pressed in the watched widget.
class TOrgDlgDeleteKey : public QObject
{
public:
    // The watched object is also the parent, so the filter is destroyed together with it and needs
    // no other owner.
    explicit TOrgDlgDeleteKey(QObject *watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    std::function<void()> pressed;

protected:
    // Runs before the watched widget sees the key, and returns false so that the widget still
    // handles it. The callback therefore finds the value as it was before the deletion.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && pressed)
            pressed();
        return false;
    }
};

} // namespace

// The state the dialog's steps share. LoadDetails fills the memberships and the root; the group
// tree, the missing values and the visible pages are all derived from them. The two flags keep the
// grid's change signal from being taken for the user's typing.
struct TFormOrgDlg::Private
{
    QGroupBox *head = nullptr;
    QWidget *adminLine = nullptr;
    QStandardItemModel *groups = nullptr;
    // The groups the organisation belongs to, as stored records: ToggleGroup adds and deletes them
    // at once rather than when the dialog is confirmed.
    std::unique_ptr<TpdOrgTreeRefList> memberships;
    // Owns the group objects whose addresses the tree nodes carry, so replacing it calls for a new
    // BuildGroupTree.
    std::unique_ptr<TpdOrgTree> root;
    // Which parameter belongs to which group, for all groups. Loaded at the first
    // CreateMissingValues and kept until the dialog is destroyed.
    std::unique_ptr<TPDList> declarations;
    // When not 0, the result FormCloseQuery gives without asking the base class; set by
    // ApplyChanges.
    int forcedResult = 0;
    // True while BuildParamGrid fills the grid, and again from the start of destruction.
    bool building = false;
    // Stops RecalcComposite from entering itself when it writes a computed text into the grid.
    bool recomputing = false;
};

// Builds the widgets, binds the head fields and connects the signals; there is no organisation to
// show yet. LoadDetails brings in the data, then FormShow chooses the visible pages and fills the
// parameter grid. FormShow reads the memberships without testing the pointer, so LoadDetails has
// to come first.
TFormOrgDlg::TFormOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridDlg(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Клиент"));
    ListSet()->hide();
    btSave()->hide();
    TPDListDataset *head = DatasetHead();

    // the head: short name, country and city; the administrator's line below
    d->head = PanelHead();
    auto *headLayout = new QVBoxLayout(d->head);
    headLayout->setContentsMargins(6, 4, 6, 4);
    auto *line1 = new QWidget;
    auto *g1 = new QGridLayout(line1);
    g1->setContentsMargins(0, 0, 0, 0);
    edName = BindHeadEdit(head, new TbrxDBEdit, "edName", QStringLiteral("Name"));
    edCountry = new TbrxDBLookupEdit;
    edCountry->setObjectName(QStringLiteral("edCountry"));
    edCountry->SetDataSource(head);
    edCountry->SetDataField(QStringLiteral("CountryID"));
    edCountry->DataFieldName = QStringLiteral("CountryName");
    edCity = new TbrxDBLookupEdit;
    edCity->setObjectName(QStringLiteral("edCity"));
    edCity->SetDataSource(head);
    edCity->SetDataField(QStringLiteral("CityID"));
    edCity->DataFieldName = QStringLiteral("CityName");
    // the two text buttons beside it take the room: its text keeps enough for a long city name
    edCity->lineEdit()->setMinimumWidth(edCity->fontMetrics().horizontalAdvance(QStringLiteral("Санкт-Петербург")) + 12);
    AddCaption(g1, QStringLiteral("Сокращенное название"), 0, 0, edName);
    g1->addWidget(edName, 0, 1);
    AddCaption(g1, QStringLiteral("Страна"), 0, 2, edCountry);
    g1->addWidget(edCountry, 0, 3);
    AddCaption(g1, QStringLiteral("Город"), 0, 4, edCity);
    g1->addWidget(edCity, 0, 5);
    g1->setColumnStretch(1, 2);
    g1->setColumnStretch(3, 1);
    g1->setColumnStretch(5, 1);
    headLayout->addWidget(line1);

    d->adminLine = new QWidget;
    d->adminLine->setObjectName(QStringLiteral("pnAdmin"));
    auto *g2 = new QGridLayout(d->adminLine);
    g2->setContentsMargins(0, 0, 0, 0);
    edKod = BindHeadEdit(head, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    edKod->SetReadOnly(true);
    edGUID = BindHeadEdit(head, new TbrxDBEdit, "edGUID", QStringLiteral("GUID"));
    edGUID->SetReadOnly(true);
    edCondition = BindHeadEdit(head, new TbrxDBEdit, "edCondition", QStringLiteral("ConditionName"));
    edCondition->SetReadOnly(true);
    // A link set here changes the saving: ApplyChanges then deletes the organisation's parameter
    // values and skips the obligatory, uniqueness and name checks.
    edLinkID = BindHeadEdit(head, new TbrxDBButtonEdit, "edLinkID", QStringLiteral("LinkID"));
    edLinkID->SetSelectFieldID(QStringLiteral("LinkID"));
    edLinkID->SelectTreeNum = book_numbers::Org;
    edID = BindHeadEdit(head, new TbrxDBEdit, "edID", QStringLiteral("ID"));
    edID->SetReadOnly(true);
    AddCaption(g2, QStringLiteral("Ключ(код)"), 0, 0, edKod);
    g2->addWidget(edKod, 0, 1);
    AddCaption(g2, QStringLiteral("GUID"), 0, 2, edGUID);
    g2->addWidget(edGUID, 0, 3);
    AddCaption(g2, QStringLiteral("Состояние"), 0, 4, edCondition);
    g2->addWidget(edCondition, 0, 5);
    AddCaption(g2, QStringLiteral("LinkID"), 0, 6, edLinkID);
    g2->addWidget(edLinkID, 0, 7);
    AddCaption(g2, QStringLiteral("ID"), 0, 8, edID);
    g2->addWidget(edID, 0, 9);
    headLayout->addWidget(d->adminLine);

    // the group tree at the left, the pages at the right
    auto *split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("spMain"));
    tlGroups = new TreeList;
    tlGroups->setObjectName(QStringLiteral("tlGroups"));
    // The dialog owns the model as its QObject parent, so it outlives the Private members; the
    // destructor empties it for that reason.
    d->groups = new QStandardItemModel(this);
    tlGroups->setTreeModel(d->groups);
    split->addWidget(tlGroups);

    pcParams = new QTabWidget;
    pcParams->setObjectName(QStringLiteral("pcParams"));
    tsParams = new QWidget;
    tsParams->setObjectName(QStringLiteral("tsParams"));
    vgParams = new VerticalGrid(tsParams);
    vgParams->setObjectName(QStringLiteral("vgParams"));
    (new QVBoxLayout(tsParams))->addWidget(vgParams);
    tsBanks = new QWidget;
    tsBanks->setObjectName(QStringLiteral("tsBanks"));
    frBanks = new TFrameBankParams(tsBanks);
    (new QVBoxLayout(tsBanks))->addWidget(frBanks);
    tsOrgType = new QWidget;
    tsOrgType->setObjectName(QStringLiteral("tsOrgType"));
    tsPeople = new QWidget;
    tsPeople->setObjectName(QStringLiteral("tsPeople"));
    frPeople = new TFramePeople(tsPeople);
    (new QVBoxLayout(tsPeople))->addWidget(frPeople);
    tsAdmin = new QWidget;
    tsAdmin->setObjectName(QStringLiteral("tsAdmin"));
    pcParams->addTab(tsParams, QStringLiteral("Параметры"));
    pcParams->addTab(tsBanks, QStringLiteral("Банковские счета"));
    pcParams->addTab(tsOrgType, QStringLiteral("Тип организации"));
    pcParams->addTab(tsPeople, QStringLiteral("Сотрудники"));
    pcParams->addTab(tsAdmin, QStringLiteral("Параметры для администратора"));
    split->addWidget(pcParams);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    // the values grid of the base goes onto the administrator's page
    DataGrid *values = cxGrid();
    (new QVBoxLayout(tsAdmin))->addWidget(values);
    values->setColumnReadOnly(values->addColumn(QStringLiteral("ParamName"), QStringLiteral("Название"),
                                                GridColumnKind::Text, 180),
                              true);
    GridColumn fvalue;
    fvalue.name = QStringLiteral("ColumnFvalue");
    fvalue.fieldName = QStringLiteral("Fvalue");
    fvalue.caption = QStringLiteral("Значение");
    fvalue.editor.kind = GridColumnKind::Button;
    fvalue.editor.buttons = {QStringLiteral("…")};
    fvalue.width = 200;
    values->addColumn(fvalue);
    values->addColumn(QStringLiteral("IsClosed"), QStringLiteral("Locked"), GridColumnKind::Check, 60);
    values->setColumnReadOnly(
        values->addColumn(QStringLiteral("CommitUser"), QStringLiteral("Владелец"), GridColumnKind::Text, 90), true);
    // a locked value is closed to everyone who is not a tree administrator
    GridStyleRule locked;
    // The source row is used as an index into the dataset's list, so grid rows and list entries
    // have to correspond. A row outside the list, or no list at all, leaves the rule unapplied.
    locked.condition = [this](const QAbstractItemModel *, int sourceRow) {
        if (IsOrgTreeAdmin())
            return false;
        TPDList *list = Dataset()->PDList();
        auto *value = list && sourceRow >= 0 && sourceRow < list->Count()
            ? qobject_cast<TpdOrgParamsValues *>(list->Item(sourceRow))
            : nullptr;
        return value && value->IsClosed() == 1;
    };
    locked.style = GridStyles::readOnlyContent();
    locked.readOnly = true;
    values->addStyleRule(locked);
    // a value chosen from a book is changed through its button only
    GridStyleRule chosen;
    // The rule keeps the column's index, so it has to be made after the column is added, and the
    // index is stale if columns are later inserted before it.
    chosen.column = values->columnByName(QStringLiteral("ColumnFvalue"));
    chosen.condition = [this](const QAbstractItemModel *, int sourceRow) {
        TPDList *list = Dataset()->PDList();
        auto *value = list && sourceRow >= 0 && sourceRow < list->Count()
            ? qobject_cast<TpdOrgParamsValues *>(list->Item(sourceRow))
            : nullptr;
        // FvalueID is filled by ChooseValue with the id of the chosen record; typing over the text
        // would leave that id pointing at something else.
        return value && !value->FvalueID().isNull();
    };
    chosen.readOnly = true;
    values->addStyleRule(chosen);
    connect(values, &DataGrid::buttonClicked, this, [this](int column, int sourceRow, int) {
        if (column != cxGrid()->columnByName(QStringLiteral("ColumnFvalue")))
            return;
        TPDList *list = Dataset()->PDList();
        if (!list || sourceRow < 0 || sourceRow >= list->Count())
            return;
        auto *value = static_cast<TpdOrgParamsValues *>(list->Item(sourceRow));
        // An empty Parameter means that no book is named. ChooseValue would fail on it, since it
        // needs a book number there.
        if (value->OrgParams()->Parameter().trimmed().isEmpty())
            return;
        // ChooseValue throws EFWError when the book number is malformed, so it is run through
        // RunGuarded, as are the other handlers here that do real work.
        RunGuarded([this, value] { ChooseValue(value->OrgParams()->Kod()); });
    });
    // the choose button of "Значение" is there only while the current value's parameter names a book
    connect(values, &DataGrid::currentRowChanged, this, [this, values](int sourceRow, int) {
        TPDList *list = Dataset()->PDList();
        auto *value = list && sourceRow >= 0 && sourceRow < list->Count()
            ? qobject_cast<TpdOrgParamsValues *>(list->Item(sourceRow))
            : nullptr;
        // The editor kind belongs to the whole column, not to one cell, so it is switched each
        // time the current row moves to a value of the other sort.
        const bool chooses = value && value->OrgParams() && !value->OrgParams()->Parameter().trimmed().isEmpty();
        const int column = values->columnByName(QStringLiteral("ColumnFvalue"));
        GridColumn shown = values->column(column);
        const GridColumnKind kind = chooses ? GridColumnKind::Button : GridColumnKind::Text;
        // Leaves the column alone when the kind already fits, which is the usual case when moving
        // between similar rows.
        if (shown.editor.kind == kind)
            return;
        shown.editor.kind = kind;
        values->setColumn(column, shown);
    });
    // Empty handlers turn adding and copying off: value records come from CreateMissingValues, one
    // for each parameter the organisation's groups declare.
    SetActionHandler(QStringLiteral("aInsert"), [] {});
    SetActionHandler(QStringLiteral("aCopy"), [] {});
    SetActionHandler(QStringLiteral("aDelete"), [this] {
        auto *value = qobject_cast<TpdOrgParamsValues *>(Dataset()->GetCurrentObject());
        // Checked here as well, because hiding the menu item in FormShow does not cover other ways
        // to start the action.
        if (!value || !IsOrgTreeAdmin() || value->IsClosed() == 1)
            return;
        // Delete removes the stored record and the C++ delete frees the object; the dataset is
        // then reopened so that it no longer shows the row.
        value->Delete();
        delete value;
        Dataset()->Close();
        Dataset()->Open();
    });

    if (auto *layout = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        layout->addWidget(split, 1);
    // the list parts of the base that the dialog does not use stay out of sight
    for (QWidget *w : ClientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != d->head && w != split)
            w->hide();
    split->setSizes({260, 560});

    // the group tree: a click on the check box toggles it, double-clicking the root folds
    connect(tlGroups->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // The tree is disabled in view mode, and a click elsewhere in the row selects without
        // toggling.
        if (index.column() != CheckColumn || !tlGroups->isEnabled())
            return;
        // The group's pointer and id are kept on the item in column 0, not on the check cell that
        // was clicked.
        QStandardItem *node = d->groups->itemFromIndex(index.siblingAtColumn(0));
        RunGuarded([this, node] { ToggleGroup(node); });
    });
    connect(tlGroups->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A valid parent means a node below the root, which keeps the normal double-click
        // behaviour.
        if (index.parent().isValid())
            return;
        tlGroups->view()->collapseAll();
        tlGroups->view()->expand(index.siblingAtColumn(0));
    });

    // the parameter grid: every change recomputes the composite parameters
    connect(vgParams, &VerticalGrid::valueChanged, this, [this](int, const QVariant &) {
        // Filling the grid and writing computed texts may raise the same signal; neither is an
        // edit by the user.
        if (d->building || d->recomputing)
            return;
        // The typed text stays in the grid until ApplyChanges copies it into the value, so the
        // organisation has to be marked as modified separately.
        if (TPDObject *org = WorkingCopy())
            org->SetModified(true);
        RecalcComposite();
    });
    connect(vgParams, &VerticalGrid::buttonClicked, this, [this](int row, int) {
        // The row name is the parameter's Kod, given by BuildParamGrid, and ChooseValue looks the
        // value up by it.
        const QString kod = vgParams->rowName(row);
        RunGuarded([this, kod] { ChooseValue(kod); });
    });
    // Delete on an editor row recomputes the composite parameters once the key is handled
    auto *deleteKey = new TOrgDlgDeleteKey(vgParams->view());
    // The filter fires before the grid handles the key, so recomputing straight away would still
    // read the old value. The zero timer postpones it to the next turn of the event loop, and the
    // dialog as context cancels it if the dialog is gone by then.
    deleteKey->pressed = [this] { QTimer::singleShot(0, this, [this] { RecalcComposite(); }); };

    connect(pcParams, &QTabWidget::currentChanged, this, [this](int index) {
        RunGuarded([this, index] {
            if (!Org())
                return;
            // An edit still open in the values grid is posted first, because the dataset is closed
            // and reopened below.
            if (Dataset()->Active() && IsEditingState(Dataset()))
                Dataset()->Post();
            // Creates records for parameters that have none yet; reopening the dataset afterwards
            // makes them appear as rows.
            CreateMissingValues();
            if (Dataset()->PDList()) {
                Dataset()->Close();
                Dataset()->Open();
            }
            if (pcParams->widget(index) == tsPeople)
                frPeople->aRefreshExecute();
        });
    });

    // a new country restricts the city list to its cities
    connect(head, &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("CountryID"), Qt::CaseInsensitive) != 0 || !Org())
            return;
        const QString country = IDToStr(Org()->CountryID());
        // The filter has to precede the preset, which sets the list up with whatever filter it
        // finds. Country 7 gives " country_id=7", and the same id goes to the city dialog as the
        // country of a new city.
        edCity->SelectFilter = QStringLiteral(" country_id=") + country;
        SetLookupCity(edCity, country);
    });

    // The frames change accounts and staff on their own, so they report through this callback to
    // have the organisation marked as modified. Both share the one handler.
    frBanks->OnOrgModified = [this] {
        if (TPDObject *org = WorkingCopy())
            org->SetModified(true);
    };
    frPeople->OnOrgModified = frBanks->OnOrgModified;
    ClientArea()->setMinimumSize(820, 480);
}

TFormOrgDlg::~TFormOrgDlg()
{
    // editors closing with the window write no values any more
    d->building = true;
    // The handlers use d, which is destroyed before the QWidget base deletes the child widgets. A
    // signal from a widget closing that late would reach freed state, so the links are cut here.
    vgParams->disconnect(this);
    pcParams->disconnect(this);
    // the tree nodes point into the root's children
    d->groups->clear();
}

// Null when there is no working copy or it is of another class; the methods below test for this
// before doing anything.
TpdOrg *TFormOrgDlg::Org() const
{
    return qobject_cast<TpdOrg *>(WorkingCopy());
}

QGroupBox *TFormOrgDlg::pnHead() const
{
    return d->head;
}

// The right depends on the tree node the dialog was opened from, so the same user may be an
// administrator in one place and not in another.
bool TFormOrgDlg::IsOrgTreeAdmin() const
{
    return IsTreeAdmin(TreeNode());
}

QStandardItemModel *TFormOrgDlg::GroupModel() const
{
    return d->groups;
}

// --- loading -----------------------------------------------------------------------------------

void TFormOrgDlg::LoadDetails()
{
    // The base loads first, and Org() is asked for only afterwards.
    TFormBaseCxGridDlg::LoadDetails();
    TpdOrg *org = Org();
    if (!org)
        return;
    TDMSession *session = GetSession();
    const int mode = GetEditMode();

    SetLookupCountry(edCountry);
    const QString country = IDToStr(org->CountryID());
    edCity->SelectFilter = QStringLiteral(" country_id=") + country;
    SetLookupCity(edCity, country);

    if (mode == TParamsEdit::mdInsert) {
        // stored at once, so that memberships and values can refer to it; still modified
        org->SetModified(true);
        org->Save();
        org->SetModified(true);
    }
    frBanks->SetOrg(org, session);
    frBanks->aRefreshExecute();

    // In insert mode the opener passes the group the new organisation is to join. It has to be
    // read before SetExtraValue(0) below wipes it.
    const TObjectID group = VariantToObjectID(GetExtraValue());
    d->memberships.reset(TpdOrgTreeRefList::CreateByOrg(session, org));
    // Stores the membership at once, so the organisation must already have an id; the early save
    // in insert mode provides it.
    auto addMembership = [&](TObjectID groupId) {
        auto *ref = static_cast<TpdOrgTreeRef *>(d->memberships->AddNew());
        ref->SetOrgID(org->GetID());
        ref->SetTreeID(groupId);
        ref->Save();
    };
    auto hasMembership = [&](TObjectID groupId) {
        for (int i = 0; i < d->memberships->Count(); ++i)
            if (d->memberships->GetItemAt(i)->TreeID() == groupId)
                return true;
        return false;
    };
    // A new organisation opened from group 12 under root 1 gets two memberships, 12 here and 1
    // below. If the opener passed the root itself, hasMembership prevents a second record.
    if (mode == TParamsEdit::mdInsert && !group.isNull() && !hasMembership(group)) {
        org->Save();
        org->SetModified(true);
        addMembership(group);
    }
    d->root.reset(TpdOrgTree::CreateRoot(session));
    // An existing organisation that belongs to no group is placed in the root; one that has
    // memberships is left as it is. View mode adds nothing.
    if (mode == TParamsEdit::mdEdit && d->memberships->Count() == 0 && d->root->HasID())
        addMembership(d->root->GetID());
    if (mode == TParamsEdit::mdInsert && d->root->HasID() && !hasMembership(d->root->GetID()))
        addMembership(d->root->GetID());

    // Comes after the memberships are settled, because the check marks are read from them.
    BuildGroupTree();
    // View mode shuts the tree and the parameter grid; the palette gives the disabled tree the
    // same background as other read-only content.
    if (mode == TParamsEdit::mdView) {
        tlGroups->setEnabled(false);
        QPalette pal = tlGroups->view()->palette();
        pal.setColor(QPalette::Base, GridStyles::readOnlyContent().background);
        tlGroups->view()->setPalette(pal);
        vgParams->setReadOnly(true);
    }
    LoadList();
    // The opener's group has been used by now; ApplyChanges later puts its own answer into the
    // same place.
    SetExtraValue(0);
    frPeople->SetOrg(org, session);
    frPeople->aRefreshExecute();
}

// Rebinds the values grid to the organisation's list. Closing comes before the list is swapped,
// and without an organisation the dataset stays closed. It is also called after the list has been
// sorted or has gained or lost records.
void TFormOrgDlg::LoadList()
{
    TpdOrg *org = Org();
    TPDListDataset *ds = Dataset();
    ds->Close();
    ds->SetPDList(org ? org->GetParamsValues() : nullptr);
    if (org)
        ds->Open();
}

void TFormOrgDlg::FormShow()
{
    TFormBaseCxGridDlg::FormShow();
    ToolButtonsPanel()->hide();
    TpdOrg *org = Org();
    if (!org)
        return;
    // Edit mode needs no such step here, as BuildParamGrid at the end creates the missing values
    // in every mode.
    if (GetEditMode() == TParamsEdit::mdInsert) {
        CreateMissingValues();
        LoadList();
        // a new organisation starts on its parameters
        pcParams->setCurrentWidget(tsParams);
    }
    // Sorted before the dataset is reopened, so that the values grid shows the parameters by their
    // order number, as the parameter grid does.
    org->GetParamsValues()->Sort(QStringLiteral("OrgParams.OrderNum"), false);
    LoadList();

    const bool admin = IsOrgTreeAdmin();
    d->adminLine->setVisible(admin);
    // The head is twice as high for an administrator to make room for the second line.
    d->head->setFixedHeight(admin ? 100 : 50);
    DataGrid *values = cxGrid();
    values->setColumnVisible(values->columnByField(QStringLiteral("IsClosed")), admin);
    values->setColumnReadOnly(values->columnByField(QStringLiteral("IsClosed")), !admin);
    values->setColumnVisible(values->columnByField(QStringLiteral("CommitUser")), admin);
    if (QAction *del = MenuItem(QStringLiteral("pmDelete")))
        del->setVisible(admin);
    pcParams->setTabVisible(pcParams->indexOf(tsAdmin), admin);

    // One group with the flag is enough to show a page. The memberships are asked rather than the
    // tree, so a group hidden from this user counts too.
    bool accounts = false;
    bool people = false;
    for (int i = 0; i < d->memberships->Count(); ++i)
        if (TpdOrgTree *group = d->memberships->GetItemAt(i)->OrgTree()) {
            accounts = accounts || group->SettAccount() == 1;
            people = people || group->People() == 1;
        }
    pcParams->setTabVisible(pcParams->indexOf(tsOrgType), false);
    pcParams->setTabVisible(pcParams->indexOf(tsBanks), accounts);
    pcParams->setTabVisible(pcParams->indexOf(tsPeople), people);
    // Left to the end, after the list has been loaded; it sorts the same values again and creates
    // any that are missing.
    BuildParamGrid();
}

// --- the group tree ------------------------------------------------------------------------------

namespace {

// The state is kept twice: the standard role draws the box, and the "1" or "0" role is what
// isGroupChecked reads. Set both together, or the picture and the stored memberships drift apart.
void setGroupCheck(QStandardItem *check, bool on)
{
    check->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    check->setData(on ? QStringLiteral("1") : QStringLiteral("0"), CheckValueRole);
}

// A missing cell counts as unchecked, so a lookup that found no node can be passed straight in.
bool isGroupChecked(const QStandardItem *check)
{
    return check && check->data(CheckValueRole).toString() != QLatin1String("0");
}

// The check cell is a sibling of the name, not a child. A top-level item has no parent item, so
// its sibling has to be fetched from the model.
QStandardItem *groupCheckOf(QStandardItem *node)
{
    if (!node)
        return nullptr;
    QStandardItem *parent = node->parent();
    return parent ? parent->child(node->row(), TFormOrgDlg::CheckColumn)
                  : node->model()->item(node->row(), TFormOrgDlg::CheckColumn);
}

// Visits all descendants, each parent before its own children. The node itself is not visited, so
// callers that start at the root deal with the root separately.
void forEachGroupBelow(QStandardItem *node, const std::function<void(QStandardItem *)> &step)
{
    for (int r = 0; r < node->rowCount(); ++r) {
        QStandardItem *child = node->child(r, 0);
        step(child);
        forEachGroupBelow(child, step);
    }
}

} // namespace

void TFormOrgDlg::BuildGroupTree()
{
    d->groups->clear();
    // Clearing the model drops the header labels too, so they are set again at each build.
    d->groups->setHorizontalHeaderLabels({QStringLiteral("Группа"), QStringLiteral("Вкл.")});
    if (!d->root)
        return;
    auto isMember = [this](TObjectID id) {
        for (int i = 0; i < d->memberships->Count(); ++i)
            if (d->memberships->GetItemAt(i)->TreeID() == id)
                return true;
        return false;
    };
    auto makeRow = [](TpdOrgTree *group, bool checked) {
        auto *name = new QStandardItem(group->Name());
        name->setEditable(false);
        name->setData(QVariant::fromValue(reinterpret_cast<quintptr>(group)), GroupRole);
        // The raw number lets GroupNode find the node through the model's own search and
        // ToggleGroup rebuild the id.
        name->setData(group->GetID().raw, GroupIdRole);
        auto *check = new QStandardItem;
        check->setEditable(false);
        setGroupCheck(check, checked);
        return QList<QStandardItem *>{name, check};
    };
    // With no memberships at all the root is shown as checked; as soon as there is one, the root
    // follows its own membership like the other groups.
    QList<QStandardItem *> rootRow = makeRow(d->root.get(), true);
    if (d->memberships->Count() > 0)
        setGroupCheck(rootRow.at(1), isMember(d->root->GetID()));
    d->groups->appendRow(rootRow);
    TpdTree *node = TreeNode();
    // A std::function rather than a plain lambda, because it has to call itself by name.
    std::function<void(QStandardItem *, TpdOrgTree *)> addChildren = [&](QStandardItem *item, TpdOrgTree *group) {
        TpdOrgTreeList *children = group->GetChildren();
        for (int i = 0; i < children->Count(); ++i) {
            TpdOrgTree *child = children->GetItemAt(i);
            // A hidden group takes its whole branch with it. ToggleGroup walks the tree's nodes,
            // so memberships in hidden groups are neither added nor removed by it.
            if (!IsOrgTreeVisible(child, node))
                continue;
            QList<QStandardItem *> row = makeRow(child, isMember(child->GetID()));
            item->appendRow(row);
            addChildren(row.at(0), child);
        }
    };
    addChildren(rootRow.at(0), d->root.get());
    tlGroups->view()->collapseAll();
    // The tree opens with the root's direct children in view and everything deeper folded.
    tlGroups->view()->expand(d->groups->index(0, 0));
    tlGroups->view()->header()->resizeSection(0, 190);
    tlGroups->view()->header()->resizeSection(1, 40);
}

QStandardItem *TFormOrgDlg::GroupNode(TObjectID groupId) const
{
    // Searches column 0 through all levels and stops at the first hit. An empty model gives an
    // empty result, hence null.
    const QModelIndexList found =
        d->groups->match(d->groups->index(0, 0), GroupIdRole, groupId.raw, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : d->groups->itemFromIndex(found.first());
}

bool TFormOrgDlg::IsGroupChecked(TObjectID groupId) const
{
    return isGroupChecked(groupCheckOf(GroupNode(groupId)));
}

// Changes the check marks first, then brings the stored memberships into line with them, then the
// values, the visible pages and both grids. Each later step reads what the earlier one left, so
// the order matters.
void TFormOrgDlg::ToggleGroup(QStandardItem *node)
{
    if (!node || !node->parent())
        return; // the root keeps its check
    TpdOrg *org = Org();
    if (!org)
        return;
    org->SetModified(true);
    QStandardItem *rootNode = d->groups->item(0, 0);
    QStandardItem *check = groupCheckOf(node);
    const bool checking = !isGroupChecked(check);
    TpdOrgTree *group = groupOfNode(node);
    // Applies only when the closed group is being checked; unchecking it takes the ordinary path
    // below.
    if (checking && group && group->TypeObject()->ValueIndex() == TpdOrgTree::KindClosed) {
        // a closed organisation belongs to nothing else; the memberships follow at the next change
        forEachGroupBelow(rootNode, [](QStandardItem *n) { setGroupCheck(groupCheckOf(n), false); });
        // The walk above does not visit the root, so its mark is cleared here.
        setGroupCheck(groupCheckOf(rootNode), false);
        setGroupCheck(check, true);
        return;
    }
    // With A above B above C, checking C also checks B, A and the root, while unchecking A also
    // clears B and C and leaves the root checked. A checked group thus has checked ancestors.
    if (checking) {
        for (QStandardItem *n = node; n; n = n->parent())
            setGroupCheck(groupCheckOf(n), true);
    } else {
        setGroupCheck(check, false);
        forEachGroupBelow(node, [](QStandardItem *n) { setGroupCheck(groupCheckOf(n), false); });
    }

    // the memberships follow the checks; the root's own membership stays as it is
    forEachGroupBelow(rootNode, [this, org](QStandardItem *n) {
        const TObjectID id = TObjectID::fromRaw(n->data(GroupIdRole).toLongLong());
        TpdOrgTreeRefList *refs = d->memberships.get();
        // A checked group that already has its membership is left alone, so repeated toggling
        // makes no duplicates.
        if (isGroupChecked(groupCheckOf(n))) {
            for (int i = 0; i < refs->Count(); ++i)
                if (refs->GetItemAt(i)->TreeID() == id)
                    return;
            auto *ref = static_cast<TpdOrgTreeRef *>(refs->AddNew());
            ref->SetOrgID(org->GetID());
            ref->SetTreeID(id);
            ref->Save();
            return;
        }
        // Going down keeps the remaining indexes right when an entry leaves the list, and going
        // through all of them also removes duplicate memberships of the group.
        for (int i = refs->Count() - 1; i >= 0; --i) {
            TpdOrgTreeRef *ref = refs->GetItemAt(i);
            if (ref->TreeID() == id) {
                ref->Delete();
                delete ref;
            }
        }
    });
    // The surplus is found by a query on stored data, so it has to run after the memberships have
    // been saved and deleted.
    RemoveSurplusValues();
    // Pages are only revealed here; unchecking a group does not hide a page that is already
    // showing.
    forEachGroupBelow(rootNode, [this](QStandardItem *n) {
        if (!isGroupChecked(groupCheckOf(n)))
            return;
        if (TpdOrgTree *g = groupOfNode(n)) {
            if (g->SettAccount() == 1)
                pcParams->setTabVisible(pcParams->indexOf(tsBanks), true);
            if (g->People() == 1)
                pcParams->setTabVisible(pcParams->indexOf(tsPeople), true);
        }
    });
    // Building the grid creates the values a newly checked group calls for, so the list is loaded
    // after it to include them.
    BuildParamGrid();
    LoadList();
}

// --- values --------------------------------------------------------------------------------------

void TFormOrgDlg::CreateMissingValues()
{
    TpdOrg *org = Org();
    if (!org || !d->memberships)
        return;
    if (!d->declarations)
        d->declarations.reset(TPDList::CreateAll(GetSession(), &TpdOrgParamsAndTree::staticMetaObject,
                                                 &TpdOrgParamsAndTreeList::staticMetaObject));
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    // Searches the live list, including values added a moment ago. If groups 3 and 5 both declare
    // parameter 8, the pass over group 3 creates the value and the pass over group 5 finds it.
    auto hasValue = [values](TObjectID paramId) {
        for (int i = 0; i < values->Count(); ++i)
            if (values->GetItemAt(i)->OrgParamsId() == paramId)
                return true;
        return false;
    };
    for (int m = 0; m < d->memberships->Count(); ++m) {
        const TObjectID groupId = d->memberships->GetItemAt(m)->TreeID();
        for (int i = 0; i < d->declarations->Count(); ++i) {
            auto *decl = static_cast<TpdOrgParamsAndTree *>(d->declarations->Item(i));
            // Skips declarations of other groups and those whose parameter is absent or closed.
            // Values that exist for a closed parameter are not removed by this.
            if (decl->OrgTreeId() != groupId || !decl->OrgParams() || decl->OrgParams()->FlClose() == 1)
                continue;
            if (hasValue(decl->OrgParamsId()))
                continue;
            // Stored at once under the organisation's id, which is why a new organisation is saved
            // before any value is created.
            auto *value = static_cast<TpdOrgParamsValues *>(values->AddNew());
            value->SetOrgId(org->GetID());
            value->SetOrgParamsId(decl->OrgParamsId());
            value->Save();
        }
    }
}

void TFormOrgDlg::RemoveSurplusValues()
{
    TpdOrg *org = Org();
    if (!org)
        return;
    // The query returns objects of its own, separate from the organisation's list, so the two are
    // matched by id below and this list is freed on return.
    std::unique_ptr<TPDList> surplus(TPDList::CreateBySQLFile(
        &TpdOrgParamsValuesList::staticMetaObject, GetSession(), &TpdOrgParamsValues::staticMetaObject,
        QVariant::fromValue(org->GetID()), QStringLiteral("OrgId"), QStringLiteral("CleateSurplus")));
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    // The dataset must not stay open on a list that is losing entries. It is reopened only if it
    // showed this list before.
    const bool bound = Dataset()->PDList() == values;
    if (bound)
        Dataset()->Close();
    for (int s = 0; s < surplus->Count(); ++s) {
        auto *stored = static_cast<TpdOrgParamsValues *>(surplus->Item(s));
        // A value with text in it is kept even when no longer called for, so unchecking a group by
        // mistake does not destroy what was entered.
        if (!stored->Fvalue().isEmpty())
            continue;
        for (int i = values->Count() - 1; i >= 0; --i) {
            TpdOrgParamsValues *value = values->GetItemAt(i);
            if (value->GetID() == stored->GetID()) {
                value->Delete();
                delete value;
            }
        }
    }
    if (bound)
        Dataset()->Open();
}

void TFormOrgDlg::BuildParamGrid()
{
    TpdOrg *org = Org();
    if (!org)
        return;
    CreateMissingValues();
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    values->Sort(QStringLiteral("OrgParams.OrderNum"), false);
    // Set before the rows are touched, so that filling them neither marks the organisation as
    // modified nor recomputes composites.
    d->building = true;
    vgParams->clear();
    for (int i = 0; i < values->Count(); ++i) {
        TpdOrgParamsValues *value = values->GetItemAt(i);
        TpdOrgParams *param = value->OrgParams();
        if (!param)
            continue;
        GridEditorSpec spec = orgValueEditor(param);
        // Naming the row after the parameter's Kod is what lets RecalcComposite, ChooseValue and
        // ApplyChanges find it again. Values without a parameter get no row.
        const int row = vgParams->addRow(param->NameRus(), spec, -1, param->Kod());
        vgParams->setRowValue(row, value->Fvalue());
        // Any one of three reasons closes the row: a read-only parameter, a locked value or the
        // label editor, index 9. A lock holds here for administrators too, unlike in the values
        // grid.
        if (param->FlReadonly() == 1 || value->IsClosed() == 1 || param->TypeEdit()->ValueIndex() == 9) {
            vgParams->setRowReadOnly(row, true);
            vgParams->setRowStyle(row, VerticalGridRowStyle::ReadOnly);
        }
    }
    d->building = false;
}

// Fills the parameters whose text is put together from others. CompositeParams is split at "+": a
// part equal to some parameter's Kod stands for its value, and any other part is literal text.
// With parts A, " - " and B, the values "10" and "20" give "10 - 20".
void TFormOrgDlg::RecalcComposite()
{
    TpdOrg *org = Org();
    if (!org || d->recomputing)
        return;
    d->recomputing = true;
    try {
        TpdOrgParamsValuesList *values = org->GetParamsValues();
        for (int i = 0; i < values->Count(); ++i) {
            TpdOrgParamsValues *composite = values->GetItemAt(i);
            TpdOrgParams *param = composite->OrgParams();
            if (!param || param->FlComposite() != 1)
                continue;
            QString text;
            bool used = false;
            const QStringList parts = param->CompositeParams().split(QLatin1Char('+'));
            for (const QString &part : parts) {
                TpdOrgParamsValues *source = nullptr;
                // The comparison is exact and untrimmed, so a space beside a "+" turns a code into
                // a literal.
                for (int j = 0; j < values->Count() && !source; ++j)
                    if (values->GetItemAt(j)->OrgParams() && values->GetItemAt(j)->OrgParams()->Kod() == part)
                        source = values->GetItemAt(j);
                if (!source) {
                    text += part;
                    continue;
                }
                const int row = vgParams->rowByName(part);
                // The grid is preferred because edits are not yet in the value objects; Fvalue
                // serves a parameter that has no row.
                const QString partText = row >= 0 ? orgValueText(vgParams->rowValue(row)) : source->Fvalue();
                if (!partText.isEmpty()) {
                    text += partText;
                    // Literals do not set this flag. With A as "10" and B empty the result is "10
                    // - "; with both empty it stays false.
                    used = true;
                }
            }
            // only the literals: both parts empty, the value stays as it was
            if (text.isEmpty() || !used)
                continue;
            // Written to both the object and the grid, so later composites in this loop see the
            // new text, while earlier ones that use it have already been computed.
            composite->SetFvalue(text);
            const int row = vgParams->rowByName(param->Kod());
            if (row >= 0)
                vgParams->setRowValue(row, text);
        }
    } catch (const std::exception &) {
        // a half-filled composite is no reason to stop editing
    }
    // Reached after a caught exception as well; left set, it would switch recomputing off for
    // good.
    d->recomputing = false;
}

// Lets the user pick a value from the book its parameter names, then puts the text and the
// record's id into the value. Nothing is stored here: that happens when ApplyChanges saves the
// values.
void TFormOrgDlg::ChooseValue(const QString &paramKod)
{
    TpdOrg *org = Org();
    if (!org)
        return;
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    TpdOrgParamsValues *value = nullptr;
    for (int i = 0; i < values->Count() && !value; ++i)
        if (values->GetItemAt(i)->OrgParams() && values->GetItemAt(i)->OrgParams()->Kod() == paramKod)
            value = values->GetItemAt(i);
    if (!value)
        return;
    // Parameter has the form "number;field". "120;Name" opens book 120 and asks for "ID;Name", so
    // the answer holds the id at 0 and the name at 1.
    const QStringList parts = value->OrgParams()->Parameter().split(QLatin1Char(';'));
    const QString numberText = parts.value(0).trimmed();
    bool ok = false;
    const int book = numberText.toInt(&ok);
    if (!ok)
        throw EFWError(QStringLiteral("'%1' is not a valid integer value").arg(numberText));
    const QString field = parts.value(1).trimmed();
    QVariant chosen;
    // Leaving the book without a choice keeps the old text and id.
    if (!SelectFromNsi(QStringLiteral("ID;") + field, chosen, book))
        return;
    const QVariantList answer = chosen.toList();
    const QString text = answer.value(1).toString();
    value->SetFvalue(text);
    value->SetFvalueID(VariantToObjectID(answer.value(0)));
    // The grid row has to be updated too, because ApplyChanges copies the grid's text over the
    // value's.
    const int row = vgParams->rowByName(paramKod);
    if (row >= 0)
        vgParams->setRowValue(row, text);
    if (Dataset()->Active())
        Dataset()->Refresh();
}

// --- saving --------------------------------------------------------------------------------------

bool TFormOrgDlg::ApplyChanges()
{
    TpdOrg *org = Org();
    if (!org)
        return TFormBaseCxGridDlg::ApplyChanges();
    TDMSession *session = GetSession();
    const int mode = GetEditMode();
    // The starting answer to the opener; within this method only the move to an existing
    // organisation replaces it, with that organisation's id.
    SetExtraValue(-1.1);
    // Ends the dialog with mrChecked instead of the ordinary OK. The result is recorded before
    // done, so that FormCloseQuery lets it through, and false tells the caller that the changes
    // were not applied.
    auto closeChecked = [this] {
        d->forcedResult = mrChecked;
        done(mrChecked);
        return false;
    };
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    if (!org->LinkID().isNull()) {
        // a duplicate merged into another organisation keeps no values of its own
        for (int i = values->Count() - 1; i >= 0; --i) {
            TpdOrgParamsValues *value = values->GetItemAt(i);
            // A value without an id has no stored record, so just its object is freed.
            if (value->HasID())
                value->Delete();
            delete value;
        }
    } else {
        // All values are copied from the grid and saved in a loop of their own, because the checks
        // that follow query the database. A value without a row keeps the text it has.
        for (int i = 0; i < values->Count(); ++i) {
            TpdOrgParamsValues *value = values->GetItemAt(i);
            const int row = value->OrgParams() ? vgParams->rowByName(value->OrgParams()->Kod()) : -1;
            if (row >= 0)
                value->SetFvalue(orgValueText(vgParams->rowValue(row)));
            value->Save();
        }
        for (int i = 0; i < values->Count(); ++i) {
            TpdOrgParamsValues *value = values->GetItemAt(i);
            const QString name = value->OrgParams() ? value->OrgParams()->NameRus() : QString();
            if (value->Fvalue().isEmpty()) {
                TSDQuery *q = OpenSQLFile(session, &TpdOrgParamsValues::staticMetaObject, nullptr,
                                          QVariantList{QVariant::fromValue(value->OrgParamsId()), QVariant::fromValue(org->GetID())},
                                          QStringList{QStringLiteral("OrgParamId"), QStringLiteral("OrgId")},
                                          QStringLiteral("CheckParamOb"));
                // A row from the query means that the parameter must be filled in. The query is
                // closed before the exception leaves the loop.
                const bool obligatory = !q->Eof();
                q->Close();
                if (obligatory)
                    throw EFWError(QStringLiteral("Параметр ") + name + QStringLiteral(" не заполнен."));
                continue;
            }
            // The value's own id and the organisation's id go along with the text. A returned row
            // names the organisation that already has this value, and no row means the value is
            // free.
            TSDQuery *q = OpenSQLFile(session, &TpdOrgParamsValues::staticMetaObject, nullptr,
                                      QVariantList{value->Fvalue(), QVariant::fromValue(value->OrgParamsId()),
                                                   QVariant::fromValue(value->GetID()), QVariant::fromValue(org->GetID())},
                                      QStringList{QStringLiteral("FValue"), QStringLiteral("ParamID"),
                                                  QStringLiteral("ParamValueID"), QStringLiteral("OrgId")},
                                      QStringLiteral("CheckParam"));
            if (q->Eof()) {
                q->Close();
                continue;
            }
            // Both fields are read before the query is closed.
            const QVariant otherId = q->FieldByName(QStringLiteral("org_id"));
            const QString otherName = q->FieldByName(QStringLiteral("OrgName")).toString();
            q->Close();
            // For a new organisation, No returns to the open dialog so the value can be corrected.
            // Yes hands the other organisation's id to the opener and drops the new one, which has
            // been in the database since LoadDetails.
            if (mode == TParamsEdit::mdInsert) {
                if (!AskYesNo(QStringLiteral("Параметр ") + name + QStringLiteral(" не уникален.\r\nПерейти на данную организацию?"),
                              TQuestionKind::Confirmation))
                    return false;
                SetExtraValue(QVariant::fromValue(VariantToObjectID(otherId).toInt()));
                org->Delete();
            } else {
                ShowInfo(QStringLiteral("Параметр ") + name + QStringLiteral(" не уникален.\r\nОрганизация ") + otherName
                         + QStringLiteral("\r\nОбратитесь к администратору"));
            }
            return closeChecked();
        }
        // The question appears only when the short name is taken. Refusing closes the dialog, and
        // in insert mode also deletes the record stored at loading.
        if (!TpdOrg::NameIsFree(session, org->Name(), org->GetID())
            && !AskYesNo(QStringLiteral("Организация с кратким наименованием ") + org->Name()
                             + QStringLiteral(" в справочнике есть. Добавить?"),
                         TQuestionKind::Confirmation)) {
            if (mode == TParamsEdit::mdInsert)
                org->Delete();
            return closeChecked();
        }
        // Kod is joined from the values whose parameter has a non-zero NumForKod, in that order.
        // Numbers 0, 1 and 2 with values "x", "100" and "200" give "100 200".
        values->Sort(QStringLiteral("OrgParams.NumForKod"), false);
        QString kod;
        for (int i = 0; i < values->Count(); ++i) {
            TpdOrgParamsValues *value = values->GetItemAt(i);
            if (!value->OrgParams() || value->OrgParams()->NumForKod() == 0)
                continue;
            if (!kod.isEmpty())
                kod += QLatin1Char(' ');
            kod += value->Fvalue();
        }
        org->SetKod(kod);
    }
    // the working copy holds the stored id: it is written as it stands, then copied back
    DatasetHead()->Post();
    org->Save();
    // The head goes back to editing after the save, so that the base's ApplyChanges starts from
    // the state it had before the Post.
    DatasetHead()->Edit();
    if (!TFormBaseCxGridDlg::ApplyChanges())
        return false;
    // Comes after the base has succeeded, since it stores the caller's object and not the working
    // copy.
    StoreDialogObject(this);
    return true;
}

bool TFormOrgDlg::FormCloseQuery(int &result)
{
    // A result forced by ApplyChanges replaces the one passed in and skips the base's closing
    // checks, which would otherwise deal with a window whose changes were not applied.
    if (d->forcedResult != 0) {
        result = d->forcedResult;
        return true;
    }
    return TFormBaseCxGridDlg::FormCloseQuery(result);
}
