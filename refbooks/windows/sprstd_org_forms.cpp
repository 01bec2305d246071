// The windows around the organisation dialog.
#include "sprstd_org_forms.h"
#include "sprstd_book_numbers.h"

#include "sprstd_grid_columns.h"
#include "sprstd_list_operations.h"
#include "sprstd_list_params.h"
#include "sprstd_org_dlg.h"
#include "sprstd_org_frames.h"
#include "sprstd_template_text.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_operations_dlg.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace {

// OrgTreeBook is the book opened both to pick the group for a membership change and to pick a
// group's parent or the group of a parameter setting, so one number serves three windows.
constexpr int OrgTreeBook = 6004;
constexpr int UserGroupsBook = 6060;
constexpr int OrgParamsBook = 6056;

// Adds a band and the columns to it; answers the band.
int addBand(DataGrid *grid, const QString &caption, const QList<GridColumn> &columns, bool visible = true)
{
    // Columns go into the grid in the order of the list, and each is tied to the band just
    // created. Visibility is set last, on the finished band; a band passed with visible = false
    // keeps its columns in the grid and is only hidden.
    const int band = grid->addBand(caption);
    for (const GridColumn &column : columns)
        grid->setColumnBand(grid->addColumn(column), band);
    grid->setBandVisible(band, visible);
    return band;
}

// The id of a chooser's answer (an id, its text, or a list of them: the first).
TObjectID answeredId(const QVariant &value)
{
    // Only a non-empty list is unpacked. A list such as [15, 22] gives 15, so further choices are
    // dropped; a single id or its text goes on unchanged, and so does an empty list. Callers test
    // the result with isNull before they write anything.
    const QVariant first =
        value.userType() == QMetaType::QVariantList && !value.toList().isEmpty() ? value.toList().first() : value;
    return ListParamId(first);
}

// The id chosen from the book written into the field of the current row (the chooser starts on
// the field's id).
void chooseIntoCurrentRow(TFormBaseDBGrid *form, int book, const QString &field)
{
    // Nothing is asked when there is no current row or the list is read-only, because the answer
    // would have nowhere to go.
    TPDListDataset *ds = form->Dataset();
    if (!ds->GetCurrentObject() || form->ListReadOnly())
        return;
    // The value is passed in and out: it carries the field's present id into the chooser and comes
    // back as the answer. A cancelled choice, or an answer without an id, leaves the row
    // untouched, so this function cannot be used to empty the field.
    QVariant value = ds->FieldValue(field);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return;
    const TObjectID id = answeredId(value);
    if (id.isNull())
        return;
    // Edit is called only from the browse state; a row already being edited or inserted keeps its
    // state and its other unsaved changes. The new id is left in the row unposted, so the
    // beforePost checks of the form still run when the user posts it.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(field, QVariant::fromValue(id));
}

// Builds an organisation list from a named SQL query. Values and names correspond by position:
// either one value with one name, or two lists of equal length. A query without parameters is
// given an empty value under the name NullFilter.
TPDList *orgsByQuery(TDMSession *session, const QVariant &values, const QVariant &names, const QString &query)
{
    return TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, session, &TpdOrg::staticMetaObject, values, names,
                                    query);
}

TPDList *orgsOfGroup(TDMSession *session, TObjectID groupId)
{
    return orgsByQuery(session, QVariant::fromValue(groupId), QStringLiteral("TreeId"), QStringLiteral("CreateByTreeId"));
}

} // namespace

const QString TFormOrg::FilterTemplateName = QStringLiteral("SQL\\ORG\\FilterByMolId.sql");

struct TFormOrg::Private
{
    // Both actions are created with the form as their QObject parent, which deletes them, so plain
    // pointers are enough here. The adapter in params is owned by this struct and stays null until
    // the first FormShow.
    QAction *includeInGroup = nullptr;
    QAction *excludeFromGroup = nullptr;
    std::unique_ptr<TFormFrameAdapterOrgParam> params;
};

TFormOrg::TFormOrg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Контрагенты"));
    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 240);
    grid->addColumn(QStringLiteral("CountryName"), QStringLiteral("Страна"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("CityName"), QStringLiteral("Город"), GridColumnKind::Text, 120);
    // Operations started through the helper are routed into runOperation, which gets the operation
    // itself as a callable. That lets the form set the extra value before the dialog opens and
    // read it back after the dialog has closed.
    UseCxDialogOperations(this, &TFormOrgDlg::staticMetaObject,
                          [this](TCxOperationsDlg &helper, const QString &action, const std::function<void()> &run) {
                              runOperation(helper, action, run);
                          });

    d->includeInGroup = new QAction(QStringLiteral("Включить в группу"), this);
    d->includeInGroup->setObjectName(QStringLiteral("pmIncludeInGroup"));
    d->excludeFromGroup = new QAction(QStringLiteral("Исключить из группы"), this);
    d->excludeFromGroup->setObjectName(QStringLiteral("pmExcludeFromGroup"));
    // The actions exist even when there is no main menu, so FormShow and the accessor methods can
    // use them without a null check.
    if (QMenu *menu = pmMainMenu()) {
        menu->addSeparator();
        menu->addAction(d->includeInGroup);
        menu->addAction(d->excludeFromGroup);
    }
    connect(d->includeInGroup, &QAction::triggered, this, [this] { RunGuarded([this] { IncludeInGroup(); }); });
    connect(d->excludeFromGroup, &QAction::triggered, this, [this] { RunGuarded([this] { ExcludeFromGroup(); }); });

    // the link menu's "Добавить" also drops the values of the organisation that becomes a duplicate
    if (QMenu *link = PopupMenuLink())
        for (QAction *action : link->actions())
            if (action->text() == QLatin1String("Добавить")) {
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this] { RunGuarded([this] { AddLinkedOrg(); }); });
            } else if (action->objectName() == QLatin1String("pmEditLinked")) {
                // The link menu's edit entry is switched on here and bound to F4; its handler
                // opens the row selected in the detail grid, not the current row of the main list.
                action->setVisible(true);
                action->setShortcut(QKeySequence(Qt::Key_F4));
                connect(action, &QAction::triggered, this, [this] { RunGuarded([this] { EditLinkedOrg(); }); });
            }
}

TFormOrg::~TFormOrg() = default;

QAction *TFormOrg::IncludeInGroupAction() const
{
    return d->includeInGroup;
}

QAction *TFormOrg::ExcludeFromGroupAction() const
{
    return d->excludeFromGroup;
}

TFormFrameAdapterOrgParam *TFormOrg::ParamsAdapter() const
{
    return d->params.get();
}

void TFormOrg::FormShow()
{
    TFormBaseCxGridNSI::FormShow();
    // Rights are read again on each show and depend on the tree node the form was opened from.
    // Without them the two group actions are hidden, not merely disabled.
    const bool admin = IsTreeAdmin(TreeNode());
    d->includeInGroup->setVisible(admin);
    d->excludeFromGroup->setVisible(admin);
    // The adapter is created on the first show and reused afterwards. If its detail is already
    // visible at that moment it is loaded at once; otherwise nothing is loaded here.
    if (!d->params) {
        d->params = std::make_unique<TFormFrameAdapterOrgParam>(this);
        if (d->params->DetailShown())
            d->params->ReloadDetail();
    }
}

QString TFormOrg::UserCondition(const QString &userName, TObjectID treeId)
{
    // A blank template means no extra condition: the result is an empty string and the caller's
    // filter stays as it was. Otherwise the template is evaluated with the parameters User and
    // Tree, and the resulting text comes back through sql. A missing group is passed as an empty
    // value, not as 0.
    const QString text = ReportsTemplateText(FilterTemplateName);
    if (text.trimmed().isEmpty())
        return QString();
    QString sql;
    // the login name reaches the text only through the template's quoting helper
    // the text read above is evaluated (only): on disk its name differs from the file's in case
    OpenSQLTemplateText(nullptr, &TpdOrg::staticMetaObject, true, {},
                        QVariantList{userName, treeId.isNull() ? QVariant() : QVariant(treeId.toInt())},
                        QStringList{QStringLiteral("User"), QStringLiteral("Tree")}, text, &sql);
    return sql;
}

void TFormOrg::GetFilterStr(QString &text)
{
    TFormBaseCxGridNSI::GetFilterStr(text);
    TpdOrgTree *tree = GetOrgTree(GetSession());
    // The condition is appended with no separator or connecting word, so the template's own text
    // has to begin with whatever joins it to the filter the base class wrote. When no group is
    // found, a null id is passed and the template must cope with an empty Tree.
    text += UserCondition(ActiveUserName(), tree ? tree->GetID() : TObjectID());
}

void TFormOrg::CreateListByType()
{
    TFormBaseCxGridNSI::CreateListByType();
    TDMSession *session = GetSession();
    const QVariant param = GetListParam();
    // The list type decides how the list parameter is read: as an id, a code, a name, a pair, or
    // not at all. A number without a case of its own, 8 for example, ends in the default branch
    // and gives the ordinary filtered list.
    switch (ListType) {
    case 1:
        SetList(orgsOfGroup(session, ListParamId(param)));
        break;
    case 2: {
        TpdPdr *pdr = GetCurrentPdr(session);
        SetList(TpdOrgList::CreateHavingPdr(session, pdr ? pdr->GetID() : TObjectID()));
        break;
    }
    case 3: {
        // The group is loaded only to look at its code and is released at the end of the case. A
        // group that does not exist, or whose code is 0, does not restrict the list: the ordinary
        // filter is used. Type 1, in contrast, queries by the id without looking the group up.
        std::unique_ptr<TPDObject> group(
            TPDObject::CreateById(&TpdOrgTree::staticMetaObject, session, ListParamId(param)));
        auto *tree = qobject_cast<TpdOrgTree *>(group.get());
        if (tree && tree->HasID() && tree->Code() != 0)
            SetList(orgsOfGroup(session, tree->GetID()));
        else
            CreateListByFilter();
        break;
    }
    case 4: {
        // The parameter is a pair: city id, then country text. The query works with the city's
        // name, so the id is first resolved through the city object. When the id is empty or no
        // city object is obtained, cityName stays empty and the query still runs, with the country
        // from the second element.
        const QVariant cityId = ListParamElement(param, 0);
        QString cityName;
        if (!cityId.isNull() && !ListParamId(cityId).isNull()) {
            std::unique_ptr<TPDObject> city(TPDObject::CreateById(&TpdCity::staticMetaObject, session, ListParamId(cityId)));
            if (auto *c = qobject_cast<TpdCity *>(city.get()))
                cityName = c->Name();
        }
        SetList(orgsByQuery(session, QVariantList{cityName, ListParamElement(param, 1).toString()},
                            QStringList{QStringLiteral("City"), QStringLiteral("Country")}, QStringLiteral("CreateByCity")));
        break;
    }
    case 5: {
        bool ok = false;
        // The parameter is a group code here, not an id. "12" looks up the group with code 12 and
        // lists its organisations; text that is not a number, such as "abc", skips the lookup, and
        // like an unknown code it falls back to the filtered list.
        const int code = param.toString().toInt(&ok);
        std::unique_ptr<TpdOrgTree> group(ok ? TpdOrgTree::CreateByCode(session, code) : nullptr);
        if (group && group->HasID())
            SetList(orgsOfGroup(session, group->GetID()));
        else
            CreateListByFilter();
        break;
    }
    case 6:
        SetList(orgsByQuery(session, QVariant(), QStringLiteral("NullFilter"), QStringLiteral("CreateForAvia")));
        break;
    case 7:
        SetList(orgsByQuery(session, QVariant(), QStringLiteral("NullFilter"), QStringLiteral("CreateForCarrier")));
        break;
    case 9:
        // The name is upper-cased before it becomes aName; the query has to compare it with
        // upper-cased names for the search to ignore case.
        SetList(orgsByQuery(session, param.toString().toUpper(), QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
        break;
    case 10:
        // The pair is a name and a group id: ["abc", 15] becomes aName = "ABC" and TreeID = 15.
        // The order of the values has to match the order of the names below.
        SetList(orgsByQuery(session,
                            QVariantList{ListParamElement(param, 0).toString().toUpper(),
                                         QVariant::fromValue(ListParamId(ListParamElement(param, 1)))},
                            QStringList{QStringLiteral("aName"), QStringLiteral("TreeID")},
                            QStringLiteral("CreateLikeNameByTree")));
        break;
    case 11:
        SetList(TPDList::CreateByFilter(session, {QVariant::fromValue(ListParamId(param))}, {QStringLiteral("CountryID")},
                                        &TpdOrg::staticMetaObject, &TpdOrgList::staticMetaObject));
        break;
    case 12:
        SetList(orgsByQuery(session, QVariant(), QStringLiteral("NullFilter"), QStringLiteral("CreateForAviaByBSO")));
        break;
    case LinkListType:
        // Nothing is set for the link list, so whatever the base call at the top of this method
        // prepared stays in place.
        break;
    default:
        CreateListByFilter();
        break;
    }
}

TObjectID TFormOrg::CreateByName(const QString &name)
{
    // Without an explicit extra value the form's default value is handed to the dialog, which
    // takes it as the group of the new organisation.
    return CreateByName(name, GetDefaultValue());
}

TObjectID TFormOrg::CreateByName(const QString &name, const QVariant &extra)
{
    // A null id is the answer for every outcome that leaves no new organisation: a blank name, a
    // refused question, or a dialog that was not confirmed. Callers have to test for it.
    if (name.trimmed().isEmpty())
        return TObjectID();
    if (!AskYesNo(QStringLiteral("Организация ") + name + QStringLiteral(" не найдена. Добавить?"),
                  TQuestionKind::Confirmation))
        return TObjectID();
    TDMSession *session = GetSession();
    TpdOrg org(session);
    org.SetName(name);
    // The organisation is saved before the dialog opens, so it already has an id to which
    // memberships and parameter values can refer. The price is the clean-up below when the dialog
    // is not confirmed.
    org.Save();
    TpdTree *node = FindTreeNodeByNum(book_numbers::Org, QString());
    const int result =
        TFormBaseDB::Execute(&TFormOrgDlg::staticMetaObject, &org, TParamsEdit::mdInsert, session, extra, 0, node);
    // Only mrOk keeps the organisation. The dialog's own result 3, given when a save check closes
    // it, is treated like a cancel: the record is removed and a null id returned.
    if (result == mrOk)
        return org.GetID();
    // nothing of an organisation the dialog did not confirm stays behind, its memberships included
    std::unique_ptr<TPDObject> stored(TPDObject::CreateById(&TpdOrg::staticMetaObject, session, org.GetID()));
    // The record is read afresh by its id instead of deleting through org, and it is deleted only
    // if it is still there, so one that has already gone causes no second delete.
    if (stored && stored->HasID())
        stored->Delete();
    return TObjectID();
}

void TFormOrg::runOperation(TCxOperationsDlg &helper, const QString &action, const std::function<void()> &run)
{
    // the dialog takes a group of the list as the group of a new organisation
    const bool byGroup = ListType == 1 || ListType == 3;
    // This has to precede run(), because the dialog reads the value while it is open. For list
    // types other than 1 and 3 the value is emptied, so a group from an earlier operation cannot
    // reach a new organisation.
    helper.ExtraValue = byGroup ? QVariant::fromValue(ListParamId(GetListParam())) : QVariant();
    run();
    // After a copy the list is refreshed first, so the search in GoToNamedOrg works on rows that
    // include the copy.
    if (action == QLatin1String("aCopy"))
        RefreshExecute(false);
    GoToNamedOrg(helper);
}

void TFormOrg::GoToNamedOrg(TCxOperationsDlg &helper)
{
    // The extra value is read as a number and then reset, so one answer is followed only once. The
    // dialog's -1.1 fails the test for a positive number and ends here; 57 goes on as organisation
    // 57. An empty value converts to 0 and ends here too.
    const double named = helper.ExtraValue.toDouble();
    helper.ExtraValue = 0;
    if (!(named > 0))
        return;
    const TObjectID orgId = TObjectID::fromInt(qRound64(named));
    TDMSession *session = GetSession();
    zelmar::operations::Transaction transaction(session, UseTransactions());
    transaction.Begin();
    // An organisation already in the list needs no new membership, so the whole block is skipped
    // and the row just found is edited. A failed search means that the list does not show it, and
    // it is then put into the groups this user can see.
    if (!LocateValue(QStringLiteral("ID"), zelmar::operations::IdValue(orgId))) {
        TpdOrg org(session);
        org.Load(orgId);
        std::unique_ptr<TpdOrgTreeRefList> memberships(TpdOrgTreeRefList::CreateByOrg(session, &org));
        std::unique_ptr<TPDList> groups(TPDList::CreateWhere(session, QStringLiteral("0=0"), &TpdOrgTree::staticMetaObject,
                                                             &TpdOrgTreeList::staticMetaObject));
        // Every group is read and filtered by its visibility from this tree node. A membership is
        // added for each visible group the organisation is not yet in: with visible groups 3, 5
        // and 8 and a membership of 5, references to 3 and 8 are written.
        for (int i = 0; i < groups->Count(); ++i) {
            auto *group = static_cast<TpdOrgTree *>(groups->Item(i));
            if (!IsOrgTreeVisible(group, TreeNode()))
                continue;
            bool member = false;
            for (int m = 0; m < memberships->Count() && !member; ++m)
                member = memberships->GetItemAt(m)->TreeID() == group->GetID();
            if (member)
                continue;
            TpdOrgTreeRef ref(session);
            ref.SetTreeID(group->GetID());
            ref.SetOrgID(orgId);
            ref.Save();
        }
        transaction.Commit();
        // The search is repeated once the memberships are committed. If the row is still not found
        // and the list is not built from a column file, the current row's object is loaded with
        // the organisation's data, so that EditRecord below opens the organisation the user asked
        // for.
        if (!LocateValue(QStringLiteral("ID"), zelmar::operations::IdValue(orgId)) && !UsesColumnFile())
            if (TPDObject *current = Dataset()->GetCurrentObject())
                current->Load(orgId);
    }
    // EditRecord works on the current row, so an empty list leaves nothing to open.
    if (RowCount() > 0)
        helper.EditRecord();
}

void TFormOrg::changeGroup(bool include)
{
    QVariant chosen;
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, OrgTreeBook))
        return;
    // The group is chosen once, before the loop, and applied to all selected organisations.
    // Cancelling the chooser, or an answer without an id, ends the method before anything is
    // written.
    const TObjectID groupId = answeredId(chosen);
    if (groupId.isNull())
        return;
    TDMSession *session = GetSession();
    ForEachSelected(QVariant(), false, true, [&](TPDObject *object, const QVariant &) {
        // Selected rows without a stored object are passed over, since a membership needs the
        // organisation's id.
        if (!object || !object->HasID())
            return;
        if (include) {
            TpdOrgTreeRef ref(session);
            ref.SetTreeID(groupId);
            ref.SetOrgID(object->GetID());
            ref.Save();
            return;
        }
        // The references are looked up by group and organisation together, so other memberships of
        // the organisation stay. All matches are deleted, should the pair be stored more than
        // once. The loop runs backwards so that the remaining indexes stay valid even if a deleted
        // item leaves the list.
        std::unique_ptr<TPDList> refs(TPDList::CreateByFilter(
            session, {QVariant::fromValue(groupId), QVariant::fromValue(object->GetID())},
            {QStringLiteral("TreeID"), QStringLiteral("OrgID")}, &TpdOrgTreeRef::staticMetaObject,
            &TpdOrgTreeRefList::staticMetaObject));
        for (int i = refs->Count() - 1; i >= 0; --i)
            refs->Item(i)->Delete();
    });
    // One commit covers the whole selection, after the last row has been handled.
    session->Commit();
}

void TFormOrg::IncludeInGroup()
{
    changeGroup(true);
}

void TFormOrg::ExcludeFromGroup()
{
    changeGroup(false);
}

void TFormOrg::AddLinkedOrg()
{
    const TObjectID mainId = ListParamId(CurrentFieldValue(QStringLiteral("ID")));
    if (mainId.isNull())
        return;
    // The chooser starts on the main organisation and also receives its id as the list parameter,
    // together with LinkListType, which selects the matching branch of CreateListByType when this
    // form serves the book.
    QVariant chosen = zelmar::operations::IdValue(mainId);
    if (!SelectFromNsi(QStringLiteral("id"), chosen, book_numbers::Org, QString(), QString(), nullptr, false, QString(), false,
                       false, zelmar::operations::IdValue(mainId), LinkListType))
        return;
    const TObjectID linkedId = answeredId(chosen);
    // An organisation cannot be linked to itself: confirming the chooser on its starting row
    // changes nothing.
    if (linkedId.isNull() || linkedId == mainId)
        return;
    TDMSession *session = GetSession();
    TpdOrg linked(session);
    linked.Load(linkedId);
    // The link is only set in memory here. The parameter values of the linked organisation are
    // deleted next, the Save stores the link, and the commit after it makes both changes final
    // before the list is refreshed.
    linked.SetLinkID(mainId);
    TpdOrgParamsValuesList *values = linked.GetParamsValues();
    for (int i = values->Count() - 1; i >= 0; --i)
        values->Item(i)->Delete();
    linked.Save();
    session->Commit();
    RefreshExecute(true);
}

void TFormOrg::EditLinkedOrg()
{
    DataGrid *grid = cxGrid();
    // The form may have no detail level or no detail source, and the detail grid may have no
    // current row. Each of these is checked before the id is read, and the method then ends
    // quietly.
    if (grid->detailLevelCount() < 1 || DetailSources().isEmpty())
        return;
    DataGrid *detail = grid->detailGrid(0);
    const int row = detail ? detail->currentSourceRow() : -1;
    if (row < 0)
        return;
    // The source row of the detail grid indexes the first detail source directly. The position on
    // screen would not do, because sorting or filtering can make it differ. An id that is null or
    // 0 opens no dialog.
    const TObjectID id = StrToID(DetailSources().at(0)->Value(row, QStringLiteral("ID")).toString());
    if (id.isNull() || id.toInt() == 0)
        return;
    EditNsiRecordDlg(GetSession(), book_numbers::Org, QStringLiteral("TFormOrgDlg"), id);
}

// --- the groups ---------------------------------------------------------------------------------

TFormOrgTree::TFormOrgTree(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы организаций"));
    TbrxDBGrid *grid = DBGrid();
    addBand(grid, QString(),
            {ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200),
             ListColumn(QStringLiteral("Kod"), QStringLiteral("Kod"), GridColumnKind::Text, 70),
             ListColumn(QStringLiteral("Code"), QStringLiteral("Code"), GridColumnKind::Number, 50, false, false),
             ListColumn(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, true),
             ListColumn(QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true),
             ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true),
             // the names are read through the references; their buttons write the ids
             ListColumn(QStringLiteral("UserGroups.Name"), QStringLiteral("Доступ"), GridColumnKind::Button, 120),
             ListColumn(QStringLiteral("Parent.Name"), QStringLiteral("Включается"), GridColumnKind::Button, 120)});
    addBand(grid, QStringLiteral("Отображать в справочнике"),
            {ListColumn(QStringLiteral("SettAccount"), QStringLiteral("Счета"), GridColumnKind::Check, 50),
             ListColumn(QStringLiteral("People"), QStringLiteral("Сотрудники"), GridColumnKind::Check, 60),
             ListColumn(QStringLiteral("Group"), QStringLiteral("Тип"), GridColumnKind::Check, 50)});
    grid->setBandsVisible(true);
    // Only two columns of this grid have buttons, so a click that is not on the user group column
    // must be on the parent column. A third button column would need its own branch, or it would
    // open the parent chooser.
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        RunGuarded([this, grid, column] {
            if (grid->columnByField(QStringLiteral("UserGroups.Name")) == column)
                ChooseUserGroup();
            else
                ChooseParent();
        });
    });
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] { warnIfIncomplete(); });
}

TFormOrgTree::~TFormOrgTree() = default;

bool TFormOrgTree::IsInplaceEdit()
{
    return true;
}

void TFormOrgTree::LoadList()
{
    TFormBaseEQGrid::LoadList();
    // The base load comes first; the two names are then added to the dataset's fields, because
    // they belong to referenced objects and the button columns are bound to them by exactly these
    // dotted names.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("UserGroups.Name"), QStringLiteral("Parent.Name")});
}

TFormFrameAdapterOrg *TFormOrgTree::OrgsAdapter() const
{
    return m_orgs.get();
}

void TFormOrgTree::FormShow()
{
    TFormBaseEQGrid::FormShow();
    if (!m_orgs) {
        // As in the organisation list, the adapter is made on the first show only and loads its
        // detail at once if that is visible.
        m_orgs = std::make_unique<TFormFrameAdapterOrg>(this);
        if (m_orgs->DetailShown())
            m_orgs->ReloadDetail();
    }
}

void TFormOrgTree::warnIfIncomplete()
{
    auto *group = qobject_cast<TpdOrgTree *>(Dataset()->GetCurrentObject());
    if (!group)
        return;
    // This is a reminder, not a check: it runs before the post but does not abort it, so a group
    // without a parent, a user group or a name is still posted after the message. The setup lists
    // below, which use checkBeforePost, do stop the post.
    if (group->ParentID().isNull() || group->UserGroupsId().isNull() || group->Name().trimmed().isEmpty())
        QMessageBox::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("Не все поля заполнены."));
}

void TFormOrgTree::ChooseUserGroup()
{
    chooseIntoCurrentRow(this, UserGroupsBook, QStringLiteral("UserGroupsId"));
}

void TFormOrgTree::ChooseParent()
{
    chooseIntoCurrentRow(this, OrgTreeBook, QStringLiteral("ParentID"));
}

// --- the parameter setup lists --------------------------------------------------------------------

namespace {

// A check of the row about to be posted: its failure is shown and the row stays in edit.
template <typename Row, typename Check>
void checkBeforePost(TFormBaseDBGrid *form, Check check)
{
    // The form is the context object of the connection, so the handler is disconnected when the
    // form is destroyed and cannot run with a dangling pointer.
    QObject::connect(form->Dataset(), &TPDListDataset::beforePost, form, [form, check] {
        auto *row = qobject_cast<Row *>(form->Dataset()->GetCurrentObject());
        // A check reports failure by throwing. RunGuarded shows the error and answers false, and
        // AbortOperation then stops the post. With no current object, or one of another class,
        // there is nothing to check and the post goes on.
        if (row && !RunGuarded([row, check] { check(row); }))
            form->Dataset()->AbortOperation();
    });
}

} // namespace

TFormOrgParams::TFormOrgParams(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridNSI(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Параметры организаций"));
    DataGrid *grid = cxGrid();
    GridColumn type = ListColumn(QStringLiteral("TypeEdit.Name"), QStringLiteral("Тип"), GridColumnKind::PickList, 140);
    type.editor.items = TpdOrgParams::EditorNames();
    // a column of its own, bound to no field, to try a type's input on
    GridColumn sample = ListColumn(QString(), QStringLiteral("Образец"), GridColumnKind::Text, 120);
    // The column has no field to be identified by, so it gets a name of its own.
    sample.name = QStringLiteral("Sample");
    addBand(grid, QStringLiteral("Описание"),
            {ListColumn(QStringLiteral("GUID"), QStringLiteral("GUID"), GridColumnKind::Text, 80, false, false),
             ListColumn(QStringLiteral("NameRus"), QStringLiteral("Наименование русское "), GridColumnKind::Text, 180),
             ListColumn(QStringLiteral("FlClose"), QStringLiteral("Признак закрытия параметра "), GridColumnKind::Check, 60),
             ListColumn(QStringLiteral("NumForKod"), QStringLiteral("Номер для кода"), GridColumnKind::Number, 60),
             ListColumn(QStringLiteral("Parameter"), QStringLiteral("Параметр"), GridColumnKind::Memo, 120),
             ListColumn(QStringLiteral("OrderNum"), QStringLiteral("Вес"), GridColumnKind::Number, 50),
             ListColumn(QStringLiteral("FlReadonly"), QStringLiteral("ReadOnly"), GridColumnKind::Check, 60)});
    addBand(grid, QStringLiteral("Настройка типа ввода"),
            {type, ListColumn(QStringLiteral("EditParams"), QStringLiteral("Настройка"), GridColumnKind::Memo, 120), sample});
    addBand(grid, QStringLiteral("Настройка составного параметра"),
            {ListColumn(QStringLiteral("FlComposite"), QStringLiteral("Составной"), GridColumnKind::Check, 60),
             ListColumn(QStringLiteral("CompositeParams"), QStringLiteral("Вкл./выкл"), GridColumnKind::Memo, 120)});
    grid->setBandsVisible(true);
    // after the base's check of the code
    checkBeforePost<TpdOrgParams>(this, [](TpdOrgParams *row) { row->CheckFilled(); });
}

bool TFormOrgParams::IsInplaceEdit()
{
    return true;
}

TFormOrgParamsAndTree::TFormOrgParamsAndTree(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка параметров организации"));
    TbrxDBGrid *grid = DBGrid();
    GridColumn number = ListColumn(QString(), QStringLiteral("№"), GridColumnKind::RowNumber, 40, true);
    number.name = QStringLiteral("RowNumber");
    // the names are read through the references; their buttons write the ids
    addBand(grid, QStringLiteral("Описание "),
            {number, ListColumn(QStringLiteral("OrgTree.Name"), QStringLiteral("Тип организации"), GridColumnKind::Button, 140),
             ListColumn(QStringLiteral("OrgParams.Kod"), QStringLiteral("Параметр"), GridColumnKind::Button, 100),
             ListColumn(QStringLiteral("OrgParams.NameRus"), QStringLiteral("Наименование"), GridColumnKind::Text, 160, true),
             ListColumn(QStringLiteral("FlOb"), QStringLiteral("Обязательность заполнения "), GridColumnKind::Check, 80),
             ListColumn(QStringLiteral("FlUniq"), QStringLiteral("Проверять на уникальность"), GridColumnKind::Check, 80)});
    addBand(grid, QStringLiteral("Прочее "),
            {ListColumn(QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, true),
             ListColumn(QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true),
             ListColumn(QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true)},
            false);
    // Turning the band row on does not reveal the second band: that one was added with visible =
    // false and stays hidden until it is switched on.
    grid->setBandsVisible(true);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        RunGuarded([this, grid, column] {
            // The same scheme as in the group list: two button columns, the first tested by its
            // field and the other taken as the remaining case. The parameter's name column has no
            // button and follows the chosen parameter.
            if (grid->columnByField(QStringLiteral("OrgTree.Name")) == column)
                ChooseGroup();
            else
                ChooseParam();
        });
    });
    checkBeforePost<TpdOrgParamsAndTree>(this, [](TpdOrgParamsAndTree *row) { row->CheckFilled(); });
}

bool TFormOrgParamsAndTree::IsInplaceEdit()
{
    return true;
}

void TFormOrgParamsAndTree::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // All three dotted names must be listed, including the parameter's NameRus, which no button
    // sets but which a column displays.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("OrgTree.Name"), QStringLiteral("OrgParams.Kod"),
                                                  QStringLiteral("OrgParams.NameRus")});
}

void TFormOrgParamsAndTree::ChooseGroup()
{
    chooseIntoCurrentRow(this, OrgTreeBook, QStringLiteral("OrgTreeId"));
}

void TFormOrgParamsAndTree::ChooseParam()
{
    chooseIntoCurrentRow(this, OrgParamsBook, QStringLiteral("OrgParamsId"));
}
