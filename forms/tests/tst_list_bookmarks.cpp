// Bookmark tabs of the first-family list form on a real database: captions by locale, the tab
// script with "TabIndex", the lists kept per tab, refresh of one tab, Alt+digit.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/list_bookmarks.h>
#include <forms/base/localization_res.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTabBar>
#include <QTest>

using namespace zelmar::testing;

// A list of "edit_rows" that records the keys its own handler gets.
class TFormMarkedList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    Q_INVOKABLE explicit TFormMarkedList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Закладки"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(480, 260);
    }
    // Filled by FormKeyDown(); a key that is missing here was taken before it reached the form's
    // own handler.
    QList<int> formKeys;
    // The first tab shows all rows.
    bool allTabFirst = false;
    // Chooses between the standard bookmarks and a variant whose "all" tab is tab 0. The flag has
    // to be set before the form asks for its bookmarks, which is why open() sets it between the
    // constructor and InitParams().
    TListBookmarks *GetBookmarkClass() override
    {
        if (!allTabFirst)
            return TFormBaseDBGrid::GetBookmarkClass();
        struct AllFirst : TFormBaseBookmark
        {
            int GetAllTabIndex() override { return 0; }
        };
        return new AllFirst;
    }

protected:
    bool FormKeyDown(QKeyEvent *event) override
    {
        // The key is noted before the base class sees it, so it is recorded whether or not the
        // base handles it.
        formKeys << event->key();
        return TFormBaseDBGrid::FormKeyDown(event);
    }
};

class TestListBookmarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // Two "usd" rows and one "eur" row make the tabs easy to tell apart by count: 3 rows
        // without a condition, 2 with the dollar condition.
        MakeEditRows(env->session(), {{QStringLiteral("Бета"), QStringLiteral("usd")},
                                      {QStringLiteral("Альфа"), QStringLiteral("eur")},
                                      {QStringLiteral("Гамма"), QStringLiteral("usd")}});
        SetBundleMode(false);
        // The same number ends the name of the localised captions file in captionsFileChoice();
        // changing one without the other would make that file go unused.
        CurrentLocale() = 1049;
        // The folder carries the name of the form class, as do the files put into it. It is
        // created here, while the files are written by the tests before they open the form.
        folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormMarkedList");
        QDir().mkpath(folder);
    }
    void cleanup() { env.reset(); }

    void captionsMakeNumberedTabsAndAltDigitSelects();
    void tabsKeepTheirRowsAndRefreshReloadsOneTab();
    void captionsFileChoice_data();
    void captionsFileChoice();
    void forgetCurrentObjectLeavesTheOtherTabs();

private:
    void put(const QString &name, const QString &text)
    {
        // WriteOnly replaces an earlier file of the same name. Text mode is not set, so line ends
        // reach the disk just as the caller wrote them.
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    void putTabs()
    {
        // These captions end in CR LF with a final line break, while captionsFileChoice() writes a
        // bare LF and no final break. Both give two tabs, so the last line break must not produce
        // an empty third one.
        put(QStringLiteral("TFormMarkedList.bookmark"), QStringLiteral("Все\r\nДоллары\r\n"));
        // tab 0 adds nothing, tab 1 keeps the dollar rows
        put(QStringLiteral("TFormMarkedList.bookmark_sql"),
            QStringLiteral("if (TabIndex == 1) Result = \" and kod = \" + SQLQuote('usd'); else Result = '';"));
    }
    std::unique_ptr<TFormMarkedList> open(bool allTabFirst = false)
    {
        auto form = std::make_unique<TFormMarkedList>();
        form->allTabFirst = allTabFirst;
        // The form gets the address of the member "params", which outlives the forms because they
        // are local to the tests.
        form->InitParams(&params);
        form->show();
        return form;
    }
    static QStringList tabTexts(TFormBaseDBGrid *form)
    {
        QStringList out;
        for (int i = 0; i < form->ListSet()->count(); ++i)
            out << form->ListSet()->tabText(i);
        return out;
    }

    std::unique_ptr<FormsTestEnv> env;
    TParamsDBGrid params;
    QString folder;
};

void TestListBookmarks::captionsMakeNumberedTabsAndAltDigitSelects()
{
    putTabs();
    auto form = open();
    // Without the flag for the "all" tab the form makes its standard bookmarks object.
    QVERIFY(dynamic_cast<TFormBaseBookmark *>(form->Bookmarks()));
    // The number and the dot are added by the program; the file holds only the bare captions.
    QCOMPARE(tabTexts(form.get()), (QStringList{QStringLiteral("1. Все"), QStringLiteral("2. Доллары")}));
    QCOMPARE(form->ListSet()->currentIndex(), 0);
    // an empty condition on tab 0: the whole list
    QCOMPARE(form->RowCount(), 3);

    form->formKeys.clear();
    // Digits count from 1 and tab indexes from 0, so Alt+2 selects index 1. Its two rows are
    // "Бета" and "Гамма".
    QTest::keyClick(form.get(), Qt::Key_2, Qt::AltModifier);
    QCOMPARE(form->ListSet()->currentIndex(), 1);
    QCOMPARE(form->RowCount(), 2);
    // A digit that selects a tab is used up there and does not reach FormKeyDown().
    QVERIFY(!form->formKeys.contains(Qt::Key_2));
    // no third tab: the key goes on to the form
    QTest::keyClick(form.get(), Qt::Key_3, Qt::AltModifier);
    QCOMPARE(form->ListSet()->currentIndex(), 1);
    QVERIFY(form->formKeys.contains(Qt::Key_3));
    saveScreenshot(form.get(), QStringLiteral("list_form_bookmarks"));
}

void TestListBookmarks::tabsKeepTheirRowsAndRefreshReloadsOneTab()
{
    putTabs();
    auto form = open();
    auto *marks = dynamic_cast<TFormBaseBookmark *>(form->Bookmarks());
    QVERIFY(marks);
    QCOMPARE(form->RowCount(), 3);
    // Created after the form is open, so the statements of the first load are not counted.
    StatementLog log;
    form->ListSet()->setCurrentIndex(1);
    QCOMPARE(marks->CurrentTab, 1);
    QCOMPARE(form->RowCount(), 2);
    // The first visit to a tab costs one select.
    QCOMPARE(log.count(QStringLiteral("select")), 1);
    QVERIFY(log.texts.last().contains(QStringLiteral("kod = 'usd'")));
    // The script's result is appended to the filter as it stands, which is why it begins with "
    // and". For index 1, SQLQuote('usd') gives 'usd' in quotes and the filter ends in " and kod =
    // 'usd'".
    QCOMPARE(form->FilterStr().endsWith(QStringLiteral(" and kod = 'usd'")), true);

    // back to tab 1: its rows without a statement
    log.clear();
    form->ListSet()->setCurrentIndex(0);
    QCOMPARE(form->RowCount(), 3);
    QCOMPARE(log.count(QStringLiteral("select")), 0);
    QCOMPARE(form->List()->Count(), 3);
    // The rows of the tab that was left are held in its slot, two of them. The slot of the current
    // tab is empty, because its three rows are in the form's own List().
    QVERIFY(marks->TabList(1));
    QCOMPARE(marks->TabList(1)->Count(), 2);
    QVERIFY(!marks->TabList(0));

    // a refresh on tab 1 reloads that tab only: tab 2 comes back from memory
    log.clear();
    form->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(log.count(QStringLiteral("select")), 1);
    // The reload uses the condition of the current tab, which is empty, so the dollar condition
    // must not appear in the statement.
    QVERIFY(!log.texts.last().contains(QStringLiteral("usd")));
    QCOMPARE(form->RowCount(), 3);
    log.clear();
    form->ListSet()->setCurrentIndex(1);
    QCOMPARE(log.count(QStringLiteral("select")), 0);
    QCOMPARE(form->RowCount(), 2);
    // The current record follows the switch as well: it comes from the dollar list and not from
    // the tab that was left.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Kod")).toString(), QStringLiteral("usd"));
}

void TestListBookmarks::captionsFileChoice_data()
{
    // QFETCH finds the values by these names and types, so they must match the ones in
    // captionsFileChoice().
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("localised");
    QTest::addColumn<bool>("script");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("the locale's file wins") << true << true << true
                                           << QStringList{QStringLiteral("1. Все"), QStringLiteral("2. Рубли")};
    QTest::newRow("plain file") << true << false << true
                                << QStringList{QStringLiteral("1. A"), QStringLiteral("2. B")};
    // Both captions files exist in this case, so the missing script alone is what leaves the form
    // without tabs.
    QTest::newRow("no script: no tabs") << true << true << false << QStringList{};
}

void TestListBookmarks::captionsFileChoice()
{
    QFETCH(bool, plain);
    QFETCH(bool, localised);
    QFETCH(bool, script);
    QFETCH(QStringList, tabs);
    if (plain)
        put(QStringLiteral("TFormMarkedList.bookmark"), QStringLiteral("A\nB"));
    if (localised)
        put(QStringLiteral("TFormMarkedList.bookmark1049"), QStringLiteral("Все\nРубли"));
    // An empty result adds no condition, so the first tab shows the same three rows as a form
    // without tabs.
    if (script)
        put(QStringLiteral("TFormMarkedList.bookmark_sql"), QStringLiteral("Result = '';"));
    auto form = open();
    // The bookmarks object exists even when there are no tabs to show.
    QVERIFY(form->Bookmarks());
    QCOMPARE(tabTexts(form.get()), tabs);
    QCOMPARE(form->RowCount(), 3);
}

void TestListBookmarks::forgetCurrentObjectLeavesTheOtherTabs()
{
    putTabs();
    auto form = open(true);
    auto *marks = dynamic_cast<TFormBaseBookmark *>(form->Bookmarks());
    QVERIFY(marks);
    // visit tab 2 so that it is cached, then stand on a dollar row of tab 1
    form->ListSet()->setCurrentIndex(1);
    form->ListSet()->setCurrentIndex(0);
    // "Гамма" is a dollar row, so it is in the current list of all rows and in the kept list of
    // index 1.
    QVERIFY(form->LocateValue(QStringLiteral("Name"), QStringLiteral("Гамма")));
    marks->ForgetCurrentObject();
    // The kept list of the other tab drops from 2 rows to 1, while the list on screen keeps its 3
    // rows: removing the object there is left to the caller.
    QCOMPARE(marks->TabList(1)->Count(), 1);
    QCOMPARE(form->RowCount(), 3);
    form->ListSet()->setCurrentIndex(1);
    // The shortened list is what the tab shows on return. A fresh select would have brought
    // "Гамма" back, since the row is still in the database.
    QCOMPARE(form->RowCount(), 1);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Бета"));
}

QTEST_MAIN(TestListBookmarks)
#include "tst_list_bookmarks.moc"
