// The finance desk's settings form, bank/cash rests, balance table, register dialog and formula
// dialog on a real database, driven through their widgets.
#include <finance/desk/windows/fin_desk_forms.h>
#include <finance/desk/windows/finance_desk_windows.h>

#include <finance/model/fin_doc_reestr.h>

#include <refbooks/refbooks.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace zelmar::testing;

// Drives the finance desk forms as a user would: a typical test commits a few seeded rows, opens a
// form, changes widgets or sends keys and clicks, and then compares widgets and stored rows with
// expected values. init and cleanup make and drop the environment around every test and data row.
// The yes/no handler installed by init ties the forms to the tests through two shared fields: it
// logs the question in questions and replies with answer. A test that expects a confirmation
// therefore sets answer before the click that asks.
class TestFinDeskForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFinDeskForms() : ListFormFixture(QStringLiteral("fin_desk_forms_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void savingUnchangedSettingsChangesNoRow();
    void theSettingsShowTheirValues();
    void deleteAtTheEndClearsAnAccount();
    void aPatternNumberThatIsNoNumberStoresZero();
    void restsBeforeTheLatestAreRefused();
    void restsAreComputedAndDeleted();
    void theBalanceTableFiltersByTheRemainderSign_data();
    void theBalanceTableFiltersByTheRemainderSign();
    void theStatementVariantTakesEveryMarker();
    void aRegisterSpansItsMonth_data();
    void aRegisterSpansItsMonth();
    void aVariableGoesInAtTheCaret();

private:
    // Every row of the constants store as "key=value", sorted.
    QStringList storeRows();
    void seedSettings();
    // Texts of the yes/no questions asked since init, in order. The whole list is compared, so an
    // extra question fails a test too.
    QStringList questions;
    // Reply given to a yes/no question. It is false unless a test changes it, so a deletion that
    // asks first is declined.
    bool answer = false;
};

// Qt Test calls this before every test function and, for a data-driven one, before every row. When
// the QVERIFY2 here fails, the test body does not run.
void TestFinDeskForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFinanceDeskWindows();
    for (const char *folder : {"/forms/texts/", "/refbooks/sql/", "/finance/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    questions.clear();
    answer = false;
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
}

void TestFinDeskForms::cleanup()
{
    // The handler captures this object, so it is taken away here and no later question can reach
    // the test through it.
    SetAskYesNoHandler({});
    dropEnv();
}

// Goes through a fixed list of keys and makes one entry for each, in list order, as
// key=count:value. After seedSettings the pattern number reads PATTERN_NUM=1:5, and a key without
// a row shows the count 0. A key outside the list goes unnoticed, so a new setting has to be added
// here to be covered.
QStringList TestFinDeskForms::storeRows()
{
    QStringList rows;
    for (const char *key : {"ADD_PARAM_DOG", "ADD_PARAM_PRIL", "OST_BY_STATUS", "USE_DIF_NUM", "AUTO_DISTRIB",
                            "FIN_MONEY_DOC_IN", "FIN_MONEY_DOC_OUT", "FIN_MONEY_DOC_SALARY", "NDS_TYPE_LINE_PD",
                            "FIN_ARTICLE_NDS_IN", "FIN_BALANCE_NDS_IN", "FIN_ARTICLE_NDS", "FIN_BALANCE_NDS",
                            "ARTICLE_BANK_KOM", "BANK_BUCH_ACCOUNT", "KASSIR_DATA", "KASSIR_PERIOD", "KASSIR_USE_MOL",
                            "KASSIR_USE_ACC", "BANK_BY_ORG", "PATTERN_NUM", "TAX_CIRCULATING"}) {
        // The count tells a missing row from one with an empty value, and shows a second row under
        // the same key.
        const QVariant count = plain(QStringLiteral("select count(*) from constants where kod = ?"), {QLatin1String(key)});
        const QVariant value = plain(QStringLiteral("select fvalue from constants where kod = ?"), {QLatin1String(key)});
        rows << QLatin1String(key) + QLatin1Char('=') + count.toString() + QLatin1Char(':') + value.toString();
    }
    return rows;
}

void TestFinDeskForms::seedSettings()
{
    // The account is inserted first because the setting FIN_BALANCE_NDS_IN below stores its id
    // 9801; the form is expected to show its code 68.
    exec(QStringLiteral("INSERT INTO fin_balance_article (balance_article_id, parent_id, type_zap, kod, name, account_gl_book,"
                        " currency, owner) VALUES (9801, NULL, 0, '68', 'НДС', '68', 'F', 'ADMIN')"));
    // a flag stored as "1" (read as true), the period "декада", a pattern number, a tax percent,
    // the VAT account of incomes and a flag the form leaves alone
    int id = 9901;
    for (const auto &[key, value] : QList<std::pair<const char *, const char *>> {
             {"ADD_PARAM_DOG", "1"}, {"KASSIR_PERIOD", "2"}, {"PATTERN_NUM", "5"}, {"TAX_CIRCULATING", "1.5"},
             {"FIN_BALANCE_NDS_IN", "9801"}, {"KASSIR_USE_ACC", "1"}, {"KASSIR_DATA", "01.02.2024"}})
        exec(QStringLiteral("INSERT INTO constants (id, kod, fvalue, indication) VALUES (%1, '%2', '%3', 0)")
                 .arg(id++)
                 .arg(QLatin1String(key), QLatin1String(value)));
    env->session()->Commit();
}

// Compares the store before and after a save without edits. A form that wrote defaults for keys
// without a row, or spelled the flag "1" another way, would make the lists differ.
void TestFinDeskForms::savingUnchangedSettingsChangesNoRow()
{
    seedSettings();
    const QStringList before = storeRows();
    TFormFinConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.BtnSave()->isEnabled());
    // Called directly because the button is disabled, and click() on a disabled button does
    // nothing.
    form.BtnSaveClick();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(storeRows(), before);
}

void TestFinDeskForms::theSettingsShowTheirValues()
{
    seedSettings();
    TFormFinConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(&form, QStringLiteral("fin_desk_constants"));
    QCOMPARE(form.cbKassirPeriod->currentText(), QStringLiteral("декада"));
    QVERIFY(form.chDog->isChecked());
    QVERIFY(!form.chPril->isChecked());
    QCOMPARE(form.edPatternNum->text(), QStringLiteral("5"));
    QCOMPARE(form.edTaxCirculating->text(), QStringLiteral("1.5"));
    // The stored text 01.02.2024 is read day first: 1 February, not 2 January.
    QCOMPARE(form.edpKassirDate->date(), QDate(2024, 2, 1));
    // the balance accounts by their code
    QCOMPARE(form.ObjectEdit(TFormFinConstants::BalanceNdsIn)->text(), QStringLiteral("68"));
    QCOMPARE(qobject_cast<QGroupBox *>(form.GroupBox1)->title(), QStringLiteral("Показывать закладку \"Ответственность\""));
    // "Учет по Р/сч" is left as the form has it: not loaded
    QVERIFY(!form.cbKassirUseAcc->isChecked());
}

void TestFinDeskForms::deleteAtTheEndClearsAnAccount()
{
    seedSettings();
    TFormFinConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit *edit = form.ObjectEdit(TFormFinConstants::BalanceNdsIn)->lineEdit();
    edit->setFocus();
    // Delete before the end of the text keeps the account
    edit->setCursorPosition(0);
    // With the caret at 0 an ordinary line edit would drop the 6 and leave 8; this field has to
    // keep 68 and report no change.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("68"));
    QVERIFY(!form.BtnSave()->isEnabled());
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString());
    QVERIFY(form.BtnSave()->isEnabled());
    // nothing is written before "Сохранить"
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'FIN_BALANCE_NDS_IN'")).toString(),
             QStringLiteral("9801"));
    form.BtnSave()->click();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // A cleared account is expected as the text 0 in its row, so the row itself stays.
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'FIN_BALANCE_NDS_IN'")).toString(),
             QStringLiteral("0"));
}

void TestFinDeskForms::aPatternNumberThatIsNoNumberStoresZero()
{
    seedSettings();
    TFormFinConstants form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edPatternNum->setFocus();
    // With everything selected the first typed letter replaces the 5; otherwise the field could
    // hold a mix such as 5abc.
    form.edPatternNum->selectAll();
    QTest::keyClicks(form.edPatternNum, QStringLiteral("abc"));
    QVERIFY(form.BtnSave()->isEnabled());
    form.BtnSave()->click();
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'PATTERN_NUM'")).toString(), QStringLiteral("0"));
}

namespace {

// The two rows differ in pr_oborot: 0 for a computed rest, 1 for a turnover. The tests count rows
// with pr_oborot = 0 and rely on this seed adding exactly one.
void seedRests(ListFormFixture &f)
{
    // the rest of 31.01.2024 and a turnover of February
    f.exec(QStringLiteral("INSERT INTO fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id)"
                          " VALUES (9701, 0, '2024-01-31', 100, 0, 9901)"));
    f.exec(QStringLiteral("INSERT INTO fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id)"
                          " VALUES (9702, 1, '2024-02-10', 50, 0, 9901)"));
    f.env->session()->Commit();
}

} // namespace

// Covers two kinds of refusal: for the date of the latest rests the button is disabled, and for an
// earlier date it can be pressed but ends in an error box and writes no rest.
void TestFinDeskForms::restsBeforeTheLatestAreRefused()
{
    seedRests(*this);
    TFormConstBankKassa form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.lbLast->text(), QStringLiteral("31.01.2024"));
    QVERIFY(form.btnDelete->isEnabled());
    // the same date as the latest cannot be computed again
    QVERIFY(!form.btnCalc->isEnabled());
    // 15.01.2024 differs from the latest date, which is enough to enable the button; the refusal
    // comes with the click.
    form.edDate->setDate(QDate(2024, 1, 15));
    QVERIFY(form.btnCalc->isEnabled());
    QString title;
    QString text;
    // Set up before the click, because a modal box holds up the click until something closes it.
    answerModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box) {
            title = box->windowTitle();
            text = box->text();
        }
        // Closing stands outside the if, so a window of another kind is closed too and the test
        // fails on the empty title instead of hanging.
        w->close();
    });
    form.btnCalc->click();
    QCOMPARE(title, QStringLiteral("Ошибка"));
    QCOMPARE(text, QStringLiteral("Введенная дата меньше даты последних расчитанных остатков: 31.01.2024"));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0")).toInt(), 1);
}

void TestFinDeskForms::restsAreComputedAndDeleted()
{
    seedRests(*this);
    TFormConstBankKassa form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edDate->setDate(QDate(2024, 2, 29));
    form.btnCalc->click();
    saveScreenshot(&form, QStringLiteral("fin_desk_rests"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(form.lbLast->text(), QStringLiteral("29.02.2024"));
    QVERIFY(plain(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0 and dat = '2024-02-29'")).toInt()
            >= 1);
    // a second computation for the same date is not offered
    QVERIFY(!form.btnCalc->isEnabled());
    // Set before the click: with the default false the question would be declined and the February
    // rests would stay.
    answer = true;
    form.btnDelete->click();
    QCOMPARE(questions, QStringList {QStringLiteral("Удалить остатки на дату: 29.02.2024")});
    QCOMPARE(form.lbLast->text(), QStringLiteral("31.01.2024"));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0 and dat = '2024-02-29'")).toInt(),
             0);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0")).toInt(), 1);
}

// A row holds the sign passed to the list and the remainders it should show. The sign runs against
// the stored number: +1 selects -50, -1 selects 30 and 0 selects both. The third seeded record,
// with the remainder 0, is expected under none of them.
void TestFinDeskForms::theBalanceTableFiltersByTheRemainderSign_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<QStringList>("remainders");
    QTest::newRow("sign 0") << 0 << QStringList {QStringLiteral("-50"), QStringLiteral("30")};
    QTest::newRow("sign +1") << 1 << QStringList {QStringLiteral("-50")};
    QTest::newRow("sign -1") << -1 << QStringList {QStringLiteral("30")};
}

void TestFinDeskForms::theBalanceTableFiltersByTheRemainderSign()
{
    QFETCH(int, sign);
    QFETCH(QStringList, remainders);
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Клиент')"));
    int id = 9601;
    for (const char *rest : {"-50", "30", "0"})
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, org_id, type_dk, x, psum_ost, psum_account,"
                            " num_doc, dat_invoice, owner) VALUES (%1, 9911, 1, 0, %2, 0, '%3', '2024-02-01', 'ADMIN')")
                 .arg(id++)
                 .arg(QLatin1String(rest), QLatin1String(rest)));
    env->session()->Commit();
    TParamsDBGrid params;
    params.ListType = 5;
    params.ListParam = QVariantList {QVariant::fromValue(TObjectID::fromInt(9911)), 0, 0, 0, 0, sign};
    // The test owns the list. params is declared earlier, so it outlives the list that was given a
    // pointer to it.
    std::unique_ptr<TFormBaseDBGrid> list(
        TFormBaseDBGrid::CreateWithParams(&TFormFinDebt::staticMetaObject, &params, QStringLiteral("DEF")));
    list->ListType = 5;
    list->RefreshExecute(false);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    saveScreenshot(list.get(), QStringLiteral("fin_desk_balance_") + QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QStringList shown;
    for (int row = 0; row < list->RowCount(); ++row) {
        list->Dataset()->SetCurrentRow(row);
        // Going through double drops trailing zeros, so a stored 30.00 and a plain 30 both give
        // the text 30.
        shown << QString::number(list->Dataset()->FieldValue(QStringLiteral("PsumOst")).toDouble());
    }
    // Sorted as text, where the minus sign comes before the digits: -50 stands before 30, and the
    // expected lists must be written in that order.
    shown.sort();
    QCOMPARE(shown, remainders);
    // read-only: insert adds nothing
    list->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsBrowse);
}

// Reads the same three records through two list variants. Variant 5 filters by the marker and lets
// the statement binding pass, so it shows 10 and 30. Variant 8 lets every marker pass but leaves
// out what the given statement already holds, so it shows 10 and 20.
void TestFinDeskForms::theStatementVariantTakesEveryMarker()
{
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Клиент')"));
    exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id) VALUES (9001)"));
    // A: marker 0, 10; B: marker 1, 20; C: marker 0, 30, already on the statement 9001
    const struct
    {
        int id;
        int x;
        const char *rest;
    } rows[] = {{9601, 0, "10"}, {9602, 1, "20"}, {9603, 0, "30"}};
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, org_id, type_dk, x, psum_ost, psum_account,"
                            " num_doc, dat_invoice, owner) VALUES (%1, 9911, 1, %2, %3, 0, '%1', '2024-02-01', 'ADMIN')")
                 .arg(r.id)
                 .arg(r.x)
                 .arg(QLatin1String(r.rest)));
    // This binding sets the third record apart: without it variant 8 would be expected to show 30
    // as well.
    exec(QStringLiteral("INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id)"
                        " VALUES (9701, 9001, 9603)"));
    env->session()->Commit();
    const struct
    {
        int variant;
        QVariantList param;
        QStringList rests;
    } cases[] = {
        // variant 5 with the marker 0 and no sign: A and C
        {5, {QVariant::fromValue(TObjectID::fromInt(9911)), 0, 0, 0, 0, 0}, {QStringLiteral("10"), QStringLiteral("30")}},
        // variant 8 on the statement 9001: every marker, without C
        {8, {QVariant::fromValue(TObjectID::fromInt(9911)), 0, 0, 0, QVariant::fromValue(TObjectID::fromInt(9001))},
         {QStringLiteral("10"), QStringLiteral("20")}},
    };
    for (const auto &c : cases) {
        TParamsDBGrid params;
        params.ListType = c.variant;
        params.ListParam = c.param;
        std::unique_ptr<TFormBaseDBGrid> list(
            TFormBaseDBGrid::CreateWithParams(&TFormFinDebt::staticMetaObject, &params, QStringLiteral("DEF")));
        list->ListType = c.variant;
        list->LoadList();
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QStringList shown;
        for (int row = 0; row < list->RowCount(); ++row) {
            list->Dataset()->SetCurrentRow(row);
            shown << QString::number(list->Dataset()->FieldValue(QStringLiteral("PsumOst")).toDouble());
        }
        shown.sort();
        QCOMPARE(shown, c.rests);
    }
}

// Two Februaries, one in a leap year, so a fixed last day of the month would fail one row.
void TestFinDeskForms::aRegisterSpansItsMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("end");
    QTest::newRow("02.2024") << 2024 << QDate(2024, 2, 29);
    QTest::newRow("02.2023") << 2023 << QDate(2023, 2, 28);
}

void TestFinDeskForms::aRegisterSpansItsMonth()
{
    QFETCH(int, year);
    QFETCH(QDate, end);
    TpdFinDocReestr doc(env->session());
    // The document starts in March 2024, so the month and, in the 2023 row, the year have to come
    // from the widgets for the dates to match.
    doc.SetDat(TDateTime::fromDate(QDate(2024, 3, 1)));
    doc.SetDatBegin(TDateTime::fromDate(QDate(2024, 3, 1)));
    TParamsEdit params(&doc, TParamsEdit::mdEdit, env->session());
    std::unique_ptr<TFormBaseDB> made(
        TFormBaseDB::CreateWithParams(&TFormFinDocReestrDlg::staticMetaObject, &params, QStringLiteral("DEF")));
    auto *dlg = qobject_cast<TFormFinDocReestrDlg *>(made.get());
    QVERIFY(dlg);
    dlg->LoadDetails();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QCOMPARE(dlg->cbMonth->currentText(), QStringLiteral("Март"));
    QCOMPARE(dlg->cbMonth->count(), 12);
    dlg->cbMonth->setCurrentIndex(1);
    dlg->edYear->setValue(year);
    saveScreenshot(dlg, QStringLiteral("fin_desk_register_") + QString::number(year));
    QVERIFY(dlg->Validate());
    QVERIFY(dlg->ApplyChanges());
    auto *copy = qobject_cast<TpdFinDocReestr *>(dlg->WorkingCopy());
    QVERIFY(copy);
    QCOMPARE(copy->DatBegin().toDate(), QDate(year, 2, 1));
    QCOMPARE(copy->DatEnd().toDate(), end);
}

void TestFinDeskForms::aVariableGoesInAtTheCaret()
{
    TFormFormulaSum form;
    form.SetFormula(QStringLiteral("+1"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edFormula->setCursorPosition(0);
    const int index = form.cbVariables->findText(QStringLiteral("СумНДС"));
    // findText gives -1 for a missing entry; 0 is refused too, so the variable must not be the
    // first entry.
    QVERIFY(index > 0);
    form.cbVariables->setCurrentIndex(index);
    // setCurrentIndex does not raise activated, which Qt keeps for a choice made by the user, so
    // the test emits it to run the insertion.
    Q_EMIT form.cbVariables->activated(index);
    QCOMPARE(form.Formula(), QStringLiteral("СумНДС+1"));
    QCOMPARE(form.edFormula->cursorPosition(), 6);
    // typing goes on at the caret
    QTest::keyClicks(form.edFormula, QStringLiteral("*2"));
    // The typed text lands between the variable and +1; with the caret at the end the result would
    // be СумНДС+1*2.
    QCOMPARE(form.Formula(), QStringLiteral("СумНДС*2+1"));
}

// The macro supplies main() with the application object. The .moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFinDeskForms)
#include "tst_fin_desk_forms.moc"
