// The procedure factories and the IS_FIN_PROCESS_IN accessors.
#include "flow_fixture.h"

#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>

using zelmar::testing::FlowTest;

namespace {

// Each test starts from fresh factories.
class FlowFactoryTest : public ::testing::Test
{
protected:
    // Request 2 makes a factory class forget its instance, so procedures registered by one test do
    // not reach the next. A test that uses a further factory class has to add it here.
    void TearDown() override
    {
        TFlowCloseFactory::AccessInstance(2);
        TFlowUpdateFactory::AccessInstance(2);
        TFlowExportFactory::AccessInstance(2);
    }
};

// Gives the message of the EFWError raised by the call, or an empty string when nothing is raised.
// Exceptions outside that family pass through and fail the test.
QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

// A second registration under the same name in other letters is kept as its own entry, so Count()
// is 2, yet Execute() stops at the first match.
TEST_F(FlowFactoryTest, LookupsFindTheFirstRegistrationIgnoringCaseAndListEveryEntry)
{
    TFlowUpdateFactory *f = TFlowUpdateFactory::Instance();
    f->RegisterProc(QStringLiteral("FirstRun"), [](auto &&...) { return 1; },
        QStringLiteral("Первый запуск программы"), nullptr, QStringLiteral("$Revision:1.0$"));
    f->RegisterProc(QStringLiteral("FIRSTRUN"), [](auto &&...) { return 2; }, QStringLiteral("Второй"), nullptr,
        QString());
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Name(0), QStringLiteral("FirstRun"));
    EXPECT_EQ(f->Name(1), QStringLiteral("FIRSTRUN"));
    EXPECT_EQ(f->Item(1)->Caption, QStringLiteral("Второй"));

    struct Case
    {
        const char *name;
        int result;
    };
    // Even the exact spelling FIRSTRUN answers 1, from the FirstRun entry at index 0: registration
    // order decides, not the closeness of the match.
    for (const Case &c : {Case {"FirstRun", 1}, Case {"FIRSTRUN", 1}, Case {"firstrun", 1}})
        EXPECT_EQ(f->Execute(QLatin1String(c.name), {}, {}, {}, {}, {}, 0), c.result) << c.name;
}

TEST_F(FlowFactoryTest, FailuresCarryTheSystemsTexts)
{
    TFlowCloseFactory *close = TFlowCloseFactory::Instance();
    bool called = false;
    // The assignment doubles as the procedure's result, so any call would leave a trace in called.
    close->RegisterProc(QStringLiteral("Close"), [&](TPDObject *, TObjectID, bool &) { return called = true; },
        QString(), nullptr, QString());
    bool cancel = false;
    struct Case
    {
        std::function<void()> call;
        QString message;
    };
    // An empty name goes into the text unchanged, which leaves two spaces in a row in the first
    // message. A registered "Close" does not stand in for an empty or unknown name.
    const Case cases[] = {
        {[&] { close->Execute(QString(), nullptr, {}, cancel); },
            QStringLiteral("Процедура  не найдена. Проверьте настройку операции.")},
        {[&] { close->Execute(QStringLiteral("Nope"), nullptr, {}, cancel); },
            QStringLiteral("Процедура Nope не найдена. Проверьте настройку операции.")},
        {[] { TFlowCloseFactory::AccessInstance(3); }, QStringLiteral("Illegal request 3 in AccessInstance")},
        {[] { TFlowCloseFactory::Create(); }, QStringLiteral("Access class TFlowCloseFactory through Instance only")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.call), c.message);
    EXPECT_FALSE(called);
}

TEST_F(FlowFactoryTest, InstancesAreKeptPerClassAndForgottenOnRequestTwo)
{
    // Request 0 looks without creating: it answers null until Instance() has made the factory, and
    // that same pointer afterwards.
    EXPECT_EQ(TFlowCloseFactory::AccessInstance(0), nullptr);
    TFlowCloseFactory *close = TFlowCloseFactory::Instance();
    EXPECT_EQ(TFlowCloseFactory::AccessInstance(0), close);
    EXPECT_EQ(TFlowCloseFactory::Instance(), close);
    close->RegisterProc(QStringLiteral("X"), [](TPDObject *, TObjectID, bool &) { return true; }, QString(), nullptr,
        QString());
    // The procedure registered for closing does not show up here, so the classes share no list.
    EXPECT_EQ(TFlowExportFactory::Instance()->Count(), 0);
    EXPECT_EQ(TFlowCloseFactory::AccessInstance(2), nullptr);
    // Instance() builds an empty factory after request 2, so X is gone. The count is read through
    // a new call, not through the earlier pointer.
    EXPECT_EQ(TFlowCloseFactory::Instance()->Count(), 0);
}

TEST_F(FlowFactoryTest, RunnersPassTheArgumentsInTheProceduresOrderAndLetItsExceptionsThrough)
{
    QStringList seen;
    // Execute() takes the document, the second id and then the parameters, while the procedure
    // gets the parameters ahead of both ids. The call with 5, 6 and "p" is therefore seen as p, 5,
    // 6.
    TFlowExportFactory::Instance()->RegisterProc(QStringLiteral("Exp"),
        [&](TDMSession *, const QString &params, TPDObject *, TObjectID doc, TObjectID second, TpdProcessOut *) {
            seen << params << QString::number(doc.toInt()) << QString::number(second.toInt());
            return TObjectID::fromInt(42);
        },
        QString(), nullptr, QString());
    EXPECT_EQ(TFlowExportFactory::Instance()->Execute(QStringLiteral("exp"), nullptr, TObjectID::fromInt(5),
                  TObjectID::fromInt(6), QStringLiteral("p"), nullptr, nullptr),
        TObjectID::fromInt(42));
    EXPECT_EQ(seen, (QStringList {QStringLiteral("p"), QStringLiteral("5"), QStringLiteral("6")}));

    // The lambda needs its written return type because a body that only throws would be deduced as
    // void.
    TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("Boom"),
        [](TPDObject *, TObjectID, bool &) -> bool { throw EDatabaseError(QStringLiteral("boom"), -803); }, QString(),
        nullptr, QString());
    bool cancel = false;
    try {
        TFlowCloseFactory::Instance()->Execute(QStringLiteral("Boom"), nullptr, {}, cancel);
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("boom"));
        EXPECT_EQ(e.nativeCode(), -803);
    }
}

class FinProcessTest : public FlowTest
{ };

TEST_F(FinProcessTest, AnAbsentValueIsFalseAndReadAgainAStoredValueIsAnsweredFromTheCache)
{
    int reads = 0;
    // Counts the statements sent during the call that mention the constants table in any letter
    // case. The counter restarts with each use, so the results can be compared directly.
    auto count = [&](const std::function<void()> &call) {
        reads = 0;
        for (const QString &text : statementsDuring(call)) {
            if (text.contains(QLatin1String("constants"), Qt::CaseInsensitive))
                ++reads;
        }
        return reads;
    };
    // Starts as true so that the false checked below must come from the getter.
    bool value = true;
    EXPECT_GT(count([&] { value = GetIsFinProcessIn(session); }), 0);
    EXPECT_FALSE(value);
    // The missing row was not remembered as false: the second call goes to the table again.
    EXPECT_GT(count([&] { value = GetIsFinProcessIn(session); }), 0);

    SetIsFinProcessIn(session, false);
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'IS_FIN_PROCESS_IN'")).toString(),
        QStringLiteral("0"));
    // A stored false is cached like any other value, so it is told apart from an absent one and
    // costs no read.
    EXPECT_EQ(count([&] { value = GetIsFinProcessIn(session); }), 0);
    EXPECT_FALSE(value);

    SetIsFinProcessIn(session, true);
    EXPECT_TRUE(GetIsFinProcessIn(session));
    // With the cache emptied, true has to come from the table, which shows that the setter wrote
    // it there as well.
    session->ConstantsCache().Clear();
    EXPECT_TRUE(GetIsFinProcessIn(session));
}

} // namespace
