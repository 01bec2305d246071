// Entry of every GoogleTest program: the test environment, then a Qt application on the
// offscreen platform.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <ctime>
#include <cstdio>

namespace {

// GoogleTest marks the tests of a suite whose SetUpTestSuite failed as skipped, and CTest then
// counts them as not run rather than failed. This printer reports them as failures instead.
class SuiteSetupFailurePrinter : public ::testing::EmptyTestEventListener
{
public:
    explicit SuiteSetupFailurePrinter(::testing::TestEventListener *inner) : m_inner(inner) {}
    ~SuiteSetupFailurePrinter() override { delete m_inner; }

    void OnTestProgramStart(const ::testing::UnitTest &u) override { m_inner->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest &u, int i) override { m_inner->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest &u) override { m_inner->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest &u) override { m_inner->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite &s) override { m_inner->OnTestSuiteStart(s); }
    void OnTestStart(const ::testing::TestInfo &t) override { m_inner->OnTestStart(t); }
    void OnTestPartResult(const ::testing::TestPartResult &r) override { m_inner->OnTestPartResult(r); }
    void OnTestEnd(const ::testing::TestInfo &t) override
    {
        const ::testing::TestSuite *suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (t.result()->Skipped() && suite && suite->ad_hoc_test_result().Failed()) {
            std::printf("[  FAILED  ] %s.%s: the suite's set-up failed\n", t.test_suite_name(), t.name());
            std::fflush(stdout);
            return;
        }
        m_inner->OnTestEnd(t);
    }
    void OnTestSuiteEnd(const ::testing::TestSuite &s) override { m_inner->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest &u) override { m_inner->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest &u) override { m_inner->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const ::testing::UnitTest &u, int i) override
    {
        for (int k = 0; k < u.total_test_suite_count(); ++k) {
            if (u.GetTestSuite(k)->ad_hoc_test_result().Failed()) {
                std::printf("[  FAILED  ] the set-up of test suite %s failed\n", u.GetTestSuite(k)->name());
                std::fflush(stdout);
                return;
            }
        }
        m_inner->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const ::testing::UnitTest &u) override { m_inner->OnTestProgramEnd(u); }

private:
    ::testing::TestEventListener *m_inner;
};

} // namespace

int main(int argc, char **argv)
{
    // The one place that sets the test environment (the list lives in cmake/Zelmar.cmake);
    // values already set by the caller win.
    for (const QByteArray &line : QByteArray(ZELMAR_TEST_ENV_TEXT).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq);
        if (!qEnvironmentVariableIsSet(name.constData()))
            qputenv(name.constData(), line.mid(eq + 1));
    }
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SuiteSetupFailurePrinter(listeners.Release(listeners.default_result_printer())));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
