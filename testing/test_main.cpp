// Entry of every GoogleTest program: the test environment, then a Qt application on the
// offscreen platform; with "--group NAME" only the cases of that group's sources run.
#include "test_groups.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <ctime>
#include <cstdio>
#include <string>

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

// Whether a full test name matches one of GoogleTest's filter patterns ("*" and "?"), with
// the patterns after a "-" excluding.
bool wildcardMatch(const char *pattern, const char *name)
{
    for (;; ++pattern, ++name) {
        switch (*pattern) {
        case '\0':
        case ':':
            return *name == '\0';
        case '?':
            if (*name == '\0')
                return false;
            break;
        case '*':
            return wildcardMatch(pattern + 1, name) || (*name != '\0' && wildcardMatch(pattern, name + 1));
        default:
            if (*pattern != *name)
                return false;
        }
    }
}

bool anyPatternMatches(const std::string &patterns, const std::string &name)
{
    for (size_t start = 0; start <= patterns.size();) {
        if (wildcardMatch(patterns.c_str() + start, name.c_str()))
            return true;
        const size_t colon = patterns.find(':', start);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return false;
}

bool filterMatches(const std::string &filter, const std::string &name)
{
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    return anyPatternMatches(positive.empty() ? std::string("*") : positive, name)
        && !(negative.size() && anyPatternMatches(negative, name));
}

// Restricts the run to the cases whose source is one of the group's (within the filter the
// caller gave). False when the group is unknown or has no case at all.
bool selectGroup(const char *argv0, const QString &group)
{
    QStringList sources;
    if (!zelmar::testing::groupSources(argv0, group, &sources))
        return false;
    const std::string asked = GTEST_FLAG_GET(filter);
    std::string filter;
    int inGroup = 0;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        std::string names;
        int chosen = 0;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(j);
            if (!zelmar::testing::isGroupSource(test.file(), sources))
                continue;
            ++inGroup;
            const std::string name = std::string(suite.name()) + '.' + test.name();
            if (filterMatches(asked, name)) {
                names += (names.empty() ? "" : ":") + name;
                ++chosen;
            }
        }
        // A suite chosen whole is named by one pattern, so that the filter GoogleTest prints
        // stays short.
        if (chosen && chosen == suite.total_test_count())
            names = std::string(suite.name()) + ".*";
        if (!names.empty())
            filter += (filter.empty() ? "" : ":") + names;
    }
    if (inGroup == 0) {
        std::fprintf(stderr, "test group %s has no test in this program\n", qPrintable(group));
        return false;
    }
    // Nothing of the group passes the caller's filter: a pattern that matches no name.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return true;
}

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
    const QString group = zelmar::testing::takeGroupArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new SuiteSetupFailurePrinter(listeners.Release(listeners.default_result_printer())));
    QApplication app(argc, argv);
    if (!group.isEmpty()) {
        // The group's name is the program's name it had on its own (settings, temporary folders).
        QCoreApplication::setApplicationName(group);
        if (!selectGroup(argv[0], group))
            return 1;
    }
    return RUN_ALL_TESTS();
}
