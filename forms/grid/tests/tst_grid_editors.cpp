// The editor registry on the data grid: the drop-down lookup list, the calculator, the
// hyperlink editor, and caller hooks that fail inside an event handler.
#include "grid_test_support.h"

#include <forms/grid/calc_editor.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/hyperlink_editor.h>
#include <forms/grid/lookup_editor.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>
#include <QSizeGrip>
#include <QTreeView>
#include <QtTest>

namespace {

// Orders that name a city by its key, a price and a web page.
struct Orders
{
    // Both models are declared before the grid, so they outlive it: members are destroyed in
    // reverse order, and the grid and its editor registry hold plain pointers to them.
    std::unique_ptr<QStandardItemModel> cities;
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
    // Positions returned by addColumn(), -1 until the constructor has added the columns. With NUM
    // at 0 they come to 1, 2 and 3, the same as the columns in the model, and some tests use those
    // numbers directly.
    int city = -1, price = -1, site = -1;

    // Order 101 has city key 1 (Минск), 102 has key 4 (Вильнюс) and 103 has none, so that a filled
    // and an empty cell can both be tried in the city and page columns.
    Orders()
        : cities(GridTest::makeModel(nullptr, {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("COUNTRY")},
                                     {{1, QStringLiteral("Минск"), QStringLiteral("Беларусь")},
                                      {2, QStringLiteral("Гомель"), QStringLiteral("Беларусь")},
                                      {3, QStringLiteral("Гродно"), QStringLiteral("Беларусь")},
                                      {4, QStringLiteral("Вильнюс"), QStringLiteral("Литва")}}))
        , model(GridTest::makeModel(nullptr, {QStringLiteral("NUM"), QStringLiteral("CITY_ID"), QStringLiteral("PRICE"), QStringLiteral("SITE")},
                                    {{101, 1, 100.0, QStringLiteral("https://avia.example.by/101")},
                                     {102, 4, 250.5, QStringLiteral("https://avia.example.by/102")},
                                     {103, QVariant(), 0.0, QString()}}))
    {
        // The editor goes under the name Cities into this view's own registry, and the city column
        // asks for it by that name. ID is the key that gets stored; NAME and COUNTRY are the
        // columns the list shows.
        GridEditorRegistry::of(grid.view())
            .add(QStringLiteral("Cities"), std::make_shared<GridLookupListEditor>(
                                               cities.get(), QStringLiteral("ID"),
                                               QStringList{QStringLiteral("NAME"), QStringLiteral("COUNTRY")}));
        grid.addColumn(QStringLiteral("NUM"), QStringLiteral("№"), GridColumnKind::Number, 50);
        GridColumn c;
        c.fieldName = QStringLiteral("CITY_ID");
        c.caption = QStringLiteral("Город");
        c.editor.kind = GridColumnKind::Number;
        c.editor.editorKind = QStringLiteral("Cities");
        c.width = 130;
        city = grid.addColumn(c);
        GridColumn p;
        p.fieldName = QStringLiteral("PRICE");
        p.caption = QStringLiteral("Цена");
        p.editor.kind = GridColumnKind::Currency;
        p.editor.editorKind = QLatin1String(GridEditorRegistry::CalculatorName);
        p.width = 110;
        price = grid.addColumn(p);
        GridColumn s;
        s.fieldName = QStringLiteral("SITE");
        s.caption = QStringLiteral("Страница");
        s.editor.editorKind = QLatin1String(GridEditorRegistry::HyperlinkName);
        s.width = 220;
        site = grid.addColumn(s);
        grid.setModel(model.get());
        grid.setEditing(true);
        grid.resize(560, 220);
        grid.show();
    }

    // The row is a source row, so a cell keeps meaning the same order after the grid has been
    // sorted or filtered.
    QModelIndex cell(int row, int column) const { return grid.proxy()->indexOfSourceRow(row, column); }

    // Opens the cell's editor and returns it as the expected type, or null when the column
    // produced another kind of editor. Callers check the result before using it.
    template<typename Editor>
    Editor *edit(int row, int column)
    {
        GridView *v = grid.view();
        // the editor closed before goes first, so that findChild meets the new one
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        v->setFocus();
        v->setCurrentIndex(cell(row, column));
        v->edit(cell(row, column));
        return v->findChild<Editor *>();
    }
};

// The grid and its open drop-down in one picture.
void saveWithPopup(QWidget *window, QWidget *popup, const QString &name)
{
    // The picture is made taller when the drop-down hangs below the window. With the window's top
    // at 100 and the popup's bottom at 400, the height is 400 - 100 + 4 = 304, where the window
    // alone has 220. The width stays that of the window, so a popup reaching past the right edge
    // is cut off.
    QImage image(window->size().expandedTo(QSize(window->width(), popup->geometry().bottom() - window->mapToGlobal(QPoint()).y() + 4)),
                 QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        window->render(&p);
        // Rendering the window does not draw a popup that is a window of its own, so it is grabbed
        // apart and placed by the difference of the two global origins.
        p.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), popup->grab());
    }
    // saveScreenshot() takes a widget, so the finished image becomes the background of a plain
    // one. The holder has exactly the image's size, otherwise the brush would repeat or be cut.
    QWidget holder;
    holder.resize(image.size());
    QPalette pal;
    pal.setBrush(QPalette::Window, QPixmap::fromImage(image));
    holder.setPalette(pal);
    holder.setAutoFillBackground(true);
    GridTest::saveScreenshot(&holder, name);
}

// Finds a calculator key by the text on it, which is how the test data names the keys. Null means
// there is no such key, and the caller reports which one.
QToolButton *keyOf(GridCalculator *calc, const QString &key)
{
    for (QToolButton *b : calc->findChildren<QToolButton *>())
        if (b->text() == key)
            return b;
    return nullptr;
}

} // namespace

// The tests share no data: each builds its own grid, most of them through Orders. A slot ending in
// _data supplies the rows for the slot of the same name, which runs once for each row.
class TestGridEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupListPicksAKeyByTyping();
    void lookupColumnSortsFiltersAndExportsNames();
    void calculatorWritesItsResult_data();
    void calculatorWritesItsResult();
    void hyperlinkEmitsItsLinkOnCtrlClick();
    void failingLookupHooksStayInside_data();
    void failingLookupHooksStayInside();
    void registryFallsBackToTheGlobalOne();
};

void TestGridEditors::lookupListPicksAKeyByTyping()
{
    Orders o;
    QVERIFY(QTest::qWaitForWindowExposed(&o.grid));
    // the cell keeps the key and shows the name
    const GridEditorSpec spec = o.grid.proxy()->column(o.city).editor;
    // Key 4 goes in with its plain text "4", and the registry passed last is what turns it into
    // the name; it has to be the view's, where Cities was added.
    QCOMPARE(GridEditors::displayText(spec, 4, QStringLiteral("4"), &GridEditorRegistry::of(o.grid.view())),
             QStringLiteral("Вильнюс"));

    // Row 2 is the order without a city, so typing starts from an empty text.
    auto *e = o.edit<GridLookupListEdit>(2, o.city);
    QVERIFY(e);
    QVERIFY(!e->isPopupShown());
    GridTest::typeText(e->lineEdit(), QStringLiteral("г"));
    QVERIFY(e->isPopupShown());
    // The lower-case г finds Гомель at row 1: the search ignores case and stops at the first
    // match, ahead of Гродно.
    QCOMPARE(e->list()->currentIndex().row(), 1); // Гомель
    // the drop-down shows the two list columns in order, not the key
    QTreeView *list = e->list();
    QVERIFY(list->isColumnHidden(0));
    QVERIFY(!list->isColumnHidden(1) && !list->isColumnHidden(2));
    // further typing reaches the list while it is open; a character that matches no name is
    // refused
    GridTest::typeText(list, QStringLiteral("рz"));
    // The р extends г to гр and moves the choice from Гомель to Гродно. The z would make a text no
    // name begins with, so it is dropped and the choice stays.
    QCOMPARE(e->text(), QStringLiteral("гр"));
    QCOMPARE(list->currentIndex().row(), 2); // Гродно
    saveWithPopup(&o.grid, e->popup(), QStringLiteral("grid_lookup_list_open"));
    // the drop-down can be dragged larger by its size grip, and the list follows
    QVERIFY(e->popup()->findChild<QSizeGrip *>());
    // The popup grows by 120 pixels and the list must gain at least 100 of them, which leaves some
    // room for frames and margins. Events are processed first so that the layout has caught up.
    const QSize shown = e->popup()->size();
    e->popup()->resize(shown + QSize(120, 80));
    QApplication::processEvents();
    QVERIFY(list->width() >= shown.width() + 100);
    QTest::keyClick(list, Qt::Key_Return);
    // The model receives the key of Гродно, 3, and not its name.
    QCOMPARE(o.model->index(2, 1).data(Qt::EditRole).toInt(), 3);
    // A closed editor may still be waiting for its deferred deletion, so either a missing or a
    // hidden one is accepted.
    QVERIFY(!o.grid.view()->findChild<GridLookupListEdit *>() || !o.grid.view()->findChild<GridLookupListEdit *>()->isVisible());

    // Escape in the list keeps the key the cell had
    e = o.edit<GridLookupListEdit>(0, o.city);
    QVERIFY(e);
    QCOMPARE(e->text(), QStringLiteral("Минск"));
    GridTest::typeText(e->lineEdit(), QStringLiteral("В"));
    // Typing has already moved the list to Вильнюс, so the Escape that follows has a real change
    // to undo: both the text and the key must return to Минск and 1.
    QCOMPARE(e->list()->currentIndex().row(), 3);
    QTest::keyClick(e->list(), Qt::Key_Escape);
    QVERIFY(!e->isPopupShown());
    QCOMPARE(e->text(), QStringLiteral("Минск"));
    QCOMPARE(e->key().toInt(), 1);
}

void TestGridEditors::lookupColumnSortsFiltersAndExportsNames()
{
    // keys 1 Минск, 4 Вильнюс and an empty cell: the names order the rows otherwise than the keys
    Orders o;
    QVERIFY(QTest::qWaitForWindowExposed(&o.grid));
    GridProxyModel *p = o.grid.proxy();
    QVERIFY(p->showsEditorText(o.city));
    QVERIFY(!p->showsEditorText(o.price)); // the calculator shows the stored number
    // Lists the order numbers in the sequence shown, which makes sorting and filtering comparable
    // in one line.
    auto numbers = [p]() {
        QList<int> shown;
        for (int i = 0; i < p->positionCount(); ++i)
            shown << p->cellValue(p->sourceRowAt(i), 0).toInt();
        return shown;
    };
    o.grid.sortBy(o.city);
    // The empty name comes first, then Вильнюс, then Минск. Sorted by key, 101 with key 1 would
    // stand before 102 with key 4.
    QCOMPARE(numbers(), (QList<int>{103, 102, 101}));
    // a row appended to the sorted grid takes its place by its name (2 Гомель)
    o.model->appendRow({new QStandardItem(QStringLiteral("104")), new QStandardItem(QStringLiteral("2")),
                        new QStandardItem(QStringLiteral("7")), new QStandardItem()});
    // Вильнюс, Гомель, Минск is the order by name, so 104 lands between 102 and 101 without
    // another call to sortBy().
    QCOMPARE(numbers(), (QList<int>{103, 102, 104, 101}));
    o.grid.sortBy(o.city, Qt::DescendingOrder);
    QCOMPARE(numbers(), (QList<int>{101, 104, 102, 103}));

    struct FilterCase { QString text; QList<int> rows; };
    // The descending sort is still on, hence 104 before 102 for the two names that contain ль.
    // Letter case is ignored in =минск. The last filter is the key of Вильнюс and must find
    // nothing, because the filter looks at names.
    const QList<FilterCase> filters = {{QStringLiteral("го"), {104}},
                                       {QStringLiteral("=минск"), {101}},
                                       {QStringLiteral("%ль%"), {104, 102}},
                                       {QStringLiteral("4"), {}}};
    for (const FilterCase &f : filters) {
        o.grid.setColumnFilter(o.city, f.text);
        // The filter text is the failure message, as the loop would not show otherwise which case
        // broke.
        QVERIFY2(numbers() == f.rows, qPrintable(f.text));
    }
    o.grid.clearFilter();

    // incremental search finds the name
    o.grid.view()->setCurrentIndex(o.cell(2, o.city));
    // keyboardSearch() is virtual and public in QAbstractItemView, so the call through the base
    // class still runs the view's own version if it has one.
    static_cast<QAbstractItemView *>(o.grid.view())->keyboardSearch(QStringLiteral("Ви"));
    QCOMPARE(p->sourceRow(o.grid.view()->currentIndex()), 1);

    // Min compares names and passes over the empty cell, giving Вильнюс although key 1 belongs to
    // Минск. Count takes in all four rows, the empty cell too.
    GridSummaryItem least;
    least.column = o.city;
    least.kind = GridSummaryKind::Min;
    GridSummaryItem count = least;
    count.kind = GridSummaryKind::Count;
    o.grid.setFooterSummaries({least, count});
    o.grid.setFooterVisible(true);
    QCOMPARE(p->footerTexts(o.city), (QStringList{QStringLiteral("Вильнюс"), QStringLiteral("4")}));

    // the export carries the names as texts, not the keys as numbers
    const GridExportTable table = o.grid.exportTable();
    QStringList names;
    for (const GridExportRow &row : table.rows) {
        // Rows of other kinds, such as the footer switched on above, are left out of the
        // comparison.
        if (row.kind != GridExportRow::Data)
            continue;
        names << row.cells.at(1).text;
        // An invalid value marks the cell as text only, so no key can slip into the exported
        // table.
        QVERIFY(!row.cells.at(1).value.isValid());
    }
    // The export follows the grid's current descending order: 101, 104, 102, 103.
    QCOMPARE(names, (QStringList{QStringLiteral("Минск"), QStringLiteral("Гомель"), QStringLiteral("Вильнюс"), QString()}));
}

// Each row gives the keys to press, the text the calculator must show at the end and the price the
// model must then hold.
void TestGridEditors::calculatorWritesItsResult_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("stored");
    // The price of order 101 in Orders, expected when a calculation fails and nothing is written.
    const double unchanged = 100.0;
    QTest::newRow("product") << QStringList{"1", "2", "*", "3", "="} << "36" << 36.0;
    // There is no operator precedence: 2 + 3 is worked out first, and 5 * 4 gives 20.
    QTest::newRow("left to right") << QStringList{"2", "+", "3", "*", "4", "="} << "20" << 20.0;
    // No number is typed first, so the cell's 100 is the left operand: 100 + 50.
    QTest::newRow("on the cell's value") << QStringList{"+", "5", "0", "="} << "150" << 150.0;
    // With no second operand, = uses the shown value again: 5 * 5.
    QTest::newRow("square of the shown value") << QStringList{"5", "*", "="} << "25" << 25.0;
    // The display keeps the long quotient, while the currency column stores it rounded to 3.33.
    QTest::newRow("currency keeps two digits") << QStringList{"1", "0", "/", "3", "="} << "3.33333333333333" << 3.33;
    // Backspace turns 7.59 into 7.5, and taking away 0.5 leaves 7.
    QTest::newRow("point and backspace") << QStringList{"7", ".", "5", "9", "←", "-", "0", ".", "5", "="} << "7" << 7.0;
    // The minus takes the place of the plus, with no operand between them: 8 - 2.
    QTest::newRow("second operator replaces the first") << QStringList{"8", "+", "-", "2", "="} << "6" << 6.0;
    QTest::newRow("division by zero writes nothing") << QStringList{"1", "/", "0", "="} << "Деление на ноль" << unchanged;
    // C must clear the error state left by 9 / 0, after which 4 = is a result like any other and
    // is written.
    QTest::newRow("clear starts over") << QStringList{"9", "/", "0", "=", "C", "4", "="} << "4" << 4.0;
}

void TestGridEditors::calculatorWritesItsResult()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, display);
    QFETCH(double, stored);
    Orders o;
    QVERIFY(QTest::qWaitForWindowExposed(&o.grid));
    auto *e = o.edit<GridCalcEdit>(0, o.price);
    QVERIFY(e);
    QCOMPARE(e->numberEdit()->number().toDouble(), 100.0);
    // Button 0 of the editor drops the calculator down.
    e->click(0);
    QVERIFY(e->isPopupShown());
    GridCalculator *calc = e->calculator();
    // The calculator opens with the cell's own value, shown as a bare number without currency
    // digits.
    QCOMPARE(calc->display(), QStringLiteral("100"));
    for (const QString &k : keys) {
        QToolButton *b = keyOf(calc, k);
        QVERIFY2(b, qPrintable(k));
        // Taken before the last key, since = closes the calculator; one data row is enough for the
        // picture.
        if (k == keys.last() && QByteArray(QTest::currentDataTag()) == "left to right")
            saveWithPopup(&o.grid, e->popup(), QStringLiteral("grid_calculator_open"));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The display is read after a result has closed the popup, so closing must leave the
    // calculator object alive.
    QCOMPARE(calc->display(), display);
    // a result closes the calculator; an error keeps it open
    QCOMPARE(e->isPopupShown(), calc->hasError());
    // The editor is not committed by any further key: pressing = alone has to bring the result
    // into the model.
    QCOMPARE(o.model->index(0, 2).data(Qt::EditRole).toDouble(), stored);
}

void TestGridEditors::hyperlinkEmitsItsLinkOnCtrlClick()
{
    Orders o;
    QVERIFY(QTest::qWaitForWindowExposed(&o.grid));
    GridView *v = o.grid.view();
    auto *delegate = qobject_cast<GridEditorDelegate *>(v->itemDelegate());
    QVERIFY(delegate);
    QStringList opened;
    GridEditorRegistry::of(v).setLinkHook([&opened](const QString &link, const QModelIndex &) { opened << link; });
    // An activated link is reported twice over, to the registry's hook and by the delegate's
    // signal; the link text is the signal's second argument.
    QSignalSpy links(delegate, &GridEditorDelegate::linkActivated);
    const QPoint at = v->visualRect(o.cell(1, o.site)).center();
    // A plain click only selects the cell; the link needs Ctrl.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(opened.isEmpty());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QCOMPARE(opened, QStringList{QStringLiteral("https://avia.example.by/102")});
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.first().at(1).toString(), QStringLiteral("https://avia.example.by/102"));
    // an empty cell has no link
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(o.cell(2, o.site)).center());
    // Still 1 from the click before, so the empty cell called no hook.
    QCOMPARE(opened.size(), 1);
    GridTest::saveScreenshot(&o.grid, QStringLiteral("grid_hyperlink_column"));

    // the editor opens its link on Ctrl+click as well, and a failing hook stays inside
    auto *e = o.edit<GridHyperlinkEdit>(0, o.site);
    QVERIFY(e);
    QStringList shown;
    // The handler captures a local list, so the saved one is put back before the comparisons: a
    // failing QCOMPARE returns at once and would leave the handler pointing at a dead variable.
    const TShowMessageHandler saved = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
    // This takes the place of the first hook. It throws from inside a mouse event, and Qt does not
    // support exceptions leaving an event handler, so the grid has to catch it and show its text.
    GridEditorRegistry::of(v).setLinkHook([](const QString &, const QModelIndex &) -> void {
        throw EFWError(QStringLiteral("Страница недоступна"));
    });
    QTest::mouseClick(e, Qt::LeftButton, Qt::ControlModifier, e->rect().center());
    SetShowMessageHandler(saved);
    QCOMPARE(shown, QStringList{QStringLiteral("Страница недоступна")});
    // The signal is emitted for the editor's link too, even though the hook failed.
    QCOMPARE(links.count(), 2);
    QCOMPARE(links.last().at(1).toString(), QStringLiteral("https://avia.example.by/101"));
}

// The number chooses what the hook throws, and the list holds the messages expected from one call
// of it: the error's own text, nothing for Abort(), and what() for a standard exception.
void TestGridEditors::failingLookupHooksStayInside_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("error shown") << 0 << QStringList{QStringLiteral("Справочник валют недоступен")};
    QTest::newRow("silent abort") << 1 << QStringList{};
    QTest::newRow("standard exception") << 2 << QStringList{QStringLiteral("bad lookup")};
}

void TestGridEditors::failingLookupHooksStayInside()
{
    QFETCH(int, failure);
    QFETCH(QStringList, messages);
    std::unique_ptr<QStandardItemModel> model(
        GridTest::makeModel(nullptr, {QStringLiteral("CUR_ID"), QStringLiteral("CUR_NAME")}, {{933, QStringLiteral("BYN")}}));
    DataGrid g;
    GridColumn cur;
    cur.fieldName = QStringLiteral("CUR_ID");
    cur.caption = QStringLiteral("Валюта");
    cur.editor.kind = GridColumnKind::Lookup;
    cur.width = 120;
    const int lookup = g.addColumn(cur);
    g.setModel(model.get());
    g.setEditing(true);
    // Makes the cell draw its button without an open editor, so there is something to click in the
    // viewport.
    g.setButtonsAlwaysShown(true);
    g.resize(300, 120);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setLookupHook([failure](const GridLookupRequest &, QVariantList &result) -> bool {
        // The result is filled in before the failure on purpose: 978 must not reach the model when
        // the hook does not return normally.
        result = {978};
        if (failure == 0)
            throw EFWError(QStringLiteral("Справочник валют недоступен"));
        if (failure == 1)
            Abort();
        // Reached for failure 2 only, as Abort() leaves by an exception. If it returned, the
        // silent case would show this text and fail.
        throw std::runtime_error("bad lookup");
    });
    QStringList shown;
    const TShowMessageHandler saved = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
    GridView *v = g.view();
    const QModelIndex cell = g.proxy()->indexOfSourceRow(0, lookup);
    // the cell's button and the editor's button both end in the guarded hook
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->cellButtonRect(v->visualRect(cell)).center());
    v->setCurrentIndex(cell);
    v->edit(cell);
    auto *editor = v->findChild<GridButtonEdit *>();
    QVERIFY(editor);
    // The second way to the same hook, this time from the button inside the open editor.
    editor->click(0);
    SetShowMessageHandler(saved);
    QStringList expected;
    // The hook ran twice, once for each button, so every message is expected twice; for the silent
    // abort the list stays empty.
    for (int i = 0; i < 2; ++i)
        expected << messages;
    QCOMPARE(shown, expected);
    // The stored key is still 933, so neither call wrote its 978.
    QCOMPARE(model->index(0, 0).data().toInt(), 933);
}

void TestGridEditors::registryFallsBackToTheGlobalOne()
{
    // a widget's registry replaces a kind for itself only
    struct Upper : GridEditorFactory
    {
        // With no parent given, the caller owns the widget; the test keeps it in a unique_ptr.
        QWidget *create(const GridEditorSpec &, QWidget *parent) const override { return new QLineEdit(parent); }
        void setValue(QWidget *e, const GridEditorSpec &, const QVariant &v, const QString &) const override
        {
            static_cast<QLineEdit *>(e)->setText(v.toString());
        }
        QVariant value(QWidget *e, const GridEditorSpec &, const QVariant &) const override
        {
            // Upper case is the trace this factory leaves: рейс comes back as РЕЙС only if the
            // value was read through it.
            return static_cast<QLineEdit *>(e)->text().toUpper();
        }
    };
    // The global registry is given as the one to ask when this registry has no entry itself.
    GridEditorRegistry own(&GridEditorRegistry::global());
    own.add(GridColumnKind::Memo, std::make_shared<Upper>());
    GridEditorSpec memo;
    memo.kind = GridColumnKind::Memo;
    std::unique_ptr<QWidget> mine(GridEditors::create(memo, nullptr, false, &own));
    std::unique_ptr<QWidget> plain(GridEditors::create(memo, nullptr));
    // The exact class names are compared, because a cast would also accept a derived editor. The
    // same spec gives two different widgets, which shows that the Memo entry stayed out of the
    // global registry.
    QCOMPARE(QString::fromLatin1(mine->metaObject()->className()), QStringLiteral("QLineEdit"));
    QCOMPARE(QString::fromLatin1(plain->metaObject()->className()), QStringLiteral("QPlainTextEdit"));
    GridEditors::setValue(mine.get(), memo, QStringLiteral("рейс"), QString(), &own);
    QCOMPARE(GridEditors::value(mine.get(), memo, QVariant(), &own).toString(), QStringLiteral("РЕЙС"));
    // the named editors come from the global registry; an unknown name makes no editor
    GridEditorSpec calc;
    calc.kind = GridColumnKind::Number;
    // A named editor wins over the column kind, so a Number column gets the calculator, and the
    // name is found although only Memo was added to this registry.
    calc.editorKind = QStringLiteral("calculator");
    std::unique_ptr<QWidget> c(GridEditors::create(calc, nullptr, false, &own));
    QVERIFY(qobject_cast<GridCalcEdit *>(c.get()));
    calc.editorKind = QStringLiteral("NoSuchEditor");
    // The result is null and not the standard Number editor: a wrong name is not replaced by the
    // kind. There is then no widget to delete.
    QVERIFY(!GridEditors::create(calc, nullptr, false, &own));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestGridEditors)
#include "tst_grid_editors.moc"
