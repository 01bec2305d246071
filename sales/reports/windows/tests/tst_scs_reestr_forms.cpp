// The register lists and the register choice dialog on a real database, driven through their
// widgets: cells typed and rows left, Backspace in a rule's cell, the inspector's registers of one
// sale, the code typed into the choice dialog and its OK; what was stored is read back on a
// connection of its own (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_reestr_forms.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/controls/brx_controls.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_tree.h>
#include <core/sql/sd_kinds.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zelmar::testing;

// Drives the register lists and the choice dialog the way a user would and compares what they
// show, report and store. A test commits its rows with exec() and session()->Commit(), opens a
// form through openList() or the dialog itself, acts on its widgets, then checks env->messages(),
// the dataset or plain(). Qt Test runs init() and cleanup() around every test function and every
// data row, so ids such as 9411 are reused from test to test. The fixture holds the parameters of
// the list last opened, so a list must be gone before openList() is called again.
class TestScsReestrForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReestrForms() : ListFormFixture(QStringLiteral("scs_reestr_forms_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aSecondRegisterOfACodeIsRefused();
    void twoRulesDifferingOnlyInTheirRegisterAreRefused();
    void backspaceEmptiesAReferenceOfARowBeingEdited();
    void theRegistersOfOneSaleAreListedOnceEach_data();
    void theRegistersOfOneSaleAreListedOnceEach();
    void payIdsThatAreNoIdListAreRefused();
    void theChoiceDialogFindsATypedCode_data();
    void theChoiceDialogFindsATypedCode();
    void theChoiceButtonNeedsTheRegistersBook();

private:
    // Opens a list the way the program does, from a tree node numbered book. The class name of
    // Form serves as the node's caption and class, and its meta object tells the factory what to
    // build. Returns null if the window is not exposed, so callers check the pointer before use.
    template <typename Form>
    std::unique_ptr<Form> openList(int book, int listType = 0, const QVariant &listParam = QVariant());
    // Backspace in the field's cell of the current row (the list's rows are edited in place).
    static void pressBackspaceIn(TFormBaseDBGrid *list, const QString &field);
    // The list gets these as a raw pointer, so the fixture owns them and they outlive the list a
    // test holds locally. Another openList() frees the previous set.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsReestrForms::init()
{
    // A failure here makes Qt Test skip the test function, so no test runs on a half-built
    // environment.
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
}

void TestScsReestrForms::cleanup()
{
    // The handler set by theChoiceButtonNeedsTheRegistersBook() captures a local of that test by
    // reference, so it must not stay installed once the test has returned.
    SetSelectFromNsiHandler({});
    // The parameters point at a tree node made by the environment, so they go before it.
    params.reset();
    dropEnv();
}

template <typename Form>
std::unique_ptr<Form> TestScsReestrForms::openList(int book, int listType, const QVariant &listParam)
{
    TpdTree *node = env->addNode(env->testFolderId(), QString::fromUtf8(Form::staticMetaObject.className()), book,
                                 QLatin1String(Form::staticMetaObject.className()), QStringLiteral("scs_.bpl"));
    env->reloadTree();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    // The factory returns the base list type; the cast holds because the meta object passed in is
    // that of Form.
    std::unique_ptr<Form> list(static_cast<Form *>(
        TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->ListType = listType;
    list->resize(900, 420);
    list->show();
    // QVERIFY cannot be used here: on failure it returns without a value, which does not compile
    // in a function that returns a pointer.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

// A failed check in here leaves this helper but not the test that called it. The callers therefore
// check the field's value straight afterwards.
void TestScsReestrForms::pressBackspaceIn(TFormBaseDBGrid *list, const QString &field)
{
    DataGrid *grid = list->DBGrid();
    const int column = grid->columnByField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    // Moves to the field's column and keeps the row, so the caller decides which row is edited by
    // making it current first.
    grid->setCurrentSourceRow(grid->currentSourceRow(), column);
    // The key goes to the inner view, which is the widget holding the cells, not to the grid
    // around it.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Backspace);
}

// --- the lists ----------------------------------------------------------------------------------------

void TestScsReestrForms::aSecondRegisterOfACodeIsRefused()
{
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name) VALUES ('ADMIN', 9401, 1, 'Р1', 'Первый')"));
    // The checks read through another connection, which sees committed rows only.
    session()->Commit();
    auto list = openList<TFormScsReestr>(10005);
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    // Code 1 is already held by register 9401, so storing this row must fail.
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("1"));
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Второй"));
    // Leaving the row is what tries to store it; until then the typed values live in the list
    // alone.
    leaveRow(list.get());
    saveScreenshot(list.get(), QStringLiteral("scs_reestr_duplicate"));
    QVERIFY2(env->messages().contains(QStringLiteral("Код не уникален.")), qPrintable(env->messages().join(u'|')));
    // The count is still the one seeded row, so the refused one did not reach the table.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_reestr")).toInt(), 1);
    // the row stays in editing with the user's values; another code is stored
    QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
    // Without this the first refusal would still be in the list and the check for no messages
    // after the second try would fail.
    env->clearMessages();
    // Just the code is typed again. The name read back below is the one typed before the refusal,
    // which shows that the row kept it.
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("2"));
    leaveRow(list.get());
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select name from scs_reestr where kod = 2")).toString(), QStringLiteral("Второй"));
}

void TestScsReestrForms::twoRulesDifferingOnlyInTheirRegisterAreRefused()
{
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (owner, scs_reestr_proverka_id, kod, short_name, name) VALUES ('ADMIN', 9411, 1, 'П1', 'Первый')"));
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (owner, scs_reestr_proverka_id, kod, short_name, name) VALUES ('ADMIN', 9412, 2, 'П2', 'Второй')"));
    // This rule has no pay type and belongs to register 9411. The next one has the same operation,
    // blank type and currency, but pay type 2 and register 9412, so the two start out different.
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka_service (owner, scs_reestr_proverka_service_id, scs_type_operation_id, type_id, "
                        "currency_id, scs_reestr_proverka_id) VALUES ('ADMIN', 9421, 9861, 9851, 9881, 9411)"));
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka_service (owner, scs_reestr_proverka_service_id, scs_type_operation_id, type_id, "
                        "currency_id, scs_type_pay_id, scs_reestr_proverka_id) VALUES ('ADMIN', 9422, 9861, 9851, 9881, 2, 9412)"));
    session()->Commit();
    auto list = openList<TFormScsReestrProverkaService>(11105);
    QVERIFY(list);
    // Backspace works on the current row, so the second rule has to be made current first.
    QVERIFY(list->LocateValue(QStringLiteral("ID"), 9422));
    // the second rule loses its pay type: only the register differs from the first
    pressBackspaceIn(list.get(), QStringLiteral("ScsTypePay.ShortName"));
    // The key must empty the cell without moving to another row or storing anything yet.
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("ID")).toString(), QStringLiteral("9422"));
    QVERIFY(list->Dataset()->FieldValue(QStringLiteral("ScsTypePay.ShortName")).toString().isEmpty());
    leaveRow(list.get());
    saveScreenshot(list.get(), QStringLiteral("scs_reestr_proverka_service_duplicate"));
    QVERIFY2(env->messages().contains(QStringLiteral("Запись не уникальна.")), qPrintable(env->messages().join(u'|')));
    // The refused edit leaves pay type 2 in the table, although the cell on screen is empty.
    QCOMPARE(plain(QStringLiteral("select scs_type_pay_id from scs_reestr_proverka_service where scs_reestr_proverka_service_id = 9422")).toInt(),
             2);
}

// With a single rule no duplicate can arise, so the emptied reference is stored. The final query
// turns a null type into 0 because joining null with || would make the whole text null; the
// expected "0|9861|9881|2" shows the other three references unchanged.
void TestScsReestrForms::backspaceEmptiesAReferenceOfARowBeingEdited()
{
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (owner, scs_reestr_proverka_id, kod, short_name, name) VALUES ('ADMIN', 9411, 1, 'П1', 'Первый')"));
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka_service (owner, scs_reestr_proverka_service_id, scs_type_operation_id, type_id, "
                        "currency_id, scs_type_pay_id, scs_reestr_proverka_id) VALUES ('ADMIN', 9421, 9861, 9851, 9881, 2, 9411)"));
    session()->Commit();
    auto list = openList<TFormScsReestrProverkaService>(11105);
    QVERIFY(list);
    // Makes sure the cell had a value, so that finding it empty later is the effect of the key.
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("TypeBso.CodeSim")).toString(), QStringLiteral("TKT"));
    pressBackspaceIn(list.get(), QStringLiteral("TypeBso.CodeSim"));
    QVERIFY(list->Dataset()->FieldValue(QStringLiteral("TypeBso.CodeSim")).toString().isEmpty());
    saveScreenshot(list.get(), QStringLiteral("scs_reestr_proverka_service_backspace"));
    leaveRow(list.get());
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // the blank type alone is emptied
    QCOMPARE(plain(QStringLiteral("select coalesce(type_id, 0) || '|' || scs_type_operation_id || '|' || currency_id || '|' || "
                                  "scs_type_pay_id from scs_reestr_proverka_service")).toString(),
             QStringLiteral("0|9861|9881|2"));
}

void TestScsReestrForms::theRegistersOfOneSaleAreListedOnceEach_data()
{
    QTest::addColumn<QString>("payIds");
    QTest::addColumn<QString>("codes");
    // П1 by two rules (pay 2 and pay 5), П2 by a rule without pay type
    QTest::newRow("pay ids 2 and 5") << QStringLiteral("2, 5") << QStringLiteral("1,2");
    // An empty pay list does not switch the pay condition off: if it did, the rules for pay 2, 5
    // and 3 would fit as well and the result would be "1,2,3".
    QTest::newRow("no pay ids: rules without pay type") << QString() << QStringLiteral("2");
    // П3 comes from its rule for pay 3 and П2 from the rule without conditions. П1 drops out
    // because its rules name pay 2 and 5.
    QTest::newRow("pay id 3") << QStringLiteral("3") << QStringLiteral("2,3");
}

void TestScsReestrForms::theRegistersOfOneSaleAreListedOnceEach()
{
    QFETCH(QString, payIds);
    QFETCH(QString, codes);
    const char *registers[] = {"(9411, 1, 'П1')", "(9412, 2, 'П2')", "(9413, 3, 'П3')", "(9414, 4, 'П4')",
                               "(9415, 5, 'П5')", "(9416, 6, 'П6')"};
    // r + 1 skips the opening bracket, since the statement has already opened it and put the owner
    // first: "('ADMIN', " followed by "9411, 1, 'П1')". The texts hold Cyrillic letters, hence
    // fromUtf8.
    for (const char *r : registers)
        exec(QStringLiteral("INSERT INTO scs_reestr_proverka (owner, scs_reestr_proverka_id, kod, short_name) VALUES ('ADMIN', ") + QString::fromUtf8(r + 1));
    // operation, blank type, currency, pay type (0: any), register
    const char *rules[] = {
        "(9421, 9861, null, 9881, 2, 9411)",    // fits with pay 2
        "(9422, 9861, 9851, null, 5, 9411)",    // fits with pay 5: the same register again
        "(9423, null, null, null, null, 9412)", // fits any sale
        "(9424, 9861, 9851, 9881, 3, 9413)",    // pay 3 only
        "(9425, 9861, 9851, 9882, null, 9414)", // another currency
        "(9426, 9862, 9851, 9881, null, 9415)", // a refund
        "(9427, 9861, 9853, 9881, null, 9416)", // another blank type
    };
    for (const char *r : rules)
        exec(QStringLiteral("INSERT INTO scs_reestr_proverka_service (owner, scs_reestr_proverka_service_id, scs_type_operation_id, "
                            "type_id, currency_id, scs_type_pay_id, scs_reestr_proverka_id) VALUES ('ADMIN', ")
             + QLatin1String(r + 1));
    session()->Commit();
    // The order matters: operation, blank type, currency, then the pay ids as one text.
    const QVariantList sale {ScsReportsIds::OpSale, ScsReportsIds::Type555, ScsReportsIds::Usd, payIds};
    auto list = openList<TFormScsReestrProverka>(10111, ScsReestrProverkaForSale, sale);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_reestr_proverka_for_sale"));
    TPDListDataset *ds = list->Dataset();
    QStringList seen;
    // Codes are collected in row order, so the comparison checks the sorting too, and a register
    // listed twice would show up as "1,1,2".
    for (int row = 0; row < ds->RecordCount(); ++row) {
        ds->SetCurrentRow(row);
        seen << QString::number(ds->FieldValue(QStringLiteral("Kod")).toInt());
    }
    QCOMPARE(seen.join(u','), codes);
    // the same form without the list kind lists every register
    list.reset();
    // The previous list had to be destroyed first, because this call replaces the parameters it
    // was opened with. The count of 6 includes П4, П5 and П6, which the sale leaves out.
    auto all = openList<TFormScsReestrProverka>(10111);
    QVERIFY(all);
    QCOMPARE(all->Dataset()->RecordCount(), 6);
}

void TestScsReestrForms::payIdsThatAreNoIdListAreRefused()
{
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (owner, scs_reestr_proverka_id, kod, short_name) VALUES ('ADMIN', 9411, 1, 'П1')"));
    // This rule sets nothing but pay type 2, so a plain "2" would list its register. An empty list
    // below therefore comes from the refusal and not from a lack of matching rules.
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka_service (owner, scs_reestr_proverka_service_id, scs_type_pay_id, "
                        "scs_reestr_proverka_id) VALUES ('ADMIN', 9421, 2, 9411)"));
    session()->Commit();
    // a list parameter that would widen the condition to every rule
    const QVariantList sale {ScsReportsIds::OpSale, ScsReportsIds::Type555, ScsReportsIds::Usd, QStringLiteral("2) or (0=0")};
    auto list = openList<TFormScsReestrProverka>(10111, ScsReestrProverkaForSale, sale);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_reestr_proverka_bad_pay_ids"));
    // The messages are joined first so that a part of a message is enough; contains() on the list
    // itself would need the whole text to be equal.
    QVERIFY2(env->messages().join(u'|').contains(QStringLiteral("Недопустимый список идентификаторов")),
             qPrintable(env->messages().join(u'|')));
    // The form may leave its dataset closed or open it empty; both count as refused.
    QVERIFY(!list->Dataset()->Active() || list->Dataset()->RecordCount() == 0);
}

// --- the register choice --------------------------------------------------------------------------------

void TestScsReestrForms::theChoiceDialogFindsATypedCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("id");
    // Result 1 stands for a register chosen with OK, 2 for a dialog left by Cancel after OK was
    // refused.
    QTest::newRow("known code") << QStringLiteral("12") << 1 << qint64(9402);
    // "ZZZ" is no number: not the register of code 0
    QTest::newRow("letters") << QStringLiteral("ZZZ") << 2 << qint64(0);
    QTest::newRow("unknown number") << QStringLiteral("7") << 2 << qint64(0);
}

void TestScsReestrForms::theChoiceDialogFindsATypedCode()
{
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(qint64, id);
    // A register with code 0 has to exist: text that is no number converts to 0, and "ZZZ" would
    // then find this one.
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name) VALUES ('ADMIN', 9401, 0, '0', 'Без реестра')"));
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name) VALUES ('ADMIN', 9402, 12, '12', 'Реестр 12')"));
    session()->Commit();
    QString shown;
    QString editAfter;
    bool stayed = false;
    // The answer is set up before SelectReestr(), which does not return until its dialog is
    // closed. The locals above are captured by reference and outlive that call.
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormScsDlgReestrComb *>(modal);
        // Some other modal window is closed, so that the test fails on its comparisons instead of
        // hanging.
        if (!dlg) {
            modal->close();
            return;
        }
        QLineEdit *edit = dlg->EdReestrE->lineEdit();
        edit->setFocus();
        TypeScsText(edit, typed);
        saveScreenshot(dlg, QStringLiteral("scs_dlg_reestr_comb_") + QString::number(result));
        // The message box opens during the click on OK below, so its answer must be ready before
        // that click.
        answerModal([&](QWidget *box) {
            if (auto *b = qobject_cast<QMessageBox *>(box)) {
                shown = b->windowTitle() + u'|' + b->text() + u'|' + QString::number(int(b->icon()));
                b->button(QMessageBox::Ok)->click();
            } else {
                box->close();
            }
        });
        // OK with the edit still holding the focus and the typed text
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
        // Must be read before Cancel is clicked: a dialog still visible here is one that refused
        // OK.
        stayed = dlg->isVisible();
        editAfter = edit->text();
        // A refused dialog stays open, and SelectReestr() would wait for ever without this click.
        if (stayed)
            QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
    });
    TObjectID chosen;
    QCOMPARE(TFormScsDlgReestrComb::SelectReestr(chosen), result);
    // After a refusal the id must still read as 0, so the caller gets no register.
    QCOMPARE(chosen.toInt(), id);
    if (result == 1) {
        QVERIFY(!stayed);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    } else {
        QVERIFY(stayed);
        QVERIFY(editAfter.isEmpty());
        // Title, text and icon are compared as one string, so a change in any of them is noticed.
        QCOMPARE(shown, QStringLiteral("Сообщение|Данный реестр не найден|") + QString::number(int(QMessageBox::Information)));
    }
}

void TestScsReestrForms::theChoiceButtonNeedsTheRegistersBook()
{
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name) VALUES ('ADMIN', 9402, 12, '12', 'Реестр 12')"));
    session()->Commit();
    // The dialog is shown without a modal loop, so the test can click its buttons directly and
    // look at its state in between.
    TFormScsDlgReestrComb dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // At this point the tree has no node for book 10005, so the button must report that and leave
    // the id null.
    QTest::mouseClick(dlg.EdReestrE->button(0), Qt::LeftButton);
    QVERIFY2(env->messages().contains(QStringLiteral("Не доступен справочник типов реестров № 10005")),
             qPrintable(env->messages().join(u'|')));
    QVERIFY(dlg.ReestrId().isNull());
    // with the book: its chooser over "id;kod" gives the code and the id
    env->addNode(env->testFolderId(), QStringLiteral("Реестр"), 10005, QStringLiteral("TFormScsReestr"), QStringLiteral("scs_.bpl"));
    env->reloadTree();
    TNsiChoice asked;
    // Stands in for the chooser window: it records what was asked for and returns true as if the
    // user had picked a row.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        // The values follow the order of KeyFields, "id;kod": 9402 becomes the dialog's id and 12
        // the text in its edit.
        value = QVariantList {QStringLiteral("9402"), 12};
        return true;
    });
    QTest::mouseClick(dlg.EdReestrE->button(0), Qt::LeftButton);
    QCOMPARE(asked.NodeNum, 10005);
    QCOMPARE(asked.KeyFields, QStringLiteral("id;kod"));
    QCOMPARE(dlg.EdReestrE->text(), QStringLiteral("12"));
    QCOMPARE(dlg.ReestrId().toInt(), qint64(9402));
    QVERIFY(dlg.Modified);
    saveScreenshot(&dlg, QStringLiteral("scs_dlg_reestr_comb_chosen"));
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Provides the main() with the QApplication that widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScsReestrForms)
#include "tst_scs_reestr_forms.moc"
