// The sales reference-book forms and the sales module settings windows on a real database, driven
// through their widgets: cells typed and posted by leaving the row, the validator dialog filled and
// confirmed with OK, the settings boxes ticked and saved; what was stored is read back on a
// connection of its own (screenshots in the build folder).
#include <sales/office/windows/scs_book_forms.h>
#include <sales/office/windows/scs_constants_forms.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_agent_pd_common.h>
#include <flow/flow_pd_process_in.h>
#include <core/model/fw_list.h>
#include <refbooks/refbooks.h>
#include <flow/flow.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <forms/tests/list_form_fixture.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include "scs_office_widget_testing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

namespace {

// Types the text key by key, letters outside Latin-1 as the key events of their text.
void typeText(QWidget *widget, const QString &text)
{
    // The limit is 0x80: "M" or "." is sent by keyClick, while a letter such as U+0414 goes as an
    // event with Key_unknown, so the widget takes it from the event's text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Cancels a changed dialog, answering "No" to the question whether to save the changes.
void cancelChanged(QDialog *dlg)
{
    // The answer is prepared before reject(), which may wait for the question. A window without a
    // "No" button is closed instead, so that reject() can return.
    answerModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->button(QMessageBox::No))
            box->button(QMessageBox::No)->click();
        else
            w->close();
    });
    dlg->reject();
}

} // namespace

// Each test starts from an environment built by init(), inserts and commits the rows it needs, and
// then opens a list with openList() or creates a settings window directly. The input goes through
// actions, cells, buttons and the modal dialogs they open. The result is checked in two places:
// the table contents, read with plain() or constant(), and the messages gathered in env. cleanup()
// takes everything down again, so no test relies on rows of another.
class TestScsBookForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsBookForms() : ListFormFixture(QStringLiteral("scs_book_forms_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void fareBasisCodes_data();
    void fareBasisCodes();
    void theServiceClassIsChosenFromItsBook();
    void theSalesDbfExportNeverAddsThePeriod();
    void validators_data();
    void validators();
    void anUnchangedAutoLoadValidatorIsSavedAgain();
    void aNewBonusRowTakesTheAirline();
    void aTaxTypeWithoutShortNameIsRefused();
    void aCurrencyCodeChooserGivesANewRowItsCode();
    void theSalesSettingsOfAnEmptyStore();
    void theSalesSettingsReadTheirTexts();
    void aQuantityThatIsNoNumberStopsTheSave();
    void theAgentProcessesRoundTrip();

private:
    template <typename Form>
    std::unique_ptr<Form> openList(int book, int listType = 0, const QVariant &listParam = QVariant());
    QString constant(const QString &kod);
    // The form receives only a raw pointer to these parameters, so they live here and not in
    // openList(). The list is a local of the test and is destroyed before cleanup() resets them; a
    // second openList() replaces them.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsBookForms::init()
{
    // When the environment cannot be built, the failure here makes Qt Test skip the test function,
    // so the tests can use env without checking it.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterScsBookForms();
    RegisterScsConstantsForms();
    SetupNamedSQL();
    // The named queries are read from the source tree, so the forms run the SQL texts as they
    // stand in these folders.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    env->messages();
    // Messages left by the setup are dropped, because several tests require the list to be empty
    // after a successful post.
    env->clearMessages();
}

void TestScsBookForms::cleanup()
{
    // The handlers set by the tests capture locals by reference, so none may stay installed after
    // its test has returned.
    SetSelectFromNsiHandler({});
    // The parameters hold a pointer to a tree node of the environment, so they go before the
    // environment does.
    params.reset();
    dropEnv();
}

// Opens the list form of a book the way the program does: a tree node is added for it, the tree is
// reloaded, and the form is created from parameters that point to the node. It returns null when
// the window is not exposed in time, so callers check the result before using it.
template <typename Form>
std::unique_ptr<Form> TestScsBookForms::openList(int book, int listType, const QVariant &listParam)
{
    // The form's class name serves both as the node's title and as its class, so a test names the
    // form only once, as the template argument.
    TpdTree *node = env->addNode(env->testFolderId(), QString::fromUtf8(Form::staticMetaObject.className()), book,
                                 QLatin1String(Form::staticMetaObject.className()), QStringLiteral("scs_.bpl"));
    env->reloadTree();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    // The factory returns the base type. The cast holds because the class to create is picked by
    // the meta object of the same Form.
    std::unique_ptr<Form> list(static_cast<Form *>(
        TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->ListType = listType;
    list->resize(900, 420);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

QString TestScsBookForms::constant(const QString &kod)
{
    // Only rows with indication 0 are looked at, the same value the tests use when they insert
    // settings themselves.
    const QVariant v = plain(QStringLiteral("select fvalue from constants where kod = ? and indication = 0"), {kod});
    // A key with no value is reported as "<absent>", so it cannot be mistaken for a setting that
    // was stored as "0" or as an empty text.
    return v.isValid() ? v.toString() : QStringLiteral("<absent>");
}

// --- fare bases ------------------------------------------------------------------------------------

void TestScsBookForms::fareBasisCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");
    // An empty refusal means that the code must be stored; any other text is the message expected
    // together with an unstored row.
    QTest::newRow("latin and digits") << QStringLiteral("Y1") << QString();
    QTest::newRow("capital Cyrillic А") << QStringLiteral("Y\u0410") << QStringLiteral("Код должен содержать только латинские буквы!");
    QTest::newRow("capital Cyrillic Я") << QStringLiteral("\u042FB") << QStringLiteral("Код должен содержать только латинские буквы!");
    // Only the two rows with capital Cyrillic letters expect a refusal. The small U+0430 is
    // expected to pass and to be stored as typed.
    QTest::newRow("small Cyrillic а") << QStringLiteral("y\u0430") << QString();
}

void TestScsBookForms::fareBasisCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    // a row above the new one, which the cursor leaves the new row for
    exec(QStringLiteral("INSERT INTO scs_farebasis (id, kod, code_sim, name) VALUES (9401, 'A', 'A', 'Первый')"));
    // The row is committed before the list opens, so that it is there when the form reads its
    // data.
    env->session()->Commit();
    auto list = openList<TFormFareBasis>(6035);
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("CodeSim"), code);
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Тариф"));
    // Leaving the row is what posts it. Both the check of the code and the insert happen here, so
    // the table is read only afterwards.
    leaveRow(list.get());
    saveScreenshot(list.get(), QStringLiteral("scs_fare_basis"));
    const int stored = plain(QStringLiteral("select count(*) from scs_farebasis where code_sim = ?"), {code}).toInt();
    if (refusal.isEmpty()) {
        QCOMPARE(stored, 1);
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    } else {
        // A refusal has to show in three ways: nothing in the table, the message, and the typed
        // code still in the dataset.
        QCOMPARE(stored, 0);
        QVERIFY(env->messages().contains(refusal));
        // the row stays in editing with the user's values
        QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
        QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("CodeSim")).toString(), code);
        // The refused row is still being edited, so it is dropped before the list is destroyed.
        list->Dataset()->Cancel();
    }
}

void TestScsBookForms::theServiceClassIsChosenFromItsBook()
{
    exec(QStringLiteral("INSERT INTO scs_farebasis (id, owner, kod, code_sim, name) VALUES (9401, 'ADMIN', 'A', 'A', 'Первый')"));
    exec(QStringLiteral("INSERT INTO scs_class (id, code_sim, name) VALUES (9402, 'C', 'Бизнес')"));
    env->session()->Commit();
    auto list = openList<TFormFareBasis>(6035);
    QVERIFY(list);
    // The button events below are sent for the current row, so the cursor must first stand on the
    // row with code "A".
    QVERIFY(list->LocateValue(QStringLiteral("CodeSim"), QStringLiteral("A")));
    DataGrid *grid = list->DBGrid();
    const int column = grid->columnByField(QStringLiteral("ScsClass"));
    // without the book of the classes of service
    Q_EMIT grid->buttonClicked(column, 0, grid->currentSourceRow());
    // At this point the tree has no node 6027 and no handler is installed: the form must report
    // the absent book instead of asking for a choice.
    QVERIFY2(env->messages().contains(QStringLiteral("Не могу найти справочник классов обслуживания - 6027")),
             qPrintable(env->messages().join(u'|')));
    env->addNode(env->testFolderId(), QStringLiteral("Классы обслуживания"), 6027, QStringLiteral("TFormScsClass"),
                 QStringLiteral("avia_.bpl"));
    // The list stays open. Once the tree is reloaded, the same button in the same form has to find
    // the new node.
    env->reloadTree();
    QString keys;
    // Stands in for the user's choice in the book: it notes the key field and node number the form
    // asked for, puts "C" into the value and returns true to confirm it.
    SetSelectFromNsiHandler([&keys](const TNsiChoice &choice, QVariant &value) {
        keys = choice.KeyFields + u'/' + QString::number(choice.NodeNum);
        value = QStringLiteral("C");
        return true;
    });
    Q_EMIT grid->buttonClicked(column, 0, grid->currentSourceRow());
    QCOMPARE(keys, QStringLiteral("CodeSim/6027"));
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("ScsClass")).toString(), QStringLiteral("C"));
    // Until now the chosen class is only in the dataset; leaving the row writes it to the table.
    leaveRow(list.get());
    QCOMPARE(plain(QStringLiteral("select scs_class from scs_farebasis where id = 9401")).toString(), QStringLiteral("C"));
}

void TestScsBookForms::theSalesDbfExportNeverAddsThePeriod()
{
    TFormScsExpDbf form;
    form.SetPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The box is ticked and the period is set, so the empty suffix comes from the form itself and
    // not from absent input. The base form below gets the same input and returns
    // "_2026.03.01_2026.03.31".
    form.cbAddDatToName()->setChecked(true);
    QCOMPARE(form.GetFileSuffix(), QString());
    // the framework's export adds it
    TFormBaseExpDbf base;
    base.SetPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    base.cbAddDatToName()->setChecked(true);
    QCOMPARE(base.GetFileSuffix(), QStringLiteral("_2026.03.01_2026.03.31"));
}

// --- validators ------------------------------------------------------------------------------------

void TestScsBookForms::validators_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("autoLoad");
    QTest::addColumn<QString>("refusal");
    // stored: code 1, "MSQ 1" from 01.03.2026 to 10.03.2026, loaded automatically
    QTest::newRow("the next period of the text") << "2" << "MSQ 1" << "11.03.2026" << "20.03.2026" << false << QString();
    // The text "MSQ 1" may repeat only in another period. 05.03 to 15.03 shares the days 05.03 to
    // 10.03 with the stored row and is refused, while the case above starts on 11.03, the day
    // after the stored period ends.
    QTest::newRow("an overlapping period") << "3" << "MSQ 1" << "05.03.2026" << "15.03.2026" << false
                                           << QStringLiteral("Валидатор должен быть уникальным.");
    // The validator text is new here, so only the repeated code 1 can cause the refusal.
    QTest::newRow("the same code") << "1" << "MSQ 2" << "01.03.2026" << "10.03.2026" << false
                                   << QStringLiteral("Код должен быть уникальным.");
    // Code and text are both new, so the refusal can come only from the automatic load that the
    // stored row already has.
    QTest::newRow("a second automatic load") << "4" << "MSQ 3" << "01.03.2026" << "10.03.2026" << true
                                             << QStringLiteral("Автоматическая загрузка уже включена!");
}

// Adds a validator through the dialog beside one stored row. An accepted case must close the
// dialog and store the row; a refused one must keep it open, give the message and leave the table
// as it was.
void TestScsBookForms::validators()
{
    QFETCH(QString, kod);
    QFETCH(QString, validator);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, autoLoad);
    QFETCH(QString, refusal);
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9501, 'АГЕНТ')"));
    exec(QStringLiteral("INSERT INTO scs_validator_org (scs_validator_org_id, owner, org_id, validator, kod, dat_begin, dat_end, "
                        "is_auto_load) VALUES (9511, 'ADMIN', 9501, 'MSQ 1', 1, '2026-03-01', '2026-03-10', 1)"));
    env->session()->Commit();
    auto list = openList<TFormScsValidatorOrg>(6020);
    QVERIFY(list);
    bool stayedOpen = false;
    // This only prepares the answer. It runs while the aInsert action further down is waiting for
    // the dialog.
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormScsValidatorOrgDlg *>(modal);
        // An unexpected window is closed, because the waiting action would otherwise never return
        // to the test.
        if (!dlg) {
            modal->close();
            return;
        }
        const std::pair<QLineEdit *, QString> typed[] = {
            {dlg->edKod, kod}, {dlg->edName, QStringLiteral("Демо")}, {dlg->edDatBeg, from}, {dlg->edDatEnd, to},
            {dlg->edValidator, validator}};
        // Each field gets the focus in turn, so the one before it is left as it would be by a
        // user. Selecting all makes the typed text replace any value the dialog has put there.
        for (const auto &[edit, text] : typed) {
            edit->setFocus();
            edit->selectAll();
            typeText(edit, text);
        }
        // The click lands near the left edge, on the box itself, since the middle of a wide check
        // box may lie outside its clickable part.
        if (autoLoad)
            QTest::mouseClick(dlg->cbAutoLoad, Qt::LeftButton, {}, QPoint(4, dlg->cbAutoLoad->height() / 2));
        // OK with the last edit still holding the focus
        dlg->edValidator->setFocus();
        saveScreenshot(dlg, QStringLiteral("scs_validator_dlg"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        // Whether the dialog is still visible after OK tells a refusal from a save. It must be
        // read before cancelChanged() closes the dialog.
        stayedOpen = dlg->isVisible();
        if (stayedOpen)
            cancelChanged(dlg);
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    // Code and text are matched together: in the case with the same code, the stored row has code
    // 1 but "MSQ 1", so looking for 1 with "MSQ 2" still gives 0.
    const int stored = plain(QStringLiteral("select count(*) from scs_validator_org where kod = ? and validator = ?"),
                             {kod.toInt(), validator}).toInt();
    if (refusal.isEmpty()) {
        QVERIFY2(!stayedOpen, qPrintable(env->messages().join(u'|')));
        QCOMPARE(stored, 1);
    } else {
        QVERIFY(stayedOpen);
        QVERIFY2(env->messages().contains(refusal), qPrintable(env->messages().join(u'|')));
        QCOMPARE(stored, 0);
    }
    // The total also catches a row stored under some other code or text: two rows after a save,
    // only the original one after a refusal.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_validator_org")).toInt(), refusal.isEmpty() ? 2 : 1);
    saveScreenshot(list.get(), QStringLiteral("scs_validator_list"));
}

// Edits only the remark of the one validator that has automatic load. The check for a second
// automatic load must not count the row being saved, or such a row could never be changed again.
void TestScsBookForms::anUnchangedAutoLoadValidatorIsSavedAgain()
{
    exec(QStringLiteral("INSERT INTO scs_validator_org (scs_validator_org_id, owner, validator, kod, is_auto_load, rem) "
                        "VALUES (9511, 'ADMIN', 'MSQ 1', 1, 1, 'old')"));
    env->session()->Commit();
    auto list = openList<TFormScsValidatorOrg>(6020);
    QVERIFY(list);
    // Starts as true, so the test also fails when the dialog never opens and the callback does not
    // reach the assignment.
    bool stayedOpen = true;
    QString other;
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormScsValidatorOrgDlg *>(modal);
        if (!dlg) {
            // The class and text of an unexpected window are kept for the failure message, which
            // would otherwise not tell what came up in place of the dialog.
            other = QLatin1String(modal->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                other += u' ' + box->text();
            modal->close();
            return;
        }
        dlg->edRem->setFocus();
        dlg->edRem->selectAll();
        QTest::keyClicks(dlg->edRem, QStringLiteral("new"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        stayedOpen = dlg->isVisible();
        if (stayedOpen)
            cancelChanged(dlg);
    });
    list->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY2(!stayedOpen, qPrintable(env->messages().join(u'|') + other));
    QCOMPARE(plain(QStringLiteral("select rem from scs_validator_org where scs_validator_org_id = 9511")).toString(),
             QStringLiteral("new"));
}

// --- commission settings ---------------------------------------------------------------------------

void TestScsBookForms::aNewBonusRowTakesTheAirline()
{
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9601, 'АЭРОФЛОТ')"));
    // The airline row has com_type 0 and no parent. The rows below it refer to it by parent_id,
    // and com_type tells which detail view they belong to.
    exec(QStringLiteral("INSERT INTO scs_comission_service (scs_comission_service_id, owner, avia_org_id, kod_avia, com_type) "
                        "VALUES (9611, 'ADMIN', 9601, '555', 0)"));
    exec(QStringLiteral("INSERT INTO scs_comission_service (scs_comission_service_id, owner, parent_id, avia_org_id, kod_avia, "
                        "com_type, com) VALUES (9612, 'ADMIN', 9611, 9601, '555', 1, 5)"));
    env->session()->Commit();
    auto list = openList<TFormScsComissionService>(11131);
    QVERIFY(list);
    // only the airline is a row of the top level
    QCOMPARE(list->RowCount(), 1);
    DataGrid *grid = list->DBGrid();
    // The detail views are fetched only after the airline row is expanded and the pending events
    // are handled.
    grid->expandMasterRow(0);
    QCoreApplication::processEvents();
    DataGrid *bonus = list->DetailGrid(2);
    QVERIFY(bonus);
    // The stored row with com_type 1 appears in detail 1; the new row is added to detail 2, whose
    // rows are stored with com_type 2.
    QCOMPARE(list->DetailDataset(1)->RecordCount(), 1);
    TPDListDataset *ds = list->DetailDataset(2);
    // the detail view of an offscreen window takes no key focus: the row is added as its Ins key does
    ds->Insert();
    QCOMPARE(ds->State(), TPDListDataset::dsInsert);
    // Only the amount is set by hand. The parent, the type, the airline and its code, which the
    // query below looks for, have to be filled in by the form.
    ds->SetFieldValue(QStringLiteral("Com"), 1.5);
    ds->Post();
    env->session()->Commit();
    saveScreenshot(list.get(), QStringLiteral("scs_comission_service"));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_comission_service where parent_id = 9611 and com_type = 2 "
                                  "and avia_org_id = 9601 and kod_avia = '555'")).toInt(), 1);
    // the conditions offer the empty value, "=" and "<>"
    DataGrid *constant = list->DetailGrid(1);
    QCOMPARE(constant->column(constant->columnByField(QStringLiteral("ComCondition.Name"))).editor.items,
             (QStringList {QString(), QStringLiteral("="), QStringLiteral("<>")}));
}

// --- tax types and currency codes ------------------------------------------------------------------

void TestScsBookForms::aTaxTypeWithoutShortNameIsRefused()
{
    // One complete row is stored first, so a count of 1 after the refusal shows that the new row
    // was not added.
    exec(QStringLiteral("INSERT INTO scs_type_tax (id, kod, short_name, name) VALUES (9401, 'AA', 'AA', 'Первый')"));
    env->session()->Commit();
    auto list = openList<TFormTypeTax>(6036);
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Сбор без кода"));
    leaveRow(list.get());
    QVERIFY2(env->messages().contains(QStringLiteral("Краткое название не заполнено !")),
             qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_type_tax")).toInt(), 1);
    // with a short name it is stored
    env->clearMessages();
    // The refused row is still being edited and keeps its name, so it is enough to add the short
    // name and leave the row again.
    typeCell(list.get(), QStringLiteral("ShortName"), QStringLiteral("ZZ"));
    leaveRow(list.get());
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_type_tax where short_name = 'ZZ'")).toInt(), 1);
    DataGrid *grid = list->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("AnaliticValue"))).editor.items.size(), 7);
}

// The list is opened with list type 2 and "EUR" as its parameter. A row inserted there must start
// with this code in its Cod field, without any typing.
void TestScsBookForms::aCurrencyCodeChooserGivesANewRowItsCode()
{
    auto list = openList<TFormScsCurrencyCode>(11012, 2, QStringLiteral("EUR"));
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsInsert);
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Cod")).toString(), QStringLiteral("EUR"));
    // The new row was needed only for its starting value, so it is dropped unposted.
    list->Dataset()->Cancel();
}

// --- "Настройка продаж" ------------------------------------------------------------------------------

void TestScsBookForms::theSalesSettingsOfAnEmptyStore()
{
    TFormScsConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // With nothing stored, the format has no selection, while the local-settings box starts
    // ticked. An absent key is therefore not the same as a stored "0" for that box.
    QCOMPARE(form.cbBspFormat->currentIndex(), -1);
    QVERIFY(form.cbSabreLocal->isChecked());
    QVERIFY(!form.BtnSave()->isEnabled());
    // the local-settings box alone does not make the window changed
    QTest::mouseClick(form.cbSabreLocal, Qt::LeftButton, {}, QPoint(4, form.cbSabreLocal->height() / 2));
    QVERIFY(!form.cbSabreLocal->isChecked());
    QVERIFY(!form.BtnSave()->isEnabled());
    // typing into a quantity does not either
    TypeAndLeave(form.edKolFirst, QStringLiteral("3"), form.edKodOut);
    QVERIFY(!form.BtnSave()->isEnabled());
    // This box does mark the window as changed, which enables Save and lets the two earlier edits
    // be stored along with it.
    QTest::mouseClick(form.cbChangeMol, Qt::LeftButton, {}, QPoint(4, form.cbChangeMol->height() / 2));
    QVERIFY(form.BtnSave()->isEnabled());
    saveScreenshot(&form, QStringLiteral("scs_constants"));
    QTest::mouseClick(form.BtnSave(), Qt::LeftButton);
    QVERIFY(!form.BtnSave()->isEnabled());
    // The format is written as "0" although nothing was selected, so after the first save the key
    // exists.
    QCOMPARE(constant(QStringLiteral("BSP_FORMAT")), QStringLiteral("0"));
    // This key stores its ticked state as "-1", while others use "1"; code that reads the
    // constants has to know which form a key uses.
    QCOMPARE(constant(QStringLiteral("CHANGE_MOL")), QStringLiteral("-1"));
    QCOMPARE(constant(QStringLiteral("IS_CAN_LOAD_BSP")), QStringLiteral("0"));
    // the unticked local settings are written with the next save of another change
    QCOMPARE(constant(QStringLiteral("IS_SABRE_LOCAL")), QStringLiteral("0"));
    QCOMPARE(constant(QStringLiteral("KOL_FIRST_BSP")), QStringLiteral("3"));
    QCOMPARE(constant(QStringLiteral("TWO_NUMBERS_CHECK")), QStringLiteral("0"));
    QCOMPARE(constant(QStringLiteral("PRINT_FR_OTHER_TEXT")), QStringLiteral("0"));
}

void TestScsBookForms::theSalesSettingsReadTheirTexts()
{
    // The values mix the two ways of storing a ticked box. "1" ticks RECALC_OST_ALL and "-1" ticks
    // IS_CAN_LOAD_BSP, but "-1" leaves TWO_NUMBERS_CHECK unticked.
    const std::pair<const char *, const char *> stored[] = {
        {"BSP_FORMAT", "2"}, {"TWO_NUMBERS_CHECK", "-1"}, {"RECALC_OST_ALL", "1"}, {"PERCENT_NDS", "20,5"},
        {"IS_SABRE_LOCAL", "0"}, {"IS_CAN_LOAD_BSP", "-1"}, {"KodInType", "7"}, {"ORG_CASH", "9750"}};
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9750, 'КАССА')"));
    // The id is raised before each use, so the eight rows get 9701 to 9708.
    int id = 9700;
    for (const auto &[kod, value] : stored)
        exec(QStringLiteral("INSERT INTO constants (id, kod, indication, fvalue) VALUES (%1, '%2', 0, '%3')")
                 .arg(++id).arg(QLatin1String(kod), QLatin1String(value)));
    env->session()->Commit();
    TFormScsConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.cbBspFormat->currentText(), QStringLiteral("DOS"));
    // "-1" is not the on value of the on/off keys
    QVERIFY(!form.cbTwoNumbersCheck->isChecked());
    QVERIFY(form.cbRecalcOstAll->isChecked());
    QVERIFY(!form.cbSabreLocal->isChecked());
    QVERIFY(form.cbCanLoadBsp->isChecked());
    QCOMPARE(form.edKodIn->text(), QStringLiteral("7"));
    // The rate stored with a comma, "20,5", must be read as the number 20.5; the field then shows
    // it with two decimals as "20,50".
    QCOMPARE(GetScsPercentNds(env->session()), 20.5);
    QCOMPARE(form.edNds->text(), QStringLiteral("20,50"));
    TbrxButtonEdit *orgCash = form.Chosen(TFormScsConstants::OrgCash).edit;
    // The constant holds the id 9750, but the field shows the name of that organisation.
    QCOMPARE(orgCash->text(), QStringLiteral("КАССА"));
    // Delete clears the organisation
    orgCash->lineEdit()->setFocus();
    QTest::keyClick(orgCash->lineEdit(), Qt::Key_Delete);
    QVERIFY(orgCash->text().isEmpty());
    // a changed rate is written with "."
    TypeAndLeave(form.edNds, QStringLiteral("18,25"), form.edKodOut);
    QVERIFY(form.BtnSave()->isEnabled());
    QTest::mouseClick(form.BtnSave(), Qt::LeftButton);
    // The rate is typed with a comma and stored with a point, while the read above started from a
    // comma. Both forms therefore have to stay readable.
    QCOMPARE(constant(QStringLiteral("PERCENT_NDS")), QStringLiteral("18.25"));
    // The "-1" that was read as unticked is replaced by "0" on saving, although nobody touched the
    // box.
    QCOMPARE(constant(QStringLiteral("TWO_NUMBERS_CHECK")), QStringLiteral("0"));
    QCOMPARE(constant(QStringLiteral("RECALC_OST_ALL")), QStringLiteral("1"));
    QCOMPARE(constant(QStringLiteral("BSP_FORMAT")), QStringLiteral("2"));
    // A cleared organisation is stored as "0"; the key is neither removed nor left empty.
    QCOMPARE(constant(QStringLiteral("ORG_CASH")), QStringLiteral("0"));
}

// One field that cannot be converted must stop the whole save, so that the valid change beside it
// is not stored alone.
void TestScsBookForms::aQuantityThatIsNoNumberStopsTheSave()
{
    TFormScsConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TypeAndLeave(form.edKolFirst, QStringLiteral("abc"), form.edKodOut);
    // A typed quantity does not enable Save, so another setting is changed to make the button
    // usable.
    QTest::mouseClick(form.cbChangeMol, Qt::LeftButton, {}, QPoint(4, form.cbChangeMol->height() / 2));
    QTest::mouseClick(form.BtnSave(), Qt::LeftButton);
    QVERIFY2(env->messages().contains(QStringLiteral("'abc' is not a valid integer value")),
             qPrintable(env->messages().join(u'|')));
    // the window stays changed and nothing reached the store
    QVERIFY(form.BtnSave()->isEnabled());
    QCOMPARE(constant(QStringLiteral("CHANGE_MOL")), QStringLiteral("<absent>"));
    QCOMPARE(constant(QStringLiteral("BSP_FORMAT")), QStringLiteral("<absent>"));
    // Committing the form's session would bring out any write still pending in it, so the second
    // look shows that the save left none behind.
    env->session()->Commit();
    QCOMPARE(constant(QStringLiteral("CHANGE_MOL")), QStringLiteral("<absent>"));
}

// --- "Константы" of the agent desk ------------------------------------------------------------------

void TestScsBookForms::theAgentProcessesRoundTrip()
{
    // Six processes get the ids 9801 to 9806, one more than the five settings, so that the last
    // setting also has a next process to move to.
    for (int i = 1; i <= 6; ++i)
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (%1, 'P%2', 'Процесс %2', 'TpdSaleSP')")
                 .arg(9800 + i).arg(i));
    const char *keys[] = {"FLOW_SP_KOMIS", "FLOW_DOP_USLUGI", "FLOW_KORRECT", "SALE_INVOICE", "REFUND_INVOICE"};
    // Setting i starts at process 9801 + i, in the order of keys. The fields of the form must
    // follow the same order, because Chosen(i) is compared by that index.
    for (int i = 0; i < 5; ++i)
        exec(QStringLiteral("INSERT INTO constants (id, kod, indication, fvalue) VALUES (%1, '%2', 0, '%3')")
                 .arg(9810 + i).arg(QLatin1String(keys[i])).arg(9801 + i));
    env->session()->Commit();
    TFormAgentConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(form.Chosen(i).edit->text(), QStringLiteral("Процесс %1").arg(i + 1));
    QVERIFY(!form.BtnSave()->isEnabled());
    // each field's button chooses the next process (the last one the sixth)
    int chosenFrom = 0;
    // Stands in for the user's choice: it takes the id the field holds now and returns the next
    // one, so the form must pass its current value to the handler.
    SetSelectFromNsiHandler([&chosenFrom](const TNsiChoice &choice, QVariant &value) {
        chosenFrom = choice.NodeNum;
        value = QVariant::fromValue(TObjectID::fromInt(value.value<TObjectID>().toInt() + 1));
        return true;
    });
    for (int i = 0; i < 5; ++i)
        Q_EMIT form.Chosen(i).edit->buttonClicked(0);
    // The handler keeps only the latest node number, so this checks the book asked for by the last
    // field.
    QCOMPARE(chosenFrom, 6032);
    QCOMPARE(form.Chosen(4).edit->text(), QStringLiteral("Процесс 6"));
    QVERIFY(form.BtnSave()->isEnabled());
    saveScreenshot(&form, QStringLiteral("scs_agent_constants"));
    QTest::mouseClick(form.BtnSave(), Qt::LeftButton);
    // Every setting has moved by one: the first from 9801 to 9802, the last from 9805 to 9806. Two
    // settings written under each other's keys would show up here.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(constant(QLatin1String(keys[i])), QString::number(9802 + i));
}

QTEST_MAIN(TestScsBookForms)
#include "tst_scs_book_forms.moc"
