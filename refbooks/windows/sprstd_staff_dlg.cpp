// The employee dialog.
#include "sprstd_staff_dlg.h"

#include "sprstd_dlg_layout.h"
#include "sprstd_list_operations.h"
#include "sprstd_list_params.h"
#include "sprstd_book_numbers.h"

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The organisations list finds a typed name with this list type.
constexpr int EmployeeOrgByNameListType = 9;

// Ties a UTF-8 caption literal to an edit made elsewhere. The row owns neither: captionedPage
// converts the caption to a QString, and the layout gives the edit its parent.
struct CaptionedRow
{
    const char *caption;
    QWidget *edit;
};

// Captions in the first column, edits in the second, one row each, stretched below.
QWidget *captionedPage(std::initializer_list<CaptionedRow> rows, QGridLayout **layout = nullptr)
{
    // The page starts without a parent and gets one when the caller passes it to addTab. The grid
    // is installed on it at once, so widgets added to the grid become children of the page.
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int r = 0;
    for (const CaptionedRow &row : rows) {
        AddCaption(grid, QString::fromUtf8(row.caption), r, 0, row.edit);
        grid->addWidget(row.edit, r, 1);
        ++r;
    }
    // After the loop r is one past the last row. With six rows, 0 to 5, the stretch goes to the
    // empty row 6, which takes the spare height and keeps the edits packed at the top.
    grid->setRowStretch(r, 1);
    grid->setColumnMinimumWidth(1, 260);
    if (layout)
        *layout = grid;
    return page;
}

} // namespace

// Members are destroyed in reverse order, so the list goes before the dataset that points at it.
// The dialog's destructor therefore detaches the dataset first.
struct TFormEmployesDlg::Private
{
    TPDListDataset people;
    std::unique_ptr<TPDList> list;
    bool sexChanged = false;
};

TFormEmployesDlg::TFormEmployesDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Сотрудник"));
    // the dialog saves the person itself, before the employee
    d->people.SetSaveOnPost(false);
    // Two records are edited side by side. The dataset passed to BindHeadEdit decides whether an
    // edit works on the employee (head) or on the person, so a field name must exist in the
    // matching class.
    TPDListDataset *head = DatasetHead();
    TPDListDataset *person = &d->people;
    auto *outer = new QVBoxLayout(ClientArea());

    auto *top = new QGridLayout;
    edKod = BindHeadEdit(person, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    edPeople = BindHeadEdit(person, new TbrxDBButtonEdit, "edPeople", QStringLiteral("Name"));
    // The button does not edit the bound Name. It replaces the person the employee refers to,
    // through ChoosePerson, with errors caught by RunGuarded.
    edPeople->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChoosePerson(); }); };
    edLinkID = BindHeadEdit(head, new TbrxDBButtonEdit, "edLinkID", QStringLiteral("LinkID"));
    edLinkID->SetSelectFieldID(QStringLiteral("LinkID"));
    edLinkID->SelectTreeNum = book_numbers::Employes;
    AddCaption(top, QStringLiteral("Код"), 0, 0, edKod);
    top->addWidget(edKod, 0, 1);
    AddCaption(top, QStringLiteral("Ф.И.О."), 0, 2, edPeople);
    top->addWidget(edPeople, 0, 3);
    // LoadDetails finds this label by its object name to hide it together with the edit, so the
    // two strings must stay equal.
    AddCaption(top, QStringLiteral("LinkID"), 0, 4, edLinkID)->setObjectName(QStringLiteral("lbLinkID"));
    top->addWidget(edLinkID, 0, 5);
    outer->addLayout(top);

    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));

    edPdr = BindHeadEdit(head, new TbrxDBButtonEdit, "edPdr", QStringLiteral("Pdr.Name"));
    edPdr->SetSelectFieldID(QStringLiteral("PdrId"));
    edPdr->SetSelectFieldRefresh(QStringLiteral("Pdr.Name"));
    edPdr->SelectTreeNum = book_numbers::Pdr;
    edDatIn = BindHeadEdit(head, new TbrxDBDateEdit, "edDatIn", QStringLiteral("DatIn"));
    edDatOut = BindHeadEdit(head, new TbrxDBDateEdit, "edDatOut", QStringLiteral("DatOut"));
    edPost = BindHeadEdit(head, new TbrxDBButtonEdit, "edPost", QStringLiteral("Post.Name"));
    edPost->SetSelectFieldID(QStringLiteral("PostId"));
    edPost->SetSelectFieldRefresh(QStringLiteral("Post.Name"));
    edPost->SelectTreeNum = book_numbers::Post;
    edTabNum = BindHeadEdit(head, new TbrxDBEdit, "edTabNum", QStringLiteral("TabNum"));
    cbIsMol = new TbrxDBPickEdit;
    cbIsMol->setObjectName(QStringLiteral("cbIsMol"));
    // QComboBox emits activated on a user's choice and not on setCurrentIndex, so filling the box
    // in FormShow does not write back into the employee.
    connect(cbIsMol, &QComboBox::activated, this, [this](int index) {
        if (TpdEmployes *employee = Employee(); employee && index >= 0)
            RunGuarded([employee, index] { employee->GetIsMol()->SetValueIndex(index); });
    });
    QGridLayout *params = nullptr;
    QWidget *paramsPage = captionedPage({{"Подразделение", edPdr},
                                         {"Дата вступления", edDatIn},
                                         {"Дата увольнения", edDatOut},
                                         {"Должность", edPost},
                                         {"Табельный номер", edTabNum},
                                         {"Доступ", cbIsMol}},
                                        &params);
    gbPhoto = new QGroupBox;
    gbPhoto->setObjectName(QStringLiteral("gbPhoto"));
    auto *photoLayout = new QVBoxLayout(gbPhoto);
    btPhoto = new QToolButton;
    btPhoto->setObjectName(QStringLiteral("btPhoto"));
    btPhoto->setToolTip(QStringLiteral("Кликните для добавления фото"));
    btPhoto->setFixedSize(120, 150);
    btPhoto->setIconSize(QSize(116, 146));
    photoLayout->addWidget(btPhoto);
    connect(btPhoto, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChoosePhoto(); }); });
    // The photo box stands in column 2 beside the captions and edits and spans rows 0 to 5, the
    // six rows listed above. A row added there needs a larger span here.
    params->addWidget(gbPhoto, 0, 2, 6, 1);
    pcMain->addTab(paramsPage, QStringLiteral("Параметры"));

    edSurname = BindHeadEdit(person, new TbrxDBEdit, "edSurname", QStringLiteral("Surname"));
    edFirstName = BindHeadEdit(person, new TbrxDBEdit, "edFirstName", QStringLiteral("FirstName"));
    edSecondName = BindHeadEdit(person, new TbrxDBEdit, "edSecondName", QStringLiteral("SecondName"));
    edAddress = BindHeadEdit(person, new TbrxDBEdit, "edAddress", QStringLiteral("Address"));
    edTelephone = BindHeadEdit(person, new TbrxDBEdit, "edTelephone", QStringLiteral("Telephone"));
    edDocType = BindHeadEdit(person, new TbrxDBEdit, "edDocType", QStringLiteral("DocType"));
    edPassport = BindHeadEdit(person, new TbrxDBEdit, "edPassport", QStringLiteral("Passport"));
    edDocIssue = BindHeadEdit(person, new TbrxDBEdit, "edDocIssue", QStringLiteral("DocIssue"));
    edOrg = BindHeadEdit(person, new TbrxDBButtonEdit, "edOrg", QStringLiteral("Org.Name"));
    edOrg->SetSelectFieldID(QStringLiteral("OrgID"));
    edOrg->SetSelectFieldRefresh(QStringLiteral("Org.Name"));
    edOrg->SelectTreeNum = book_numbers::Org;
    // a typed name is looked up, never written into the organisation
    edOrg->DBSupport()->validate = [this] {
        RunGuarded([this] { OrgTextTyped(edOrg->text()); });
        return false;
    };
    cbSex = new QComboBox;
    cbSex->setObjectName(QStringLiteral("cbSex"));
    // The item index is the value stored: 0 for the first item, 1 for the second. ApplyChanges
    // passes currentIndex straight to SetSex, so the order must not change.
    cbSex->addItems({QStringLiteral("Муж."), QStringLiteral("Жен.")});
    // The box is not bound to a dataset, so this flag is how IsModified learns of a new choice.
    // Setting the index from code while loading does not raise it.
    connect(cbSex, &QComboBox::activated, this, [this] { d->sexChanged = true; });
    edDocDat = BindHeadEdit(person, new TbrxDBDateEdit, "edDocDat", QStringLiteral("DocDat"));
    edEmail = BindHeadEdit(person, new TbrxDBEdit, "edEmail", QStringLiteral("email"));
    pcMain->addTab(captionedPage({{"Фамилия", edSurname},
                                  {"Имя", edFirstName},
                                  {"Отчество", edSecondName},
                                  {"Адрес", edAddress},
                                  {"Телефон", edTelephone},
                                  {"Тип док-та", edDocType},
                                  {"Номер", edPassport},
                                  {"Кем выдан", edDocIssue},
                                  {"Организация", edOrg},
                                  {"Пол", cbSex},
                                  {"Дата выдачи", edDocDat},
                                  {"Email", edEmail}}),
                   QStringLiteral("Основные значения"));

    edRem = BindHeadEdit(person, new TbrxDBEdit, "edRem", QStringLiteral("Rem"));
    edNameTo = BindHeadEdit(person, new TbrxDBEdit, "edNameTo", QStringLiteral("NameTo"));
    pcMain->addTab(captionedPage({{"Описание", edRem}, {"Ф.И.О. в род. падеже ", edNameTo}}),
                   QStringLiteral("Подробности"));
    outer->addWidget(pcMain);
}

// The dataset is closed and detached while its list still exists; the private data holding both is
// freed after this body has run.
TFormEmployesDlg::~TFormEmployesDlg()
{
    d->people.Close();
    d->people.SetPDList(nullptr);
}

// Gives null when the working copy is missing or of another class, which is why callers test the
// result before using it.
TpdEmployes *TFormEmployesDlg::Employee() const
{
    return qobject_cast<TpdEmployes *>(WorkingCopy());
}

TpdPeople *TFormEmployesDlg::Person() const
{
    return d->people.Active() ? qobject_cast<TpdPeople *>(d->people.GetCurrentObject()) : nullptr;
}

TPDListDataset *TFormEmployesDlg::DatasetPeople() const
{
    return &d->people;
}

// Replaces the content of the second dataset with the person of the given id and, unless the
// dialog is viewing, leaves it ready for typing. A pointer taken from Person() earlier must be
// fetched again after this call.
void TFormEmployesDlg::loadPerson(TObjectID peopleId)
{
    d->people.Close();
    // The dataset lets go of the old list before reset deletes it; in the other order it would
    // still point at a freed list.
    d->people.SetPDList(nullptr);
    d->list.reset(TPDList::CreateBySQLFile(&TpdPeopleList::staticMetaObject, GetSession(), &TpdPeople::staticMetaObject,
                                           QVariantList{QVariant::fromValue(peopleId)}, QStringList{QStringLiteral("ID")},
                                           QStringLiteral("CreateByID")));
    d->list->SetPDClass(&TpdPeople::staticMetaObject);
    d->people.SetPDList(d->list.get());
    d->people.Open();
    // When viewing, the dataset stays in browse state and no blank person is inserted for an
    // employee without one.
    if (GetEditMode() == TParamsEdit::mdView)
        return;
    // An empty result means the employee has no person yet, so a new one is inserted. It reaches
    // the database in ApplyChanges.
    if (d->list->Count() == 0)
        d->people.Insert();
    else
        d->people.Edit();
}

void TFormEmployesDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    TpdEmployes *employee = Employee();
    if (!employee)
        return;
    const bool admin = AdministersBook(this);
    edLinkID->setVisible(admin);
    if (QLabel *label = findChild<QLabel *>(QStringLiteral("lbLinkID")))
        label->setVisible(admin);
    const bool viewing = GetEditMode() == TParamsEdit::mdView;
    // The person has to be loaded before the lines below, since Person() reads the current object
    // of this dataset.
    loadPerson(employee->GetPeopleID());
    TpdPeople *person = Person();
    // Sex 1 selects index 1; 0, another value or no person at all selects index 0.
    cbSex->setCurrentIndex(person && person->Sex() == 1 ? 1 : 0);
    d->sexChanged = false;
    if (viewing) {
        // The unbound box does not follow the dialog's edit mode through a dataset, so it is
        // disabled and coloured by hand.
        cbSex->setEnabled(false);
        QPalette palette = cbSex->palette();
        palette.setColor(QPalette::Base, GridInfoColor());
        palette.setColor(QPalette::Button, GridInfoColor());
        cbSex->setPalette(palette);
    }
    // The code can be typed by an administrator who is not just viewing. For instance, viewing
    // false and admin false still gives read-only.
    edKod->SetReadOnly(viewing || !admin);
    // An employee without a picture name is skipped, so opening the dialog raises no warning about
    // a missing file.
    if (!employee->ImageFile().isEmpty())
        ShowPhoto(employee->ImageFile(), true);
    // A new employee's person starts with the session's own organisation, but an organisation
    // already set is kept. The setter bypasses the dataset, so RowChanged has to tell it about the
    // new value.
    if (GetEditMode() == TParamsEdit::mdInsert && person && person->GetOrgID().isNull()) {
        TpdOrg *own = GetCurrentOrg(GetSession());
        if (own && own->HasID()) {
            person->SetOrgID(own->GetID());
            d->people.RowChanged(d->people.CurrentRow());
        }
    }
}

void TFormEmployesDlg::FormShow()
{
    // The items must be there before an index is selected, because an empty combo box cannot hold
    // a current index.
    cbIsMol->SetItems(TpdEmployes::MolKindNames());
    if (TpdEmployes *employee = Employee())
        cbIsMol->setCurrentIndex(employee->GetIsMol()->ValueIndex());
    TFormBaseDB::FormShow();
}

bool TFormEmployesDlg::ShowPhoto(const QString &file, bool warn)
{
    QPixmap picture;
    // isFile turns away missing files and folders, and load turns away files that are not readable
    // pictures. Either case also clears the previous icon and title, so no stale photo remains.
    if (!QFileInfo(file).isFile() || !picture.load(file)) {
        btPhoto->setIcon(QIcon());
        gbPhoto->setTitle(QString());
        if (warn)
            QMessageBox::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("Не могу открыть ") + file);
        return false;
    }
    btPhoto->setIcon(QIcon(picture));
    gbPhoto->setTitle(file);
    return true;
}

void TFormEmployesDlg::ChoosePhoto()
{
    TpdEmployes *employee = Employee();
    if (!employee || GetEditMode() == TParamsEdit::mdView)
        return;
    // The file dialog starts from the path of the current picture and returns an empty name when
    // cancelled, which leaves the employee unchanged.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QFileInfo(employee->ImageFile()).path(),
                                                      QStringLiteral("Рисунки (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (file.isEmpty())
        return;
    employee->SetImageFile(file);
    DatasetHead()->RowChanged(DatasetHead()->CurrentRow());
    ShowPhoto(file, true);
}

void TFormEmployesDlg::ChoosePerson()
{
    TpdEmployes *employee = Employee();
    if (!employee || GetEditMode() == TParamsEdit::mdView)
        return;
    // The variable carries the current person's id into the chooser and the chosen one out of it.
    // A false answer leaves before the employee is touched.
    QVariant value = QVariant::fromValue(employee->GetPeopleID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, book_numbers::People))
        return;
    employee->SetPeopleID(ListParamId(ListParamElement(value, 0)));
    DatasetHead()->RowChanged(DatasetHead()->CurrentRow());
    // The new person replaces the old one in the second dataset, and the unbound sex box is then
    // set again from it.
    loadPerson(employee->GetPeopleID());
    TpdPeople *person = Person();
    cbSex->setCurrentIndex(person && person->Sex() == 1 ? 1 : 0);
}

void TFormEmployesDlg::OrgTextTyped(const QString &text)
{
    TpdPeople *person = Person();
    if (!person)
        return;
    // The typed text is upper-cased for the name query. The list is temporary and freed on return,
    // so just the id is taken from it.
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, GetSession(),
                                                            &TpdOrg::staticMetaObject, text.toUpper(),
                                                            QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
    TObjectID id;
    // One match is taken without asking. With none, or with several such as three, the
    // organisations book opens with the typed text and list type 9, and cancelling it keeps the
    // old organisation.
    if (found->Count() == 1) {
        id = found->Item(0)->GetID();
    } else {
        QVariant value = QVariant::fromValue(person->GetOrgID());
        if (!SelectFromNsi(QStringLiteral("ID"), value, book_numbers::Org, QString(), QString(), nullptr, false, QString(), false,
                           false, text, EmployeeOrgByNameListType))
            return;
        id = ListParamId(ListParamElement(value, 0));
    }
    // A dataset that is merely browsing is put into edit state before its current object is
    // changed.
    if (d->people.State() == TPDListDataset::dsBrowse)
        d->people.Edit();
    person->SetOrgID(id);
    d->people.RowChanged(d->people.CurrentRow());
}

bool TFormEmployesDlg::IsModified()
{
    // The base class answers for the employee. The person is checked apart, through the sex flag,
    // the dataset and the object's own modified mark.
    if (TFormBaseDB::IsModified() || d->sexChanged)
        return true;
    TpdPeople *person = Person();
    return d->people.IsModified() || (person && person->GetModified());
}

bool TFormEmployesDlg::ApplyChanges()
{
    TpdEmployes *employee = Employee();
    TpdPeople *person = Person();
    if (employee && person && GetEditMode() != TParamsEdit::mdView) {
        // The surname is checked before anything is posted or saved, so the exception leaves both
        // records as they were.
        if (person->Surname().trimmed().isEmpty())
            throw EFWError(QStringLiteral("Фамилия не заполнена"));
        // With saving on post switched off in the constructor, Post ends the editing and Save
        // below does the writing. The sex is set in between because no edit is bound to it.
        d->people.Post();
        person->SetSex(cbSex->currentIndex());
        person->Save();
        // A new person has an id to refer to once saved, so the link is written here and not
        // earlier. Loading by that id replaces the list, hence the pointer is fetched again.
        if (employee->GetPeopleID().isNull()) {
            employee->SetPeopleID(person->GetID());
            loadPerson(person->GetID());
            person = Person();
        }
        if (person)
            person->SetModified(false);
        d->sexChanged = false;
        // Marks the employee as changed even when just the person was edited, before the base
        // class applies the changes.
        employee->SetModified(true);
    }
    // The person is already saved at this point. If the base class refuses the employee, the
    // dialog object is not stored and the caller gets false.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}
