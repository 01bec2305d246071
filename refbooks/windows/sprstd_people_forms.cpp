// The windows of the natural persons.
#include "sprstd_people_forms.h"
#include "sprstd_book_numbers.h"

#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_list_params.h"

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_common_rights.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The book of persons itself: CreateByName finds the tree node for the dialog by it, and the
// LinkID field of the dialog chooses from it.
constexpr int PeopleBookNumber = 6038;
// The organisations list finds a typed name with this list type.
constexpr int OrgByNameListType = 9;


} // namespace

// --- the list ---------------------------------------------------------------------------------

struct TFormPeople::Private
{
    // One operations object serves insert, edit, copy and view for the whole life of the form. It
    // is filled on first use by prepareOperations, and opsReady records that this has happened.
    TOperationsDlg ops;
    bool opsReady = false;
};

TFormPeople::TFormPeople(QWidget *owner, const QString &keySuffix)
    : TFormBaseNSI(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Физические лица"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Ф.И.О."), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Kod"), GridColumnKind::Text, 70);
    grid->addColumn(QStringLiteral("Address"), QStringLiteral("Адрес"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("Telephone"), QStringLiteral("Телефон"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("Passport"), QStringLiteral("Паспортные данные"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("email"), QStringLiteral("Email"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("Org.Name"), QStringLiteral("Сотрудник организации"), GridColumnKind::Button, 160);
    // LinkID, Owner and ChangeTime are added like the other columns but start hidden, using the
    // value addColumn returns to address them.
    grid->setColumnVisible(grid->addColumn(QStringLiteral("LinkID"), QStringLiteral("LinkID"), GridColumnKind::Text, 60),
                           false);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 80), false);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110),
        false);
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertPerson(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditPerson(); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { CopyPerson(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewPerson(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeletePerson(); });
}

TFormPeople::~TFormPeople() = default;

TFormClass TFormPeople::GetDialogClass()
{
    return &TFormPeopleDlg::staticMetaObject;
}

void TFormPeople::FormShow()
{
    TFormBaseNSI::FormShow();
    // A list placed inside a parent maximises the parent. One standing alone maximises itself
    // unless it is modal, and a modal window without a parent keeps its size.
    if (parentWidget())
        parentWidget()->showMaximized();
    else if (!isModal())
        showMaximized();
}

void TFormPeople::CreateListByType()
{
    TDMSession *session = GetSession();
    // Type 1 takes an organisation id as the list parameter and lists its persons; type 2 takes a
    // name and an organisation id and is built in NewList. Other types go through the ordinary
    // filter.
    switch (ListType) {
    case 1:
        SetList(TPDList::CreateByFilter(session, {QVariant::fromValue(ListParamId(GetListParam()))}, {QStringLiteral("OrgID")},
                                        &TpdPeople::staticMetaObject, &TpdPeopleList::staticMetaObject));
        break;
    case 2:
        SetList(NewList());
        break;
    default:
        CreateListByFilter();
        break;
    }
}

// Only type 2 has a query of its own; for the rest the base class builds the list.
TPDList *TFormPeople::NewList()
{
    if (ListType != 2)
        return TFormBaseNSI::NewList();
    // The parameter is a pair, the name first and the organisation id second. The name is put in
    // capitals before it goes to the query: "иванов" with 12 becomes aName "ИВАНОВ" and OrgID 12.
    const QVariant param = GetListParam();
    const QVariantList values{ListParamElement(param, 0).toString().toUpper(),
                              QVariant::fromValue(ListParamId(ListParamElement(param, 1)))};
    return TPDList::CreateBySQLFile(&TpdPeopleList::staticMetaObject, GetSession(), &TpdPeople::staticMetaObject,
                                    values, QStringList{QStringLiteral("aName"), QStringLiteral("OrgID")},
                                    QStringLiteral("CreateLikeName"));
}

TObjectID TFormPeople::CreateByName(const QString &name)
{
    // The form's default value is read as the id of the organisation the new person is to belong
    // to.
    return CreateByName(name, ListParamId(GetDefaultValue()));
}

TObjectID TFormPeople::CreateByName(const QString &name, TObjectID orgId)
{
    // A refusal returns a null id before anything has been stored.
    if (!AskYesNo(name + QStringLiteral(" не найден. Добавить?"), TQuestionKind::Confirmation))
        return TObjectID();
    TDMSession *session = GetSession();
    TpdPeople person(session);
    person.SetName(name);
    person.SetOrgID(orgId);
    // The person is stored before the dialog opens, so it already has an id there. This is also
    // why a dialog that is not confirmed must be followed by a delete.
    person.Save();
    TpdTree *node = FindTreeNodeByNum(PeopleBookNumber, QString());
    // The dialog opens in insert mode although the record exists, so LoadDetails can still fill in
    // the own organisation when orgId was null.
    const int result = TFormBaseDB::Execute(GetDialogClass(), &person, TParamsEdit::mdInsert, session, QVariant(), 0,
                                            node);
    if (result == mrOk)
        return person.GetID();
    // nothing of a cancelled person stays behind
    person.Delete();
    return TObjectID();
}

namespace {

// Binds the operations object to the list once, at the first operation. The dataset, tree node and
// transaction setting are read at that moment and not again, so a later change of them on the form
// does not reach the object.
void prepareOperations(TOperationsDlg &ops, bool &ready, TFormPeople *form)
{
    if (ready)
        return;
    ready = true;
    ops.SetGrid(form);
    ops.Dataset = form->Dataset();
    ops.DialogClass = TFormPeople::GetDialogClass();
    ops.TreeNode = form->TreeNode();
    ops.UseTransactions = form->UseTransactions();
    // The list type and its parameter are read when a person is created, not when the handler is
    // set, so a list reopened for another organisation gives new persons that one. The captured
    // form pointer stays good because the form owns the operations object.
    ops.OnNewObject = [form](TPDObject *object) {
        if (form->ListType == 1)
            if (auto *person = qobject_cast<TpdPeople *>(object))
                person->SetOrgID(ListParamId(form->GetListParam()));
    };
}

} // namespace

void TFormPeople::InsertPerson()
{
    // Without an open dataset the command does nothing. Edit, copy and view begin with the same
    // test.
    if (!Dataset()->Active())
        return;
    prepareOperations(d->ops, d->opsReady, this);
    d->ops.Insert();
}

void TFormPeople::EditPerson()
{
    if (!Dataset()->Active())
        return;
    prepareOperations(d->ops, d->opsReady, this);
    d->ops.Edit();
}

void TFormPeople::CopyPerson()
{
    if (!Dataset()->Active())
        return;
    prepareOperations(d->ops, d->opsReady, this);
    d->ops.Copy();
}

// Runs the inherited delete with the session's own error window turned off, then sorts the
// outcome: a plain abort passes on unchanged, a refused foreign key gets a fixed message, and
// another statement error is reported with its own text. QuietErrors goes back to its former value
// on every way out.
void TFormPeople::DeletePerson()
{
    // the statement errors of the delete come back here instead of the session's error window,
    // so that a person other records refer to gets its own message
    TDMSession *session = GetSession();
    const bool quiet = session->QuietErrors;
    session->QuietErrors = true;
    try {
        DeleteExecute();
    } catch (const EAbort &e) {
        // The former setting is put back first, so that the rollback below already runs with the
        // session's usual error handling.
        session->QuietErrors = quiet;
        const QString &cause = e.message();
        // An empty text or the default text of EAbort carries no cause to report, so the exception
        // goes on as it came. A different text is the database's reason for the failure.
        if (cause.isEmpty() || cause == EAbort().message())
            throw;
        // The failed transaction is ended before the message is thrown, and only when this form
        // works with transactions.
        if (UseTransactions())
            session->Rollback();
        // a foreign key refused the delete: InterBase and Firebird, Oracle ORA-02292
        if (cause.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive)
            || cause.contains(QLatin1String("ORA-02292")))
            throw EFWError(TFormPeopleDlg::IdConstraintMessage());
        throw EFWError(cause);
    } catch (...) {
        // Exceptions of other kinds are not translated; only the setting is restored before they
        // go on.
        session->QuietErrors = quiet;
        throw;
    }
    session->QuietErrors = quiet;
}

void TFormPeople::ViewPerson()
{
    if (!Dataset()->Active())
        return;
    prepareOperations(d->ops, d->opsReady, this);
    d->ops.View();
}

// --- the person dialog --------------------------------------------------------------------------

QString TFormPeopleDlg::IdConstraintMessage()
{
    return QStringLiteral("Нельзя удалить, имеются ссылки");
}

TFormPeopleDlg::TFormPeopleDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Физические лица"));
    TPDListDataset *head = DatasetHead();
    auto *outer = new QVBoxLayout(ClientArea());
    auto *top = new QGridLayout;
    // The edits made with BindHeadEdit work on the head dataset, so typed values reach the person
    // only when that dataset is posted, as ApplyChanges does first.
    edName = BindHeadEdit(head, new TbrxDBEdit, "edName", QStringLiteral("Name"));
    edName->SetReadOnly(true);
    edKod = BindHeadEdit(head, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    edCondition = BindHeadEdit(head, new TbrxDBEdit, "edCondition", QStringLiteral("ConditionName"));
    edCondition->SetReadOnly(true);
    AddCaption(top, QStringLiteral("Ф.И.О."), 0, 0, edName);
    top->addWidget(edName, 0, 1, 1, 3);
    AddCaption(top, QStringLiteral("Код"), 1, 0, edKod);
    top->addWidget(edKod, 1, 1);
    AddCaption(top, QStringLiteral("Состояние"), 1, 2, edCondition);
    top->addWidget(edCondition, 1, 3);
    outer->addLayout(top);

    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *main = new QWidget;
    auto *grid = new QGridLayout(main);
    edSurname = BindHeadEdit(head, new TbrxDBEdit, "edSurname", QStringLiteral("Surname"));
    edFirstName = BindHeadEdit(head, new TbrxDBEdit, "edFirstName", QStringLiteral("FirstName"));
    edSecondName = BindHeadEdit(head, new TbrxDBEdit, "edSecondName", QStringLiteral("SecondName"));
    edAddress = BindHeadEdit(head, new TbrxDBEdit, "edAddress", QStringLiteral("Address"));
    edTelephone = BindHeadEdit(head, new TbrxDBEdit, "edTelephone", QStringLiteral("Telephone"));
    edDocType = BindHeadEdit(head, new TbrxDBEdit, "edDocType", QStringLiteral("DocType"));
    edPassport = BindHeadEdit(head, new TbrxDBEdit, "edPassport", QStringLiteral("Passport"));
    edDocIssue = BindHeadEdit(head, new TbrxDBEdit, "edDocIssue", QStringLiteral("DocIssue"));
    edOrg = BindHeadEdit(head, new TbrxDBButtonEdit, "edOrg", QStringLiteral("Org.Name"));
    // The chooser puts the selected key into OrgID, and Org.Name is named as the field to refresh
    // so that the shown text follows the key.
    edOrg->SetSelectFieldID(QStringLiteral("OrgID"));
    edOrg->SetSelectFieldRefresh(QStringLiteral("Org.Name"));
    edOrg->SelectTreeNum = book_numbers::Org;
    // a typed name is looked up, never written into the organisation
    edOrg->DBSupport()->validate = [this] {
        // OrgTextTyped changes the organisation's id on the person and reopens the head. The
        // answer is false whatever the search found, so the typed text itself is not accepted as a
        // field value.
        RunGuarded([this] { OrgTextTyped(edOrg->text()); });
        return false;
    };
    cbSex = new QComboBox;
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->addItems({QStringLiteral("Муж."), QStringLiteral("Жен.")});
    // The box is not bound to the dataset, so the change mark is set by hand. The activated signal
    // comes from the user's choice and not from setCurrentIndex, so filling the box in LoadDetails
    // does not mark the person as changed.
    connect(cbSex, &QComboBox::activated, this, [this] {
        if (TPDObject *copy = WorkingCopy())
            copy->SetModified(true);
    });
    edDocDat = BindHeadEdit(head, new TbrxDBDateEdit, "edDocDat", QStringLiteral("DocDat"));
    edEmail = BindHeadEdit(head, new TbrxDBEdit, "edEmail", QStringLiteral("email"));
    edLinkID = BindHeadEdit(head, new TbrxDBButtonEdit, "edLinkID", QStringLiteral("LinkID"));
    edLinkID->SetSelectFieldID(QStringLiteral("LinkID"));
    edLinkID->SelectTreeNum = PeopleBookNumber;
    // The order of this table is the order of the rows on the tab. A new field needs just an entry
    // here, since its row number comes from the loop.
    const struct
    {
        const char *caption;
        QWidget *edit;
    } rows[] = {
        {"Фамилия", edSurname},
        {"Имя", edFirstName},
        {"Отчество", edSecondName},
        {"Адрес", edAddress},
        {"Телефон", edTelephone},
        {"Тип док-та удостоверющего личность", edDocType},
        {"Номер", edPassport},
        {"Кем выдан", edDocIssue},
        {"Является сотрудником организации", edOrg},
        {"Пол", cbSex},
        {"Дата выдачи", edDocDat},
        {"Email", edEmail},
        {"LinkID", edLinkID},
    };
    int r = 0;
    for (const auto &row : rows) {
        QLabel *label = AddCaption(grid, QString::fromUtf8(row.caption), r, 0, row.edit);
        grid->addWidget(row.edit, r, 1);
        // LoadDetails looks this label up by name to hide it together with its field, so the two
        // names must stay equal.
        if (row.edit == edLinkID)
            label->setObjectName(QStringLiteral("lbLinkID"));
        ++r;
    }
    // After the loop r is one past the last row: thirteen entries fill rows 0 to 12, and the empty
    // row 13 takes up the spare height.
    grid->setRowStretch(r, 1);
    grid->setColumnMinimumWidth(1, 300);
    pcMain->addTab(main, QStringLiteral("Основные значения"));
    auto *more = new QWidget;
    auto *moreGrid = new QGridLayout(more);
    edRem = BindHeadEdit(head, new TbrxDBEdit, "edRem", QStringLiteral("Rem"));
    edNameTo = BindHeadEdit(head, new TbrxDBEdit, "edNameTo", QStringLiteral("NameTo"));
    AddCaption(moreGrid, QStringLiteral("Описание"), 0, 0, edRem);
    moreGrid->addWidget(edRem, 0, 1);
    AddCaption(moreGrid, QStringLiteral("Ф.И.О. в род. падеже "), 1, 0, edNameTo);
    moreGrid->addWidget(edNameTo, 1, 1);
    moreGrid->setRowStretch(2, 1);
    pcMain->addTab(more, QStringLiteral("Подробности"));
    outer->addWidget(pcMain);
}

void TFormPeopleDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *person = qobject_cast<TpdPeople *>(WorkingCopy());
    if (!person)
        return;
    // The right to administer the book decides two things here: whether LinkID is seen, and
    // whether the code may be edited.
    const bool admin = AdministersBook(this);
    edLinkID->setVisible(admin);
    if (QLabel *label = findChild<QLabel *>(QStringLiteral("lbLinkID")))
        label->setVisible(admin);
    // Sex 1 selects the second entry and every other value the first. ApplyChanges writes the
    // index back, so a person confirmed here ends up with 0 or 1.
    cbSex->setCurrentIndex(person->Sex() == 1 ? 1 : 0);
    // The code is locked only when the dialog was given a tree node and the user does not
    // administer the book. Without a node this line leaves the field as it was.
    if (EditParams() && EditParams()->TreeNode && !admin)
        edKod->SetReadOnly(true);
    // An organisation already given by the list, by CreateByName or by the persons frame is kept;
    // the own one is a default for new persons without any.
    if (GetEditMode() == TParamsEdit::mdInsert && person->GetOrgID().isNull()) {
        // the own organisation belongs to the session's settings
        TpdOrg *own = GetCurrentOrg(GetSession());
        // The settings may hold no organisation, or one without an id, and then the person stays
        // without.
        if (own && own->HasID()) {
            person->SetOrgID(own->GetID());
            // The id was set on the person directly, past the dataset. Reopening makes the bound
            // fields show the new organisation and keeps them editable.
            DatasetHead()->ReopenForEdit();
        }
    }
}

void TFormPeopleDlg::OrgTextTyped(const QString &text)
{
    auto *person = qobject_cast<TpdPeople *>(WorkingCopy());
    if (!person)
        return;
    // The typed text is searched for in the organisations book with list type 9, and the person's
    // present organisation is passed along. Whatever id comes back replaces OrgID.
    const TObjectID found = FindNsiID(book_numbers::Org, OrgByNameListType, text, true, text, QVariant(), person->GetOrgID());
    person->SetOrgID(found);
    DatasetHead()->ReopenForEdit();
}

// Brings the values of the fields into the person, completes and checks the code, and only then
// lets the base class apply the changes. The order matters: the code can be judged only after the
// post.
bool TFormPeopleDlg::ApplyChanges()
{
    auto *person = qobject_cast<TpdPeople *>(WorkingCopy());
    if (!person)
        return TFormBaseDB::ApplyChanges();
    DatasetHead()->Post();
    // The list index is itself the stored value, so the entries of the box must keep their order:
    // 0 for the first and 1 for the second.
    person->SetSex(cbSex->currentIndex());
    // A code of blanks counts as missing. A person with the id 1520 then gets the code "1520".
    if (person->Kod().trimmed().isEmpty()) {
        // a person not stored yet draws its id first, so that the code can be that id
        if (!person->HasID())
            person->Save();
        person->SetKod(IDToStr(person->GetID()));
    }
    // The check comes after the code has been filled in, so a code made from the id passes through
    // it as well.
    person->CheckKod();
    // The post above ended the editing state, so the dataset is put back into it before the base
    // class takes over.
    DatasetHead()->Edit();
    // When the base class refuses, the dialog's object is not stored and the caller learns of it
    // by the false result.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}

// --- the persons frame --------------------------------------------------------------------------

TFramePeople::TFramePeople(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    DataGrid *grid = FrameGrid();
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("Surname"), QStringLiteral("Фамилия"), GridColumnKind::Text, 110);
    grid->addColumn(QStringLiteral("FirstName"), QStringLiteral("Имя"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("SecondName"), QStringLiteral("Отчество"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("Telephone"), QStringLiteral("Телефон"), GridColumnKind::Text, 90);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("Address"), QStringLiteral("Адрес"), GridColumnKind::Text, 120),
                           false);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("Passport"), QStringLiteral("Паспортные данные"), GridColumnKind::Text, 120), false);
    grid->addColumn(QStringLiteral("Rem"), QStringLiteral("Описание"), GridColumnKind::Text, 140);
    grid->setColumnVisible(grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80),
                           false);
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 100), false);
    SetActionHandler(QStringLiteral("aRefresh"), [this] { aRefreshExecute(); });
    SetActionHandler(QStringLiteral("aInsert"), [this] { aInsertExecute(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { aEditExecute(); });
    SetActionHandler(QStringLiteral("aCopy"), {});
}

// Only the pointers are kept. The organisation and the session belong to the caller and must
// outlive their use here, and the grid shows the new organisation only after a refresh.
void TFramePeople::SetOrg(TpdOrg *org, TDMSession *session)
{
    m_org = org;
    m_session = session;
}

void TFramePeople::aRefreshExecute()
{
    FDataset()->Close();
    // The persons list belongs to the organisation. Without one the dataset is left closed and
    // without a list.
    FDataset()->SetPDList(m_org ? m_org->GetPeople() : nullptr);
    if (m_org)
        FDataset()->Open();
}

// Reopens the dataset so that it takes in additions, removals and reloaded values, then finds the
// person again by id, because reopening does not keep the place. A null id skips the search.
void TFramePeople::showPerson(TObjectID id)
{
    FDataset()->Close();
    FDataset()->Open();
    if (!id.isNull())
        FDataset()->Locate(QStringLiteral("ID"), zelmar::operations::IdValue(id));
}

void TFramePeople::aInsertExecute()
{
    if (!m_org)
        return;
    TPDList *people = m_org->GetPeople();
    // The new person joins the organisation's list before the dialog opens, so each way out below
    // has to either keep it there or take it out again.
    auto *person = static_cast<TpdPeople *>(people->AddNew());
    person->SetOrgID(m_org->GetID());
    showPerson(TObjectID());
    // The new person has no id to search for, so it is reached by position at the end of the list:
    // with three persons before, the count is 4 and the row is 3.
    FDataset()->SetCurrentRow(people->Count() - 1);
    const int result = TFormBaseDB::Execute(TFormPeople::GetDialogClass(), person, TParamsEdit::mdInsert, m_session);
    if (result == TFormBase::mrOk) {
        // The person is read back from the database, so the list shows the values as they were
        // stored.
        person->Load(person->GetID());
        showPerson(person->GetID());
        // The owner of the frame is told only after a confirmed dialog, and only if it has set a
        // handler. Editing follows the same rule.
        if (OnOrgModified)
            OnOrgModified();
        return;
    }
    // the person was never stored: it only leaves the list
    if (person->HasID())
        person->Delete();
    // The object is freed here and must not be used afterwards. The dataset is reopened next, so
    // that its rows match the shortened list.
    delete person;
    showPerson(TObjectID());
}

void TFramePeople::aEditExecute()
{
    // With no current row, or one that is not a person, there is nothing to edit and the command
    // ends quietly.
    auto *person = qobject_cast<TpdPeople *>(FDataset()->GetCurrentObject());
    if (!person)
        return;
    // Any result other than a confirmation leaves the person, the grid and the organisation's
    // state as they were.
    if (TFormBaseDB::Execute(TFormPeople::GetDialogClass(), person, TParamsEdit::mdEdit, m_session) != TFormBase::mrOk)
        return;
    person->Load(person->GetID());
    showPerson(person->GetID());
    if (OnOrgModified)
        OnOrgModified();
}
