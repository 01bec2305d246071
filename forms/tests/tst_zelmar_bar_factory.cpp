// The toolbar factory: one instance behind Instance, its refusals, and the bars it applies.
#include <forms/base/zelmar_bar_factory.h>

#include <testing/widget_test.h>

#include <core/base/fw_exceptions.h>

#include <QMainWindow>
#include <QToolBar>
#include <QtTest>

using namespace zelmar::testing;

namespace {

// A bar object that adds one tool bar named after it and counts its calls.
class TCountingBar : public TZelmarBar
{
public:
    // The counter and the flag belong to the test and are written through pointers, because the
    // factory owns the bar and may destroy it. Both must outlive the factory, as the destructor
    // still writes to the flag.
    TCountingBar(const QString &name, int *calls, bool *freed)
        : m_name(name), m_calls(calls), m_freed(freed) {}
    ~TCountingBar() override { *m_freed = true; }
    void AddBars(QMainWindow *barManager) override
    {
        ++*m_calls;
        auto *bar = barManager->addToolBar(m_name);
        // addToolBar sets only the title. The object name is set separately because applyBars
        // identifies the bars by it.
        bar->setObjectName(m_name);
        bar->addAction(QStringLiteral("Курсы"));
    }

private:
    QString m_name;
    int *m_calls;
    bool *m_freed;
};

// Returns the message of an EFWError, or an empty string if the step succeeds. Other exceptions
// pass through and fail the test.
QString failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The factory's instance is shared by the whole process, so the tests depend on cleanup deleting
// it: instanceIsOneObject starts by checking that none exists. Request 0 only looks, 1 creates
// when needed and 2 forgets.
class TestZelmarBarFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Request 0 gives null when there is no instance, and deleting null does nothing.
    void cleanup() { delete TZelmarBarFactory::AccessInstance(0); }

    void instanceIsOneObject()
    {
        QVERIFY(!TZelmarBarFactory::AccessInstance(0));
        TZelmarBarFactory *first = TZelmarBarFactory::Instance();
        QVERIFY(first);
        QCOMPARE(TZelmarBarFactory::Instance(), first);
        QCOMPARE(TZelmarBarFactory::AccessInstance(0), first);
        // forgetting does not free; deleting the instance forgets it
        QVERIFY(!TZelmarBarFactory::AccessInstance(2));
        QVERIFY(!TZelmarBarFactory::AccessInstance(0));
        // Creates a second factory while the forgotten one is still alive. The class no longer
        // hands out the first, so it has to be freed through the kept pointer.
        TZelmarBarFactory::AccessInstance(1);
        QVERIFY(TZelmarBarFactory::AccessInstance(0) != nullptr);
        delete first;
        delete TZelmarBarFactory::AccessInstance(0);
        QVERIFY(!TZelmarBarFactory::AccessInstance(0));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("failure");
        // The value -100 is only a marker for the branch that constructs directly; it is never
        // passed to AccessInstance.
        QTest::newRow("direct construction") << -100 << QStringLiteral("Access class TZelmarBarFactory through Instance only");
        QTest::newRow("request 5") << 5 << QStringLiteral("Illegal request 5 in AccessInstance");
        QTest::newRow("request -1") << -1 << QStringLiteral("Illegal request -1 in AccessInstance");
        QTest::newRow("request 3") << 3 << QStringLiteral("Illegal request 3 in AccessInstance");
    }
    void refusals()
    {
        QFETCH(int, request);
        QFETCH(QString, failure);
        const QString got = failureOf([request] {
            if (request == -100)
                TZelmarBarFactory direct;
            else
                TZelmarBarFactory::AccessInstance(request);
        });
        QCOMPARE(got, failure);
        // A refused request or a failed construction must not leave an instance behind.
        QVERIFY(!TZelmarBarFactory::AccessInstance(0));
    }

    void applyBars()
    {
        QMainWindow window;
        window.resize(420, 160);
        auto *own = window.addToolBar(QStringLiteral("Таблица"));
        own->setObjectName(QStringLiteral("Таблица"));
        TZelmarBarFactory *factory = TZelmarBarFactory::Instance();
        // nothing kept: the window keeps its bars
        factory->ApplyBars(&window);
        QCOMPARE(window.findChildren<QToolBar *>().size(), 1);

        int calls = 0, again = 0;
        bool freed = false, freedAgain = false;
        QVERIFY(factory->RegisterBar(QStringLiteral("Модуль"), std::make_unique<TCountingBar>(QStringLiteral("Модуль"), &calls, &freed)));
        // a module registered twice adds nothing
        QVERIFY(!factory->RegisterBar(QStringLiteral("модуль"), std::make_unique<TCountingBar>(QStringLiteral("Второй"), &again, &freedAgain)));
        // The second name differs only in case, so it counts as taken. The refused bar was handed
        // over by unique_ptr and is already destroyed here.
        QVERIFY(freedAgain);
        QCOMPARE(factory->BarNames(), QStringList{QStringLiteral("Модуль")});

        factory->ApplyBars(&window);
        factory->ApplyBars(&window); // the window shown again
        // Two calls for the same window add the bars once; the other window below brings the count
        // to 2.
        QCOMPARE(calls, 1);
        QCOMPARE(again, 0);
        QStringList names;
        for (QToolBar *bar : window.findChildren<QToolBar *>())
            names << bar->objectName();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(names, (QStringList{QStringLiteral("Таблица"), QStringLiteral("Модуль")}));
        // another window gets the bars too
        QMainWindow other;
        factory->ApplyBars(&other);
        QCOMPARE(calls, 2);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        saveScreenshot(&window, QStringLiteral("zelmar_bar_factory"));
        // Deleting the factory also destroys the bars registered with it, which sets freed.
        delete factory;
        QVERIFY(freed);
        QVERIFY(!TZelmarBarFactory::AccessInstance(0));
    }
};

QTEST_MAIN(TestZelmarBarFactory)
#include "tst_zelmar_bar_factory.moc"
