// Id blocks with checked steps, the change time stamped by the save, and the factory's shutdown.
#include "memory_mapper.h"

#include <core/base/fw_ids.h>
#include <core/base/tests/core_test_util.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>
#include <limits>
#include <memory>

using zelmar::testing::failureText;

namespace {
const QString OutOfRange = QStringLiteral("Идентификатор вне допустимого диапазона");

// A session that counts how often it is disconnected.
class TCountingSession : public TDMSession
{
    Q_OBJECT
public:
    explicit TCountingSession(TFWObject *owner) : TDMSession(owner) {}
    void Disconnect() override
    {
        ++disconnects;
        TDMSession::Disconnect();
    }
    int disconnects = 0;
};

// Items whose id source is shared with another client that takes a whole block (two draws)
// right after each first draw of this client.
class TpdInterleaved : public TpdTestItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdInterleaved(TFWObject *owner = nullptr) : TpdTestItem(owner) {}
};

class TdmInterleaved : public TdmMemory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmInterleaved(TDMSession *session) : TdmMemory(session) {}
    TObjectID GetNextID() override
    {
        const TObjectID mine = TdmMemory::GetNextID();
        if (fwids::IdStep() == 1000) {
            const TObjectID first = memoryTable().source + TObjectID::fromInt(1000);
            memoryTable().source = first + TObjectID::fromInt(10000);
            for (TObjectID id = first; id < memoryTable().source; id = id + TObjectID::fromInt(1000))
                othersIds << id.toInt();
        }
        return mine;
    }
    static inline QList<qint64> othersIds;
};
} // namespace

TEST(IdBlocks, AStepOrSourceBeyondTheRangeRaisesAndStoresNothing)
{
    struct Case
    {
        const char *what;
        int step;
        TObjectID source;
    };
    const Case cases[] = {
        // Ten times the step does not fit the step's integer.
        {"block step", std::numeric_limits<int>::max() / 5, TObjectID()},
        // The source stands just below the largest id: the block's end would wrap negative.
        {"source", 1000, TObjectID::fromInt(922337203685000)},
    };
    for (const Case &c : cases) {
        MemoryFixture fx;
        fwids::IdStep() = c.step;
        memoryTable().source = c.source;
        TpdTestItem item(fx.session);
        item.SetName(QStringLiteral("x"));
        EXPECT_EQ(failureText([&] { item.Save(); }), OutOfRange) << c.what;
        EXPECT_FALSE(item.HasID()) << c.what;
        EXPECT_TRUE(item.Modified()) << c.what;
        EXPECT_EQ(memoryTable().inserts, 0) << c.what;
        EXPECT_EQ(fwids::IdStep(), c.step) << c.what;
    }
}

TEST(IdBlocks, AnotherClientDrawingBetweenTheTwoDrawsKeepsItsIds)
{
    MemoryFixture fx;
    fx.factory->RegisterClasses(&TpdInterleaved::staticMetaObject, &TdmInterleaved::staticMetaObject);
    TdmInterleaved::othersIds.clear();
    QList<qint64> mine;
    for (int i = 0; i < 25; ++i) {
        TpdInterleaved item(fx.session);
        item.SetName(QString::number(i));
        item.Save();
        mine << item.GetID().toInt();
    }
    for (qint64 id : std::as_const(mine))
        EXPECT_FALSE(TdmInterleaved::othersIds.contains(id)) << id;
    EXPECT_EQ(QSet<qint64>(mine.begin(), mine.end()).size(), mine.size());
}

TEST(ChangeTime, IsStampedByTheSaveNotByTheSetters)
{
    MemoryFixture fx;
    TpdTestItem item(fx.session);
    item.SetName(QStringLiteral("a"));
    item.SetAmount(1.5);
    // Time passes between the last setter and the save: the save's time is the stamp.
    QThread::msleep(30);
    const TDateTime beforeSave = TDateTime::now();
    item.Save();
    const TDateTime stamped = item.ChangeTime();
    EXPECT_GE(stamped.value, beforeSave.value - 1e-8);
    EXPECT_LE(stamped.value, TDateTime::now().value + 1e-8);
    EXPECT_EQ(item.Owner(), QStringLiteral("TESTER"));
    // The stored row carries the same stamp the object shows.
    EXPECT_EQ(memoryTable().rows.value(item.GetID().raw).value(QStringLiteral("ChangeTime")).value<TDateTime>(), stamped);
    // Saving settles the stamp: reading it later does not move it.
    QThread::msleep(5);
    EXPECT_EQ(item.ChangeTime(), stamped);
}

TEST(ChangeTime, AModifiedObjectIsNewerThanItsCachedCopy)
{
    MemoryFixture fx;
    TpdTestItem stored(fx.session);
    stored.SetName(QStringLiteral("stored"));
    stored.Save();
    TpdTestItem item(fx.session);
    item.Load(stored.GetID());
    QThread::msleep(5);
    // Changed in memory, then reloaded by its own id: the cached copy is older, the value stays.
    item.SetName(QStringLiteral("changed"));
    item.Load(item.GetID());
    EXPECT_EQ(item.Name(), QStringLiteral("changed"));
    EXPECT_FALSE(item.Modified());
}

// What the next update of an object expects to find in its row: the change time it read,
// kept through its own changes and carried by copies within its session.
TEST(ChangeTime, TheStoredOneStaysUntilTheRowIsWritten)
{
    MemoryFixture fx;
    TpdTestItem item(fx.session);
    item.SetID(TObjectID::fromInt(5));
    const TDateTime read(46000.5);
    item.SetRowChangeTime(read);
    EXPECT_EQ(item.StoredChangeTime(), read);
    item.SetName(QStringLiteral("changed"));
    EXPECT_GT(item.ChangeTime(), read);
    EXPECT_EQ(item.StoredChangeTime(), read);

    // an edit's working copy and its copy back
    std::unique_ptr<TPDObject> copy(item.Clone());
    EXPECT_EQ(copy->StoredChangeTime(), read);
    static_cast<TpdTestItem *>(copy.get())->SetName(QStringLiteral("edited"));
    item.Assign(copy.get());
    EXPECT_EQ(item.Name(), QStringLiteral("edited"));
    EXPECT_EQ(item.StoredChangeTime(), read);

    // a copy into another session keeps what its own row held
    TDMSession *other = fx.factory->CreateSession();
    TpdTestItem theirs(other);
    theirs.SetID(TObjectID::fromInt(5));
    const TDateTime theirRow(46001.25);
    theirs.SetRowChangeTime(theirRow);
    GetDMObject(other, &TpdTestItem::staticMetaObject, false)->CopyObject(&theirs, &item, item.metaObject());
    EXPECT_EQ(theirs.ChangeTime(), item.ChangeTime());
    EXPECT_EQ(theirs.StoredChangeTime(), theirRow);

    // the row written, the object's change time is the stored one; read again, the row's
    item.SetStoredChangeTime(item.ChangeTime());
    EXPECT_EQ(item.StoredChangeTime(), item.ChangeTime());
    item.SetName(QStringLiteral("again"));
    item.SetRowChangeTime(theirRow);
    EXPECT_EQ(item.StoredChangeTime(), theirRow);

    // an object that was never stored, and one whose row had none, know none
    TpdTestItem fresh(fx.session);
    fresh.SetName(QStringLiteral("new"));
    EXPECT_TRUE(fresh.StoredChangeTime().isNull());
    TpdTestItem unstamped(fx.session);
    unstamped.SetID(TObjectID::fromInt(6));
    unstamped.SetName(QStringLiteral("changed"));
    EXPECT_FALSE(unstamped.ChangeTime().isNull());
    EXPECT_TRUE(unstamped.StoredChangeTime().isNull());
}

TEST(MapperFactory, ShutdownDisconnectsOnlyConnectedSessions)
{
    MemoryFixture fx;
    auto *connected = new TCountingSession(fx.factory);
    auto *idle = new TCountingSession(fx.factory);
    connected->Connect();
    fx.factory->Shutdown();
    EXPECT_EQ(connected->disconnects, 1);
    EXPECT_EQ(idle->disconnects, 0);
    EXPECT_FALSE(connected->Connected());
}

#include "test_ids_and_stamps.moc"
