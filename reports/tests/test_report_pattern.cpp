// Report patterns on Firebird: list paths, settings descriptions, query registration and
// runs, the MS SQL Server session, definitions, templates and per-user folders.
#include "report_test_util.h"

#include <core/base/fw_folders.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>
#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>
#include <reports/form_pd_report_params.h>
#include <reports/report_lists.h>
#include <reports/report_pattern.h>
#include <reports/report_sessions.h>
#include <reports/reports.h>

#include <QDir>

#include <memory>

namespace {

using zelmar::testing::copyReportsFixture;
using zelmar::testing::DbTest;
using zelmar::testing::failureText;
using zelmar::testing::FbTestDb;
using zelmar::testing::TempFolder;
using zelmar::testing::writeBytes;

// Runs report patterns against throwaway Firebird databases and a copy of the report files on
// disk, checking paths, SQL, data, messages and errors. The fixture points process-wide state
// (main session, reports session, reports folder, bundle mode, notifiers) at the running test, and
// TearDown clears or restores it. Callbacks collect tray hints, shown messages and monitor lines
// into lists that the tests compare. A test makes a pattern by code or tree node, adds its
// callbacks, calls Setup to resolve scripts and the data session, and then runs queries. Several
// tests rewrite a script or swap the session to reach a failing branch.
const char *const Ddl = R"(
CREATE TABLE rep_people (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40) CHARACTER SET WIN1251);
INSERT INTO rep_people (id, name) VALUES (1, 'O''Neil');
INSERT INTO rep_people (id, name) VALUES (2, 'Smith');
INSERT INTO rep_people (id, name) VALUES (3, 'Иванов');
)";

// Goes into a database of its own, so an MS SQL Server report sent to the wrong session fails for
// lack of the table instead of returning plausible rows.
const char *const MsDdl = R"(
CREATE TABLE ms_sales (id INTEGER NOT NULL PRIMARY KEY, amount INTEGER);
INSERT INTO ms_sales (id, amount) VALUES (1, 100);
INSERT INTO ms_sales (id, amount) VALUES (2, 250);
)";

// The MS SQL Server kind as the report framework sees it (its class), over a Firebird
// database, since the tests have no MS SQL Server.
class TestMSSession : public TSDMSSession
{
    Q_OBJECT
public:
    explicit TestMSSession(TFWObject *owner = nullptr)
        : TSDMSSession(owner)
    {
    }
    QString DriverName() const override { return QStringLiteral("ZFIREBIRD"); }
    QString DriverConnectOptions(bool) const override
    {
        // The argument is ignored: the same Firebird options serve whichever value the caller
        // passes.
        return QStringLiteral("CHARSET=WIN1251;SQL_DIALECT=3;ISOLATION=READ_COMMITTED;REC_VERSION=1;WAIT=0");
    }
};

// One notification of the SQL monitor. The text is either the statement that ran or the error it
// raised, and the file is the script path it came from.
struct MonitorLine
{
    QString text;
    QString file;
};

// The databases are built once for the suite; reports folder, sessions and collected lists are new
// for each test.
class ReportPatternTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Has to be assigned before the base set-up, which prepares the database that must contain
        // rep_people.
        extraDdl() = QStringList{QString::fromUtf8(Ddl)};
        DbTest::SetUpTestSuite();
        s_ms = new FbTestDb(QStringList{QString::fromUtf8(MsDdl)});
    }
    static void TearDownTestSuite()
    {
        delete s_ms;
        s_ms = nullptr;
        DbTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterConstantsClasses();
        RegisterReportClasses();
        SetMainSession(session);
        ConstantsCurrentUserID() = TObjectID::fromInt(77);
        // Loading the settings descriptions changes this global encoding hook, so the value from
        // before the test is kept for TearDown.
        savedEncoding = ConstantsEncoding();
        // With the bundle off, list and script paths are full paths under ReportsFolder; with it
        // on they shrink to bare names.
        SetBundleMode(false);
        ReportsFolder() = copyReportsFixture(folder.path());
        // Report paths use backslashes on every platform. Tests that write such a file pass the
        // path through NamedTextLocalPath first.
        root = ReportsFolder() + QLatin1Char('\\');
        // The setter hands back the notifier it replaces. The lambda captures the fixture, so the
        // old one must be put back before the fixture goes away.
        previousHints = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            hints << title + QStringLiteral(": ") + text;
        });
        previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
        // Listens for the whole test, including Setup, and drops the sender, parameters and object
        // because the tests match on text and file alone.
        monitor.Listen([this](QObject *, const QString &text, const QString &file, const TSQLParams *, TPDObject *) {
            monitored.append({text, file});
        });
    }
    void TearDown() override
    {
        // Stopped first, since the listener writes into a member of this fixture.
        monitor.Stop();
        SetTrayHintNotifier(previousHints);
        SetShowMessageHandler(previousMessages);
        // The process-wide slot does not own the session, so it is emptied before ms destroys the
        // object it points at.
        SetReportsSession(nullptr);
        ms.reset();
        FreeSettingsDescriptions();
        ConstantsEncoding() = savedEncoding;
        // Drops the templates a test put into the process-wide bundle, which would otherwise be
        // found by the next test.
        ZelmarBin().Clear();
        ReportsFolder().clear();
        SetBundleMode(true);
        // Unset while the session still exists, before the base class tears down.
        SetMainSession(nullptr);
        DbTest::TearDown();
    }
    // The MS SQL Server session in the process-wide slot, connected or not.
    TestMSSession *msSession(bool connect, const QString &database = QString())
    {
        // Assigning destroys the session of an earlier call, so patterns that used that one must
        // be gone or no longer run.
        ms = std::make_unique<TestMSSession>();
        // Without a database argument the session gets a fresh copy of the suite's database; a
        // given path is used as it is, which lets a test name a missing file.
        ms->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                        QStringLiteral("REMOTE DATABASE=")
                                            + (database.isEmpty() ? s_ms->freshCopy() : database)};
        ms->UserName = QStringLiteral("TESTER");
        // An unconnected session is left for the pattern's Setup to connect.
        if (connect)
            ms->Connect();
        SetReportsSession(ms.get());
        return ms.get();
    }
    // Stops short of Setup, so that a test can still attach script variables, a tree node or
    // signal handlers.
    std::unique_ptr<TReportPattern> pattern(const QString &code)
    {
        auto p = std::make_unique<TReportPattern>();
        p->SetSession(session);
        p->SetReportCode(code);
        return p;
    }
    // Looks for an exact pair anywhere in the list, because other statements are reported too and
    // their order is not under test.
    bool monitoredText(const QString &text, const QString &file) const
    {
        for (const MonitorLine &l : monitored) {
            if (l.text == text && l.file == file)
                return true;
        }
        return false;
    }

    // Owned by the suite; tests work on copies of it through msSession.
    static FbTestDb *s_ms;
    TempFolder folder;
    QString root;
    std::unique_ptr<TestMSSession> ms;
    // Each entry is the title and the text joined by a colon and a space.
    QStringList hints;
    QStringList messages;
    QList<MonitorLine> monitored;
    TSQLMonitorListener monitor;
    TTrayHintNotifier previousHints;
    TShowMessageHandler previousMessages;
    TConstantsEncoding savedEncoding;
};

FbTestDb *ReportPatternTest::s_ms = nullptr;

} // namespace

TEST_F(ReportPatternTest, ListPathsFollowTheSettingTheBundleAndTheReportsFolder)
{
    EXPECT_EQ(GetReportsListPath(session), root + QStringLiteral("Reports.list"));
    EXPECT_EQ(GetNsiListPath(), root + QStringLiteral("Nsi.list"));
    EXPECT_EQ(GetConstListPath(), root + QStringLiteral("Const.list"));
    // Switching the mode takes effect at once: the paths are worked out on each call, not kept.
    SetBundleMode(true);
    EXPECT_EQ(GetReportsListPath(session), QStringLiteral("Reports.list"));
    EXPECT_EQ(GetNsiListPath(), QStringLiteral("Nsi.list"));
    EXPECT_EQ(GetConstListPath(), QStringLiteral("Const.list"));
    // An explicit setting wins even over bundle mode, which is still on here.
    SetReportsList(session, QStringLiteral("/srv/reports/Main.list"));
    EXPECT_EQ(GetReportsListPath(session), QStringLiteral("/srv/reports/Main.list"));
}

TEST_F(ReportPatternTest, SettingsMarkedEncodedAreStoredEncodedAndReadBackPlain)
{
    // Has to come before SetConstValue, because the loaded descriptions decide which keys are
    // encoded.
    LoadSettingsDescriptions();
    ASSERT_TRUE(SettingsDescriptions());
    EXPECT_EQ(SettingsDescriptions()->Count(), 3);
    EXPECT_DOUBLE_EQ(SettingsDescriptions()->Item(0)->Weight(), 1.5);
    EXPECT_TRUE(SettingsDescriptions()->Item(2)->InMainForm());

    SetConstValue(session, QStringLiteral("PASS"), QStringLiteral("секрет-1"));
    SetConstValue(session, QStringLiteral("ORG_NAME"), QStringLiteral("Зелмар"));
    session->Commit();
    // Reads the table directly, past GetConstValue, which would decode the value and hide how it
    // is stored.
    const QString stored = scalar(QStringLiteral("select fvalue from constants where kod = 'PASS'")).toString();
    EXPECT_NE(stored, QStringLiteral("секрет-1"));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select is_encoded from constants where kod = 'PASS'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'ORG_NAME'")).toString(), QStringLiteral("Зелмар"));
    // Without this, the read below could be answered from the cache and would prove nothing about
    // decoding the stored row.
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("PASS")), QStringLiteral("секрет-1"));

    // Read again, the list is replaced; without it nothing is encoded.
    LoadSettingsDescriptions();
    EXPECT_EQ(SettingsDescriptions()->Count(), 3);
    FreeSettingsDescriptions();
    EXPECT_FALSE(ConstantsEncoding().isEncodedKey);
}

TEST_F(ReportPatternTest, QueriesAreRegisteredWhileTheirScriptsExist)
{
    // Stem only. The first query's script has the bare extension and the second adds the digit 1;
    // the session kind chooses between sqlib and sqlms.
    const QString sales = root + QStringLiteral("Fin\\Sales\\Sales");
    const struct
    {
        QString code;
        // True when the report takes its data from the reports session, which must then be in its
        // slot before Setup.
        bool msKind;
        // Expected in order, detail scripts after the main ones. For PLAIN and X the part after
        // root starts with its own backslash, so the expected path has two in a row: it is
        // compared as built, not normalised.
        QStringList paths;
        QStringList datasets;
    } cases[] = {
        {QStringLiteral("SALES"), false, {sales + QStringLiteral(".sqlib"), sales + QStringLiteral(".sqlib1")},
         {QStringLiteral("SQLDataset"), QStringLiteral("SQLDataset1")}},
        {QStringLiteral("MSSALES"), true, {sales + QStringLiteral(".sqlms"), sales + QStringLiteral(".sqlms1")},
         {QStringLiteral("SQLDataset"), QStringLiteral("SQLDataset1")}},
        {QStringLiteral("PLAIN"), false,
         {root + QStringLiteral("\\Plain\\Plain.sqlib"), root + QStringLiteral("\\Plain\\Plain_detail.sqlib")},
         {QStringLiteral("SQLDataset"), QStringLiteral("SQLDatasetDetail")}},
        // No script at all: query 0 is still registered.
        {QStringLiteral("X"), false, {root + QStringLiteral("\\CodeX\\CodeX.sqlib")}, {QStringLiteral("SQLDataset")}},
    };
    // The pattern is made after the session and dies at the end of each pass, so it does not
    // outlive the session it uses.
    for (const auto &c : cases) {
        if (c.msKind)
            msSession(true);
        auto p = pattern(c.code);
        p->Setup();
        EXPECT_EQ(p->ScriptPaths(), c.paths) << c.code.toStdString();
        EXPECT_EQ(p->DatasetNames(), c.datasets) << c.code.toStdString();
        // An ordinary report reads through the session given to the pattern; an MS SQL Server one
        // through the object in the reports slot.
        EXPECT_EQ(p->DataSession(), c.msKind ? static_cast<TDMSession *>(ms.get()) : session);
        for (const QString &name : c.datasets)
            EXPECT_TRUE(p->DatasetByName(name)) << name.toStdString();
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(ReportPatternTest, RunsBindTheVariablesAndReportTheScriptToTheMonitor)
{
    auto p = pattern(QStringLiteral("SALES"));
    // The quote in the value is the point: it would break a statement that had the text pasted in,
    // but not one that binds it.
    p->OnAddScriptVariables = [](TReportPattern &r) {
        r.AddVariable(QStringLiteral("NAME"), QStringLiteral("string"), QStringLiteral("O'Neil"));
    };
    QList<bool> detailShown;
    QObject::connect(p.get(), &TReportPattern::DetailLevelVisibleChanged, [&](bool v) { detailShown << v; });
    p->Setup();
    ASSERT_TRUE(p->RunQuery(0));
    TSDQuery *q = p->Query(0);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).toString(), QStringLiteral("O'Neil"));
    // One step past the first row reaches the end, so the condition matched O'Neil alone of the
    // three people.
    q->Next();
    EXPECT_TRUE(q->Eof());
    const QString path = root + QStringLiteral("Fin\\Sales\\Sales.sqlib");
    // The monitor receives the statement with its :NAME placeholder, not the bound value, together
    // with the path of the script that produced it.
    EXPECT_TRUE(monitoredText(QStringLiteral("select name from rep_people where name = :NAME order by id"), path));

    ASSERT_TRUE(p->RunQuery(1));
    // SQLDataset1 is the query at index 1; it counts the three rows of rep_people.
    EXPECT_EQ(p->DatasetByName(QStringLiteral("SQLDataset1"))->FieldByName(QStringLiteral("CNT")).toInt(), 3);
    // No detail script: the detail level is hidden and nothing runs.
    EXPECT_TRUE(p->RunDetailQuery(0));
    // A detail run without a script still returns true, and the signal has come exactly once.
    EXPECT_EQ(detailShown, QList<bool>{false});

    // The editor's text instead of the file.
    p->EditorText = [] { return QStringLiteral("Result = 'select 7 as n from rdb$database';"); };
    // The second argument selects EditorText. The script's Result becomes the SQL, so the single
    // field is 7.
    ASSERT_TRUE(p->RunQuery(0, true));
    EXPECT_EQ(p->Query(0)->FieldValue(0).toInt(), 7);

    // A number spliced through SQLNumber; the detail script exists and shows the level.
    auto plain = pattern(QStringLiteral("PLAIN"));
    // Captured by reference: changing it later changes what the next run sees, since the callback
    // is called again for each run.
    QVariant id = 2;
    plain->OnAddScriptVariables = [&](TReportPattern &r) { r.AddVariable(QStringLiteral("ID"), QStringLiteral("Variant"), id); };
    QObject::connect(plain.get(), &TReportPattern::DetailLevelVisibleChanged, [&](bool v) { detailShown << v; });
    plain->Setup();
    ASSERT_TRUE(plain->RunQuery(0));
    // Here the number stands in the statement itself, unlike NAME above, which is why the value
    // must be checked before it is spliced.
    EXPECT_EQ(plain->LastSQL(), QStringLiteral("select id from rep_people where id = 2"));
    EXPECT_EQ(plain->Query(0)->FieldValue(0).toInt(), 2);
    ASSERT_TRUE(plain->RunDetailQuery(0));
    // Both patterns append to one list: false came from SALES, true from PLAIN.
    EXPECT_EQ(detailShown, (QList<bool>{false, true}));
    // Not a number, so the run must fail rather than put the condition into the SQL.
    id = QStringLiteral("2 or 1=1");
    EXPECT_FALSE(failureText([&] { plain->RunQuery(0); }).isEmpty());

    // The missing main script of a definition without folder fails when it runs.
    auto none = pattern(QStringLiteral("X"));
    // Setup accepts the missing script; the error waits for the run.
    none->Setup();
    EXPECT_EQ(failureText([&] { none->RunQuery(0); }),
              QStringLiteral("Файл ") + root + QStringLiteral("CodeX\\CodeX.sqlib не найден!"));
}

TEST_F(ReportPatternTest, ScriptAndDatabaseFailures)
{
    const QString bad = root + QStringLiteral("Fin\\Sales\\Bad.memo");
    // The parenthesis is never closed, so the script cannot compile. EvalScriptFile needs no
    // Setup, which this pattern has not had yet.
    writeBytes(NamedTextLocalPath(bad), QByteArray("Result = (;\r\n"));
    auto p = pattern(QStringLiteral("SALES"));
    const QString compile = failureText([&] { p->EvalScriptFile(bad); });
    EXPECT_TRUE(compile.contains(QStringLiteral("\r\nFile: ") + bad + QStringLiteral(" Position: 1"))) << compile.toStdString();
    // The file and position follow the script engine's own message, so the text must not open with
    // the line break that joins them.
    EXPECT_FALSE(compile.startsWith(QLatin1String("\r\n")));

    // A title script in windows-1251.
    const QString memo = root + QStringLiteral("Fin\\Sales\\Sales.memo");
    // Written as windows-1251 bytes; the Cyrillic result comes out right only if the file is
    // decoded that way and joined with the Month variable.
    writeBytes(NamedTextLocalPath(memo), zelmar::testing::cp1251(QStringLiteral("Result = 'Продажи за ' + Month;")));
    p->OnAddScriptVariables = [](TReportPattern &r) {
        r.AddVariable(QStringLiteral("Month"), QStringLiteral("string"), QStringLiteral("май"));
    };
    EXPECT_EQ(p->EvalScriptFile(memo), QStringLiteral("Продажи за май"));

    // A statement the database refuses: the monitor gets the error; the run ends silently when
    // the database error window has shown it, and raises it for the user to see otherwise.
    const QString query1 = root + QStringLiteral("Fin\\Sales\\Sales.sqlib1");
    // Overwrites the fixture's second script, so that query 1 fails in the database and not in the
    // script engine.
    writeBytes(NamedTextLocalPath(query1), QByteArray("Result = 'select nothing from no_such_table';\r\n"));
    p->Setup();
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        QStringList shown;
        // Stands in for the error window: it records the message and then aborts, which turns the
        // error into a silent one.
        if (window)
            TSDIBSession::Hook() = [&shown](const EFWError &e, TSDSession *) {
                shown << e.message();
                Abort(e.message());
            };
        const QString failure = failureText([&] { p->RunQuery(1); });
        // The hook is process-wide and refers to the local list of this pass, so it is cleared
        // before that list goes out of scope.
        TSDIBSession::Hook() = nullptr;
        EXPECT_EQ(failure.startsWith(QLatin1String("<abort> ")), window) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << failure.toStdString();
        EXPECT_EQ(shown.size(), window ? 1 : 0);
        EXPECT_TRUE(monitoredText(QStringLiteral("select nothing from no_such_table"), query1));
        // The monitor gets the bare message. failureText marks an abort with a prefix of 8
        // characters, "<abort> ", which mid(8) cuts off.
        EXPECT_TRUE(monitoredText(window ? failure.mid(8) : failure, query1)) << failure.toStdString();
    }
}

TEST_F(ReportPatternTest, TheReportsSessionServesEveryInstanceOfItsReports)
{
    // Two instances, as the shown form and a hidden print instance set up.
    msSession(false);
    // The session starts unconnected. The first pass must connect it, and the end of that pattern
    // must leave it usable for the second.
    for (int instance = 0; instance < 2; ++instance) {
        auto p = pattern(QStringLiteral("MSSALES"));
        p->Setup();
        EXPECT_EQ(p->DataSession(), ms.get());
        ASSERT_TRUE(p->RunQuery(0));
        EXPECT_EQ(p->Query(0)->FieldValue(0).toInt(), 100);
        ASSERT_TRUE(p->RunQuery(1));
        EXPECT_EQ(p->Query(1)->FieldValue(0).toInt(), 2);
    }
    EXPECT_TRUE(messages.isEmpty());

    // A reports session that cannot connect, and none at all: the message, then failing runs.
    msSession(false, folder.filePath(QStringLiteral("missing.fdb")));
    auto broken = pattern(QStringLiteral("MSSALES"));
    broken->Setup();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Ошибка подключения: "))) << messages.first().toStdString();
    // The prefix is 20 characters long, so a size above 21 means that a reason follows it.
    EXPECT_GT(messages.first().size(), 21);
    // Setup shows the message without throwing; the run then fails with the same text.
    EXPECT_EQ(failureText([&] { broken->RunQuery(0); }), messages.first());

    SetReportsSession(nullptr);
    auto unset = pattern(QStringLiteral("MSSALES"));
    unset->Setup();
    // Two messages for two Setup calls: the failed run in between showed none of its own.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("Ошибка подключения: соединение с MS SQL Server не настроено (нет mssql.bin)"));
    EXPECT_EQ(failureText([&] { unset->RunQuery(0); }), messages.last());
}

TEST_F(ReportPatternTest, DefinitionsByCodeByNodeAndTheHintWhenNoneFits)
{
    auto byCode = pattern(QStringLiteral("X"));
    ASSERT_TRUE(byCode->GetReportInfo());
    EXPECT_EQ(byCode->GetReportInfo()->FormName(), QStringLiteral("CodeX"));
    // Node is a form name, not a code; the lookup accepts either.
    auto byForm = pattern(QStringLiteral("Node"));
    ASSERT_TRUE(byForm->GetReportInfo());
    EXPECT_EQ(byForm->GetReportInfo()->GetID(), TObjectID::fromInt(12));

    TpdTree node(session);
    // A tree node refers to a definition by its negated ID: -12 leads to definition 12.
    node.SetNum(-12);
    auto byNode = pattern(QString());
    byNode->SetTreeNode(&node);
    ASSERT_TRUE(byNode->GetReportInfo());
    EXPECT_EQ(byNode->GetReportInfo()->GetID(), TObjectID::fromInt(12));
    EXPECT_EQ(byNode->GetPageFlags(), 0x04);
    EXPECT_EQ(pattern(QStringLiteral("PLAIN"))->GetPageFlags(), 0x2E);
    // Lookups that succeed give no hint.
    EXPECT_TRUE(hints.isEmpty());

    TpdTree other(session);
    other.SetNum(-99);
    other.SetName(QStringLiteral("Касса"));
    other.SetForm(QStringLiteral("TFormCash"));
    auto missing = pattern(QString());
    missing->SetTreeNode(&other);
    EXPECT_FALSE(missing->GetReportInfo());
    // Asked twice on purpose: the pattern gives its hint once, so three failed lookups leave two
    // hints.
    EXPECT_FALSE(missing->GetReportInfo());
    EXPECT_FALSE(pattern(QStringLiteral("NONE"))->GetReportInfo());
    // The first letter is the Latin O.
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Ошибка: Oтчет Касса(TFormCash) не настроен"),
                                  QStringLiteral("Ошибка: Oтчет NONE не настроен")}));
    // "Ошибка: " takes positions 0 to 7, so position 8 is the first letter of the next word.
    EXPECT_EQ(hints.first().at(8), QLatin1Char('O'));
    // The failure is an abort, unlike the ordinary error of a missing script.
    EXPECT_EQ(failureText([&] { missing->Setup(); }), QStringLiteral("<abort> Отчет не настроен"));
}

TEST_F(ReportPatternTest, TemplateCandidatesInOrderAndTheBundleForIsBin)
{
    TpdTree node(session);
    node.SetNum(-12);
    // The node's filter name is a template suffix, tried after the suffix passed by the caller and
    // before the plain name.
    node.SetFilterName(QStringLiteral("_b"));
    auto p = pattern(QString());
    p->SetTreeNode(&node);
    const QString stem = root + QStringLiteral("Fin\\Node\\Node");

    TReportTemplate t = p->FindTemplate(QString(), QStringLiteral("_a"));
    EXPECT_FALSE(t.Found);
    // Even when nothing is found, the path names the plain template.
    EXPECT_EQ(t.Path, stem + QStringLiteral(".fr3"));
    // Listed from the weakest to the strongest. Earlier files stay on disk, so each new one must
    // win over those before it: _a, then _b, then the plain name.
    const char *const candidates[] = {".fr3", "_b.fr3", "_a.fr3"};
    for (const char *c : candidates) {
        const QString path = stem + QLatin1String(c);
        writeBytes(NamedTextLocalPath(path), QByteArray("<report name=\"") + c + "\"/>");
        t = p->FindTemplate(QString(), QStringLiteral("_a"));
        EXPECT_TRUE(t.Found);
        EXPECT_EQ(t.Path, path);
        EXPECT_FALSE(t.FromBundle);
        EXPECT_EQ(t.Text, QStringLiteral("<report name=\"") + QLatin1String(c) + QStringLiteral("\"/>"));
    }
    // The caller's own path goes first.
    const QString own = root + QStringLiteral("Own.fr3");
    writeBytes(NamedTextLocalPath(own), QByteArray("<own/>"));
    EXPECT_EQ(p->FindTemplate(own, QStringLiteral("_a")).Text, QStringLiteral("<own/>"));

    // IsBin 1 reads the bundle while the other reports still read the disk; the class name
    // is the last candidate.
    p->GetReportInfo()->SetIsBin(1);
    t = p->FindTemplate(QString(), QStringLiteral("_a"));
    EXPECT_FALSE(t.Found);
    // Bundle paths are relative, without the reports folder.
    EXPECT_EQ(t.Path, QStringLiteral("Fin\\Node\\Node.fr3"));
    ZelmarBin().Put(QStringLiteral("TFormBaseReportPattern.fr3"), QStringLiteral("<base/>"));
    t = p->FindTemplate(QString(), QStringLiteral("_a"));
    EXPECT_EQ(t.Path, QStringLiteral("TFormBaseReportPattern.fr3"));
    // Once a template of the report itself is in the bundle, it goes ahead of the class name put
    // there above.
    ZelmarBin().Put(QStringLiteral("Fin\\Node\\Node_b.fr3"), QStringLiteral("<bundle/>"));
    t = p->FindTemplate(QString(), QStringLiteral("_a"));
    EXPECT_TRUE(t.FromBundle);
    EXPECT_EQ(t.Text, QStringLiteral("<bundle/>"));
    auto disk = pattern(QStringLiteral("NODE"));
    EXPECT_EQ(disk->FindTemplate(QString(), QStringLiteral("_a")).Path, stem + QStringLiteral("_a.fr3"));
    EXPECT_FALSE(disk->FindTemplate().FromBundle);
}

TEST_F(ReportPatternTest, PerUserFoldersAreMadeLevelByLevelAndRefuseUnsafeNames)
{
    auto p = pattern(QStringLiteral("SALES"));
    EXPECT_EQ(failureText([&] { p->GetGridSettingsPath(QStringLiteral("Лист1")); }), QStringLiteral("Не задана директория "));
    // The folder is set but does not exist: it is reported by name and not created.
    const QString gone = folder.filePath(QStringLiteral("gone"));
    SetFormFolder(session, gone);
    EXPECT_EQ(failureText([&] { p->GetSettingsListPath(); }), QStringLiteral("Не задана директория ") + gone);

    const QString forms = folder.filePath(QStringLiteral("forms"));
    // Only the base folder is made here. The levels Form, TESTER and Sales below it must come from
    // the pattern, TESTER being the session's user name.
    QDir().mkpath(forms);
    SetFormFolder(session, forms);
    EXPECT_EQ(p->GetGridSettingsPath(QStringLiteral("Лист1")), forms + QStringLiteral("\\Form\\TESTER\\Sales\\Лист1.grid"));
    EXPECT_TRUE(QDir(forms + QStringLiteral("/Form/TESTER/Sales")).exists());
    EXPECT_EQ(p->GetSettingsListPath(), forms + QStringLiteral("\\Form\\TESTER\\Sales\\Settings.list"));

    // As a folder name, each of these would add, leave or skip a level, or hold a separator or a
    // colon. The error shows the name unresolved, as it was given.
    for (const char *user : {"../x", "..", ".", "a\\b", "c:d", ""}) {
        session->UserName = QString::fromLatin1(user);
        EXPECT_EQ(failureText([&] { p->GetSettingsListPath(); }),
                  QStringLiteral("Невозможно создать директорию ") + forms + QStringLiteral("\\Form\\") + QLatin1String(user))
            << user;
    }
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("x"))).exists());
    // A dot inside a name and Cyrillic letters are allowed; only names that are nothing but dots
    // are refused for their dots.
    session->UserName = QStringLiteral("Иванов.А");
    EXPECT_TRUE(p->GetSettingsListPath().contains(QStringLiteral("\\Иванов.А\\")));
}

#include "test_report_pattern.moc"
