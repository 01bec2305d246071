// The shared behaviour of the coded reference-book list forms.
#include "nsi_form_logic.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/base/command_runner.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/form_pd_nsi.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The value of the first name=value line whose name is the key (blanks and case aside).
QString nsiConnectValue(const QStringList &lines, const QString &key)
{
    // The key loses its blanks and case just as each line's name does, so the key "USER NAME"
    // finds the line "User name=abc".
    const QString wanted = QString(key).remove(u' ').toUpper();
    for (const QString &line : lines) {
        // The split is at the first '=', so a value may hold further ones: "PASSWORD=a=b" gives
        // "a=b". A line without '=' is passed over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // Only the name is normalised. The value is returned as written, so blanks and case in a
        // path or password survive.
        if (line.left(eq).remove(u' ').toUpper() == wanted)
            return line.mid(eq + 1);
    }
    return QString();
}

// A null session counts as not InterBase. The class is tested by its name, which also matches
// classes derived from it.
bool nsiIsInterBase(TDMSession *session)
{
    return session && session->inherits("TSDIBSession");
}

// Null for a null object or one of another class, so callers test the result before touching the
// code, state or link.
TpdBaseNsi *nsiOf(TPDObject *object)
{
    return qobject_cast<TpdBaseNsi *>(object);
}

// The shared list of the coded books, for tables without a "CreateForLink" of their own.
const QString NsiLinkFolder = QStringLiteral("SQL\\NSI_LINK\\");

// The database suffix goes after the extension: "CreateForLink.sqlib" for InterBase,
// "CreateForLink.sqlora" otherwise. When that file does not exist, the plain "CreateForLink.sql"
// is answered without a check of its own.
QString nsiSharedLinkPath(TDMSession *session)
{
    const QString tail = NsiLinkFolder + QStringLiteral("CreateForLink.sql");
    const QString base = BundleMode() ? tail : ReportsFolder() + QLatin1Char('\\') + tail;
    const QString kind = base + (nsiIsInterBase(session) ? QStringLiteral("ib") : QStringLiteral("ora"));
    return FileExistsEx(kind, true) ? kind : base;
}

// Both pointers refer to string literals, so the struct can be returned by value and owns nothing.
// Refused decodes the texts as UTF-8.
struct NsiRefusal
{
    const char *title;
    const char *text;
};

// StateChange leaves the switch and takes the return below it, which also keeps a result for a
// value outside the enumeration.
NsiRefusal nsiRefusalOf(TNsiFormLogic::StateAction action)
{
    switch (action) {
    case TNsiFormLogic::StateAction::Edit:
        return {"Редактирование", "Редактирование запрещено"};
    case TNsiFormLogic::StateAction::Delete:
        return {"Удаление", "Удаление запрещено"};
    case TNsiFormLogic::StateAction::Copy:
        return {"Копирование", "Копирование запрещено"};
    case TNsiFormLogic::StateAction::StateChange:
        break;
    }
    return {"Изменение состояния", "Изменение состояния запрещено"};
}

} // namespace

// --- merge ----------------------------------------------------------------------------------------

QString NsiMergeProgram(const QString &folder, bool interBase)
{
    // Trailing separators of both kinds are dropped before one is added, so "C:/app", "C:/app/"
    // and "C:\app\\" end alike in "/ic.exe" or "/oc.exe".
    QString dir = folder;
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    return dir + u'/' + (interBase ? QStringLiteral("ic.exe") : QStringLiteral("oc.exe"));
}

QString NsiMergeArguments(const QStringList &connectParams, const QString &tableName)
{
    const QString user = nsiConnectValue(connectParams, QStringLiteral("USER NAME"));
    const QString password = nsiConnectValue(connectParams, QStringLiteral("PASSWORD"));
    const QString database = nsiConnectValue(connectParams, QStringLiteral("REMOTE DATABASE"));
    // The quotes enclose the whole database option, so blanks in the path do not split it. Only
    // the table name is upper-cased: "spr_unit" is passed as "-TABLES=SPR_UNIT".
    return QStringLiteral(" -\"database=") + database + QStringLiteral("\" -USERNAME=") + user
           + QStringLiteral(" -PASSWORD=") + password + QStringLiteral(" -TABLES=") + tableName.toUpper();
}

TNsiMergeCommand NsiMergeCommandFor(TDMSession *session, const QMetaObject *domainClass)
{
    QString folder = GetUserOrGlobalConstStr(QStringLiteral("LinkerPath"));
    if (folder.isEmpty())
        folder = ProgramFolder();
    TNsiMergeCommand command;
    command.Program = NsiMergeProgram(folder, nsiIsInterBase(session));
    // The check comes before the arguments are put together, and the error text carries only the
    // program's path, not the connection values.
    if (!QFileInfo::exists(command.Program))
        throw EFWError(QStringLiteral("Файл ") + command.Program + QStringLiteral(" не найден!"));
    // The session must not be null here: its connection parameters are read directly, although the
    // choice of program above tolerates null.
    TDMObject *mapper = GetDMObject(session, domainClass, false);
    command.Arguments = NsiMergeArguments(session->ConnectParams, DMTableName(mapper));
    return command;
}

QString NsiVisibleStatesFilter()
{
    // The text begins with " and", so it must follow a condition already in the where clause.
    // Records without a state stay visible; one whose state is missing from the subquery is
    // hidden.
    return QStringLiteral(" and (condition_id is null  or condition_id in (select flow_condition_id ID from "
                          "flow_condition where type_object = 2 and type_condition<>1))");
}

TPDList *CreateNsiLinkList(TDMSession *session, const QMetaObject *domainClass, const QMetaObject *listClass,
                           const QVariant &mainId)
{
    bool own = true;
    try {
        // The path itself is not used. The call is a probe: an EFWError means the class has no
        // list of its own, while an exception of another type goes on to the caller.
        SQLFilePath(session, domainClass, QStringLiteral("CreateForLink"));
    } catch (const EFWError &) {
        own = false;
    }
    if (own)
        return TPDList::CreateBySQLFile(listClass, session, domainClass, mainId, QStringLiteral("MainId"),
                                        QStringLiteral("CreateForLink"));
    // the shared list names the table and its key from the class's mapper, never from input
    TDMObject *mapper = GetDMObject(session, domainClass, false);
    // Values and names are matched by position, so both lists must keep the same order and length.
    // Table and key field travel as parameters, which lets one file serve different books.
    const QVariantList values{mainId, DMTableName(mapper), DMIdFieldName(mapper)};
    const QVariantList names{QStringLiteral("MainId"), QStringLiteral("TableName"), QStringLiteral("IdField")};
    return TPDList::CreateBySQLFileByPath(listClass, session, domainClass, QVariant(values), QVariant(names),
                                          nsiSharedLinkPath(session));
}

TPDList *CreateNsiIconStates(TFWObject *owner, int treeNum)
{
    return TPDList::CreateBySQLFile(&TpdConditionList::staticMetaObject, owner, &TpdCondition::staticMetaObject,
                                    treeNum, QStringLiteral("TreeNum"), QStringLiteral("CreateForNsiIcons"));
}

// --- the form logic -------------------------------------------------------------------------------

struct TNsiFormLogic::Private
{
    // The form and the components below are not owned here: the components get Qt parents inside
    // the form, so destroying Private deletes none of them.
    TFormBaseDBGrid *form = nullptr;
    Family family = Family::First;
    QAction *showAll = nullptr;
    QAction *executeLink = nullptr;
    QAction *conditionChange = nullptr;
    QPlainTextEdit *linkResult = nullptr;

    bool second() const { return family == Family::Second; }
    // Without a tree node the number is 0; callers pass it on as it is to the choosers and the
    // lookups of initial states.
    int nodeNum() const { return form->TreeNode() ? form->TreeNode()->Num() : 0; }
    // Either right is enough: administering this form's tree node or being a program
    // administrator.
    bool mayAdminister() const { return IsTreeAdmin(form->TreeNode()) || IsAdministrator(); }
};

// The form must already have its administrator menu, tool panel, client area, dataset and grid, as
// they are used unchecked. The connections capture this object but end with the form, so the logic
// has to live as long as the form can still emit these signals.
TNsiFormLogic::TNsiFormLogic(TFormBaseDBGrid *form, Family family)
    : d(std::make_unique<Private>())
{
    d->form = form;
    d->family = family;
    form->setWindowTitle(QStringLiteral("Справочник"));

    QMenu *admin = form->MenuItem(QStringLiteral("miAdministrator"))->menu();
    d->showAll = admin->addAction(QStringLiteral("Показать все"));
    d->showAll->setObjectName(QStringLiteral("pmShowAllRecords"));
    d->showAll->setCheckable(true);
    // AppendFilter reads the check mark only while the where text is being built, so a click has
    // to reload the list. Setting the mark from code does not emit triggered and so reloads
    // nothing.
    QObject::connect(d->showAll, &QAction::triggered, form,
                     [form] { RunGuarded([form] { form->RefreshExecute(true); }); });
    d->executeLink = admin->addAction(QStringLiteral("Запустить объединение"));
    d->executeLink->setObjectName(QStringLiteral("pmExecuteLink"));
    QObject::connect(d->executeLink, &QAction::triggered, form, [this] { RunGuarded([this] { RunMerge(); }); });

    d->conditionChange = new QAction(QStringLiteral("Состояние"), form);
    d->conditionChange->setObjectName(QStringLiteral("aConditionChange"));
    d->conditionChange->setToolTip(QStringLiteral("Изменить состояние"));
    QObject::connect(d->conditionChange, &QAction::triggered, form, [this] { RunGuarded([this] { ChangeState(); }); });
    auto *button = new QToolButton(form->ToolButtonsPanel());
    button->setObjectName(d->second() ? QStringLiteral("brxCondition") : QStringLiteral("brxConditionChange"));
    SetupListToolButton(button, d->conditionChange);
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, so
    // that action gets a name of its own, such as "brxConditionPlace".
    form->ToolButtonsPanel()->addWidget(button)->setObjectName(button->objectName() + QStringLiteral("Place"));

    d->linkResult = new QPlainTextEdit(form->ClientArea());
    d->linkResult->setObjectName(QStringLiteral("mLinkRes"));
    d->linkResult->setReadOnly(true);
    d->linkResult->setFixedHeight(89);
    d->linkResult->hide();
    // The memo goes before the layout's last item: with three items it gets index 2. An empty
    // layout gives -1, which Qt takes as append.
    if (auto *layout = qobject_cast<QVBoxLayout *>(form->ClientArea()->layout()))
        layout->insertWidget(layout->count() - 1, d->linkResult);

    // a code used by another unlinked record is refused before the row is written
    QObject::connect(form->Dataset(), &TPDListDataset::beforePost, form, [form] {
        // A row that is not a TpdBaseNsi passes unchecked. When CheckKod fails, RunGuarded answers
        // false and the post is aborted, leaving the code to be corrected.
        TpdBaseNsi *row = nsiOf(form->Dataset()->GetCurrentObject());
        if (row && !RunGuarded([row] { row->CheckKod(); }))
            form->Dataset()->AbortOperation();
    });
    QObject::connect(form->DBGrid(), &DataGrid::buttonClicked, form, [this](int column, int, int) {
        // The column is recognised by its field and not by its position, so the button still works
        // after columns are moved.
        if (d->form->DBGrid()->column(column).fieldName == QLatin1String("LinkID"))
            RunGuarded([this] { ChooseLink(); });
    });
}

TNsiFormLogic::~TNsiFormLogic() = default;

QAction *TNsiFormLogic::ShowAllRecords() const { return d->showAll; }
QAction *TNsiFormLogic::ExecuteLink() const { return d->executeLink; }
QAction *TNsiFormLogic::ConditionChange() const { return d->conditionChange; }
QPlainTextEdit *TNsiFormLogic::LinkResult() const { return d->linkResult; }

void TNsiFormLogic::AddDesignedColumns()
{
    DataGrid *grid = d->form->DBGrid();
    // Answers the new column's index, which the code below needs to adjust it. The column read
    // back is a copy, so changes count only after setColumn.
    auto add = [grid](const char *name, const char *field, const char *caption, GridColumnKind kind, int width) {
        GridColumn c;
        c.name = QLatin1String(name);
        c.fieldName = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.editor.kind = kind;
        c.width = width;
        c.tag = 1;
        return grid->addColumn(c);
    };
    if (!d->second()) {
        const int state = add("DBGridCondition", "ConditionID", "Сост.", GridColumnKind::ImagePick, 34);
        GridColumn c = grid->column(state);
        c.editor.imageTexts = {QStringLiteral("Новая"), QStringLiteral("Импортированная"),
                               QStringLiteral("Не используется"), QStringLiteral("Действующая")};
        grid->setColumn(state, c);
        add("Kod", "Kod", "*Код", GridColumnKind::Text, 91);
        add("DBGridLink", "LinkID", "Связь", GridColumnKind::Button, 60);
        return;
    }
    for (const char *field : {"ID", "Owner", "ChangeTime"}) {
        // The name is joined at run time, "ID" giving "TableView1ID". The temporary bytes live
        // until the call ends, and add has copied them into a QString by then.
        const int col = add(QByteArray(QByteArray("TableView1") + field).constData(), field, field, GridColumnKind::Text, 80);
        GridColumn c = grid->column(col);
        c.readOnly = true;
        c.tabStop = false;
        c.visible = false;
        c.tag = 0;
        grid->setColumn(col, c);
    }
    add("TableView1Kod", "Kod", "Код*", GridColumnKind::Text, 60);
    // Here the state column is bound to ConditionIconIndex and is read-only, unlike the first
    // family's, which is bound to ConditionID. The state is therefore changed through ChangeState,
    // not in the cell.
    const int state = add("TableView1ConditionID", "ConditionIconIndex", "Сост.", GridColumnKind::ImagePick, 34);
    GridColumn c = grid->column(state);
    c.readOnly = true;
    c.tabStop = false;
    grid->setColumn(state, c);
    add("TableView1LinkID", "LinkID", "Связь", GridColumnKind::Button, 60);
}

void TNsiFormLogic::AppendFilter(QString &text) const
{
    if (d->showAll->isChecked())
        return;
    text += NsiVisibleStatesFilter();
    // The node's own state narrows the list further. With state 5 the text ends in " and
    // condition_id=5", which also drops the records without a state that the first condition lets
    // through.
    if (d->second() && d->form->TreeNode() && !d->form->TreeNode()->ConditionID().isNull())
        text += QStringLiteral(" and condition_id=") + IDToStr(d->form->TreeNode()->ConditionID());
}

void TNsiFormLogic::AfterPost()
{
    TPDListDataset *dataset = d->form->Dataset();
    // In column-file mode, or with a closed dataset, there is no current object to complete, so
    // the code stays as posted.
    if (d->form->UsesColumnFile() || !dataset->Active())
        return;
    TpdBaseNsi *row = nsiOf(dataset->GetCurrentObject());
    if (!row || !row->Kod().isEmpty() || !row->HasID())
        return;
    // A record with id 42 and no code gets the code "42". The id must exist already, which is why
    // this step follows the post instead of joining the check before it.
    row->SetKod(IDToStr(row->GetID()));
    row->Save();
    // The code was set on the object and not through the dataset, so the dataset has to be told
    // that its row changed.
    dataset->RowChanged(dataset->CurrentRow());
}

void TNsiFormLogic::AfterShow()
{
    DataGrid *grid = d->form->DBGrid();
    const bool admin = d->mayAdminister();
    // Columns are matched by field name, so those not made by AddDesignedColumns are covered too.
    // Without administrator rights the code becomes read-only; nothing here makes it writable
    // again.
    for (int col = 0; col < grid->columnCount(); ++col) {
        const QString field = grid->column(col).fieldName;
        if (field == QLatin1String("Kod") && !admin)
            grid->setColumnReadOnly(col, true);
        else if (field == QLatin1String("LinkID"))
            grid->setColumnVisible(col, admin);
        else if (field == QLatin1String("ConditionID"))
            grid->setColumnVisible(col, d->second() && admin);
    }
    d->linkResult->hide();
}

bool TNsiFormLogic::Refused(TPDObject *object, StateAction action)
{
    TpdBaseNsi *row = nsiOf(object);
    // An object that is null, of another class or without a state is not refused, so an empty list
    // leaves the decision to the action itself.
    if (!row || row->ConditionID().isNull())
        return false;
    // A record with a state id is expected to deliver its state object; the result is used without
    // a null test.
    TpdCondition *state = row->Condition();
    bool refused = false;
    switch (action) {
    case StateAction::Edit:
        refused = state->ForbidsEdit();
        break;
    case StateAction::Delete:
        refused = state->ForbidsDelete();
        break;
    case StateAction::Copy:
        refused = state->ForbidsCopy();
        break;
    case StateAction::StateChange:
        refused = state->ForbidsStateChange();
        break;
    }
    if (refused) {
        const NsiRefusal r = nsiRefusalOf(action);
        // Each refused call asks for its own balloon, so three refused records in one selection
        // ask for three.
        ShowTrayHint(QString::fromUtf8(r.title), QString::fromUtf8(r.text), TBalloonIcon::Warning);
    }
    return refused;
}

TPDObject *TNsiFormLogic::CurrentObject(std::unique_ptr<TPDObject> &owned) const
{
    // The dataset's object is only lent and owned stays untouched. In column-file mode the result
    // belongs to owned, so the caller must keep that variable alive while using the pointer.
    if (!d->form->UsesColumnFile()) {
        TPDListDataset *dataset = d->form->Dataset();
        return dataset->Active() && !dataset->IsEmpty() ? dataset->GetCurrentObject() : nullptr;
    }
    const TObjectID id = StrToID(d->form->CurrentFieldValue(QStringLiteral("ID")).toString());
    if (id.isNull())
        return nullptr;
    owned.reset(TPDObject::CreateById(d->form->GetPDClass(), d->form->GetSession(), id));
    return owned.get();
}

void TNsiFormLogic::afterInsert(bool copy)
{
    // The inherited handler may have ended without opening a row for editing; the current record
    // must not get a new state or lose its code then.
    if (!d->form->IsEditing())
        return;
    TpdBaseNsi *made = nsiOf(d->form->Dataset()->GetCurrentObject());
    if (!made)
        return;
    // The local list is the owner handed to the state lookup. Only the state's id is taken over,
    // so nothing points to the state once the list is gone.
    TPDList states(d->form->GetSession());
    TpdCondition *state = copy ? TpdCondition::CreateForNsiCopy(&states, d->nodeNum())
                               : TpdCondition::CreateForNsiInsert(&states, d->nodeNum());
    if (state)
        made->SetConditionID(state->GetID());
    // The copied code would repeat the original's. It is emptied, and if the user leaves it so,
    // AfterPost fills in the id of the new record.
    if (copy)
        made->SetKod(QString());
    d->form->Dataset()->RowChanged(d->form->Dataset()->CurrentRow());
}

// Each present handler is stored by value and called from its replacement, so the form must have
// installed its own handlers first. Call this once: a second call would wrap the wrappers and run
// afterInsert twice.
void TNsiFormLogic::ChainActions()
{
    TFormBaseDBGrid *form = d->form;
    const auto insert = form->ActionHandler(QStringLiteral("aInsert"));
    form->SetActionHandler(QStringLiteral("aInsert"), [this, insert] {
        if (insert)
            insert();
        afterInsert(false);
    });
    const auto copy = form->ActionHandler(QStringLiteral("aCopy"));
    form->SetActionHandler(QStringLiteral("aCopy"), [this, copy] {
        std::unique_ptr<TPDObject> owned;
        // The state is asked before the inherited handler runs, so a refused copy leaves no
        // half-made row. This check applies to both families, unlike those for edit and delete
        // below.
        if (Refused(CurrentObject(owned), StateAction::Copy))
            return;
        if (copy)
            copy();
        afterInsert(true);
    });
    if (!d->second())
        return;
    for (const auto &[name, action] :
         {std::pair{"aEdit", StateAction::Edit}, std::pair{"aDelete", StateAction::Delete}}) {
        const auto inherited = form->ActionHandler(QLatin1String(name));
        // The action is captured through an initialiser because a structured binding could not be
        // captured by name before C++20.
        form->SetActionHandler(QLatin1String(name), [this, inherited, action = action] {
            std::unique_ptr<TPDObject> owned;
            if (Refused(CurrentObject(owned), action))
                return;
            if (inherited)
                inherited();
        });
    }
}

void TNsiFormLogic::ChangeState()
{
    TFormBaseDBGrid *form = d->form;
    if (form->RowCount() == 0)
        return;
    QVariant chosen;
    bool picked = false;
    if (d->second()) {
        // The last element tells the chooser whether the user administers this tree node: 1 if so,
        // else 0.
        const QVariantList listParam{2, 0, IsTreeAdmin(form->TreeNode()) ? 1 : 0};
        picked = SelectFromNsi(QStringLiteral("ID"), chosen, 1030, QString(), QString(), nullptr, false, QString(),
                               false, false, listParam, 3);
    } else {
        picked = SelectFromNsi(QStringLiteral("ID"), chosen, 1031);
    }
    if (picked) {
        const TObjectID stateId = StrToID(chosen.toString());
        const bool second = d->second();
        // The id and the family flag are captured by value, and Refused is static, so the step
        // needs nothing of this object. In the second family a refused record is skipped and the
        // others still change.
        form->ForEachSelected(chosen, false, true, [stateId, second](TPDObject *object, const QVariant &) {
            TpdBaseNsi *row = nsiOf(object);
            if (!row || (second && Refused(row, StateAction::StateChange)))
                return;
            row->SetConditionID(stateId);
            row->Save();
        });
    }
    // The commit also runs after a cancelled choice; only the return for an empty list skips it.
    form->GetSession()->Commit();
}

void TNsiFormLogic::RunMerge()
{
    // A missing program raises its error here, before the memo or the list has been touched.
    const TNsiMergeCommand command = NsiMergeCommandFor(d->form->GetSession(), d->form->GetPDClass());
    QString answer;
    RunCommandCapture(command.Program, command.Arguments, answer);
    // Splitting an empty text still gives one empty element, so index 0 exists even on the first
    // run.
    QStringList lines = d->linkResult->toPlainText().split(u'\n');
    lines[0] = answer;
    d->linkResult->setPlainText(lines.join(u'\n'));
    d->linkResult->show();
    // The merge ran in a separate program, so the rows on screen have to be read again.
    d->form->RefreshExecute(true);
}

void TNsiFormLogic::ChooseLink()
{
    // The choice is written into a field of the dataset's current row, which column-file mode does
    // not offer. Saving is left to the row's usual post; nothing is committed here.
    if (d->form->UsesColumnFile())
        return;
    SelectNsiIntoField(d->form->Dataset(), d->nodeNum(), QStringLiteral("LinkID"));
}

// The link is stored in the chosen record and points to the current one: with 10 current and 25
// chosen, record 25 gets LinkID 10 and record 10 is not changed.
void TNsiFormLogic::AddLink()
{
    TFormBaseDBGrid *form = d->form;
    const QVariant mainId = form->CurrentFieldValue(QStringLiteral("ID"));
    if (StrToID(mainId.toString()).isNull())
        return;
    // Starting from the current record's id puts the chooser's cursor on that record.
    QVariant chosen = mainId;
    if (!SelectFromNsi(QStringLiteral("id"), chosen, d->nodeNum(), QString(), QString(), nullptr, false, QString(),
                       false, false, mainId, 100))
        return;
    std::unique_ptr<TPDObject> linked(
        TPDObject::CreateById(form->GetPDClass(), form->GetSession(), StrToID(chosen.toString())));
    // When the loaded object is not a TpdBaseNsi no link is written, but the commit and the
    // refresh still follow.
    if (TpdBaseNsi *row = nsiOf(linked.get())) {
        row->SetLinkID(StrToID(mainId.toString()));
        row->Save();
    }
    form->GetSession()->Commit();
    form->RefreshExecute(true);
}

void TNsiFormLogic::DeleteLink(TObjectID linkedId)
{
    if (linkedId.isNull())
        return;
    TFormBaseDBGrid *form = d->form;
    std::unique_ptr<TPDObject> linked(TPDObject::CreateById(form->GetPDClass(), form->GetSession(), linkedId));
    if (TpdBaseNsi *row = nsiOf(linked.get())) {
        // A null id removes the link. The record is marked as modified explicitly before Save, so
        // the write does not depend on the setter having done it.
        row->SetLinkID(TObjectID());
        row->LinkFollowed = false;
        row->SetModified(true);
        row->Save();
    }
    form->GetSession()->Commit();
    form->RefreshExecute(true);
}
