// The report registry: names without regard to ASCII case, captions, lookups.
#include <reports/report_registry.h>

#include <core/base/fw_exceptions.h>

#include <gtest/gtest.h>

#include <QObject>

namespace {

// Checks the report registry with three throwaway QObject classes, two of which have names that
// differ only in case. The registry is shared state, so each test opens with an Unregister guard
// that takes the classes out again when the test ends. failure() turns a thrown EFWError into its
// text, which lets a test compare the exact message.
class TFormX : public QObject
{
    Q_OBJECT
};

class TFORMX : public QObject
{
    Q_OBJECT
};

class TFormCaptioned : public QObject
{
    Q_OBJECT
};

// An empty answer means that no EFWError came; any other exception passes through and fails the
// test.
QString failure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

// Unregisters all three classes, whichever of them the test registered.
struct Unregister
{
    ~Unregister()
    {
        UnregisterReportClass(&TFormX::staticMetaObject);
        UnregisterReportClass(&TFORMX::staticMetaObject);
        UnregisterReportClass(&TFormCaptioned::staticMetaObject);
    }
};

TEST(ReportRegistry, NamesDifferingInCaseAreOneClass)
{
    Unregister cleanup;
    RegisterReportForm(&TFormX::staticMetaObject, QStringLiteral("Икс"), nullptr);
    // The message names the class being added, not the one already stored.
    EXPECT_EQ(failure([] { RegisterReportClass(&TFORMX::staticMetaObject, QString(), nullptr); }),
        QStringLiteral("Класс TFORMX уже зарегистрирован"));

    const struct
    {
        const char *name;
        const QMetaObject *found;
    } cases[] = {
        {"TFormX", &TFormX::staticMetaObject},
        {"tformx", &TFormX::staticMetaObject},
        {"TFormX ", nullptr},
        {"TForm", nullptr},
        {"TFoo", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LookupReportClass(QLatin1String(c.name)).MetaObject(), c.found);
    }
    // The found entry keeps the spelling it was registered with.
    EXPECT_EQ(FindReportClass(QStringLiteral("TFORMX")).ClassName(), QStringLiteral("TFormX"));
    EXPECT_EQ(failure([] { FindReportClass(QStringLiteral("TFoo")); }),
        QStringLiteral("Класс TFoo не найден"));
    // letters outside ASCII are compared as they stand
    EXPECT_FALSE(LookupReportClass(QStringLiteral("TFormХ")));
}

TEST(ReportRegistry, CaptionLinesOutliveTheClass)
{
    Unregister cleanup;
    RegisterReportClass(&TFormCaptioned::staticMetaObject, QString(), nullptr);
    // Without a caption there must be no bare "TFormCaptioned=" line either.
    EXPECT_FALSE(
        ReportClassCaptions().contains(QStringLiteral("TFormCaptioned="), Qt::CaseInsensitive));
    EXPECT_EQ(ReportClassCaption(QStringLiteral("TFormCaptioned")), QString());
    UnregisterReportClass(&TFormCaptioned::staticMetaObject);

    RegisterReportClass(&TFormCaptioned::staticMetaObject, QStringLiteral("Первый"), nullptr);
    UnregisterReportClass(&TFormCaptioned::staticMetaObject);
    EXPECT_FALSE(LookupReportClass(QStringLiteral("TFormCaptioned")));
    EXPECT_TRUE(ReportClassCaptions().contains(QStringLiteral("TFormCaptioned=Первый")));

    RegisterReportClass(&TFormCaptioned::staticMetaObject, QStringLiteral("Второй"), nullptr);
    // Exactly one line is left: the second caption replaces the first.
    EXPECT_EQ(ReportClassCaptions().filter(QStringLiteral("TFormCaptioned=")),
        QStringList {QStringLiteral("TFormCaptioned=Второй")});
    // a class without operations fails its calls instead of crashing
    EXPECT_FALSE(failure([] {
        FindReportClass(QStringLiteral("TFormCaptioned"))
            .ShowReport(QVariant(), false, nullptr, QString(), 1, QVariant(), QString(), QString(),
                QString(), QString());
    }).isEmpty());
}

} // namespace

#include "test_report_registry.moc"
