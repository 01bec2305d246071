// Numerators on Firebird: periods, keys, the renewal, and the ids of id-source mode 2.
#include <core/base/tests/core_test_util.h>
#include "refbooks_fixture.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>
#include <QDateTime>

using zelmar::testing::failureText;
using zelmar::testing::RefbooksTest;

namespace {

// Checks numerators, the named counters kept in the sequences table, and object ids drawn from
// that same table. Two small row classes stand over tables t and u, of which only t has a counter,
// S_T. The SequencesTest fixture registers them and replaces the yes/no handler, so the questions
// of a renewal are collected and answered without a user. Tests store numerators with
// addNumerator, commit, run the operation and read the result through load or scalar. The commits
// matter, because scalar does not see what the work transaction still holds open.
class TpdTRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdTRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// Maps the Name property to the column name with a limit of 50, the same as VARCHAR(50) in the
// table definition.
class TdmTRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTRow(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdTRow::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"), QString(), 50);
    }
    // The name is read from a member at each call, so a derived class changes the table by
    // assigning m_table alone.
    QString TableName() const override { return m_table; }
    QString m_table = QStringLiteral("t");
};

// The same rows in a table that has no sequence of its own.
class TpdURow : public TpdTRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdURow(TFWObject *owner = nullptr) : TpdTRow(owner) {}
};

// Takes over the field mapping of the base constructor and then only switches the table to u.
class TdmURow : public TdmTRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmURow(TDMSession *s) : TdmTRow(s) { m_table = QStringLiteral("u"); }
};

// S_T starts at 41, so the first id drawn for t is 42. Table u deliberately gets no S_U row, which
// the test of id mode 2 needs.
const char *const SequencesDdl = R"(
CREATE TABLE t (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50), owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE u (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50), owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO sequences (name, fvalue) VALUES ('S_T', 41);
)";

// Takes day, month, year, the order of the dates in the expected texts, while QDate wants them
// reversed.
TDateTime day(int d, int m, int y)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

// Milliseconds are included so that an end at midnight and one at 23:59:59.999 of the same day
// compare as different.
QString text(TDateTime t)
{
    return t.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
}

class SequencesTest : public RefbooksTest
{
protected:
    static void SetUpTestSuite()
    {
        // Filled before the base call, which sets up the suite and has to find these statements in
        // place.
        extraDdl() = QStringList{QString::fromUtf8(SequencesDdl)};
        RefbooksTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        RefbooksTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdTRow::staticMetaObject, &TdmTRow::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdURow::staticMetaObject, &TdmURow::staticMetaObject);
        // Yes starts the numbering from 1 again, no carries it on. Only monthly numerators get a
        // no, so one renewal run covers both branches.
        previousAsk = SetAskYesNoHandler([this](const QString &q, TQuestionKind) {
            questions << q;
            return !q.contains(QStringLiteral("(Тип - месяц)"));
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so the earlier one has to be back before the fixture
        // is destroyed.
        SetAskYesNoHandler(previousAsk);
        RefbooksTest::TearDown();
    }
    // Saves but does not commit; the caller has to do that before scalar or another session can
    // see the row. Loading is on for the type and both dates because otherwise the type or the
    // start would work out a new end.
    TObjectID addNumerator(const QString &name, int type, TDateTime beg, TDateTime end, double val)
    {
        TpdSequences seq(session);
        seq.SetName(name);
        seq.SetVal(val);
        seq.Loading = true; // the stored period as it stands
        seq.TypeObject()->SetValueIndex(type);
        seq.SetDatBeg(beg);
        seq.SetDatEnd(end);
        seq.Loading = false;
        seq.Save();
        return seq.GetID();
    }
    // Builds a new object from the stored row, so checks don't read fields left over in the object
    // that was saved. The caller owns it.
    std::unique_ptr<TpdSequences> load(TObjectID id)
    {
        return std::unique_ptr<TpdSequences>(
            static_cast<TpdSequences *>(TPDObject::CreateById(&TpdSequences::staticMetaObject, session, id)));
    }
    // Saves rows named "0", "1" and so on and returns their ids in the order drawn. The class has
    // to derive from TpdTRow because of the cast, and the rows stay uncommitted.
    QList<qint64> insert(TDMSession *s, const TPDClass cls, int count)
    {
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<TPDObject> row(TPDObject::Create(cls, s));
            static_cast<TpdTRow *>(row.get())->SetName(QString::number(i));
            row->Save();
            ids << row->GetID().toInt();
        }
        return ids;
    }
    QStringList questions;
    TAskYesNoHandler previousAsk;
};

} // namespace

TEST_F(SequencesTest, TheTypeSetsTheEndOfThePeriod)
{
    struct Case
    {
        int type;
        TDateTime beg;
        TDateTime endBefore;
        TDateTime end;
        QString period;
    };
    // A date that none of the periods produces, so an end that was left alone can be told from one
    // that was worked out.
    const TDateTime kept = day(1, 1, 2001);
    const Case cases[] = {
        {TpdSequences::TypeMonth, day(14, 2, 2009), kept, day(28, 2, 2009), QStringLiteral("Февраль")},
        {TpdSequences::TypeQuarter, day(1, 1, 2009), kept, day(31, 3, 2009), QStringLiteral("1-й квартал")},
        {TpdSequences::TypeQuarter, day(15, 2, 2009), kept, day(31, 3, 2009), QStringLiteral("1-й квартал")},
        {TpdSequences::TypeQuarter, day(20, 5, 2009), kept, day(30, 6, 2009), QStringLiteral("2-й квартал")},
        {TpdSequences::TypeQuarter, day(1, 12, 2009), kept, day(31, 12, 2009), QStringLiteral("4-й квартал")},
        {TpdSequences::TypeYear, day(14, 2, 2009), kept, day(31, 12, 2009), QStringLiteral("2009 год")},
        {TpdSequences::TypeDay, day(14, 2, 2009), kept, day(14, 2, 2009), QStringLiteral("14.02.2009")},
        {TpdSequences::TypeNone, day(14, 2, 2009), kept, kept, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.beg).toStdString() + " type " + std::to_string(c.type));
        TpdSequences seq(session);
        // "нет" is the first value: come to it from another type.
        seq.TypeObject()->SetValueIndex(c.type == TpdSequences::TypeNone ? TpdSequences::TypeYear : TpdSequences::TypeNone);
        seq.SetDatBeg(c.beg);
        // Written after the start on purpose: in the last case the type is still the year here,
        // and a start set later would move the end away from the kept date.
        seq.SetDatEnd(c.endBefore);
        // The change of type works out the end from the start. For a quarter starting on
        // 20.05.2009 that is the second quarter, ending on 30.06.2009.
        seq.TypeObject()->SetValueIndex(c.type);
        EXPECT_EQ(text(seq.DatEnd()), text(c.end));
        EXPECT_EQ(seq.Period(), c.period);
        // Editing the start moves the end as well.
        if (c.type == TpdSequences::TypeMonth) {
            seq.SetDatBeg(day(3, 3, 2009));
            EXPECT_EQ(text(seq.DatEnd()), text(day(31, 3, 2009)));
        }
    }
}

TEST_F(SequencesTest, ATypeChangeWithoutStartTakesTheWorkDate)
{
    TpdSequences none(session);
    // No work date has been set at this point, so there is nothing to fill the start with and both
    // dates stay null.
    none.TypeObject()->SetValueIndex(TpdSequences::TypeMonth);
    EXPECT_TRUE(none.DatBeg().isNull());
    EXPECT_TRUE(none.DatEnd().isNull());

    SetDateWork(session, day(14, 2, 2009));
    TpdSequences seq(session);
    // The empty start becomes the work date, 14.02.2009, and the end follows from it as the last
    // day of that month.
    seq.TypeObject()->SetValueIndex(TpdSequences::TypeMonth);
    EXPECT_EQ(text(seq.DatBeg()), text(day(14, 2, 2009)));
    EXPECT_EQ(text(seq.DatEnd()), text(day(28, 2, 2009)));
}

TEST_F(SequencesTest, KeysAndTheIdGeneratorNamesRefused)
{
    const TObjectID id = addNumerator(QStringLiteral("KASSA"), TpdSequences::TypeQuarter, day(1, 4, 2009),
                                      day(30, 6, 2009), 12);
    session->Commit();
    auto stored = load(id);
    EXPECT_EQ(stored->Name(), QStringLiteral("KASSA"));
    EXPECT_EQ(stored->TypeObject()->ValueIndex(), TpdSequences::TypeQuarter);
    EXPECT_EQ(text(stored->DatEnd()), text(day(30, 6, 2009)));
    EXPECT_EQ(stored->GetKodValue().toString(), QStringLiteral("KASSA"));

    TpdSequences byKey(session);
    // Stored as KASSA and found as kassa: the key ignores case.
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("kassa")));
    EXPECT_EQ(byKey.GetID(), id);
    EXPECT_EQ(byKey.Val(), 12);
    EXPECT_FALSE(byKey.LoadByKodValue(QStringLiteral("nothing")));
    // A search that finds nothing leaves the object as it was, with the name from the earlier
    // load.
    EXPECT_EQ(byKey.Name(), QStringLiteral("KASSA"));

    // One name only begins with the reserved word, in mixed case, and the other is the word
    // itself; both have to be refused.
    for (const QString &name : {QStringLiteral("ObjectId_Org"), QStringLiteral("OBJECTID")}) {
        TpdSequences seq(session);
        seq.SetName(name);
        EXPECT_TRUE(failureText([&] { seq.Save(); }).contains(QStringLiteral("OBJECTID"))) << name.toStdString();
        // A refused save must not leave an id behind, or the object would look stored.
        EXPECT_FALSE(seq.HasID());
    }
    // Committed first, so that a row stored by mistake would show up in the count below.
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sequences where upper(name) starting with 'OBJECTID' "
                                    "and id > 0")).toInt(), 0);
}

TEST_F(SequencesTest, UpdateSequenceRenewsEndedPeriods)
{
    SetDateWork(session, day(15, 5, 2009));
    // Ended five days before the work date. A daily numerator restarts without a question, which
    // is why D is missing from the expected list.
    const TObjectID daily = addNumerator(QStringLiteral("D"), TpdSequences::TypeDay, day(10, 5, 2009), day(10, 5, 2009), 7);
    const TObjectID monthly = addNumerator(QStringLiteral("M"), TpdSequences::TypeMonth, day(1, 4, 2009), day(30, 4, 2009), 9);
    // Started in the middle of a quarter: renewed to the whole quarter of the work date.
    const TObjectID quarterly = addNumerator(QStringLiteral("Q"), TpdSequences::TypeQuarter, day(15, 2, 2009),
                                             day(31, 3, 2009), 3);
    const TObjectID yearly = addNumerator(QStringLiteral("Y"), TpdSequences::TypeYear, day(1, 1, 2008), day(31, 12, 2008), 4);
    // Its period still contains the work date, so it has to keep its counter and both dates.
    const TObjectID current = addNumerator(QStringLiteral("C"), TpdSequences::TypeMonth, day(1, 5, 2009), day(31, 5, 2009), 5);
    // The end is long past, but a numerator without a period type is never due for renewal.
    const TObjectID none = addNumerator(QStringLiteral("N"), TpdSequences::TypeNone, day(1, 1, 2008), day(1, 1, 2008), 6);
    session->Commit();

    TpdSequences::UpdateSequence(session);
    EXPECT_EQ(questions, (QStringList{QStringLiteral("Начать нумерацию M (Тип - месяц) с 1 / продолжить нумерацию?"),
                                      QStringLiteral("Начать нумерацию Q (Тип - квартал) с 1 / продолжить нумерацию?"),
                                      QStringLiteral("Начать нумерацию Y (Тип - год) с 1 / продолжить нумерацию?")}));
    // Committed by the renewal.
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name = 'D'")).toInt(), 0);

    struct Expected
    {
        TObjectID id;
        double val;
        QString beg;
        QString end;
        QString period;
    };
    // M keeps its 9 because the month question is answered no, yet its period still moves to May.
    // Renewed months, quarters and years end at 23:59:59.999, while the renewed day and the
    // untouched rows keep midnight.
    const Expected expected[] = {
        {daily, 0, text(day(15, 5, 2009)), text(day(15, 5, 2009)), QStringLiteral("15.05.2009")},
        {monthly, 9, text(day(1, 5, 2009)), QStringLiteral("31.05.2009 23:59:59.999"), QStringLiteral("Май")},
        {quarterly, 0, text(day(1, 4, 2009)), QStringLiteral("30.06.2009 23:59:59.999"), QStringLiteral("2-й квартал")},
        {yearly, 0, text(day(1, 1, 2009)), QStringLiteral("31.12.2009 23:59:59.999"), QStringLiteral("2009 год")},
        {current, 5, text(day(1, 5, 2009)), text(day(31, 5, 2009)), QStringLiteral("Май")},
        {none, 6, text(day(1, 1, 2008)), text(day(1, 1, 2008)), QString()},
    };
    for (const Expected &e : expected) {
        auto seq = load(e.id);
        SCOPED_TRACE(seq->Name().toStdString());
        EXPECT_EQ(seq->Val(), e.val);
        EXPECT_EQ(text(seq->DatBeg()), e.beg);
        EXPECT_EQ(text(seq->DatEnd()), e.end);
        EXPECT_EQ(seq->Period(), e.period);
    }
}

TEST_F(SequencesTest, NothingToRenewAsksNothingAndCommitsNothing)
{
    SetDateWork(session, day(15, 5, 2009));
    addNumerator(QStringLiteral("C"), TpdSequences::TypeMonth, day(1, 5, 2009), day(31, 5, 2009), 5);
    session->Commit();
    // Records the statements of the call, so the absence of a commit can be checked directly.
    const QStringList statements = statementsDuring([&] { TpdSequences::UpdateSequence(session); });
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(statements.contains(QStringLiteral("COMMIT")));
    // Shows that statements were recorded at all; with an empty list the check for COMMIT would
    // pass for nothing.
    EXPECT_FALSE(statements.isEmpty());
}

TEST_F(SequencesTest, SavingALoadedNumeratorKeepsTheNumbersDrawnSince)
{
    const TObjectID id = addNumerator(QStringLiteral("Docs"), TpdSequences::TypeNone, TDateTime(), TDateTime(), 10);
    session->Commit();
    auto loaded = load(id);
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    qint64 last = 0;
    // Draws 11 to 15 in the other session, while the object loaded before still holds 10.
    for (int i = 0; i < 5; ++i)
        last = other->GetGeneratorValue(QStringLiteral("Docs"), 1).toInt();
    ASSERT_EQ(last, 15);

    loaded->SetName(QStringLiteral("Docs2"));
    loaded->TypeObject()->SetValueIndex(TpdSequences::TypeYear);
    // Only the name and type were changed. Writing the loaded 10 back as well would give the
    // numbers 11 to 15 out a second time.
    loaded->Save();
    // The other session has to see the new name before it draws from it.
    session->Commit();
    // 15 was the last number drawn under the old name, so the renamed row goes on with 16.
    EXPECT_EQ(other->GetGeneratorValue(QStringLiteral("Docs2"), 1).toInt(), 16);

    // A counter set on purpose is written back.
    loaded->SetVal(100);
    loaded->Save();
    session->Commit();
    EXPECT_EQ(other->GetGeneratorValue(QStringLiteral("Docs2"), 1).toInt(), 101);
}

TEST_F(SequencesTest, ARenewalMadeMeanwhileByAnotherUserIsNotMadeTwice)
{
    SetDateWork(session, day(15, 5, 2009));
    // Stored before M and asked about first, which gives the handler its chance to act before M's
    // turn comes.
    addNumerator(QStringLiteral("X"), TpdSequences::TypeYear, day(1, 1, 2008), day(31, 12, 2008), 4);
    const TObjectID monthly = addNumerator(QStringLiteral("M"), TpdSequences::TypeMonth, day(1, 4, 2009),
                                           day(30, 4, 2009), 9);
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    qint64 drawn = 0;
    // While this session asks about X (its list already read), the other user renews M and
    // draws the first numbers of May.
    SetAskYesNoHandler([&](const QString &q, TQuestionKind) {
        if (q.contains(QStringLiteral("нумерацию X "))) {
            std::unique_ptr<TpdSequences> m(static_cast<TpdSequences *>(
                TPDObject::CreateById(&TpdSequences::staticMetaObject, other, monthly)));
            m->SetVal(0);
            // M is monthly, so setting the start also moves the end to 31.05.2009, and the period
            // is current again.
            m->SetDatBeg(day(1, 5, 2009));
            m->Save();
            other->Commit();
            for (int i = 0; i < 5; ++i)
                drawn = other->GetGeneratorValue(QStringLiteral("M"), 1).toInt();
        }
        questions << q;
        return true;
    });
    TpdSequences::UpdateSequence(session);
    ASSERT_EQ(drawn, 5);
    // M was due when the list was read, but no question about it appears, so its row has to be
    // looked at again before asking.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Начать нумерацию X (Тип - год) с 1 / продолжить нумерацию?")});
    // Goes on after the five numbers already drawn; a second restart would return 1.
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("M"), 1).toInt(), 6);
}

TEST_F(SequencesTest, NamesCountInTheirOneRowWhateverTheirCaseAndLetters)
{
    addNumerator(QStringLiteral("Kassa"), TpdSequences::TypeNone, TDateTime(), TDateTime(), 100);
    session->Commit();
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("Kassa"), 1).toInt(), 101);
    // Another spelling counts on in the same row, 102 after 101, instead of opening a second
    // counter.
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("kassa"), 1).toInt(), 102);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sequences where upper(name) = 'KASSA'")).toInt(), 1);

    const QString order = QStringLiteral("ПРИХОДНЫЙ ОРДЕР");
    // No row has this name yet, so the first draw creates it and returns 1.
    EXPECT_EQ(session->GetGeneratorValue(order, 1).toInt(), 1);
    // Cyrillic letters have to be matched without regard to case too; otherwise this draw would
    // start a new row at 1.
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("Приходный ордер"), 1).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sequences where name starting with 'ПРИХ'")).toInt(), 1);
}

TEST_F(SequencesTest, ModeTwoDrawsFromTheTablesSequence)
{
    // In this mode a row's id comes from the counter named S_ plus the table name, here S_T.
    SetUseSeparateID(session, 2);
    session->Commit();
    EXPECT_EQ(insert(session, &TpdTRow::staticMetaObject, 2), (QList<qint64>{42, 43}));
    // The increment is committed while the work transaction is still open.
    EXPECT_GE(scalar(QStringLiteral("select fvalue from sequences where name = 'S_T'")).toInt(), 43);
    // The same outside view that already sees the counter at 43 sees no rows in t, so the two are
    // not in one transaction.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")).toInt(), 0);

    // A missing counter is an error here and is not created on the way, unlike the draw by name in
    // GetGeneratorValue.
    EXPECT_EQ(failureText([&] { insert(session, &TpdURow::staticMetaObject, 1); }),
              QStringLiteral("Последовательность S_U не найдена."));
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sequences where name = 'S_U'")).toInt(), 0);
    // The failed insert into u does not undo the two rows saved earlier in the same transaction.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
}

TEST_F(SequencesTest, ASecondAttachmentDrawsWhileTheFirstWorkTransactionIsOpen)
{
    SetUseSeparateID(session, 2);
    session->Commit();
    const QList<qint64> first = insert(session, &TpdTRow::staticMetaObject, 1);
    // The point of the test: the first session has not committed, and the other one must still be
    // able to draw from the same counter.
    ASSERT_TRUE(session->InTransaction());
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    const QList<qint64> second = insert(other, &TpdTRow::staticMetaObject, 2);
    const QList<qint64> third = insert(session, &TpdTRow::staticMetaObject, 1);
    other->Commit();
    session->Commit();
    QSet<qint64> all;
    for (const QList<qint64> &ids : {first, second, third})
        for (qint64 id : ids)
            all.insert(id);
    // The set drops duplicates, so a size of 4 from 1 + 2 + 1 ids means that none was given twice.
    EXPECT_EQ(all.size(), 4);
    EXPECT_EQ(first, QList<qint64>{42});
    // Asks the table as well, after both sessions have committed.
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct id) from t")).toInt(), 4);
}

#include "test_sequences.moc"
