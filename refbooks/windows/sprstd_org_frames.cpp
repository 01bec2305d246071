// The frames around the organisations and their adapters.
#include "sprstd_org_frames.h"
#include "sprstd_book_numbers.h"

#include "sprstd_grid_columns.h"
#include "sprstd_list_params.h"

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QMenu>
#include <QSplitter>

#include <utility>

namespace {

// The organisations list's type that the members chooser of a group opens with.
constexpr int MembersChooserListType = 8;
// The check state of the multiple choice item goes to the owning form's stored values under this
// key and is read back from it, so both uses must name the same key or the setting is lost.
const char *const MultiSelectKey = "Config/FrameOrg/pmMultiSelect.Checked";

// The ids of a multiple choice (a list of keys, or one key).
QList<TObjectID> chosenIds(const QVariant &value)
{
    // A single key is wrapped into a list of one, so that the loop below serves both kinds of
    // choice.
    const QVariantList items = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    QList<TObjectID> ids;
    for (const QVariant &item : items) {
        const TObjectID id = ListParamId(item);
        // Null and zero ids are dropped, so the callers never see them: the keys 15, 0 and 27 give
        // the ids 15 and 27, and a choice of nothing but zeros gives an empty list.
        if (!id.isNull() && id.toInt() != 0)
            ids << id;
    }
    return ids;
}

// Climbs from the widget itself through its parents to the nearest TFormBase. The result is null
// for a widget that stands in no such form, and the callers test for that.
TFormBase *ownerForm(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TFormBase *>(w))
            return form;
    return nullptr;
}

} // namespace

// --- the members of a group ------------------------------------------------------------------------

TFrameOrg::TFrameOrg(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Kod"), GridColumnKind::Text, 70);
    grid->addColumn(QStringLiteral("CountryName"), QStringLiteral("Страна"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("CityName"), QStringLiteral("Город"), GridColumnKind::Text, 100);
    grid->addColumn(ListColumn(QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true));
    grid->addColumn(ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true));
    // DeleteOrgs puts one question of its own for all the chosen rows.
    AskDelete = false;
    SetActionHandler(QStringLiteral("aInsert"), [this] { AddOrgs(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteOrgs(); });
    SetActionHandler(QStringLiteral("aEdit"), [] {});
    // the members are read again from the database
    SetActionHandler(QStringLiteral("aRefresh"), [this] { showMembers(); });

    m_multi = new QAction(QStringLiteral("Множественный выбор"), this);
    m_multi->setObjectName(QStringLiteral("pmMultiSelect"));
    m_multi->setCheckable(true);
    pmMainMenu()->addAction(m_multi);
    // The connection is made before the stored check mark is restored below: setChecked(true) then
    // emits toggled, and that is what switches the grid to multiple selection. A stored false
    // changes nothing and emits nothing.
    connect(m_multi, &QAction::toggled, this, [this](bool on) {
        SetMultiSelect(on);
        if (TFormBase *form = ownerForm(this))
            form->SetStoredValue(QLatin1String(MultiSelectKey), on);
    });
    if (TFormBase *form = ownerForm(owner))
        m_multi->setChecked(form->StoredValue(QLatin1String(MultiSelectKey), false).toBool());
}

TFrameOrg::~TFrameOrg()
{
    // The dataset must let go of the list here, because m_members frees it right after this body,
    // while the base part of the frame is still alive.
    FDataset()->Close();
    FDataset()->SetPDList(nullptr);
}

// Reads the group again and opens the dataset on the new list. ReloadMembers leaves the dataset
// closed and without a list, so both steps after it are needed.
void TFrameOrg::showMembers()
{
    TPDList *members = ReloadMembers();
    FDataset()->SetPDList(members);
    FDataset()->Open();
}

// The pointer returned is good until the next call, which frees the list. A caller must not delete
// it.
TPDList *TFrameOrg::ReloadMembers()
{
    TPDListDataset *ds = FDataset();
    // Closing and detaching come before the reset, since the reset destroys the list the dataset
    // was showing.
    ds->Close();
    ds->SetPDList(nullptr);
    m_members.reset(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, MainSession(), &TpdOrg::staticMetaObject,
                                             QVariant::fromValue(m_treeId), QStringLiteral("TreeID"),
                                             QStringLiteral("CreateByTreeId")));
    return m_members.get();
}

void TFrameOrg::AddOrgs()
{
    // Without a group there is nothing to make the chosen organisations members of, so the chooser
    // is not opened.
    if (m_treeId.isNull())
        return;
    TDMSession *session = MainSession();
    QVariant chosen;
    if (SelectFromNsi(QStringLiteral("ID"), chosen, book_numbers::Org, QString(), QString(), nullptr, false, QString(), true, false,
                      QVariant::fromValue(m_treeId), MembersChooserListType)) {
        // Each chosen organisation gets a membership record of its own, pairing its id with the
        // group's. They are saved one by one and committed together at the end.
        for (TObjectID id : chosenIds(chosen)) {
            TpdOrgTreeRef ref(session);
            ref.SetTreeID(m_treeId);
            ref.SetOrgID(id);
            ref.Save();
        }
    }
    showMembers();
    // a chooser closed without a choice still ends the transaction
    session->Commit();
}

void TFrameOrg::DeleteOrgs()
{
    TPDListDataset *ds = FDataset();
    if (m_treeId.isNull() || !ds->Active() || ds->IsEmpty())
        return;
    if (!AskYesNo(QStringLiteral("Удалить запис(и)ь?"), TQuestionKind::Confirmation))
        return;
    // Without multiple selection, or with nothing selected, the current row alone is meant:
    // selected rows 2 and 5 give those two, no selection with the cursor on row 3 gives just row
    // 3.
    QList<int> rows = MultiSelect ? FrameGrid()->selectedSourceRows() : QList<int>();
    if (rows.isEmpty())
        rows << ds->CurrentRow();
    TDMSession *session = MainSession();
    const int idField = ds->FieldIndex(QStringLiteral("ID"));
    // The row numbers refer to the list as it is shown now, so the members are read again only
    // after the loop has finished.
    for (int row : std::as_const(rows)) {
        const TObjectID orgId = StrToID(ds->Value(row, idField).toString());
        if (orgId.isNull())
            continue;
        // The statement gets both the organisation and the group, the pair that makes up a
        // membership. A query object may come back or not, so it is closed only when there is one.
        TSDQuery *q = OpenSQLFile(session, &TpdOrg::staticMetaObject, nullptr,
                                  QVariantList{QVariant::fromValue(orgId), QVariant::fromValue(m_treeId)},
                                  QVariantList{QStringLiteral("OrgID"), QStringLiteral("TreeID")},
                                  QStringLiteral("DeleteFromGroup"));
        if (q)
            q->Close();
    }
    showMembers();
    session->Commit();
}

// --- the parameter values ----------------------------------------------------------------------------

TFrameOrgParams::TFrameOrgParams(QWidget *owner, const QString &name)
    : TFrameBasecxGrid(owner, name)
{
    DataGrid *grid = cxGrid();
    grid->addColumn(ListColumn(QStringLiteral("ParamName"), QStringLiteral("Название"), GridColumnKind::Text, 180, true));
    GridColumn value = ListColumn(QStringLiteral("Fvalue"), QStringLiteral("Значение"), GridColumnKind::Text, 240);
    value.editor.maxLength = 500;
    grid->addColumn(value);
}

// --- the chosen organisations of a filter ------------------------------------------------------------

TFrameOrgFilter::TFrameOrgFilter(QWidget *parent)
    : TFrameBaseFilter(parent)
{
    setTitle(QStringLiteral("Организация"));
    // the add command lists the frame's group when one is set
    if (QAction *insert = findChild<QAction *>(QStringLiteral("pmInsert"))) {
        // The handlers the base class connected are removed first. Otherwise one click would run
        // them as well as AddOrgs.
        disconnect(insert, &QAction::triggered, nullptr, nullptr);
        connect(insert, &QAction::triggered, this, [this] { RunGuarded([this] { AddOrgs(); }); });
    }
}

TPDClass TFrameOrgFilter::ListClass() const
{
    return &TpdOrgList::staticMetaObject;
}

TPDClass TFrameOrgFilter::RecordClass() const
{
    return &TpdOrg::staticMetaObject;
}

int TFrameOrgFilter::NodeNum() const
{
    return book_numbers::Org;
}

QString TFrameOrgFilter::IdColumn() const
{
    return QStringLiteral("id");
}

QString TFrameOrgFilter::DisplayText(TPDObject *record) const
{
    // A record that is not an organisation falls back to the text of the base class.
    auto *org = qobject_cast<TpdOrg *>(record);
    return org ? org->Name() : TFrameBaseFilter::DisplayText(record);
}

void TFrameOrgFilter::AddOrgs()
{
    // A group counts as set only when its id is neither null nor 0. With OrgTreeId 12 the chooser
    // opens with list type 3 and the parameter 12; with 0 it gets an empty parameter and
    // KeepListType.
    const bool byGroup = !OrgTreeId.isNull() && OrgTreeId.toInt() != 0;
    QVariant chosen;
    if (!SelectFromNsi(QStringLiteral("id"), chosen, book_numbers::Org, QString(), ExtraCondition, nullptr, false, QString(), true,
                       true, byGroup ? QVariant::fromValue(OrgTreeId) : QVariant(),
                       byGroup ? 3 : TFormBaseDBGrid::KeepListType))
        return;
    for (TObjectID id : chosenIds(chosen)) {
        // The mark is set inside the loop, so a choice without a usable id leaves the filter
        // unmodified.
        Modified = true;
        AddRecord(id);
    }
}

// --- the adapters ----------------------------------------------------------------------------------------

TFormFrameAdapterOrg::TFormFrameAdapterOrg(TFormBaseDBGrid *groups)
    : TFormFrameAdapter(groups, false, &TFrameOrg::staticMetaObject)
    , m_groups(groups)
{
    // the members stand beside the groups
    if (QSplitter *splitter = Splitter())
        splitter->setOrientation(Qt::Horizontal);
}

TFormFrameAdapterOrg::~TFormFrameAdapterOrg()
{
    if (TFrameGridCommon *frame = GridFrame())
        frame->FDataset()->Close();
}

TFrameOrg *TFormFrameAdapterOrg::OrgFrame() const
{
    return qobject_cast<TFrameOrg *>(Detail());
}

TPDList *TFormFrameAdapterOrg::GetDetailList()
{
    TFrameOrg *frame = OrgFrame();
    if (!frame)
        return nullptr;
    // The group id has to be set before the reload, which reads it. AddOrgs and DeleteOrgs of the
    // frame work on the same id afterwards, so it must follow the current row of the groups.
    frame->SetOrgTreeId(StrToID(m_groups->CurrentFieldValue(QStringLiteral("ID")).toString()));
    return frame->ReloadMembers();
}

TFormFrameAdapterOrgParam::TFormFrameAdapterOrgParam(TFormBaseCxGrid *orgs)
    : TFormCxFrameAdapter(orgs, true, &TFrameOrgParams::staticMetaObject)
    , m_orgs(orgs)
{
}

TFormFrameAdapterOrgParam::~TFormFrameAdapterOrgParam()
{
    // The dataset is closed before m_loaded is destroyed, because it may still be showing the
    // parameter list of that organisation.
    if (TFrameGridCommon *frame = GridFrame())
        frame->FDataset()->Close();
}

TPDList *TFormFrameAdapterOrgParam::GetDetailList()
{
    // In this mode the id of the current row is used to load an organisation here; otherwise the
    // row's own object supplies the list.
    if (m_orgs->UsesColumnFile()) {
        const TObjectID id = StrToID(m_orgs->CurrentFieldValue(QStringLiteral("ID")).toString());
        if (id.isNull())
            return nullptr;
        // The organisation is loaded again only when the id differs: a second call for 7 returns
        // the list already read, a move from 7 to 9 replaces the object.
        if (!m_loaded || m_loaded->GetID() != id) {
            // The shown list comes from the old organisation, so the dataset drops it before the
            // assignment below frees that object.
            if (TFrameGridCommon *frame = GridFrame())
                frame->FDataset()->SetPDList(nullptr);
            m_loaded = std::make_unique<TpdOrg>(m_orgs->GetSession());
            m_loaded->Load(id);
        }
        return m_loaded->GetParamsValues();
    }
    // The list comes from the dataset's current object and is not owned here. Without a current
    // organisation the result is null.
    auto *org = qobject_cast<TpdOrg *>(m_orgs->Dataset()->GetCurrentObject());
    return org ? org->GetParamsValues() : nullptr;
}
