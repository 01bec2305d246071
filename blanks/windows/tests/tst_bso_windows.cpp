// placeholder
#include <QTest>
class TestBsoWindows : public QObject { Q_OBJECT };
QTEST_MAIN(TestBsoWindows)
#include "tst_bso_windows.moc"
