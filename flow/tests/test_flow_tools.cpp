// The entries commands on Firebird and the selecting condition texts.
#include "doc_fixture.h"

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_status.h>
#include <flow/flow_tools.h>

#include <core/base/fw_tray.h>

#include <memory>

using zelmar::testing::DocTest;

namespace {

// Collects the hints and the calls of the registered procedures in one list, so that a test can
// check their order across both.
class FlowWiresTest : public DocTest
{
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // The previous notifier is kept for TearDown(), because this one captures the fixture and
        // must not be called once the test is over.
        oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            calls << title + QLatin1Char('/') + text;
        });
        // Notes the document's status at the moment of the call, which shows whether an earlier
        // step had already changed it. The cast requires a TpdFlowDoc.
        TFlowExportFactory::Instance()->RegisterProc(QStringLiteral("ExportNew"),
            [this](TDMSession *, const QString &info, TPDObject *d, TObjectID, TObjectID second, TpdProcessOut *) {
                calls << QStringLiteral("ExportNew ") + info + QLatin1Char(' ')
                        + QString::number(static_cast<TpdFlowDoc *>(d)->Status()) + QLatin1Char(' ')
                        + QString::number(second.toInt());
                return TObjectID();
            }, QString(), nullptr, QString());
        TFlowOpenFactory::Instance()->RegisterProc(QStringLiteral("OpenForWire"),
            [this](TPDObject *, TObjectID, bool &) { calls << QStringLiteral("OpenForWire"); }, QString(), nullptr,
            QString());
    }
    void TearDown() override
    {
        SetTrayHintNotifier(oldNotifier);
        DocTest::TearDown();
    }
    TTrayHintNotifier oldNotifier;
};

TEST_F(FlowWiresTest, MatchCondition)
{
    struct Case
    {
        const char *condition;
        const char *name;
        bool match;
    };
    // Semicolons separate alternatives: "=" needs one of them to fit, "!=" needs none to. "Ab*"
    // fits "xAbc", so the text may stand anywhere in the name, but letter case counts and "xab"
    // fails. A lone "*" fits nothing, an empty value fits just the empty name, and an empty
    // condition lets the object through.
    const Case cases[] = {
        {"", "x", true},
        {"[Name]=A;B", "A", true},
        {"[Name]=A;B", "B", true},
        {"[Name]=A;B", "C", false},
        {"[Name]!=A;B", "A", false},
        {"[Name]!=A;B", "B", false},
        {"[Name]!=A;B", "C", true},
        {"[Name]=Ab*", "xAbc", true},
        {"[Name]=Ab*", "xab", false},
        {"[Name]=*", "abc", false},
        {"[Name]=*", "", false},
        {"[Name]=", "", true},
        {"[Name]=", "a", false},
        {"[Name]=a", "A", false},
    };
    for (const Case &c : cases) {
        // The object is not saved; the condition is matched against the name in memory.
        TpdProcessStatus status(session);
        status.SetName(QString::fromUtf8(c.name));
        EXPECT_EQ(TpdFlowTools::MatchCondition(QString::fromUtf8(c.condition), &status), c.match)
            << c.condition << " / " << c.name;
    }
}

TEST_F(FlowWiresTest, CreateWiresRefusesDocumentsInWorkOrImported)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    for (int status : {1, 5}) {
        std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), status));
        EXPECT_EQ(failure([&] { TpdFlowTools::CreateWires(doc.get(), QStringLiteral("i")); }),
                  QStringLiteral("С документом не завершена работа.Невозможно сформировать проводки"));
    }
    // The refusal has to come before the first hint or export call.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FlowWiresTest, CreateWiresOnAPostedDocumentRemovesThemFirst)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 6));
    TpdFlowTools::CreateWires(doc.get(), QStringLiteral("i"));
    // The removal with its hint is complete before the export starts. The export sees status 2, no
    // longer the 6 the document began with, and gets the process's ID as its second ID.
    EXPECT_EQ(calls, (QStringList {QStringLiteral("OpenForWire"), QStringLiteral("Удаление проводок/Проводки успешно удалены"),
                         QStringLiteral("ExportNew i 2 ") + QString::number(p->GetID().toInt()),
                         QStringLiteral("Формирование проводок/Проводки успешно сформированы")}));
    // Read from the table, so the new status was stored and not just set on the object.
    EXPECT_EQ(value(QStringLiteral("select status from test_flow_doc")).toInt(), 2);
}

TEST_F(FlowWiresTest, DeleteWiresKeepsAQueuedStatus)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа")));
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 3));
    TpdFlowTools::DeleteWires(doc.get());
    // The posted document above went from 6 to 2, whereas a document in status 3 keeps it when its
    // entries are removed.
    EXPECT_EQ(doc->Status(), 3);
}

} // namespace
