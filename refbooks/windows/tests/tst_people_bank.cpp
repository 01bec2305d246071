// The people and bank windows on a real database: codes and organisations of new persons, the
// search-or-add of a typed name, the persons frame inside the organisation dialog, typed bank
// codes and names in the account list and the accounts frame, and the defaults of new accounts.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_bank_account_forms.h>
#include <refbooks/windows/sprstd_org_dlg.h>
#include <refbooks/windows/sprstd_people_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <type_traits>
#include <vector>

using namespace zelmar::testing;

namespace {

// The tests lean on these relations. Banks 10 and 11 have codes that begin with 15, while 700
// belongs to bank 12 alone. Organisation 101 has account 3012 in currency 1 with bank 10 and
// account 3013 in currency 2 without a bank. Organisation 100 has no accounts, and nobody is in
// people yet.
const char *const PeopleBankSeed[] = {
    "insert into currency (currency_id, kod, name) values (1, 'USD', 'Доллар США')",
    "insert into currency (currency_id, kod, name) values (2, 'EUR', 'Евро')",
    "insert into org (org_id, name) values (100, 'СВОЯ')",
    "insert into org (org_id, name) values (101, 'КЛИЕНТ')",
    "insert into org_tree (id, parent_id, name, type_object, sett_account, people) values (1, null, 'Все', 0, 1, 1)",
    "insert into bank (bank_id, kod, name, short_name) values (10, '153', 'Первый банк', 'ПЕРВЫЙ')",
    "insert into bank (bank_id, kod, name, short_name) values (11, '154', 'Второй банк', 'ВТОРОЙ')",
    "insert into bank (bank_id, kod, name, short_name) values (12, '700', 'Третий банк', 'ТРЕТИЙ')",
    "insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id, bank_id) values (20, '3012', 101, 1, 10)",
    "insert into org_bank_acc (bank_acc_id, bank_acc, org_id, currency_id, bank_id) values (21, '3013', 101, 2, null)",
};

// Closes a form's dialog with the result, past its closing questions.
void closePeopleDialog(QWidget *modal, int result)
{
    // qobject_cast gives null for a null pointer too, so a modal window that never came and one of
    // another kind both fail below, each with its own text.
    auto *dialog = qobject_cast<QDialog *>(modal);
    QVERIFY2(dialog, modal ? modal->metaObject()->className() : "no modal window");
    // The qualified name calls QDialog's own done() and not an override in the form's class.
    dialog->QDialog::done(result);
}

} // namespace

// The lists returned by open() belong to the test function, so they are destroyed when it returns,
// even early on a failed check, and cleanup runs after that. The handlers set in init share asked,
// told and answer with the tests.
class TestPeopleBank : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestPeopleBank() : ListFormFixture(QStringLiteral("people-bank")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // The rows go in array order, so organisations, currencies and banks exist before the
        // accounts that name them.
        for (const char *sql : PeopleBankSeed)
            exec(QString::fromUtf8(sql));
        env->addNode(env->testFolderId(), QStringLiteral("Физические лица"), 6038, QStringLiteral("TFormPeople"));
        env->addNode(env->testFolderId(), QStringLiteral("Банки"), 6021, QStringLiteral("TFormBanks"));
        session()->Commit();
        // The nodes were added after the environment had been made, so the tree is read again to
        // take them in.
        env->reloadTree();
        asked.clear();
        told.clear();
        // Some tests switch this to false and leave it so; the next one has to start from yes.
        answer = true;
        // The lambda reads answer at the time of the question, so a test can change the reply
        // halfway through.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        // Information texts are collected apart from the questions, so a test can tell a notice
        // from something that was asked.
        keptInfo = SetShowInfoHandler([this](const QString &text) { told << text; });
    }
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        SetShowInfoHandler(keptInfo);
        // The choosers capture locals of the test function, which are gone by now, so the handler
        // must not stay set.
        SetSelectFromNsiHandler({});
        dropEnv();
        // The parameters can go last: the forms that used them were locals of the test and no
        // longer exist.
        opened.clear();
    }

    void personAddedInTheOrganisationsList();
    void referredPersonIsNotDeleted();
    void typedNameAddsAPerson_data();
    void typedNameAddsAPerson();
    void frameInsertCancelledInsideTheOrganisationDialog();
    void sharedBankCodeOpensTheFilteredBanks();
    void unknownBankCodeAddsTheBank();
    void unmatchedBankName();
    void frameBankCityAndCorrespondentBank();
    void rowWithoutBankIsSilver();
    void newAccountsByListType();
    void bankCardFollowsTheCity();
    void correspondentAccountsOfABank();

private:
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        // The vector is handed over so that the parameters are kept by the test object and outlive
        // the returned form.
        return OpenListForm<Form>(opened, listType, listParam);
    }
    // Reads through the same session that the dialogs are created with, so it also sees what they
    // have written and not yet committed.
    QVariant inSession(const QString &sql) { return SessionValue(session(), sql); }
    // Writes a cell of the current row as the grid's in-place editor does.
    static void typeCell(TFormBaseDBGrid *form, int row, const QString &field, const QString &text)
    {
        // The row is made current first, so that GetCurrentObject(), which the tests read
        // afterwards, is the edited one. QVERIFY returns only from this helper: a refused edit
        // fails the test, but the caller still runs on to its next check.
        TPDListDataset *ds = form->Dataset();
        ds->SetCurrentRow(row);
        QVERIFY(ds->setData(ds->index(row, ds->FieldIndex(field)), text, Qt::EditRole));
    }
    static int rowOfAccount(TPDListDataset *ds, const QString &number)
    {
        // Rows are found by account number because no order is assumed; -1 means that no row has
        // the number.
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->Value(r, ds->FieldIndex(QStringLiteral("BankAcc"))).toString() == number)
                return r;
        return -1;
    }
    static int rowOfAccount(TFormBaseDBGrid *form, const QString &number) { return rowOfAccount(form->Dataset(), number); }
    // The organisation dialog of the parameters, shown on its accounts page.
    static std::unique_ptr<TFormOrgDlg> openAccountsPage(TParamsEdit &params)
    {
        // The dialog is given the address of params, so the caller declares the parameters before
        // the dialog and they are destroyed after it.
        std::unique_ptr<TFormOrgDlg> dialog(static_cast<TFormOrgDlg *>(
            TFormBaseDB::CreateWithParams(&TFormOrgDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
        // The details are loaded before the window is shown and before its accounts page is turned
        // to, so the tests find the account rows in place.
        dialog->LoadDetails();
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            qWarning("the dialog was not shown");
        dialog->pcParams->setCurrentWidget(dialog->tsBanks);
        return dialog;
    }

    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    QStringList asked;
    QStringList told;
    bool answer = true;
    TAskYesNoHandler keptAsk;
    TShowInfoHandler keptInfo;
};

void TestPeopleBank::personAddedInTheOrganisationsList()
{
    // List type 1 with the parameter "101" opens the persons of organisation 101. The parameter is
    // passed as text.
    auto form = open<TFormPeople>(1, QStringLiteral("101"));
    QString grabbed;
    // This is set up before the action is triggered, because the modal dialog keeps trigger() from
    // returning until it is closed.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormPeopleDlg *>(modal);
        QVERIFY(dialog);
        // setText() is not user input, so the test itself reports the change to the editor's data
        // support and has it committed before OK is pressed.
        dialog->edSurname->setText(QStringLiteral("Иванов"));
        dialog->edSurname->DBSupport()->Changed();
        dialog->edSurname->DBSupport()->Commit();
        grabbed = saveScreenshot(dialog, QStringLiteral("people_dialog"));
        dialog->btnOk()->click();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // Stays empty if the dialog did not open or was of another class, so this proves that the
    // steps above were really run.
    QVERIFY(!grabbed.isEmpty());
    const QVariant id = inSession(QStringLiteral("select id from people where surname = 'Иванов'"));
    QVERIFY(id.isValid());
    // the code is the id the list stored the person under; the person belongs to the list's firm
    QCOMPARE(inSession(QStringLiteral("select kod from people where id = ") + id.toString()).toString(),
             IDToStr(VariantToObjectID(id)));
    // Nothing in the dialog was given an organisation; 101 can only come from the parameter of the
    // list.
    QCOMPARE(inSession(QStringLiteral("select org_id from people where id = ") + id.toString()).toInt(), 101);
    saveScreenshot(form.get(), QStringLiteral("people_list"));
}

void TestPeopleBank::referredPersonIsNotDeleted()
{
    // A real foreign key is needed for the refusal. Person 200 gets a reference and 201 gets none,
    // so the two deletions differ in that alone.
    exec(QStringLiteral("create table people_ref (id numeric(18,0) not null primary key, people_id numeric(18,0) "
                        "references people (id))"));
    // The table is committed before rows go into it, since some databases do not let a transaction
    // use a table that it has just created.
    session()->Commit();
    exec(QStringLiteral("insert into people (id, name, kod, org_id) values (200, 'ПЕТРОВ', '200', 101)"));
    exec(QStringLiteral("insert into people (id, name, kod, org_id) values (201, 'СИДОРОВ', '201', 101)"));
    exec(QStringLiteral("insert into people_ref (id, people_id) values (1, 200)"));
    session()->Commit();
    QStringList shown;
    // The refusal arrives through the message handler, which is not the information handler set in
    // init, so told stays out of this test.
    TShowMessageHandler kept = SetShowMessageHandler([&](const QString &text) { shown << text; });
    auto form = open<TFormPeople>(1, QStringLiteral("101"));
    auto removePerson = [&](int id) {
        // Locate makes the person the current row, which is the one that the delete action works
        // on.
        QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QString::number(id)));
        form->Action(QStringLiteral("aDelete"))->trigger();
    };
    removePerson(200);
    QCOMPARE(shown, QStringList{QStringLiteral("Нельзя удалить, имеются ссылки")});
    QCOMPARE(inSession(QStringLiteral("select count(*) from people where id = 200")).toInt(), 1);
    // Emptied so that the next check sees only what the second deletion says.
    shown.clear();
    removePerson(201);
    QVERIFY(shown.isEmpty());
    QCOMPARE(inSession(QStringLiteral("select count(*) from people where id = 201")).toInt(), 0);
    SetShowMessageHandler(kept);
}

// Only yes followed by OK makes a person. In the "no" row the dialog result is a filler and is not
// read, because no dialog is expected.
void TestPeopleBank::typedNameAddsAPerson_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<bool>("made");
    QTest::newRow("yes and OK") << true << int(TFormBase::mrOk) << true;
    QTest::newRow("no") << false << 0 << false;
    QTest::newRow("yes and cancelled") << true << int(TFormBase::mrCancel) << false;
}

void TestPeopleBank::typedNameAddsAPerson()
{
    QFETCH(bool, yes);
    QFETCH(int, dialogResult);
    QFETCH(bool, made);
    auto form = open<TFormPeople>();
    answer = yes;
    // An answer for the dialog is prepared only for yes. After a no, CreateByName must return
    // without opening one.
    if (yes)
        answerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormPeopleDlg *>(modal);
            QVERIFY(dialog);
            if (dialogResult != TFormBase::mrOk) {
                closePeopleDialog(modal, dialogResult);
                return;
            }
            // Only the telephone is typed. The name checked at the end is therefore the one passed
            // to CreateByName, carried into the new person.
            dialog->edTelephone->setText(QStringLiteral("2001"));
            dialog->edTelephone->DBSupport()->Changed();
            dialog->btnOk()->click();
        });
    // The call returns only after the question and the dialog are over: with the new id, or with a
    // null one when nothing was made.
    const TObjectID id = form->CreateByName(QStringLiteral("Петров П.П."), TObjectID::fromInt(101));
    QCOMPARE(asked, QStringList{QStringLiteral("Петров П.П. не найден. Добавить?")});
    // The seed has no persons, so the count is 1 or 0 and needs no comparison with an earlier
    // state.
    QCOMPARE(inSession(QStringLiteral("select count(*) from people where org_id = 101")).toInt(), made ? 1 : 0);
    QCOMPARE(id.isNull(), !made);
    if (made)
        QCOMPARE(inSession(QStringLiteral("select name from people where id = ") + QString::number(id.toInt())).toString(),
                 QStringLiteral("Петров П.П."));
}

// The dialog stores a new organisation before OK is pressed, and the persons frame adds to it from
// within. Cancelling the inner person dialog must undo the person alone and leave the organisation
// and its membership.
void TestPeopleBank::frameInsertCancelledInsideTheOrganisationDialog()
{
    TpdOrg org(session());
    org.SetName(QStringLiteral("НОВАЯ ФИРМА"));
    TParamsEdit params(&org, TParamsEdit::mdInsert, session());
    std::unique_ptr<TFormOrgDlg> dialog(static_cast<TFormOrgDlg *>(
        TFormBaseDB::CreateWithParams(&TFormOrgDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
    dialog->LoadDetails();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The organisation has its id although nothing was confirmed yet, so a person added on the
    // page has something to refer to.
    const TObjectID made = dialog->Org()->GetID();
    QVERIFY(!made.isNull());
    dialog->pcParams->setCurrentWidget(dialog->tsPeople);
    saveScreenshot(dialog.get(), QStringLiteral("org_dialog_people_page"));
    // Prepared before the insertion, which does not return until the person dialog is closed.
    answerModal([](QWidget *modal) { closePeopleDialog(modal, TFormBase::mrCancel); });
    dialog->frPeople->aInsertExecute();
    QCOMPARE(dialog->frPeople->FDataset()->RecordCount(), 0);
    const QString orgId = QString::number(made.toInt());
    // The frame and the table are checked separately: the cancelled person must be missing from
    // both.
    QCOMPARE(inSession(QStringLiteral("select count(*) from people where org_id = ") + orgId).toInt(), 0);
    // the organisation and its root membership, written by the dialog, are still there
    QCOMPARE(inSession(QStringLiteral("select count(*) from org where org_id = ") + orgId).toInt(), 1);
    QCOMPARE(inSession(QStringLiteral("select count(*) from org_tree_ref where tree_id = 1 and org_id = ") + orgId).toInt(), 1);

    // a person added with OK stays in the frame
    answerModal([](QWidget *modal) {
        auto *person = qobject_cast<TFormPeopleDlg *>(modal);
        QVERIFY(person);
        person->edSurname->setText(QStringLiteral("Сидоров"));
        person->edSurname->DBSupport()->Changed();
        person->edSurname->DBSupport()->Commit();
        person->btnOk()->click();
    });
    dialog->frPeople->aInsertExecute();
    // Exactly one row: the cancelled attempt has left no blank line beside the new person.
    QCOMPARE(dialog->frPeople->FDataset()->RecordCount(), 1);
    const QVariant personId = inSession(QStringLiteral("select id from people where org_id = ") + orgId);
    QVERIFY(personId.isValid());
    // The code equals the id here too, just as for a person added from the list.
    QCOMPARE(inSession(QStringLiteral("select kod from people where org_id = ") + orgId).toString(),
             IDToStr(VariantToObjectID(personId)));
}

// A typed code is matched by its beginning. No bank has the code 15, but 153 and 154 both begin
// with it, so the user has to choose. 700 fits bank 12 alone and is taken directly.
void TestPeopleBank::sharedBankCodeOpensTheFilteredBanks()
{
    auto form = open<TFormOrgBankAcc>(1, QStringLiteral("101"));
    TNsiChoice seen;
    // Answers with bank 11 because the row already has bank 10: a choice that was ignored would
    // show.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariant::fromValue(TObjectID::fromInt(11));
        return true;
    });
    const int row = rowOfAccount(form.get(), QStringLiteral("3012"));
    QVERIFY(row >= 0);
    typeCell(form.get(), row, QStringLiteral("BankKod"), QStringLiteral("15"));
    // The banks are opened with the typed text as the list parameter, so only the candidates are
    // offered.
    QCOMPARE(seen.NodeNum, 6021);
    QCOMPARE(seen.ListType, 2);
    QCOMPARE(seen.ListParam.toString(), QStringLiteral("15"));
    // The pointer is kept across the second edit as well, as the row and its object stay current.
    auto *acc = qobject_cast<TpdOrgBankAcc *>(form->Dataset()->GetCurrentObject());
    QCOMPARE(acc->GetBankId().toInt(), 11);
    QCOMPARE(acc->BankName(), QStringLiteral("Второй банк"));
    // one bank of the code is taken without asking
    seen = TNsiChoice();
    typeCell(form.get(), row, QStringLiteral("BankKod"), QStringLiteral("700"));
    // NodeNum is 0 in the fresh TNsiChoice, so the chooser was not called. Had it been, the bank
    // would have become 11 again.
    QCOMPARE(seen.NodeNum, 0);
    QCOMPARE(acc->GetBankId().toInt(), 12);
}

void TestPeopleBank::unknownBankCodeAddsTheBank()
{
    auto form = open<TFormOrgBankAcc>(1, QStringLiteral("101"));
    const int row = rowOfAccount(form.get(), QStringLiteral("3012"));
    QString card;
    // the bank stays, whatever its card answers
    answerModal([&](QWidget *modal) {
        card = saveScreenshot(modal, QStringLiteral("bank_card"));
        closePeopleDialog(modal, TFormBase::mrCancel);
    });
    typeCell(form.get(), row, QStringLiteral("BankKod"), QStringLiteral("999"));
    QCOMPARE(asked, QStringList{QStringLiteral("Банк с кодом 999 не найден. Добавить?")});
    QVERIFY(!card.isEmpty());
    const QVariant bank = inSession(QStringLiteral("select bank_id from bank where kod = '999'"));
    QVERIFY(bank.isValid());
    auto *acc = qobject_cast<TpdOrgBankAcc *>(form->Dataset()->GetCurrentObject());
    // The row points to the new bank, not to bank 10 that it had before.
    QCOMPARE(acc->GetBankId(), VariantToObjectID(bank));
    // No leaves the row as it was
    answer = false;
    // No answer for a modal window is prepared this time: after a no, neither a card nor a bank
    // may appear. The row keeps the bank made for 999.
    typeCell(form.get(), row, QStringLiteral("BankKod"), QStringLiteral("888"));
    QCOMPARE(acc->GetBankId(), VariantToObjectID(bank));
    QCOMPARE(inSession(QStringLiteral("select count(*) from bank where kod = '888'")).toInt(), 0);
}

// The same unknown name is typed in two places with different outcomes. Both give the same notice,
// but the list leaves bank 10 on the account, while the frame in the organisation dialog empties
// the bank.
void TestPeopleBank::unmatchedBankName()
{
    // the list keeps the row's bank
    auto form = open<TFormOrgBankAcc>(1, QStringLiteral("101"));
    const int row = rowOfAccount(form.get(), QStringLiteral("3012"));
    typeCell(form.get(), row, QStringLiteral("BankName"), QStringLiteral("Нет такого"));
    QCOMPARE(told, QStringList{QStringLiteral("Банк Нет такого не найден")});
    auto *acc = qobject_cast<TpdOrgBankAcc *>(form->Dataset()->GetCurrentObject());
    QCOMPARE(acc->GetBankId().toInt(), 10);
    // The list is closed before the dialog opens the same account, so that just one window works
    // on it at a time.
    form.reset();

    // the frame of the organisation dialog clears it
    told.clear();
    TpdOrg org(session());
    org.Load(TObjectID::fromInt(101));
    TParamsEdit params(&org, TParamsEdit::mdEdit, session());
    auto dialog = openAccountsPage(params);
    saveScreenshot(dialog.get(), QStringLiteral("org_dialog_accounts_page"));
    TPDListDataset *ds = dialog->frBanks->FDataset();
    // Found afresh: the frame has its own dataset, and its row numbers need not match those of the
    // list.
    const int frameRow = rowOfAccount(ds, QStringLiteral("3012"));
    QVERIFY(frameRow >= 0);
    ds->SetCurrentRow(frameRow);
    // The edit counts as accepted although no bank was found, so setData() still returns true.
    QVERIFY(ds->setData(ds->index(frameRow, ds->FieldIndex(QStringLiteral("BankName"))), QStringLiteral("Нет такого"),
                        Qt::EditRole));
    QCOMPARE(told, QStringList{QStringLiteral("Банк Нет такого не найден")});
    // Looks at the object in the frame, not at the table; nothing has confirmed the dialog.
    QVERIFY(qobject_cast<TpdOrgBankAcc *>(ds->GetCurrentObject())->GetBankId().isNull());
}

void TestPeopleBank::frameBankCityAndCorrespondentBank()
{
    exec(QStringLiteral("insert into country (country_id, kod, name, name_lat) values (30, 'BY', 'Беларусь', 'Belarus')"));
    exec(QStringLiteral("insert into city (city_id, kod, name, name_lat, country_id) values (31, 'MSQ', 'Минск', 'Minsk', 30)"));
    // Bank 11 is marked as a correspondent bank, the kind that the second chooser below is meant
    // to offer.
    exec(QStringLiteral("update bank set is_korr_bank = 1 where bank_id = 11"));
    session()->Commit();
    TpdOrg org(session());
    org.Load(TObjectID::fromInt(101));
    TParamsEdit params(&org, TParamsEdit::mdEdit, session());
    auto dialog = openAccountsPage(params);
    TPDListDataset *ds = dialog->frBanks->FDataset();
    const int row = rowOfAccount(ds, QStringLiteral("3012"));
    QVERIFY(row >= 0);
    QList<TNsiChoice> seen;
    // One handler serves both buttons: node 6028 is answered with city 31 and any other node with
    // bank 11. The requests are gathered in a list, so their number shows whether a chooser opened
    // at all.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen << choice;
        value = QVariant::fromValue(TObjectID::fromInt(choice.NodeNum == 6028 ? 31 : 11));
        return true;
    });
    DataGrid *grid = dialog->frBanks->FrameGrid();
    // Emits the grid's signal in place of a mouse click. The row is made current first, as it
    // would be after a real click on its cell.
    auto click = [&](const char *column, int button) {
        ds->SetCurrentRow(row);
        Q_EMIT grid->buttonClicked(grid->columnByName(QLatin1String(column)), row, button);
    };
    // the city of the row is its bank's: the chosen city goes to the bank, with its country
    click("ColumnBankCity", 0);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.last().NodeNum, 6028);
    // Account 3012 belongs to bank 10, and that is where the city is written, at once and without
    // OK in the dialog. Country 30 was not chosen; it is the country of city 31.
    QCOMPARE(inSession(QStringLiteral("select city_id from bank where bank_id = 10")).toInt(), 31);
    QCOMPARE(inSession(QStringLiteral("select country_id from bank where bank_id = 10")).toInt(), 30);
    // The row must show the new names without being reloaded by the test.
    QCOMPARE(ds->Value(row, ds->FieldIndex(QStringLiteral("BankCityName"))).toString(), QStringLiteral("Минск"));
    QCOMPARE(ds->Value(row, ds->FieldIndex(QStringLiteral("BankCountryName"))).toString(), QStringLiteral("Беларусь"));
    // the correspondent bank comes from the correspondent banks and is shown, not stored
    click("ColumnBankKorrName", 0);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last().NodeNum, 6021);
    // The same node as for the bank itself, but list type 1 narrows it to correspondent banks.
    QCOMPARE(seen.last().ListType, 1);
    QCOMPARE(ds->Value(row, ds->FieldIndex(QStringLiteral("BankKorrName"))).toString(), QStringLiteral("Второй банк"));
    QCOMPARE(ds->Value(row, ds->FieldIndex(QStringLiteral("BankKorrKod"))).toString(), QStringLiteral("154"));
    saveScreenshot(dialog.get(), QStringLiteral("org_dialog_accounts_corr_bank"));
    // a row without a bank has no city to choose
    const int bankless = rowOfAccount(ds, QStringLiteral("3013"));
    QVERIFY(bankless >= 0);
    ds->SetCurrentRow(bankless);
    // Emitted directly because the click helper is tied to the row of account 3012.
    Q_EMIT grid->buttonClicked(grid->columnByName(QStringLiteral("ColumnBankCity")), bankless, 0);
    // Still two requests: the button did nothing, since there is no bank to take the city.
    QCOMPARE(seen.size(), 2);
}

void TestPeopleBank::rowWithoutBankIsSilver()
{
    auto form = open<TFormOrgBankAcc>(1, QStringLiteral("101"));
    // The colour comes from the model behind the view, as it belongs to what the grid shows; the
    // dataset is not asked for it.
    QAbstractItemModel *shown = form->cxGrid()->view()->model();
    const int column = form->cxGrid()->columnByField(QStringLiteral("BankAcc"));
    QColor withBank, without;
    // The rows are told apart by their displayed number, so the order of the accounts does not
    // matter.
    for (int r = 0; r < shown->rowCount(); ++r) {
        const QModelIndex cell = shown->index(r, column);
        // A cell without a background of its own gives a default brush, whose colour is black and
        // so still differs from silver.
        const QColor colour = cell.data(Qt::BackgroundRole).value<QBrush>().color();
        if (cell.data().toString() == QLatin1String("3013"))
            without = colour;
        else if (cell.data().toString() == QLatin1String("3012"))
            withBank = colour;
    }
    QCOMPARE(without, QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(withBank != without);
    saveScreenshot(form.get(), QStringLiteral("org_bank_accounts"));
}

void TestPeopleBank::newAccountsByListType()
{
    {
        // The local organisation dies with the block. The check after it shows that the current
        // organisation does not depend on that object.
        TpdOrg own(session());
        own.Load(TObjectID::fromInt(100));
        SetCurrentOrg(session(), &own);
    }
    QCOMPARE(GetCurrentOrg(session())->GetID().toInt(), 100);
    // List type 3 takes no parameter and works with the current organisation. That is 100, which
    // has no accounts, so the list opens empty.
    auto own = open<TFormOrgBankAcc>(3);
    // entering the empty list starts a blank row at once: it has the defaults of an inserted one,
    // and the insert action stays available over it and starts one new row, not a second
    QCOMPARE(own->Dataset()->State(), TPDListDataset::dsInsert);
    auto *acc = qobject_cast<TpdOrgBankAcc *>(own->Dataset()->GetCurrentObject());
    // The row is there, but it has no id because nothing has been stored.
    QVERIFY(acc && !acc->HasID());
    QCOMPARE(acc->GetOrgId().toInt(), 100);
    QVERIFY(own->Action(QStringLiteral("aInsert"))->isEnabled());
    own->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(own->Dataset()->RecordCount(), 1);
    // Fetched again, since the insertion may have put another object in place of the first blank
    // one.
    acc = qobject_cast<TpdOrgBankAcc *>(own->Dataset()->GetCurrentObject());
    QVERIFY(acc && !acc->HasID());
    QCOMPARE(acc->GetOrgId().toInt(), 100);
    // Drops the unsaved row before the form is closed.
    own->Dataset()->Cancel();
    own.reset();

    // List type 2 takes a pair, the organisation and the currency. 101 with currency 2 leaves only
    // account 3013, and a new row must get both values.
    auto byParam = open<TFormOrgBankAcc>(2, QVariantList{QStringLiteral("101"), QStringLiteral("2")});
    QCOMPARE(byParam->Dataset()->RecordCount(), 1);
    QVERIFY(byParam->Action(QStringLiteral("aInsert"))->isEnabled());
    byParam->Action(QStringLiteral("aInsert"))->trigger();
    acc = qobject_cast<TpdOrgBankAcc *>(byParam->Dataset()->GetCurrentObject());
    QVERIFY(acc && !acc->HasID());
    QCOMPARE(acc->GetOrgId().toInt(), 101);
    QCOMPARE(acc->GetCurrencyId().toInt(), 2);
    // the post warns about the missing parts and saves the row all the same
    byParam->Dataset()->Post();
    // The texts must come in this order. The whole list is compared, so the work in the first list
    // gave no notice.
    QCOMPARE(told, (QStringList{QStringLiteral("Не заполнен номер счета"), QStringLiteral("Не заполнен банк")}));
    // The same object has received its id from the post.
    QVERIFY(acc->HasID());
}

void TestPeopleBank::bankCardFollowsTheCity()
{
    exec(QStringLiteral("insert into country (country_id, kod, name, name_lat) values (30, 'BY', 'Беларусь', 'Belarus')"));
    exec(QStringLiteral("insert into city (city_id, kod, name, name_lat, country_id) values (31, 'MSQ', 'Минск', 'Minsk', 30)"));
    // Here the parameter is the beginning of a code: 15 fits 153 and 154 and leaves out 700, hence
    // two rows.
    auto list = open<TFormBanks>(2, QStringLiteral("15"));
    QCOMPARE(list->Dataset()->RecordCount(), 2);
    saveScreenshot(list.get(), QStringLiteral("banks_list"));
    // Bank 12 has neither a city nor a country in the seed, so whatever the card shows or stores
    // of them comes from the choice below.
    TpdBanks bank(session());
    bank.Load(TObjectID::fromInt(12));
    TParamsEdit params(&bank, TParamsEdit::mdEdit, session());
    std::unique_ptr<TFormBankDlg> card(static_cast<TFormBankDlg *>(
        TFormBaseDB::CreateWithParams(&TFormBankDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
    card->LoadDetails();
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    // Only the city chooser gets an answer; any other request is treated as cancelled.
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 6028)
            return false;
        value = QVariant::fromValue(TObjectID::fromInt(31));
        return true;
    });
    card->edCity->click(0);
    // The country was not chosen. It follows from city 31, which refers to country 30, and the
    // Latin page takes its text from the same country.
    QCOMPARE(card->edCountry->text(), QStringLiteral("Беларусь"));
    card->pcBank->setCurrentIndex(1);
    QCOMPARE(card->edCountryLat->text(), QStringLiteral("Belarus"));
    card->edSwift->setFocus();
    // Sent as key presses, not through setText(), because the code has to be turned into capitals
    // while it is being typed.
    QTest::keyClicks(card->edSwift, QStringLiteral("akbbby2x"));
    QCOMPARE(card->edSwift->text(), QStringLiteral("AKBBBY2X"));
    saveScreenshot(card.get(), QStringLiteral("bank_card_latin"));
    card->btnOk()->click();
    // The card was opened with show(), so there is no exec() to return a value and the result is
    // read from the dialog.
    QCOMPARE(card->result(), int(TFormBase::mrOk));
    QCOMPARE(inSession(QStringLiteral("select swift from bank where bank_id = 12")).toString(), QStringLiteral("AKBBBY2X"));
    // The country that came along with the city is stored by OK, not just displayed.
    QCOMPARE(inSession(QStringLiteral("select country_id from bank where bank_id = 12")).toInt(), 30);
}

void TestPeopleBank::correspondentAccountsOfABank()
{
    // One account for each of two banks, so a count of 1 below shows that the list keeps to bank
    // 10.
    exec(QStringLiteral("insert into bank_acc_corr (bank_acc_corr_id, acc_corr, bank_id) values (50, '301', 10)"));
    exec(QStringLiteral("insert into bank_acc_corr (bank_acc_corr_id, acc_corr, bank_id) values (51, '302', 11)"));
    auto form = open<TFormBankAccCorr>(2, QStringLiteral("10"));
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QVERIFY(form->Action(QStringLiteral("aInsert"))->isEnabled());
    form->Action(QStringLiteral("aInsert"))->trigger();
    auto *corr = qobject_cast<TpdBankAccCorr *>(form->Dataset()->GetCurrentObject());
    QVERIFY(corr && !corr->HasID());
    // Nobody entered the bank: the new row takes it from the parameter of the list.
    QCOMPARE(corr->BankID().toInt(), 10);
    saveScreenshot(form.get(), QStringLiteral("bank_correspondent_accounts"));
    form->Dataset()->Cancel();
    form.reset();

    // an empty list: the blank row it starts belongs to the bank and insert stays available
    auto empty = open<TFormBankAccCorr>(2, QStringLiteral("12"));
    // Assigned anew because the object it pointed to belonged to the closed list. Bank 12 has no
    // correspondent accounts, so this is the blank row.
    corr = qobject_cast<TpdBankAccCorr *>(empty->Dataset()->GetCurrentObject());
    QVERIFY(corr && !corr->HasID());
    QCOMPARE(corr->BankID().toInt(), 12);
    QVERIFY(empty->Action(QStringLiteral("aInsert"))->isEnabled());
    empty->Action(QStringLiteral("aInsert"))->trigger();
    // The insertion over an untouched blank row leaves one row, as in the list of organisation
    // accounts.
    QCOMPARE(empty->Dataset()->RecordCount(), 1);
    empty->Dataset()->Cancel();
}

QTEST_MAIN(TestPeopleBank)
#include "tst_people_bank.moc"
