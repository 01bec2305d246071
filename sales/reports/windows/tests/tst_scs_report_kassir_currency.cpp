// The currency settings of cashier reports on a real database, driven through the grid: the six
// choosers write their ids, Backspace clears a sub-division only while the row is edited, and a
// missing sub-division book is reported with the row unchanged (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_report_kassir_currency_form.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Checks that edits made through the grid of TFormReportKassirCurrency reach the
// scs_report_kassir_currency table, working on the single row 9731 inserted here. Before a case,
// init() builds the environment, commits these rows and replaces the info and book-chooser
// handlers, so that a chooser is answered from code and leaves its number in asked. The case then
// opens the form with openForm(), acts through click() or the keyboard, and compares the columns
// that stored() reads back. Afterwards cleanup() puts the info handler back and drops the
// environment.
const char *const CurrencyRows[] = {
    "INSERT INTO fin_balance_article (balance_article_id, name, short_name, kod) VALUES (9701, 'Касса', '50', '50')",
    "INSERT INTO fin_balance_article (balance_article_id, name, short_name, kod) VALUES (9702, 'Расчёты', '62', '62')",
    "INSERT INTO pdr (pdr_id, name, num) VALUES (9711, 'Касса вокзала', 1)",
    "INSERT INTO pdr (pdr_id, name, num) VALUES (9712, 'Бухгалтерия', 2)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9721, 'CASHIN', 'Приход наличных')",
    "INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, pdr_sr_id, pdr_ob_id, type_report, owner) "
    "VALUES (9731, 9881, 9711, 9711, 0, 'ADMIN')",
};

} // namespace

// QObject has to stay the first base, because moc requires it when a class has several.
class TestScsReportKassirCurrency : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportKassirCurrency() : ListFormFixture(QStringLiteral("scs_report_kassir_currency")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theChoosersWriteTheirIds();
    void backspaceClearsASubDivisionOnlyWhileEditing();
    void aMissingSubDivisionBookLeavesTheRow();

private:
    std::unique_ptr<TFormReportKassirCurrency> openForm();
    void click(TFormReportKassirCurrency *form, const char *field);
    QString stored(const char *column);

    TpdTree *node = nullptr;
    // Kept as a member because the form is created with the bare pointer: the form is a local of
    // its case and is gone before cleanup() resets this.
    std::unique_ptr<TParamsDBGrid> params;
    // Node numbers in the order the choosers asked for them, repeats included.
    QList<int> asked;
    QStringList infos;
    TShowInfoHandler oldInfo;
};

void TestScsReportKassirCurrency::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    for (const char *row : CurrencyRows)
        exec(QString::fromUtf8(row));
    node = env->addNode(env->testFolderId(), QStringLiteral("Валюты для отчёта кассира"), 1106,
                        QStringLiteral("TFormReportKassirCurrency"), QStringLiteral("scs_sp_.bpl"));
    session()->Commit();
    env->reloadTree();
    // Messages of the set-up are dropped, so that an empty list at the end of a case speaks for
    // its own steps.
    env->clearMessages();
    asked.clear();
    infos.clear();
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    // every chooser answers the second row of its book
    SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        // Recorded before the switch, so the count below includes the current request: the first
        // 12002 counts 1 and gets 9701, the second counts 2 and gets 9702. Different answers show
        // whether the two balance columns are mixed up.
        asked << choice.NodeNum;
        switch (choice.NodeNum) {
        case 6009: value = QVariant::fromValue(TObjectID::fromInt(9882)); break;
        case 12002: value = QVariant::fromValue(TObjectID::fromInt(asked.count(12002) == 1 ? 9701 : 9702)); break;
        // This book answers with a pair of id and name, while the others answer with a bare id.
        case 6002: value = QVariantList {QVariant::fromValue(TObjectID::fromInt(9712)), QStringLiteral("Бухгалтерия")}; break;
        case 6032: value = QVariant::fromValue(TObjectID::fromInt(9721)); break;
        default: return false;
        }
        return true;
    });
}

void TestScsReportKassirCurrency::cleanup()
{
    SetShowInfoHandler(oldInfo);
    SetSelectFromNsiHandler({});
    params.reset();
    node = nullptr;
    dropEnv();
}

// Builds the form from its meta-object with the tree node in params, and returns null when the
// window is never exposed, so callers verify the pointer first.
std::unique_ptr<TFormReportKassirCurrency> TestScsReportKassirCurrency::openForm()
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormReportKassirCurrency> form(static_cast<TFormReportKassirCurrency *>(
        TFormBaseDBGrid::CreateWithParams(&TFormReportKassirCurrency::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    form->resize(1000, 300);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// Makes the field's cell current in row 0 and emits the grid's button signal directly, so no cell
// button has to be found on screen. A missing column fails the case, but QVERIFY2 returns only
// from this helper and the caller goes on.
void TestScsReportKassirCurrency::click(TFormReportKassirCurrency *form, const char *field)
{
    DataGrid *grid = form->DBGrid();
    const int column = grid->columnByName(QLatin1String(field));
    QVERIFY2(column >= 0, field);
    grid->setCurrentSourceRow(0, column);
    Q_EMIT grid->buttonClicked(column, 0, 0);
}

// Null reads as "0", so a cleared id compares as "0". The column name is pasted into the query
// text, so it has to be a plain column name.
QString TestScsReportKassirCurrency::stored(const char *column)
{
    return plain(QStringLiteral("select coalesce(%1, 0) from scs_report_kassir_currency where scs_report_kassir_currency_id = 9731")
                     .arg(QLatin1String(column)))
        .toString();
}

void TestScsReportKassirCurrency::theChoosersWriteTheirIds()
{
    // Choosing a sub-division needs a node numbered 6002 in the tree; init() adds none, so it is
    // added and the tree reloaded before the form opens.
    env->addNode(env->testFolderId(), QStringLiteral("Подразделения"), 6002, QStringLiteral("TFormPdr"), QStringLiteral("sprstd_.bpl"));
    session()->Commit();
    env->reloadTree();
    auto form = openForm();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Валюты для отчёта кассира"));
    QCOMPARE(form->RowCount(), 1);
    // the kind of report, the owner and the change time are hidden
    for (const char *field : {"TypeReport", "Owner", "ChangeTime"})
        QVERIFY2(!form->DBGrid()->column(form->DBGrid()->columnByName(QLatin1String(field))).visible, field);
    for (const char *field : {"Currency.Kod", "Balance.Kod", "BalanceOb.Kod", "PdrSr.Name", "PdrOb.Name", "FlowProcessName"})
        click(form.get(), field);
    // Six clicks, six requests in click order: both balance columns share book 12002 and both
    // sub-division columns share 6002.
    QCOMPARE(asked, (QList<int> {6009, 12002, 12002, 6002, 6002, 6032}));
    saveScreenshot(form.get(), QStringLiteral("scs_report_kassir_currency"));
    ListFormFixture::leaveRow(form.get());
    form->Dataset()->Post();
    session()->Commit();
    QCOMPARE(stored("currency_id"), QStringLiteral("9882"));
    QCOMPARE(stored("balance_article_id"), QStringLiteral("9701"));
    QCOMPARE(stored("balance_article_ob_id"), QStringLiteral("9702"));
    QCOMPARE(stored("pdr_sr_id"), QStringLiteral("9712"));
    QCOMPARE(stored("pdr_ob_id"), QStringLiteral("9712"));
    // The shown name has to follow the new id: the row started with 9711, whose name is different.
    QCOMPARE(form->Dataset()->Value(0, form->Dataset()->FieldIndex(QStringLiteral("PdrSr.Name"))).toString(),
             QStringLiteral("Бухгалтерия"));
    QCOMPARE(stored("flow_process_in_id"), QStringLiteral("9721"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
}

// Both sub-divisions start as 9711, so clearing the wrong column, or both, would show in the last
// two comparisons.
void TestScsReportKassirCurrency::backspaceClearsASubDivisionOnlyWhileEditing()
{
    auto form = openForm();
    QVERIFY(form);
    DataGrid *grid = form->DBGrid();
    const int pdrSr = grid->columnByName(QStringLiteral("PdrSr.Name"));
    grid->setCurrentSourceRow(0, pdrSr);
    // The key goes to the inner view, which needs the focus, with the PdrSr.Name cell already
    // current.
    grid->view()->setFocus();
    // outside editing Backspace keeps the stored sub-division
    QTest::keyClick(grid->view(), Qt::Key_Backspace);
    // Browse state shows that the key did not start an edit either, so there is nothing pending to
    // post.
    QVERIFY(form->Dataset()->State() == TPDListDataset::dsBrowse);
    QCOMPARE(stored("pdr_sr_id"), QStringLiteral("9711"));
    // in editing it clears it, and only it
    form->Dataset()->Edit();
    QTest::keyClick(grid->view(), Qt::Key_Backspace);
    form->Dataset()->Post();
    session()->Commit();
    QCOMPARE(stored("pdr_sr_id"), QStringLiteral("0"));
    QCOMPARE(stored("pdr_ob_id"), QStringLiteral("9711"));
}

// Relies on init() adding no node 6002: the click must end in the message before the chooser
// handler is reached.
void TestScsReportKassirCurrency::aMissingSubDivisionBookLeavesTheRow()
{
    auto form = openForm();
    QVERIFY(form);
    click(form.get(), "PdrSr.Name");
    QCOMPARE(infos, (QStringList {QStringLiteral("Не могу найти справочник подразделений - 6002")}));
    QVERIFY(!asked.contains(6002));
    // The row must not be left in editing after the refusal.
    QVERIFY(form->Dataset()->State() == TPDListDataset::dsBrowse);
    QCOMPARE(stored("pdr_sr_id"), QStringLiteral("9711"));
}

QTEST_MAIN(TestScsReportKassirCurrency)
#include "tst_scs_report_kassir_currency.moc"
