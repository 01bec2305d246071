// QTEST_MAIN of the merged Qt Test programs: the test object is registered under its source file,
// and the program's main (testing/qtest_main.cpp) runs the objects of the group CTest asks for,
// as Qt's own main would have run it: its initMain, the application, the object, QTest::qExec.
#pragma once

#include <QtTest/qtest.h>

class QObject;

namespace zelmar::testing {

bool registerQtTest(const char *name, const char *file, const char *buildDir, void (*initMain)(),
    QObject *(*create)());

} // namespace zelmar::testing

#ifdef QT_TESTCASE_BUILDDIR
#define ZELMAR_QTEST_BUILDDIR QT_TESTCASE_BUILDDIR
#else
#define ZELMAR_QTEST_BUILDDIR nullptr
#endif

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                   \
    [[maybe_unused]] static const bool zelmarQtTestRegistered_##TestObject =                      \
        ::zelmar::testing::registerQtTest(#TestObject, __FILE__, ZELMAR_QTEST_BUILDDIR,           \
            &QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>,                     \
            []() -> QObject * { return new TestObject; });
