// The expense budget and the calculation types on a real database, driven through their widgets:
// a new budget year copied from the latest one, the year check, the duplicate line, a new
// calculation type that lives only while its dialog is open, and the formula rule of a setting.
#include <finance/desk/windows/fin_budget_forms.h>
#include <finance/desk/windows/finance_desk_windows.h>

#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_small_books.h>

#include <refbooks/refbooks.h>

#include <forms/base/params_edit.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Posts the edited row; the refusal's text, empty when it was posted.
QString postError(TPDListDataset *rows)
{
    // Catches std::exception only, and hands its text back so that a case can look for the refusal
    // it expects and go on working with the same row.
    try {
        rows->Post();
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    }
    return QString();
}

} // namespace

// The editing cases share one course: seed and commit, open a list form, give answerModal a
// handler, then trigger the list's action. The handler works the modal dialog and closes it, so
// trigger() returns only afterwards, and the captured values are compared then. Comparing inside
// the handler would not do, since a failed QCOMPARE returns from the function it stands in, which
// there is the lambda and not the test.
class TestFinBudgetForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFinBudgetForms() : ListFormFixture(QStringLiteral("fin_budget_forms_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aNewBudgetCopiesTheLatestYearUntilCancel();
    void aYearThatFormsNoDateIsRefused();
    void aSecondLineOfTheSameArticleAndCurrencyIsRefused();
    void theYearIsReadTheSameInAnyLocale_data();
    void theYearIsReadTheSameInAnyLocale();
    void aNewCalculationTypeLivesWhileItsDialogIsOpen();
    void aSettingNeedsAFormulaAndTakesItsType();
    void theRevisionTextHasNoMarkers();

private:
    // Opens the list form of the given class under a tree node made for it. The result is null
    // when the window never shows, so callers verify it before use.
    template <class Form>
    std::unique_ptr<Form> open(int num);
    // The three lines of 2024: articles 9801..9803, the first two in USD, the third in EUR.
    void seedBudget2024();
    // The budget lines of a year as the working session sees them.
    int linesOf(int year);
    // Counts calculation types with this id through the working session, so a row it has not
    // committed is counted too.
    int typesWithId(TObjectID id);
    // The form is created from these parameters, so they are kept here to outlive the list that a
    // case holds as a local; cleanup() frees them.
    std::unique_ptr<TParamsDBGrid> params;
};

// Runs before each case and each data row, so every one starts on a fresh environment. When
// makeEnv fails, QVERIFY2 makes Qt Test skip the case instead of running it without a database.
void TestFinBudgetForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFinanceDeskWindows();
    // The three folders hold the named texts of the forms, the reference books and the finance
    // model. They are read from the source tree, so the tests need it at run time.
    for (const char *folder : {"/forms/texts/", "/refbooks/sql/", "/finance/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
}

void TestFinBudgetForms::cleanup()
{
    // The parameters point at a tree node obtained from the environment, so they go before
    // dropEnv().
    params.reset();
    // The locale case changes the process-wide default; without this line its last locale would
    // carry over into the cases that follow.
    QLocale::setDefault(QLocale::system());
    dropEnv();
}

// The class name taken from the meta-object serves as both the name of the node and its form name,
// so one template opens any registered list form. For TFormSmeta the node is called "TFormSmeta"
// and carries the number 12082.
template <class Form>
std::unique_ptr<Form> TestFinBudgetForms::open(int num)
{
    const QString name = QString::fromLatin1(Form::staticMetaObject.className());
    TpdTree *node = env->addNode(env->testFolderId(), name, num, name, QStringLiteral("fin_.bpl"));
    // The node is added first and the tree reloaded after it, before the form is created on that
    // node.
    env->reloadTree();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<Form> list(
        static_cast<Form *>(TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->resize(1000, 420);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestFinBudgetForms::seedBudget2024()
{
    int id = 9801;
    // arg() replaces every occurrence of the lowest marker, so the code fills both places of %2:
    // the first pass gives id 9801, kod '101' and name 'Статья 101'.
    for (const char *kod : {"101", "102", "103"})
        exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                            " VALUES (%1, NULL, 0, '%2', 'Статья %2', -1, 'ADMIN')")
                 .arg(id++)
                 .arg(QLatin1String(kod)));
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name) VALUES (9901, 'USD', 'Доллар')"));
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name) VALUES (9902, 'EUR', 'Евро')"));
    // The markers run in the order line id, article, currency, year and the four sums, and the
    // arg() chains below must keep to it.
    const char Line[] = "INSERT INTO fin_smeta (smetal_id, owner, fin_article_id, currency_id, years, p_sum1, p_sum2,"
                        " p_sum3, p_sum4) VALUES (%1, 'ADMIN', %2, %3, %4, %5, %6, %7, %8)";
    // an older year that must not be copied
    exec(QString::fromLatin1(Line).arg(9700).arg(9801).arg(9901).arg(2023).arg(1).arg(1).arg(1).arg(1));
    exec(QString::fromLatin1(Line).arg(9701).arg(9801).arg(9901).arg(2024).arg(100).arg(200).arg(300).arg(400));
    // arg() writes a double with a decimal point whatever the default locale is, so 10.5 stays
    // valid SQL.
    exec(QString::fromLatin1(Line).arg(9702).arg(9802).arg(9901).arg(2024).arg(10.5).arg(0).arg(0).arg(0));
    exec(QString::fromLatin1(Line).arg(9703).arg(9803).arg(9902).arg(2024).arg(0).arg(0).arg(0).arg(7.25));
    // Committed, so that a rollback made by a cancelled dialog takes away the dialog's own rows
    // and leaves these.
    env->session()->Commit();
}

// Reads through the working session, so copies that an open dialog has stored but not committed
// are included. Comparing this count with plain() tells stored rows from committed ones.
int TestFinBudgetForms::linesOf(int year)
{
    std::unique_ptr<TpdFinSmetaList> lines(TpdFinSmetaList::CreateByYear(env->session(), year));
    return lines->Count();
}

int TestFinBudgetForms::typesWithId(TObjectID id)
{
    std::unique_ptr<TPDList> types(TPDList::CreateWhere(env->session(), QStringLiteral("type_calc_id = ") + IDToStr(id),
                                                        &TpdFinTypeCalc::staticMetaObject, &TPDList::staticMetaObject));
    return types->Count();
}

// The dialog stores its copies as soon as it opens, inside the open transaction, and Cancel has to
// take them out again. The case therefore counts the lines of 2025 twice, with the dialog open and
// after it has closed.
void TestFinBudgetForms::aNewBudgetCopiesTheLatestYearUntilCancel()
{
    seedBudget2024();
    auto list = open<TFormSmeta>(12082);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Смета раходов"));
    saveScreenshot(list.get(), QStringLiteral("fin_budget_list"));
    // The start values of -1 cannot come from a real count, so a handler that never met the dialog
    // fails the comparisons below.
    int shownRows = -1, storedWhileOpen = -1;
    QString year, title;
    double yearSumOfFirst = -1;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormSmetaDlg *>(w);
        // A modal window of another class is closed at once; otherwise trigger() would wait for it
        // forever.
        if (!dlg) {
            w->close();
            return;
        }
        QApplication::setActiveWindow(dlg);
        title = dlg->windowTitle();
        year = dlg->edmYear->text();
        shownRows = dlg->Dataset()->rowCount();
        storedWhileOpen = linesOf(2025);
        // Rows are found by article and not by position, so the order of the list does not matter.
        // Article 9801 has a single line in the copy.
        for (int i = 0; i < dlg->List()->Count(); ++i)
            if (auto *line = qobject_cast<TpdFinSmeta *>(dlg->List()->Item(i)); line->FinArticleId() == TObjectID::fromInt(9801))
                yearSumOfFirst = line->PSumYear();
        saveScreenshot(dlg, QStringLiteral("fin_budget_dialog"));
        dlg->btnCancel()->click();
    });
    list->miAddSmeta()->trigger();
    QVERIFY2(title.contains(QStringLiteral("Смета расходов")), qPrintable(title));
    // The latest stored year is 2024, so the new budget is for 2024 + 1 = 2025.
    QCOMPARE(year, QStringLiteral("2025"));
    // Three rows and not four: the line of 2023 stays behind.
    QCOMPARE(shownRows, 3);
    QCOMPARE(storedWhileOpen, 3);
    // 100 + 200 + 300 + 400
    QCOMPARE(yearSumOfFirst, 1000.0);
    // Cancel rolled the copies back
    QCOMPARE(linesOf(2025), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_smeta where years = 2025")).toInt(), 0);
    // The four seeded lines are left, three of 2024 and one of 2023, so the cancel removed nothing
    // but the copies.
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_smeta")).toInt(), 4);
}

// An invalid year typed into an open budget must give a message and leave both the rows and the
// year in force as they were.
void TestFinBudgetForms::aYearThatFormsNoDateIsRefused()
{
    seedBudget2024();
    auto list = open<TFormSmeta>(12082);
    QVERIFY(list);
    // Makes a line of 2024 the current row, since the edit action opens the budget of the selected
    // one.
    QVERIFY(list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(9701))));
    int rowsAfter = -1, yearAfter = -1;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormSmetaDlg *>(w);
        if (!dlg) {
            w->close();
            return;
        }
        // Qt gives keyboard focus only inside the active window, so the dialog is activated before
        // setFocus() and the typed keys.
        QApplication::setActiveWindow(dlg);
        dlg->edmYear->setFocus();
        dlg->edmYear->selectAll();
        QTest::keyClicks(dlg->edmYear, QStringLiteral("20x4"));
        // Return finishes the entry and sets off the year check; the state is read right after it,
        // while the dialog is still open.
        QTest::keyClick(dlg->edmYear, Qt::Key_Return);
        rowsAfter = dlg->Dataset()->rowCount();
        yearAfter = dlg->Year();
        dlg->btnCancel()->click();
    });
    list->miEditSmeta()->trigger();
    QVERIFY2(env->messages().contains(QStringLiteral("Неправильно заполнен год")), qPrintable(env->messages().join(u'|')));
    QCOMPARE(rowsAfter, 3);
    QCOMPARE(yearAfter, 2024);
}

// One article may have one line per currency within a year. The case breaks that rule, then mends
// the same unposted row by changing its currency alone and posts it again.
void TestFinBudgetForms::aSecondLineOfTheSameArticleAndCurrencyIsRefused()
{
    seedBudget2024();
    auto list = open<TFormSmeta>(12082);
    QVERIFY(list);
    QStringList shownAfterFirst;
    int rowsAfterTwin = -1;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormSmetaDlg *>(w);
        if (!dlg) {
            w->close();
            return;
        }
        QApplication::setActiveWindow(dlg);
        // the copy of 2025 holds article 101 in USD already
        TPDListDataset *rows = dlg->Dataset();
        rows->Append();
        rows->SetFieldValue(QStringLiteral("FinArticleKod"), QStringLiteral("101"));
        rows->SetFieldValue(QStringLiteral("CurrencyKod"), QStringLiteral("USD"));
        rows->SetFieldValue(QStringLiteral("PSum1"), 5.0);
        // The refusal may arrive as an exception or as a message of the environment, so both are
        // collected and either one satisfies the check.
        shownAfterFirst << postError(rows);
        shownAfterFirst << env->messages();
        rowsAfterTwin = linesOf(2025);
        // the same article in EUR is another line
        rows->SetFieldValue(QStringLiteral("CurrencyKod"), QStringLiteral("EUR"));
        rows->Post();
        dlg->btnOk()->click();
    });
    list->miAddSmeta()->trigger();
    QVERIFY2(shownAfterFirst.contains(QStringLiteral("Такая запись уже существует.")),
             qPrintable(shownAfterFirst.join(u'|')));
    // the refused line was not stored: the three copies only
    QCOMPARE(rowsAfterTwin, 3);
    // OK committed the three copies and the EUR line of article 101
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_smeta where years = 2025")).toInt(), 4);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_smeta where years = 2025 and fin_article_id = 9801"
                                  " and currency_id = 9901")).toInt(), 1);
    // The 5.0 was entered before the refusal, so finding it here shows that the row kept its
    // values until the second Post().
    QCOMPARE(plain(QStringLiteral("select p_sum1 from fin_smeta where years = 2025 and fin_article_id = 9801"
                                  " and currency_id = 9902")).toDouble(), 5.0);
}

void TestFinBudgetForms::theYearIsReadTheSameInAnyLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Three locales by three texts give nine rows. "24" is a proper number and is still refused,
    // so being numeric is not enough for a year.
    for (const char *locale : {"ru_RU", "en_US", "de_DE"}) {
        QTest::addRow("%s 2024", locale) << QString::fromLatin1(locale) << QStringLiteral("2024") << true;
        QTest::addRow("%s 20x4", locale) << QString::fromLatin1(locale) << QStringLiteral("20x4") << false;
        QTest::addRow("%s 24", locale) << QString::fromLatin1(locale) << QStringLiteral("24") << false;
    }
}

void TestFinBudgetForms::theYearIsReadTheSameInAnyLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // Set as the process default because number and date conversions in Qt may depend on it; the
    // validity must come out the same under each locale.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TFormSmetaDlg::IsValidYearText(text), valid);
}

// The new type is stored when its dialog opens, which gives it an id at once, and Cancel removes
// it. The id is captured inside the handler because no row is left to read it from afterwards.
void TestFinBudgetForms::aNewCalculationTypeLivesWhileItsDialogIsOpen()
{
    auto list = open<TFormTypeCalc>(12019);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("fin_type_calc_list"));
    TObjectID id;
    int storedWhileOpen = -1;
    QString title;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormTypeCalcDlg *>(w);
        if (!dlg) {
            w->close();
            return;
        }
        QApplication::setActiveWindow(dlg);
        title = dlg->windowTitle();
        id = dlg->TypeCalc()->GetID();
        storedWhileOpen = typesWithId(id);
        QTest::keyClicks(dlg->edName, QStringLiteral("Supplier payment"));
        saveScreenshot(dlg, QStringLiteral("fin_type_calc_dialog"));
        dlg->btnCancel()->click();
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY2(title.contains(QStringLiteral("Типы финансовых расчётов (учетная операция)")), qPrintable(title));
    // A null id would mean that the handler never reached the dialog, and the zero count below
    // would then prove nothing.
    QVERIFY(!id.isNull());
    QCOMPARE(storedWhileOpen, 1);
    QCOMPARE(typesWithId(id), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_type_calc")).toInt(), 0);
}

// A setting without a formula must be refused and stay in editing, so that the user can complete
// it. The case then adds the formula, posts the same row and saves it together with a changed
// short name.
void TestFinBudgetForms::aSettingNeedsAFormulaAndTakesItsType()
{
    exec(QStringLiteral("INSERT INTO fin_type_calc (type_calc_id, name, short_name, kod, info, owner)"
                        " VALUES (9601, 'Продажа', 'ПР', 3, '', 'ADMIN')"));
    env->session()->Commit();
    auto list = open<TFormTypeCalc>(12019);
    QVERIFY(list);
    QVERIFY(list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(9601))));
    QStringList afterEmpty;
    bool stillEditing = false;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormTypeCalcDlg *>(w);
        if (!dlg) {
            w->close();
            return;
        }
        QApplication::setActiveWindow(dlg);
        TPDListDataset *rows = dlg->Dataset();
        rows->Append();
        // Only the sign is filled in, which leaves the missing formula as the reason for the
        // refusal.
        rows->SetFieldValue(QStringLiteral("Sign"), QStringLiteral("+"));
        afterEmpty << postError(rows);
        afterEmpty << env->messages();
        stillEditing = rows->State() != TPDListDataset::dsBrowse;
        rows->SetFieldValue(QStringLiteral("FormulaOb"), QStringLiteral("Сум"));
        rows->Post();
        // Changing a field of the type itself shows that OK saves the type along with its
        // settings: "ПР" becomes "PRD".
        dlg->edShortName->setFocus();
        dlg->edShortName->selectAll();
        QTest::keyClicks(dlg->edShortName, QStringLiteral("PRD"));
        dlg->btnOk()->click();
    });
    list->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY2(afterEmpty.contains(QStringLiteral("Задайте формулу!")), qPrintable(afterEmpty.join(u'|')));
    QVERIFY(stillEditing);
    // the setting took the type's id, so it is found under it
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_balance_setting where type_calc_id = 9601")).toInt(), 1);
    // the formula is stored with the column names: "Сум" is the sum column
    QCOMPARE(plain(QStringLiteral("select formula_ob from fin_balance_setting where type_calc_id = 9601")).toString(),
             QStringLiteral("psum"));
    QCOMPARE(plain(QStringLiteral("select short_name from fin_type_calc where type_calc_id = 9601")).toString(),
             QStringLiteral("PRD"));
}

// The text must show the bare revision number. A raw version-control keyword such as "$Revision:
// 1.0 $" would pass the first check and fail the other two.
void TestFinBudgetForms::theRevisionTextHasNoMarkers()
{
    const QString text = TFormTypeCalcDlg::RevisionText();
    QVERIFY2(text.contains(QStringLiteral("1.0")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1Char('$')), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("revision:"), Qt::CaseInsensitive), qPrintable(text));
}

// Supplies main() with the application object that widgets need. The .moc include after it brings
// in the meta-object code, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_MAIN(TestFinBudgetForms)
#include "tst_fin_budget_forms.moc"
