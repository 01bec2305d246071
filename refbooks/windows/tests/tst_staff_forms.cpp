// The staff windows on a real database: numbers of sub-divisions, tab numbers of employees, the
// MOL list that hands every change to the employees book, the employee dialog with its person and
// photo, the periods of one employee, the lists of a where text and the filter frames.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_staff_dlg.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QGroupBox>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

using namespace zelmar::testing;

namespace {

// The statements run in this order because later rows name the ids of earlier ones. Employee 50 is
// person 30 with tab number and code 7, in sub-division 10 with post 20 and is_mol 1; employee 51
// is person 31 with 8, 11, 21 and 3. Period 60 belongs to employee 50, periods 61 and 62 to 51.
// The tests name these ids and texts directly, so a changed row here changes expected results
// below.
const char *const StaffFormsSeed[] = {
    "insert into org (org_id, name) values (100, 'СВОЯ')",
    "insert into org (org_id, name) values (101, 'ООО РОМАШКА')",
    "insert into org (org_id, name) values (102, 'ООО ЛЮТИК')",
    "insert into pdr (pdr_id, name, num, org_id) values (10, 'Бухгалтерия', 1, 100)",
    "insert into pdr (pdr_id, name, num, org_id) values (11, 'Склад', 2, 100)",
    "insert into post (post_id, name, full_name) values (20, 'ГЛ.БУХ', 'Главный бухгалтер')",
    "insert into post (post_id, name, full_name) values (21, 'КЛАД', 'Кладовщик')",
    "insert into people (id, name, surname, sex) values (30, 'Иванов И.', 'Иванов', 0)",
    "insert into people (id, name, surname, sex) values (31, 'Петрова П.', 'Петрова', 1)",
    "insert into employes (id, people_id, tabnum, kod, pdr_id, post_id, is_mol) values (50, 30, '7', '7', 10, 20, 1)",
    "insert into employes (id, people_id, tabnum, kod, pdr_id, post_id, is_mol) values (51, 31, '8', '8', 11, 21, 3)",
    "insert into employes_salary_frez (employes_salary_frez_id, employes_id, info) values (60, 50, 'Отпуск')",
    "insert into employes_salary_frez (employes_salary_frez_id, employes_id, info) values (61, 51, 'Больничный')",
    "insert into employes_salary_frez (employes_salary_frez_id, employes_id, info) values (62, 51, 'Отгул')",
};

// Types a text into a data-aware edit as the user would, and lets it write the field.
void typeInto(TbrxDBEdit *edit, const QString &text)
{
    // Setting the text alone is not enough here: Changed reports the edit as altered and Commit
    // then writes the field, so a later click on OK from code does not depend on the focus leaving
    // the edit.
    edit->setText(text);
    edit->DBSupport()->Changed();
    edit->DBSupport()->Commit();
}

} // namespace

// Runs the staff forms against a database that init seeds anew for each test function and each
// data row. A test opens a list or a dialog, drives it through its dataset, actions or controls,
// and then compares what the form holds with what SQL reads back. Questions, notices and messages
// do not appear on the screen: the handlers set in init write their texts into the members below,
// and a test sets its own handler to play the reference book a form would open.
class TestStaffForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestStaffForms() : ListFormFixture(QStringLiteral("staff-forms")) {}

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no test sees rows left
    // by another one.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // The seed holds Cyrillic text in plain char literals, hence the conversion from UTF-8 for
        // each statement.
        for (const char *sql : StaffFormsSeed)
            exec(QString::fromUtf8(sql));
        // Committed so that the seed is also there for other connections, such as the one plain()
        // reads through.
        session()->Commit();
        // One test object serves all the tests, so the texts and the answer of the previous one
        // have to be reset here.
        asked.clear();
        told.clear();
        shown.clear();
        answer = true;
        // Setting a handler returns the previous one, which cleanup puts back. The answer is read
        // when the question comes, not now, so a test may still change it after init.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        keptInfo = SetShowInfoHandler([this](const QString &text) { told << text; });
        keptMessage = SetShowMessageHandler([this](const QString &text) { shown << text; });
    }
    // Runs after the test function has returned, so the forms and dialogs, which are locals there,
    // are already destroyed.
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        SetShowInfoHandler(keptInfo);
        SetShowMessageHandler(keptMessage);
        // The choice handlers of the tests capture their locals by reference and must not stay set
        // once the function has ended.
        SetSelectFromNsiHandler({});
        // The list parameters go only after the forms that were opened with them, and before the
        // environment is dropped.
        opened.clear();
        dropEnv();
    }

    void subDivisionNumbers();
    void employeeWithoutTabNumberGetsItsId();
    void duplicateTabNumber_data();
    void duplicateTabNumber();
    void molListHandsChangesToTheEmployeesBook();
    void missingBooksOfTheMolList();
    void newEmployeeNeedsASurname();
    void unreadablePhotoIsReported();
    void typedOrganisationOfThePerson();
    void periodsOfOneEmployee();
    void listsOfTheCallersWhereText();
    void namedLists();
    void filterFrames();
    void administrativeFieldsOfOtherUsers();
    void viewedEmployee();
    void deletedPostIsCommitted();
    void employeeAddedThroughTheList_data();
    void employeeAddedThroughTheList();

private:
    // Passes the parameter store along with the list type and its parameter. The form belongs to
    // the caller, while the store stays filled until cleanup.
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        return OpenListForm<Form>(opened, listType, listParam);
    }
    // Reads through the session the forms work in, so it sees their changes before any commit. To
    // prove a commit, use plain() as deletedPostIsCommitted does.
    QVariant inSession(const QString &sql) { return SessionValue(session(), sql); }
    // Builds the dialog from its meta-object, loads its details and shows it without a modal loop,
    // so the test goes on working with it. The caller must declare the employee and the parameters
    // before the dialog, so that they are destroyed after it.
    std::unique_ptr<TFormEmployesDlg> openDialog(TParamsEdit &params)
    {
        std::unique_ptr<TFormEmployesDlg> dialog(static_cast<TFormEmployesDlg *>(
            TFormBaseDB::CreateWithParams(&TFormEmployesDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
        dialog->LoadDetails();
        dialog->show();
        // A warning rather than QVERIFY, because that macro returns without a value and cannot
        // stand in a function that returns one.
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            qWarning("the dialog was not shown");
        return dialog;
    }
    // Collects one field of the stored rows by index, without moving the current row. The result
    // is sorted, so the expected lists must be written in sorted order and say nothing about the
    // order on the screen.
    static QStringList names(TFormBaseDBGrid *form, const QString &field)
    {
        QStringList out;
        // an in-place list may hold a new row the grid opened for typing: only stored rows count
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (form->List()->Item(r)->HasID())
                out << ds->Value(r, ds->FieldIndex(field)).toString();
        out.sort();
        return out;
    }

    // Parameters of the lists opened through open(), kept alive for as long as their forms may
    // need them.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    // Texts of the yes/no questions, in the order they came.
    QStringList asked;
    // Texts that came through the information handler; they are kept apart from those of the
    // message handler so that a test can tell which way a text was reported.
    QStringList told;
    QStringList shown;
    // The reply given to every yes/no question; init sets it back to yes.
    bool answer = true;
    // The three handlers that were in force before init.
    TAskYesNoHandler keptAsk;
    TShowInfoHandler keptInfo;
    TShowMessageHandler keptMessage;
};

// Checks both ways a sub-division gets its number: taken from the new id when none is typed, and
// refused when another row already has it.
void TestStaffForms::subDivisionNumbers()
{
    {
        // Organisation 100 has to be the current one before a row is appended, since the new
        // sub-division is expected to belong to it.
        TpdOrg own(session());
        own.Load(TObjectID::fromInt(100));
        SetCurrentOrg(session(), &own);
    }
    auto form = open<TFormPdr>();
    QCOMPARE(form->RowCount(), 2);
    // the columns are captioned in words, the id and the organisation's own caption aside
    DataGrid *grid = form->cxGrid();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn column = grid->column(c);
        if (column.fieldName != QStringLiteral("ID"))
            QVERIFY2(column.caption.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))),
                qPrintable(column.fieldName + u'=' + column.caption));
    }
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    // The object behind the current row; it is used again after Post to see that the same object
    // received the id and the number.
    auto *made = qobject_cast<TpdPdr *>(ds->GetCurrentObject());
    QVERIFY(made);
    // a new row belongs to the own organisation
    QCOMPARE(made->GetOrgId().toInt(), 100);
    // Num is left out on purpose: the new row must then take its own id as the number, both in the
    // table and in the object.
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Касса"));
    ds->Post();
    QVERIFY(made->HasID());
    const QString id = QString::number(made->GetID().toInt());
    QCOMPARE(inSession(QStringLiteral("select num from pdr where pdr_id = ") + id).toInt(), made->GetID().toInt());
    QCOMPARE(made->Num(), int(made->GetID().toInt()));
    QVERIFY(shown.isEmpty());

    // the number of another sub-division is refused and the row stays in edit with its values
    ds->Append();
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Цех"));
    ds->SetFieldValue(QStringLiteral("Num"), 2);
    // Number 2 is already held by the seeded row 11. RunGuarded returns false when the Post inside
    // it fails, and the reason is then found in the recorded messages.
    QVERIFY(!RunGuarded([ds] { ds->Post(); }));
    QCOMPARE(shown, QStringList{QStringLiteral("Запись не уникальна.")});
    QCOMPARE(ds->State(), TPDListDataset::dsInsert);
    QCOMPARE(ds->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Цех"));
    QCOMPARE(inSession(QStringLiteral("select count(*) from pdr where name = 'Цех'")).toInt(), 0);
    saveScreenshot(form.get(), QStringLiteral("staff_pdr_list"));
    // The refused row is still being inserted, so it is dropped before the form closes.
    ds->Cancel();
}

// An employee saved without a tab number gets the id as tab number and as code, and no question
// about duplicates is asked on the way.
void TestStaffForms::employeeWithoutTabNumberGetsItsId()
{
    auto form = open<TFormEmployesq>(10);
    QCOMPARE(form->RowCount(), 2);
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    auto *made = qobject_cast<TpdEmployes *>(ds->GetCurrentObject());
    QVERIFY(made);
    // The pick column is set by name and stored by index: the names are Нет, Полный, Касса and
    // ТМЦ, counted from 0, so Касса must arrive in is_mol as 2.
    ds->SetFieldValue(QStringLiteral("IsMol.Name"), QStringLiteral("Касса"));
    ds->Post();
    QVERIFY(made->HasID());
    const QString id = QString::number(made->GetID().toInt());
    QCOMPARE(inSession(QStringLiteral("select tabnum from employes where id = ") + id).toString(), IDToStr(made->GetID()));
    // the tab number is the code as well
    QCOMPARE(inSession(QStringLiteral("select kod from employes where id = ") + id).toString(), IDToStr(made->GetID()));
    // the pick column wrote the value index
    QCOMPARE(inSession(QStringLiteral("select is_mol from employes where id = ") + id).toInt(), 2);
    QVERIFY(asked.isEmpty());
    saveScreenshot(form.get(), QStringLiteral("staff_employees_list"));
}

// Both answers end in a refused save; the rows differ in whether a message follows the question.
void TestStaffForms::duplicateTabNumber_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("messages");
    // Yes gets past the question, but the tab number also serves as the code, and the seeded
    // employee 50 already has code 7, so the second check stops the save.
    QTest::newRow("yes still meets the code check") << true << QStringList{QStringLiteral("Код не уникален.")};
    QTest::newRow("no aborts silently") << false << QStringList{};
}

void TestStaffForms::duplicateTabNumber()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, messages);
    auto form = open<TFormEmployesq>(10);
    TPDListDataset *ds = form->Dataset();
    // Must be set before Post, because the handler returns this value the moment the question is
    // asked.
    answer = yes;
    ds->Append();
    ds->SetFieldValue(QStringLiteral("TabNum"), QStringLiteral("7"));
    // Whatever the answer, the row must stay in insert state with the typed 7, so that the user
    // can correct it.
    QVERIFY(!RunGuarded([ds] { ds->Post(); }));
    QCOMPARE(asked, QStringList{QStringLiteral("Введенный табельный номер не уникален. Сохранить введенное значение?")});
    QCOMPARE(shown, messages);
    QCOMPARE(ds->State(), TPDListDataset::dsInsert);
    QCOMPARE(ds->FieldValue(QStringLiteral("TabNum")).toString(), QStringLiteral("7"));
    // The single row found is the seeded employee 50.
    QCOMPARE(inSession(QStringLiteral("select count(*) from employes where tabnum = '7'")).toInt(), 1);
    ds->Cancel();
}

// The MOL list does not delete, edit or insert by itself: it opens the employees book at the
// current row and reads its own rows again afterwards. The sub-division button, in contrast,
// writes into the current row.
void TestStaffForms::molListHandsChangesToTheEmployeesBook()
{
    // The form looks up the books by node number, so both nodes must be in the tree, committed and
    // reloaded, before it is used. missingBooksOfTheMolList shows what happens without them.
    env->addNode(env->testFolderId(), QStringLiteral("Сотрудники"), 6039, QStringLiteral("TFormEmployesq"));
    env->addNode(env->testFolderId(), QStringLiteral("Подразделения"), 6002, QStringLiteral("TFormPdr"));
    session()->Commit();
    env->reloadTree();
    // opened without a list type the form keeps its own: every MOL
    TParamsCxGrid params;
    std::unique_ptr<TFormMol> form(static_cast<TFormMol *>(
        TFormBaseDBGrid::CreateWithParams(&TFormMol::staticMetaObject, &params, QStringLiteral("DEF"))));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->ListType, 10);
    QCOMPARE(names(form.get(), QStringLiteral("Name")),
             (QStringList{QStringLiteral("Иванов И."), QStringLiteral("Петрова П.")}));
    QList<TNsiChoice> choices;
    QVariant located;
    // Plays both books. For 6039 it keeps the incoming value, takes employee 51 off the MOLs and
    // returns false, as if nothing had been chosen; the list must be read again even so. For the
    // sub-divisions it returns the id and the name, in the order of the requested key fields.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        if (choice.NodeNum == 6039) {
            located = value;
            // the book deletes the row meanwhile: the list shows it
            exec(QStringLiteral("update employes set is_mol = null where id = 51"));
            session()->Commit();
            return false;
        }
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(11)), QStringLiteral("Склад")};
        return true;
    });
    // Puts the list on 51, so that the id handed to the book can be told from that of the other
    // row.
    form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(51)));
    // the delete key of the grid
    form->DBGrid()->view()->setFocus();
    QTest::keyClick(form->DBGrid()->view(), Qt::Key_Delete);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 6039);
    QCOMPARE(choices.first().KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.first().ListType, 10);
    QVERIFY(choices.first().Transaction);
    QCOMPARE(VariantToObjectID(located).toInt(), 51);
    // nothing was deleted here, and the list was read again
    QCOMPARE(inSession(QStringLiteral("select count(*) from employes where id = 51")).toInt(), 1);
    QCOMPARE(names(form.get(), QStringLiteral("Name")), QStringList{QStringLiteral("Иванов И.")});
    // edit and insert go the same way
    form->Action(QStringLiteral("aEdit"))->trigger();
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(choices.size(), 3);
    QCOMPARE(choices.at(2).NodeNum, 6039);

    // the sub-division button writes the chosen one into the row
    choices.clear();
    // The only row left is employee 50, seeded in sub-division 10, so 11 and its name can only
    // come from the choice.
    form->ChoosePdr();
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().KeyFields, QStringLiteral("id;name"));
    auto *mol = qobject_cast<TpdEmployes *>(form->Dataset()->GetCurrentObject());
    QCOMPARE(mol->GetPdrID().toInt(), 11);
    QCOMPARE(mol->GetPdrName(), QStringLiteral("Склад"));
    saveScreenshot(form.get(), QStringLiteral("staff_mol_list"));
    // Drops the new sub-division, which was never posted.
    form->Dataset()->Cancel();
}

// Without book nodes in the tree, each command must end in a notice naming the missing book and
// its number, and must neither open a choice nor touch a row.
void TestStaffForms::missingBooksOfTheMolList()
{
    auto form = open<TFormMol>(10);
    // A local flag that hides the member list of the same name; it tells whether the choice
    // handler was called at all.
    bool asked = false;
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &) {
        asked = true;
        return false;
    });
    form->Action(QStringLiteral("aDelete"))->trigger();
    form->ChoosePdr();
    form->ChoosePost();
    QVERIFY(!asked);
    // The texts are compared in the order of the three calls above.
    QCOMPARE(told, (QStringList{QStringLiteral("Не могу найти справочник сотрудников - 6039"),
                                QStringLiteral("Не могу найти справочник подразделений - 6002"),
                                QStringLiteral("Не могу найти справочник должностей - 6023")}));
    QCOMPARE(inSession(QStringLiteral("select count(*) from employes")).toInt(), 2);
}

// A new employee brings a new person along: without a surname neither is saved, and with one both
// are saved and linked.
void TestStaffForms::newEmployeeNeedsASurname()
{
    {
        TpdOrg own(session());
        own.Load(TObjectID::fromInt(100));
        SetCurrentOrg(session(), &own);
    }
    // The dialog fills this object, so the link to the person can be checked on it after OK as
    // well as in the table.
    TpdEmployes employee(session());
    TParamsEdit params(&employee, TParamsEdit::mdInsert, session());
    auto dialog = openDialog(params);
    QVERIFY(dialog->Person());
    QCOMPARE(dialog->DatasetPeople()->State(), TPDListDataset::dsInsert);
    // the new person belongs to the own organisation
    QCOMPARE(dialog->Person()->GetOrgID().toInt(), 100);
    typeInto(dialog->edTabNum, QStringLiteral("77"));
    // The refused OK must leave the dialog open and both tables as they were: still two people,
    // and no employee with tab number 77.
    dialog->btnOk()->click();
    QCOMPARE(shown, QStringList{QStringLiteral("Фамилия не заполнена")});
    QVERIFY(dialog->isVisible());
    QCOMPARE(inSession(QStringLiteral("select count(*) from people")).toInt(), 2);
    QCOMPARE(inSession(QStringLiteral("select count(*) from employes where tabnum = '77'")).toInt(), 0);

    // with a surname the person is made, saved and linked
    dialog->pcMain->setCurrentIndex(1);
    typeInto(dialog->edSurname, QStringLiteral("Сидоров"));
    typeInto(dialog->edFirstName, QStringLiteral("Сидор"));
    // The index of the box is the stored value: entry 1 must come back from the table as sex 1.
    dialog->cbSex->setCurrentIndex(1);
    saveScreenshot(dialog.get(), QStringLiteral("staff_employee_dialog"));
    dialog->btnOk()->click();
    QCOMPARE(dialog->result(), int(TFormBase::mrOk));
    const QVariant person = inSession(QStringLiteral("select id from people where surname = 'Сидоров'"));
    QVERIFY(person.isValid());
    QCOMPARE(inSession(QStringLiteral("select sex from people where surname = 'Сидоров'")).toInt(), 1);
    // The short name is made from the surname and the first letter of the first name: Сидоров and
    // Сидор give "Сидоров С.".
    QCOMPARE(inSession(QStringLiteral("select name from people where surname = 'Сидоров'")).toString(),
             QStringLiteral("Сидоров С."));
    QCOMPARE(employee.GetPeopleID(), VariantToObjectID(person));
    QCOMPARE(inSession(QStringLiteral("select people_id from employes where tabnum = '77'")).toInt(),
             VariantToObjectID(person).toInt());
}

// A photo file that cannot be opened costs one warning and must not keep the dialog from opening.
void TestStaffForms::unreadablePhotoIsReported()
{
    const QString file = QStringLiteral("/nonexistent/photos/ivanov.jpg");
    exec(QStringLiteral("update employes set image_file = '") + file + QStringLiteral("' where id = 50"));
    TpdEmployes employee(session());
    employee.Load(TObjectID::fromInt(50));
    QString warning;
    // Has to be set up before the dialog is opened: the warning is modal and comes up inside
    // openDialog, which goes on only when its button is clicked. A failed QVERIFY in here leaves
    // the lambda, not the test.
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        warning = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    TParamsEdit params(&employee, TParamsEdit::mdEdit, session());
    auto dialog = openDialog(params);
    QCOMPARE(warning, QStringLiteral("Не могу открыть ") + file);
    // the dialog goes on: the person is there, the photo empty
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->DatasetPeople()->State(), TPDListDataset::dsEdit);
    QCOMPARE(dialog->edSurname->text(), QStringLiteral("Иванов"));
    QVERIFY(dialog->btPhoto->icon().isNull());
    QVERIFY(dialog->gbPhoto->title().isEmpty());

    // a readable picture is shown and captions the box
    const QString picture = QDir(QDir::tempPath()).filePath(QStringLiteral("staff_photo.png"));
    QPixmap pixels(20, 30);
    pixels.fill(Qt::darkCyan);
    QVERIFY(pixels.save(picture));
    QVERIFY(dialog->ShowPhoto(picture, true));
    QCOMPARE(dialog->gbPhoto->title(), picture);
    saveScreenshot(dialog.get(), QStringLiteral("staff_employee_photo"));
    QFile::remove(picture);
}

// A typed part of a name is resolved at once when one organisation matches, and through the book
// when several do.
void TestStaffForms::typedOrganisationOfThePerson()
{
    TpdEmployes employee(session());
    employee.Load(TObjectID::fromInt(50));
    TParamsEdit params(&employee, TParamsEdit::mdEdit, session());
    auto dialog = openDialog(params);
    QList<TNsiChoice> choices;
    // Always answers 102, which differs from the 101 expected for the first text, so a wrong call
    // would show in both checks.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(TObjectID::fromInt(102));
        return true;
    });
    // one organisation of the text is taken without asking
    dialog->OrgTextTyped(QStringLiteral("ром"));
    QVERIFY(choices.isEmpty());
    QCOMPARE(dialog->Person()->GetOrgID().toInt(), 101);
    // two of them open the book on the typed text
    dialog->OrgTextTyped(QStringLiteral("ооо"));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 6001);
    QCOMPARE(choices.first().ListType, 9);
    QCOMPARE(choices.first().ListParam.toString(), QStringLiteral("ооо"));
    QCOMPARE(dialog->Person()->GetOrgID().toInt(), 102);
    // Until now the organisation was set only on the object; OK has to carry it into the row of
    // person 30.
    dialog->btnOk()->click();
    QCOMPARE(inSession(QStringLiteral("select org_id from people where id = 30")).toInt(), 102);
}

// List type 1 shows the periods of the employee given as the parameter, here two of the three
// seeded ones, and a new row takes that employee over.
void TestStaffForms::periodsOfOneEmployee()
{
    auto form = open<TFormEmployesSalaryFrez>(1, QStringLiteral("51"));
    QCOMPARE(names(form.get(), QStringLiteral("Info")), (QStringList{QStringLiteral("Больничный"), QStringLiteral("Отгул")}));
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    auto *period = qobject_cast<TpdEmployesSalaryFrez *>(ds->GetCurrentObject());
    QVERIFY(period);
    QCOMPARE(period->EmployesId().toInt(), 51);
    ds->SetFieldValue(QStringLiteral("Info"), QStringLiteral("Прогул"));
    ds->Post();
    QCOMPARE(inSession(QStringLiteral("select employes_id from employes_salary_frez where info = 'Прогул'")).toInt(), 51);
    // the employee button chooses from the MOL book
    TNsiChoice seen;
    // Returns an id only, so the name checked below has to be found by the row itself from the new
    // employee.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariant::fromValue(TObjectID::fromInt(50));
        return true;
    });
    form->ChooseEmployee();
    QCOMPARE(seen.NodeNum, 6003);
    QCOMPARE(period->EmployesId().toInt(), 50);
    QCOMPARE(ds->FieldValue(QStringLiteral("Employes.Name")).toString(), QStringLiteral("Иванов И."));
    saveScreenshot(form.get(), QStringLiteral("staff_periods"));
    // The change to employee 50 was made after Post and is dropped here.
    ds->Cancel();
}

// For these two forms, list type 12 takes an SQL condition as its parameter. An empty condition
// gives an empty list, not the whole book.
void TestStaffForms::listsOfTheCallersWhereText()
{
    auto pdrAll = open<TFormPdr>(12, QString());
    QCOMPARE(names(pdrAll.get(), QStringLiteral("Name")), QStringList{});
    auto pdr = open<TFormPdr>(12, QStringLiteral("num = 2"));
    QCOMPARE(names(pdr.get(), QStringLiteral("Name")), QStringList{QStringLiteral("Склад")});
    auto molsNone = open<TFormMol>(12, QString());
    QCOMPARE(names(molsNone.get(), QStringLiteral("Name")), QStringList{});
    auto mols = open<TFormMol>(12, QStringLiteral("pdr_id = 10"));
    QCOMPARE(names(mols.get(), QStringLiteral("Name")), QStringList{QStringLiteral("Иванов И.")});
}

// Opens the lists by type and parameter and compares the names. Type numbers belong to each form:
// 11 takes organisation 100 in the employees list but sub-division 11 in the MOL list.
void TestStaffForms::namedLists()
{
    // One list to open, with the names it must show in sorted order.
    struct Case
    {
        int type;
        QVariant param;
        QStringList expected;
    };
    // For type 14 the text "ов" is found in both Иванов and Петрова, so the sub-division decides:
    // 11 gives Петрова, 10 gives Иванов. For type 6 the date decides: on 1 December employee 51
    // has already left, on 10 January not yet.
    const QList<Case> employees = {
        {3, {}, {QStringLiteral("Петрова П.")}},
        {7, QStringLiteral("100"), {QStringLiteral("Иванов И."), QStringLiteral("Петрова П.")}},
        {8, QStringLiteral("иван"), {QStringLiteral("Иванов И.")}},
        {13, QStringLiteral("11"), {QStringLiteral("Петрова П.")}},
        {14, QVariantList{QStringLiteral("ов"), QStringLiteral("11")}, {QStringLiteral("Петрова П.")}},
        {14, QVariantList{QStringLiteral("ов"), QStringLiteral("10")}, {QStringLiteral("Иванов И.")}},
        {15, QVariantList{QStringLiteral("10"), QStringLiteral("20")}, {QStringLiteral("Иванов И.")}},
        {6, QVariantList{QStringLiteral("100"), QDate(2026, 12, 1)}, {QStringLiteral("Иванов И.")}},
        {6, QVariantList{QStringLiteral("100"), QDate(2026, 1, 10)}, {QStringLiteral("Иванов И."), QStringLiteral("Петрова П.")}},
        {2, {}, {}},
        {11, QStringLiteral("100"), {}},
        {12, {}, {QStringLiteral("Иванов И.")}},
    };
    // Employee 51 leaves on 31 January; the expected lists above already count on this, so it must
    // run before the loop.
    exec(QStringLiteral("update employes set dat_out = '2026-01-31' where id = 51"));
    for (const Case &c : employees) {
        auto form = open<TFormEmployesq>(c.type, c.param);
        QCOMPARE(names(form.get(), QStringLiteral("Name")), c.expected);
    }
    // the employees of the work period; a period without bounds is the work date
    SetDateWPeriod(session(), TDateTime::fromDate(QDate(2026, 2, 1)), TDateTime::fromDate(QDate(2026, 2, 28)));
    QCOMPARE(names(open<TFormEmployesq>(9).get(), QStringLiteral("Name")), QStringList{QStringLiteral("Иванов И.")});
    SetDateWPeriod(session(), TDateTime(-700000), TDateTime(-700000));
    // 15 January is before the leaving date, so both employees are listed again once the work date
    // decides.
    SetDateWork(session(), TDateTime::fromDate(QDate(2026, 1, 15)));
    QCOMPARE(names(open<TFormEmployesq>(9).get(), QStringLiteral("Name")),
             (QStringList{QStringLiteral("Иванов И."), QStringLiteral("Петрова П.")}));

    const QList<Case> mols = {
        // the parameter is taken as it is: only an upper-case text matches
        {9, QStringLiteral("ИВАН"), {QStringLiteral("Иванов И.")}},
        {9, QStringLiteral("Иван"), {}},
        {11, QStringLiteral("11"), {QStringLiteral("Петрова П.")}},
        {13, QVariantList{QStringLiteral("10"), QStringLiteral("20")}, {QStringLiteral("Иванов И.")}},
    };
    // The form is a temporary that lives until the comparison is finished; names() has copied the
    // texts out by then.
    for (const Case &c : mols)
        QCOMPARE(names(open<TFormMol>(c.type, c.param).get(), QStringLiteral("Name")), c.expected);
    QCOMPARE(names(open<TFormPdr>(9, QStringLiteral("скл")).get(), QStringLiteral("Name")), QStringList{QStringLiteral("Склад")});
    QCOMPARE(names(open<TFormPost>(2, QStringLiteral("post_id = 21")).get(), QStringLiteral("Name")),
             QStringList{QStringLiteral("КЛАД")});
    // Kept in a variable, unlike the lists before it, because the screenshot still needs the open
    // form.
    auto posts = open<TFormPost>(3, QStringLiteral("бух"));
    QCOMPARE(names(posts.get(), QStringLiteral("Name")), QStringList{QStringLiteral("ГЛ.БУХ")});
    saveScreenshot(posts.get(), QStringLiteral("staff_posts"));
    auto bonus = open<TFormPdr>(13);
    QCOMPARE(names(bonus.get(), QStringLiteral("Name")), (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")}));
}

// A filter frame gathers chosen ids and offers them as a bracketed list, which it also uses to
// keep those ids out of the next choice.
void TestStaffForms::filterFrames()
{
    // Declared before the frames, so they are destroyed first and detach from it; the host would
    // otherwise delete its children, which live on the stack.
    QWidget host;
    TFrameMolFilter mols(&host);
    TFramePdrFilter pdrs(&host);
    QCOMPARE(mols.title(), QStringLiteral("МОЛы"));
    QCOMPARE(mols.NodeNum(), 6003);
    QCOMPARE(mols.IdColumn(), QStringLiteral("id"));
    QCOMPARE(pdrs.title(), QStringLiteral("Подразделение"));
    QCOMPARE(pdrs.NodeNum(), 6002);
    QCOMPARE(pdrs.IdColumn(), QStringLiteral("pdr_id"));
    mols.AddRecord(TObjectID::fromInt(50));
    pdrs.AddRecord(TObjectID::fromInt(10));
    pdrs.AddRecord(TObjectID::fromInt(11));
    QCOMPARE(mols.IDListText(), QStringLiteral("(50)"));
    QCOMPARE(pdrs.IDListText(), QStringLiteral("(10,11)"));
    // "Добавить" opens the MOL book for a multiple choice without the MOLs chosen already
    TNsiChoice seen;
    // Returns the chosen ids as a list of texts; the frame must add 51 after the 50 it already
    // has.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariantList{QStringLiteral("51")};
        return true;
    });
    mols.pmInsertClick();
    QCOMPARE(seen.NodeNum, 6003);
    QVERIFY(seen.MultiChoice);
    // Built from the id column of the frame and its current list, before the new id is added.
    QCOMPARE(seen.Condition, QStringLiteral("id not in (50)"));
    QCOMPARE(mols.IDListText(), QStringLiteral("(50,51)"));
    // The same handler answers here as well, but only the request is checked, not what is added.
    pdrs.pmInsertClick();
    QCOMPARE(seen.NodeNum, 6002);
    QCOMPARE(seen.Condition, QStringLiteral("pdr_id not in (10,11)"));
    // Each frame is 150 high and the second starts at 160, so both fit into the host of 320
    // without overlapping.
    mols.move(0, 0);
    pdrs.move(0, 160);
    mols.resize(300, 150);
    pdrs.resize(300, 150);
    host.resize(300, 320);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    saveScreenshot(&host, QStringLiteral("staff_filter_frames"));
}

// Opens the same forms first as administrator and then as an ordinary user, and compares which
// fields can be edited.
void TestStaffForms::administrativeFieldsOfOtherUsers()
{
    // an administrator edits them all
    {
        // The block closes the administrator's forms before the user changes; the forms below are
        // opened anew under the other login.
        auto employees = open<TFormEmployesq>(10);
        DataGrid *grid = employees->DBGrid();
        QVERIFY(!grid->column(grid->columnByField(QStringLiteral("TabNum"))).readOnly);
        auto pdr = open<TFormPdr>();
        for (const char *field : {"Num", "IsFiscal"})
            QVERIFY(!pdr->cxGrid()->column(pdr->cxGrid()->columnByField(QLatin1String(field))).readOnly);
    }
    env->loginAs(env->user());
    auto employees = open<TFormEmployesq>(10);
    DataGrid *grid = employees->DBGrid();
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("TabNum"))).readOnly);
    // the pick column offers the four names of IsMol
    QCOMPARE(grid->column(grid->columnByName(QStringLiteral("ColumnIsMol"))).editor.items,
             (QStringList{QStringLiteral("Нет"), QStringLiteral("Полный"), QStringLiteral("Касса"), QStringLiteral("ТМЦ")}));
    auto pdr = open<TFormPdr>();
    for (const char *field : {"Num", "IsFiscal"})
        QVERIFY(pdr->cxGrid()->column(pdr->cxGrid()->columnByField(QLatin1String(field))).readOnly);
    TpdEmployes employee(session());
    employee.Load(TObjectID::fromInt(51));
    TParamsEdit params(&employee, TParamsEdit::mdEdit, session());
    auto dialog = openDialog(params);
    // isHidden is true only for a control hidden explicitly, whereas isVisible would also be false
    // for one on a tab page that is not in front.
    QVERIFY(dialog->edLinkID->isHidden());
    QVERIFY(dialog->edKod->ReadOnly());
    // Both boxes show the stored value as an index: sex 1 of person 31, and is_mol 3 of employee
    // 51, which is ТМЦ.
    QCOMPARE(dialog->cbSex->currentIndex(), 1);
    QCOMPARE(dialog->cbIsMol->currentText(), QStringLiteral("ТМЦ"));
}

// In view mode the person is only browsed, not put into edit. The administrator is logged in here,
// so the link id that the previous test finds hidden must be shown.
void TestStaffForms::viewedEmployee()
{
    TpdEmployes employee(session());
    employee.Load(TObjectID::fromInt(50));
    TParamsEdit params(&employee, TParamsEdit::mdView, session());
    auto dialog = openDialog(params);
    QVERIFY(!dialog->cbSex->isEnabled());
    QCOMPARE(dialog->DatasetPeople()->State(), TPDListDataset::dsBrowse);
    QVERIFY(!dialog->edLinkID->isHidden());
    QVERIFY(TFormBase::GetRevision(&TFormEmployesDlg::staticMetaObject).endsWith(QStringLiteral("$Revision:1.0$")));
    saveScreenshot(dialog.get(), QStringLiteral("staff_employee_view"));
}

// Deleting a post must be committed by the list itself, with no commit from the test after the
// action.
void TestStaffForms::deletedPostIsCommitted()
{
    // a post still held by an employee is kept by the database's reference
    exec(QStringLiteral("update employes set post_id = null where id = 51"));
    session()->Commit();
    auto form = open<TFormPost>();
    // Checked, because the delete acts on the current row and would otherwise hit another post.
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(21))));
    form->Action(QStringLiteral("aDelete"))->trigger();
    // what another connection sees: the delete was committed, and the list read again
    QCOMPARE(plain(QStringLiteral("select count(*) from post where post_id = 21")).toInt(), 0);
    QCOMPARE(names(form.get(), QStringLiteral("Name")), QStringList{QStringLiteral("ГЛ.БУХ")});
}

// The same typing ends once with OK and once with cancel.
void TestStaffForms::employeeAddedThroughTheList_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("cancelled") << false;
}

// Inserts an employee through the list's own action, so that the dialog, the person and the
// employee row are tested together.
void TestStaffForms::employeeAddedThroughTheList()
{
    QFETCH(bool, ok);
    auto form = open<TFormEmployesq>(10);
    QString grabbed;
    // Set up before the action is triggered, because the dialog is modal and the trigger returns
    // only after it has closed.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormEmployesDlg *>(modal);
        QVERIFY(dialog);
        typeInto(dialog->edTabNum, QStringLiteral("90"));
        typeInto(dialog->edSurname, QStringLiteral("Новиков"));
        grabbed = saveScreenshot(dialog, QStringLiteral("staff_employee_insert"));
        // The cancelling branch names QDialog::done explicitly, so the call goes straight to the
        // base class even if the dialog overrides it.
        if (ok)
            dialog->btnOk()->click();
        else
            dialog->QDialog::done(TFormBase::mrCancel);
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // The text stays empty if the dialog never came up. Without this check the cancelled row would
    // pass with nothing tested, as it expects no new rows anyway.
    QVERIFY(!grabbed.isEmpty());
    // Employee and person stand or fall together: both are stored after OK, neither after cancel.
    QCOMPARE(inSession(QStringLiteral("select count(*) from employes where tabnum = '90'")).toInt(), ok ? 1 : 0);
    QCOMPARE(inSession(QStringLiteral("select count(*) from people where surname = 'Новиков'")).toInt(), ok ? 1 : 0);
    if (ok)
        QCOMPARE(inSession(QStringLiteral("select p.surname from employes e join people p on p.id = e.people_id "
                                          "where e.tabnum = '90'")).toString(),
                 QStringLiteral("Новиков"));
}

// Supplies main with the application object the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestStaffForms)
#include "tst_staff_forms.moc"
