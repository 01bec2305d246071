// Numerators drawn and renewed by two desks on one Firebird server on 127.0.0.1: the renewal's
// question holds no row, a number is never given twice, and a row held by another desk ends in
// the system's lock text.
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QSet>

#include <memory>

using zelmar::testing::failureText;
using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;
using zelmar::testing::TempFolder;

namespace {

TDateTime onDay(int d, int m, int y)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

class SequencesServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FbTestServer::Status status = server.start();
        if (status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "no Firebird server installed";
        ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
        FbTestDb::Options o;
        o.scripts = zelmar::testing::projectSchema();
        o.server = &server;
        db.reset(new FbTestDb(o));
        ASSERT_TRUE(db->isValid()) << db->errorString().toStdString();
        SetProgramFolder(logs.path());
        RegisterRefbooksClasses();
        SetupNamedSQL();
        SetBundleMode(true);
        ZelmarBin().Clear();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        oldUser = ConstantsCurrentUserID();
        ConstantsCurrentUserID() = TObjectID::fromInt(77);
        deskA = newSession();
        deskB = newSession();
        SetMainSession(deskA);
        SetDateWork(deskA, onDay(15, 5, 2009));
        deskA->Commit();
        previousAsk = SetAskYesNoHandler([this](const QString &q, TQuestionKind) { return ask(q); });
    }
    void TearDown() override
    {
        if (!db)
            return;
        SetAskYesNoHandler(previousAsk);
        ConstantsCurrentUserID() = oldUser;
        SetMainSession(nullptr);
        SetBundleMode(false);
        ZelmarBin().Clear();
        FreeSQLFactories();
        db->closeConnections();
        SetProgramFolder(QString());
    }
    TSDIBSession *newSession()
    {
        auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        s->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + server.password(),
                                       QStringLiteral("REMOTE DATABASE=") + db->pristine()};
        s->UserName = QStringLiteral("TESTER");
        s->Connect();
        return s;
    }
    TObjectID addNumerator(const QString &name, int type, TDateTime beg, TDateTime end, double val)
    {
        TpdSequences seq(deskA);
        seq.SetName(name);
        seq.SetVal(val);
        seq.Loading = true; // the stored period as it stands
        seq.TypeObject()->SetValueIndex(type);
        seq.SetDatBeg(beg);
        seq.SetDatEnd(end);
        seq.Loading = false;
        seq.Save();
        deskA->Commit();
        return seq.GetID();
    }
    // A number drawn by a desk, or the failure's text.
    QString draw(TDMSession *desk, const QString &name)
    {
        QString drawn;
        const QString failure = failureText([&] { drawn = QString::number(desk->GetGeneratorValue(name, 1).toInt()); });
        return failure.isEmpty() ? drawn : failure;
    }
    bool ask(const QString &q)
    {
        questions << q;
        return onQuestion ? onQuestion(q) : true;
    }

    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder logs;
    TObjectID oldUser;
    TSDIBSession *deskA = nullptr;
    TSDIBSession *deskB = nullptr;
    TAskYesNoHandler previousAsk;
    std::function<bool(const QString &)> onQuestion;
    QStringList questions;
};

} // namespace

// Desk A asks whether to restart the yearly numerator X; while the question stands, desk B
// draws from X, then makes the renewal itself at its own login and draws the first numbers of
// 2009. A's answer then finds X renewed and leaves it: the next number is 3, not 1 again.
TEST_F(SequencesServerTest, WhileTheRenewalAsksTheOtherDeskDrawsAndRenewsAndNoNumberComesTwice)
{
    addNumerator(QStringLiteral("X"), TpdSequences::TypeYear, onDay(1, 1, 2008), onDay(31, 12, 2008), 4);
    QStringList drawnByB;
    bool inside = false;
    onQuestion = [&](const QString &q) {
        if (inside || !q.contains(QStringLiteral("нумерацию X ")))
            return true;
        inside = true;
        drawnByB << draw(deskB, QStringLiteral("X"));
        const QString renewal = failureText([&] { TpdSequences::UpdateSequence(deskB); });
        drawnByB << renewal;
        drawnByB << draw(deskB, QStringLiteral("X")) << draw(deskB, QStringLiteral("X"));
        return true;
    };
    const QString renewalOfA = failureText([&] { TpdSequences::UpdateSequence(deskA); });
    EXPECT_EQ(renewalOfA, QString());
    // 5 in the old period; B's renewal restarts the counter: 1 and 2 in 2009.
    EXPECT_EQ(drawnByB, (QStringList{QStringLiteral("5"), QString(), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(questions, (QStringList{QStringLiteral("Начать нумерацию X (Тип - год) с 1 / продолжить нумерацию?"),
                                      QStringLiteral("Начать нумерацию X (Тип - год) с 1 / продолжить нумерацию?")}));
    EXPECT_EQ(draw(deskA, QStringLiteral("X")), QStringLiteral("3"));
    EXPECT_EQ(draw(deskB, QStringLiteral("X")), QStringLiteral("4"));
    TpdSequences stored(deskA);
    ASSERT_TRUE(stored.LoadByKodValue(QStringLiteral("X")));
    EXPECT_EQ(stored.DatBeg().toDate(), QDate(2009, 1, 1));
    EXPECT_EQ(stored.DatEnd().toDate(), QDate(2009, 12, 31));
}

// Desk A holds the row of X (an edit of the numerator, or a renewal under way); desk B's
// draw, its renewal and its save of a counter end in the system's words, never the server's.
TEST_F(SequencesServerTest, ARowHeldByAnotherDeskEndsInTheSystemsLockText)
{
    const TObjectID id = addNumerator(QStringLiteral("X"), TpdSequences::TypeYear, onDay(1, 1, 2008), onDay(31, 12, 2008), 4);
    std::unique_ptr<TpdSequences> held(
        static_cast<TpdSequences *>(TPDObject::CreateById(&TpdSequences::staticMetaObject, deskA, id)));
    ASSERT_EQ(held->Lock(), 0);

    const QString locked = QStringLiteral("Запись заблокирована другим пользователем");
    EXPECT_EQ(draw(deskB, QStringLiteral("X")), locked);
    EXPECT_EQ(failureText([&] { deskB->ReturnGeneratorValue(QStringLiteral("X"), 1, TObjectID::fromInt(4)); }), locked);
    // B's renewal asks, then finds the row held and leaves it for a later login.
    EXPECT_EQ(failureText([&] { TpdSequences::UpdateSequence(deskB); }), QString());
    EXPECT_EQ(questions, QStringList{QStringLiteral("Начать нумерацию X (Тип - год) с 1 / продолжить нумерацию?")});
    std::unique_ptr<TpdSequences> other(
        static_cast<TpdSequences *>(TPDObject::CreateById(&TpdSequences::staticMetaObject, deskB, id)));
    other->SetVal(100);
    EXPECT_EQ(failureText([&] { other->Save(); }), locked);
    deskB->Rollback();

    // Once A is done, B draws on from the stored counter.
    deskA->Rollback();
    EXPECT_EQ(draw(deskB, QStringLiteral("X")), QStringLiteral("5"));
    TpdSequences stored(deskB);
    ASSERT_TRUE(stored.LoadByKodValue(QStringLiteral("X")));
    EXPECT_EQ(stored.DatEnd().toDate(), QDate(2008, 12, 31));
}
