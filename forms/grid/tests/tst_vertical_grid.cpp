// The vertical grid: category and editor rows, styles, row editors and buttons, binding to
// a record, exports.
#include "grid_test_support.h"

#include <forms/grid/calc_editor.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>
#include <forms/grid/lookup_editor.h>
#include <forms/grid/vertical_grid.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

namespace {

// A grid with two categories and seven editor rows, all of the latter under the second category.
// The integers are the handles the grid returned, and the tests use them to address rows.
struct Rows
{
    VerticalGrid grid;
    // -1 means not added yet; the constructor fills in all nine.
    int description = -1, main = -1, name = -1, sum = -1, date = -1, flag = -1, kind = -1, book = -1, file = -1;

    Rows()
    {
        description = grid.addCategory(QStringLiteral("Описание"));
        grid.setCategoryCentered(description, true);
        grid.setRowExpanded(description, false);
        main = grid.addCategory(QStringLiteral("Выберите значения фильтров"));
        // The first name is the one rowByName() looks up, the second the model field the row is
        // bound to. Rows added with one name have no field and keep their own value.
        name = grid.addRow(QStringLiteral("1. Наименование"), spec(GridColumnKind::Text), main, QStringLiteral("NAME"),
                           QStringLiteral("NAME"));
        GridEditorSpec money = spec(GridColumnKind::Currency);
        // Fixes the shown text, not the value: 1234.5 reads as 1234.50.
        money.decimals = 2;
        sum = grid.addRow(QStringLiteral("2. Сумма"), money, main, QStringLiteral("SUMMA"), QStringLiteral("SUMMA"));
        date = grid.addRow(QStringLiteral("3. Дата*"), spec(GridColumnKind::Date), main, QStringLiteral("DATE_DOC"));
        flag = grid.addRow(QStringLiteral("4. Признак"), spec(GridColumnKind::Check), main, QStringLiteral("FLAG"));
        GridEditorSpec pick = spec(GridColumnKind::PickList);
        pick.items = {QStringLiteral("Прямой"), QStringLiteral("Обратный")};
        kind = grid.addRow(QStringLiteral("5. Вид"), pick, main, QStringLiteral("KIND"));
        GridEditorSpec lookup = spec(GridColumnKind::Lookup);
        // The lookup hook receives this number in its request and decides by it whether the row is
        // its concern.
        lookup.lookupBook = 1010;
        book = grid.addRow(QStringLiteral("6. Валюта"), lookup, main, QStringLiteral("CURRENCY"));
        file = grid.addRow(QStringLiteral("7. Файл"), spec(GridColumnKind::Button), main, QStringLiteral("FILE"));
        grid.resize(420, 300);
    }

    // A default spec with just the editor kind set; callers fill in decimals, items or book where
    // the kind needs them.
    static GridEditorSpec spec(GridColumnKind kind)
    {
        GridEditorSpec s;
        s.kind = kind;
        return s;
    }

    // Gives the index of the row's value cell by focusing the row and reading the view's current
    // index. Each call therefore moves the focus.
    QModelIndex valueIndex(int row)
    {
        grid.setFocusedRow(row);
        return grid.view()->currentIndex();
    }
};

} // namespace

// Each slot starts from a new set of rows, so values, styles and sizes do not carry over.
class TestVerticalGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoriesRowsAndStyles();
    void rowEditorsAndButtons();
    void boundToARecord();
    void exports();
    void registeredEditorsAndRowSizes();
};

// Covers what the grid answers about its rows and the data roles its model gives the view.
void TestVerticalGrid::categoriesRowsAndStyles()
{
    Rows r;
    VerticalGrid &g = r.grid;
    // Two categories and seven rows: categories count as rows too.
    QCOMPARE(g.rowCount(), 9);
    QVERIFY(g.isCategory(r.main) && !g.isCategory(r.name));
    QCOMPARE(g.parentCategory(r.sum), r.main);
    // The row was added as SUMMA, so names are matched without regard to case.
    QCOMPARE(g.rowByName(QStringLiteral("summa")), r.sum);
    g.setRowValue(r.name, QStringLiteral("Рейс"));
    g.setRowValue(r.sum, 1234.5);
    g.setRowValue(r.date, QDate(2024, 1, 2));
    g.setRowValue(r.flag, 1);
    g.setRowValue(r.kind, QStringLiteral("Обратный"));
    // The third argument is the text to show for a key: the value stays 978 while the cell reads
    // as the currency name.
    g.setRowValue(r.book, 978, QStringLiteral("Евро"));
    QCOMPARE(g.rowText(r.sum), QStringLiteral("1234.50"));
    QCOMPARE(g.rowText(r.date), QStringLiteral("02.01.2024"));
    QCOMPARE(g.rowText(r.book), QStringLiteral("Евро"));
    QCOMPARE(g.rowValue(r.book).toInt(), 978);
    g.setRowStyle(r.date, VerticalGridRowStyle::Error);
    QCOMPARE(r.valueIndex(r.date).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // A row without a style gives no colour at all, which leaves the view's own text colour in
    // use.
    QVERIFY(!r.valueIndex(r.name).data(Qt::ForegroundRole).isValid());
    g.setRowStyle(r.name, VerticalGridRowStyle::ReadOnly);
    QCOMPARE(r.valueIndex(r.name).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xE1));
    // An index without a parent addresses the top level, where the categories are; their handles
    // serve as positions there.
    const QModelIndex category = g.view()->model()->index(r.main, 0);
    QVERIFY(category.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(g.view()->model()->index(r.description, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // The value 1 of a check row is given to the view as a check state.
    QCOMPARE(r.valueIndex(r.flag).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The fixture closed this category; the next check shows that a category is open unless told
    // otherwise.
    QVERIFY(!g.isRowExpanded(r.description));
    QVERIFY(g.isRowExpanded(r.main));
    g.setRowExpanded(r.main, false);
    QVERIFY(!g.isRowExpanded(r.main));
    g.setRowExpanded(r.main, true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridTest::saveScreenshot(&g, QStringLiteral("vertical_grid"));
}

// Opens the editors as a user would and checks that the value reaches the row. The grid has to be
// visible first, because keys go to the widget that has the focus.
void TestVerticalGrid::rowEditorsAndButtons()
{
    Rows r;
    VerticalGrid &g = r.grid;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy changed(&g, &VerticalGrid::valueChanged);
    g.editRow(r.name);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    line->setText(QStringLiteral("Минск — Москва"));
    QTest::keyClick(line, Qt::Key_Return);
    // The commit after Return may come through the event loop, hence the repeated check.
    QTRY_COMPARE(g.rowValue(r.name).toString(), QStringLiteral("Минск — Москва"));
    // The signal's first argument is the handle of the changed row.
    QCOMPARE(changed.last().at(0).toInt(), r.name);

    g.editRow(r.flag);
    auto *check = g.view()->findChild<QCheckBox *>();
    QVERIFY(check);
    // Ticking the box changes the editor; the Return that follows closes the edit and stores 1 in
    // the row.
    check->setChecked(true);
    QTest::keyClick(check, Qt::Key_Return);
    QTRY_COMPARE(g.rowValue(r.flag), QVariant(1));

    g.editRow(r.kind);
    auto *combo = g.view()->findChild<QComboBox *>();
    QVERIFY(combo);
    // Exactly the two items of the spec, with no blank entry added.
    QCOMPARE(combo->count(), 2);

    // Enter on a button row presses its first button
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QSignalSpy buttons(&g, &VerticalGrid::buttonClicked);
    g.setFocusedRow(r.file);
    // The view itself must have the focus, so that Return is taken as a press on the row's button
    // and not as input to an editor.
    g.view()->setFocus();
    QTest::keyClick(g.view(), Qt::Key_Return);
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.first().at(0).toInt(), r.file);
    // The second argument is the button's index in the row, counted from 0.
    QCOMPARE(buttons.first().at(1).toInt(), 0);

    // a reference-book row asks the lookup hook and keeps the id with the name shown
    g.setLookupHook([](const GridLookupRequest &request, QVariantList &result) {
        // False means that the hook did not choose anything for this request.
        if (request.editor.lookupBook != 1010)
            return false;
        // The result holds the key first and the text to show second.
        result = {840, QStringLiteral("Доллар США")};
        return true;
    });
    g.editRow(r.book);
    auto *be = g.view()->findChild<GridButtonEdit *>();
    QVERIFY(be);
    // The hook runs within the click, so the value can be checked at once, without waiting.
    be->click(0);
    QCOMPARE(g.rowValue(r.book).toInt(), 840);
    QCOMPARE(g.rowText(r.book), QStringLiteral("Доллар США"));
    // The editor is still open and must show the chosen name, not the key 840.
    QCOMPARE(be->text(), QStringLiteral("Доллар США"));

    g.setReadOnly(true);
    // Read-only works through the item flags: without this one the view opens no editor for the
    // cell.
    QVERIFY(!(r.valueIndex(r.name).flags() & Qt::ItemIsEditable));
}

// Binds the rows to one record of a table and checks both directions: a row writes to the model,
// and a model change shows in the row.
void TestVerticalGrid::boundToARecord()
{
    // Created before the grid and so destroyed after it, since the grid gets a bare pointer. Its
    // fields match the two rows that were added with a field name.
    std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(
        nullptr, {QStringLiteral("NAME"), QStringLiteral("SUMMA")},
        {{QStringLiteral("Первый"), 10.0}, {QStringLiteral("Второй"), 20.5}}));
    Rows r;
    VerticalGrid &g = r.grid;
    g.setModel(model.get());
    // Records count from 0, so this is the second one. The field value 20.5 is shown with the
    // row's two decimals.
    g.setCurrentRecord(1);
    QCOMPARE(g.rowText(r.name), QStringLiteral("Второй"));
    QCOMPARE(g.rowText(r.sum), QStringLiteral("20.50"));
    g.setRowValue(r.sum, 99.0);
    // The write goes to the current record: row 1, field SUMMA.
    QCOMPARE(model->index(1, 1).data().toDouble(), 99.0);
    model->setData(model->index(1, 0), QStringLiteral("Изменён"));
    // The grid follows a change made directly in the model, with no reload call.
    QCOMPARE(g.rowText(r.name), QStringLiteral("Изменён"));
    g.setCurrentRecord(0);
    QCOMPARE(g.rowText(r.name), QStringLiteral("Первый"));
    // rows without a field keep their own value
    g.setRowValue(r.kind, QStringLiteral("Прямой"));
    // This row has no field, so its value stays in the grid even while a model is set.
    QCOMPARE(g.rowValue(r.kind).toString(), QStringLiteral("Прямой"));
}

// Checks the markup of the text formats, and the workbook by reading its cells back.
void TestVerticalGrid::exports()
{
    Rows r;
    VerticalGrid &g = r.grid;
    g.setRowValue(r.name, QStringLiteral("Рейс 101"));
    g.setRowValue(r.sum, 15.25);
    // Gives the HTML a coloured row, so the style can be looked for in the output.
    g.setRowStyle(r.date, VerticalGridRowStyle::Error);
    QTemporaryDir dir;
    const QString html = GridExport::toHtml(g.exportTable());
    // A category fills both the caption and the value column.
    QVERIFY(html.contains(QStringLiteral("<tr class=\"category\"><td colspan=\"2\"")));
    QVERIFY(html.contains(QStringLiteral(">1. Наименование</td><td>Рейс 101</td>")));
    QVERIFY(html.contains(QStringLiteral("color:#ff0000")));
    QVERIFY(g.exportToFile(dir.filePath(QStringLiteral("v.html")), GridExportFormat::Html));
    QVERIFY(g.exportToFile(dir.filePath(QStringLiteral("v.xml")), GridExportFormat::Xml));
    QString error;
    const QString xlsx = dir.filePath(QStringLiteral("v.xlsx"));
    QVERIFY2(g.exportToFile(xlsx, GridExportFormat::Xlsx, &error), qPrintable(error));
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(xlsx);
    // There is no header row: sheet row 1 is the first category, row 2 the second, and the editor
    // rows start at 3. Columns count from 0.
    QCOMPARE(cells.value(1).value(0), QStringLiteral("Описание"));
    QCOMPARE(cells.value(3).value(0), QStringLiteral("1. Наименование"));
    QCOMPARE(cells.value(3).value(1), QStringLiteral("Рейс 101"));
    // Compared as a number, so the check does not depend on how many decimals were written.
    QCOMPARE(cells.value(4).value(1).toDouble(), 15.25);
    const QString xml = GridExport::toXml(g.exportTable());
    QVERIFY(xml.contains(QStringLiteral("<row kind=\"category\">")));
}

// Covers editors chosen by registered name, with a key list and a calculator, and then the row and
// column sizes.
void TestVerticalGrid::registeredEditorsAndRowSizes()
{
    // Declared before the grid, because the registered editor holds a bare pointer to this table.
    std::unique_ptr<QStandardItemModel> currencies(GridTest::makeModel(
        nullptr, {QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NAME")},
        {{933, QStringLiteral("BYN"), QStringLiteral("Белорусский рубль")},
         {978, QStringLiteral("EUR"), QStringLiteral("Евро")},
         {840, QStringLiteral("USD"), QStringLiteral("Доллар США")}}));
    Rows r;
    VerticalGrid &g = r.grid;
    g.editorRegistry().add(QStringLiteral("Currencies"),
                           std::make_shared<GridLookupListEditor>(currencies.get(), QStringLiteral("ID"),
                                                                  QStringList{QStringLiteral("CODE"), QStringLiteral("NAME")}));
    GridEditorSpec currency;
    // The spec names its editor by the registered name and leaves the built-in kind at its
    // default.
    currency.editorKind = QStringLiteral("Currencies");
    const int cur = g.addRow(QStringLiteral("8. Валюта счёта"), currency, r.main, QStringLiteral("CUR_ID"));
    GridEditorSpec calc;
    calc.kind = GridColumnKind::Currency;
    // This editor is used without being registered here, and the currency kind is kept with it.
    calc.editorKind = QLatin1String(GridEditorRegistry::CalculatorName);
    const int amount = g.addRow(QStringLiteral("9. Сумма сбора"), calc, r.main, QStringLiteral("FEE"));
    g.setRowValue(cur, 978);
    // The text comes from the currency table: key 978 is found in ID and shown by the first listed
    // field, CODE.
    QCOMPARE(g.rowText(cur), QStringLiteral("EUR"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    // the row's editor comes from the grid's registry and picks a key by typing and Enter
    g.editRow(cur);
    auto *lookup = g.view()->findChild<GridLookupListEdit *>();
    QVERIFY(lookup);
    // Typing opens the list and finds USD from lower-case letters.
    GridTest::typeText(lookup->lineEdit(), QStringLiteral("us"));
    QVERIFY(lookup->isPopupShown());
    // Enter goes to the list, which takes the found line and stores its ID, 840, in the row.
    QTest::keyClick(lookup->list(), Qt::Key_Enter);
    QCOMPARE(g.rowValue(cur).toInt(), 840);
    QCOMPARE(g.rowText(cur), QStringLiteral("USD"));
    // Exports carry the shown code, not the key.
    QCOMPARE(GridExport::toText(g.exportTable()).contains(QStringLiteral("8. Валюта счёта\tUSD")), true);

    g.setRowValue(amount, 12.5);
    g.editRow(amount);
    auto *calcEdit = g.view()->findChild<GridCalcEdit *>();
    QVERIFY(calcEdit);
    // The first button opens the calculator, which starts from the row's value: 12.5 * 4 = 50.
    calcEdit->click(0);
    for (const QString &k : {QStringLiteral("*"), QStringLiteral("4"), QStringLiteral("=")})
        calcEdit->calculator()->press(k);
    // Pressing = is enough to store the result; the editor needs no further key.
    QCOMPARE(g.rowValue(amount).toDouble(), 50.0);

    // row height for every row and for one, value width
    g.setRowHeight(30);
    QCOMPARE(g.rowHeight(), 30);
    // A row without a height of its own reports the common one.
    QCOMPARE(g.rowHeight(r.name), 30);
    g.setRowHeight(r.sum, 44);
    QCOMPARE(g.rowHeight(r.sum), 44);
    QCOMPARE(g.rowHeight(r.name), 30);
    // Zero removes the row's own height, so it falls back from 44 to the common 30.
    g.setRowHeight(r.sum, 0);
    QCOMPARE(g.rowHeight(r.sum), 30);
    g.setValueWidth(150);
    QCOMPARE(g.valueWidth(), 150);
    // The value column is section 1 of the view's header; section 0 holds the captions.
    QCOMPARE(g.view()->header()->sectionSize(1), 150);
    // Zero gives up the fixed width and lets the value column fill the remaining space again.
    g.setValueWidth(0);
    QVERIFY(g.view()->header()->stretchLastSection());
    GridTest::saveScreenshot(&g, QStringLiteral("vertical_grid_row_height"));
}

// Each test source has its own main() and so builds into a separate program.
QTEST_MAIN(TestVerticalGrid)
#include "tst_vertical_grid.moc"
