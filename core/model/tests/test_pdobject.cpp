// Object ids, the class registry, the persistent domain object and the mapper contract.
#include <core/base/tests/core_test_util.h>
#include "memory_mapper.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <testing/zelmar_test.h>

#include <QPointer>

namespace {

using zelmar::testing::failureText;

// Setting the name marks the new item modified, and it has to come before Save because Save sends
// nothing to the mapper for an unmodified object. The caller frees the returned item, which is why
// the tests hold it in a QScopedPointer.
TpdTestItem *storedItem(MemoryFixture &fx, const QString &name)
{
    auto *item = new TpdTestItem(fx.session);
    item->SetName(name);
    item->Save();
    return item;
}

// Counts the times the object reports that it became modified.
void countModifications(TPDObject &item, int &count)
{
    // The handler keeps a reference to count, so the counter must live as long as the item can
    // report changes. It also replaces a handler set earlier on the same item. Other state codes,
    // such as StateDeleted, are not counted.
    item.OnStateChange = [&count](TPDObject *, TPDObject *, int code) {
        if (code == TPDObject::StateModified)
            ++count;
    };
}

} // namespace

// An id is a fixed-point number with four decimal places held in an integer, so the raw value is
// the number times 10000. The text form drops trailing zeros and must read back to the same id.
TEST(ObjectIds, TextForms)
{
    struct Case
    {
        TObjectID id;
        const char *text;
    };
    // Raw 15000 is 15000 / 10000 = 1.5 and raw -5 is -0.0005. The last case is the largest whole
    // number whose raw form, 9223372036854770000, still fits a signed 64-bit integer; one more
    // would overflow.
    const Case cases[] = {
        {TObjectID::fromInt(12345), "12345"},
        {TObjectID::fromInt(0), "0"},
        {TObjectID::fromInt(-1), "-1"},
        {TObjectID::fromRaw(15000), "1.5"},
        {TObjectID::fromRaw(-5), "-0.0005"},
        {TObjectID::fromInt(922337203685477), "922337203685477"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IDToStr(c.id), QString::fromLatin1(c.text));
        EXPECT_EQ(StrToID(QString::fromLatin1(c.text)), c.id) << c.text;
    }
    // Text that is not a number as a whole gives the default id and no exception. "12x" is refused
    // outright, not read as 12.
    EXPECT_EQ(StrToID(QStringLiteral("abc")), TObjectID());
    EXPECT_EQ(StrToID(QString()), TObjectID());
    EXPECT_EQ(StrToID(QStringLiteral("12x")), TObjectID());
    // Surrounding blanks are ignored and a comma is accepted as the decimal separator: 7,25
    // becomes 7.25 * 10000 = 72500.
    EXPECT_EQ(StrToID(QStringLiteral(" 7,25 ")), TObjectID::fromRaw(72500));
    // A well-formed number that is too large raises an error, unlike unreadable text, so an
    // overflow cannot pass for an empty id.
    EXPECT_EQ(failureText([] { StrToID(QStringLiteral("99999999999999999999")); }),
              QStringLiteral("Идентификатор вне допустимого диапазона"));

    // Without an object the id passed as the second argument is the answer.
    EXPECT_EQ(PDObjectID(nullptr, TObjectID::fromInt(4)), TObjectID::fromInt(4));
}

TEST(ClassRegistry, FindIgnoresCaseAndDuplicatesAreReported)
{
    // The registry is shared by the whole process, so it is emptied before and after; entries left
    // by another test would change the counts below.
    ClearPDClassRegistry();
    QStringList shown;
    // The handler writes into a local list by reference, so the previous handler must be put back
    // before this test returns.
    auto old = SetShowMessageHandler([&](const QString &t) { shown << t; });

    RegisterPDClass(&TpdTestItem::staticMetaObject, QStringLiteral("Тест"));
    EXPECT_EQ(FindPDClass(QStringLiteral("tpdtestitem")), &TpdTestItem::staticMetaObject);
    EXPECT_EQ(FindPDClass(QString()), nullptr);
    EXPECT_TRUE(shown.isEmpty());

    // A duplicate is reported through the message handler, not by an exception, and it is
    // registered all the same: the list grows to two entries and the later caption is the one
    // found.
    RegisterPDClass(&TpdTestItem::staticMetaObject, QStringLiteral("Тест 2"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Класс TpdTestItem уже зарегистрирован.")});
    EXPECT_EQ(PDClassList().size(), 2);
    EXPECT_EQ(PDClassCaption(QStringLiteral("TPDTESTITEM")), QStringLiteral("Тест 2"));

    // One call takes away one of the two entries of the class, not both.
    UnregisterPDClass(&TpdTestItem::staticMetaObject);
    EXPECT_EQ(PDClassList().size(), 1);

    SetShowMessageHandler(old);
    ClearPDClassRegistry();
}

TEST(ClassInfo, RevisionAndCaptions)
{
    // The revision text joins its parts with a dot, and the number form keeps just the figures:
    // 1.0 and 1.2 become 1.0.1.2.
    EXPECT_EQ(TPDObject::GetRevision(&TpdTestItem::staticMetaObject), QStringLiteral("$Revision:1.0$.$Revision:1.2$"));
    EXPECT_EQ(TPDObject::GetRevisionNumber(&TpdTestItem::staticMetaObject), QStringLiteral("1.0.1.2"));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdTestItem::staticMetaObject), QStringLiteral("Тестовый объект"));
    // A class that declares no caption is shown under its class name, and its exchange code is 0.
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdUnmapped::staticMetaObject), QStringLiteral("TpdUnmapped"));
    EXPECT_EQ(TPDObject::GetExchangeCode(&TpdUnmapped::staticMetaObject), 0);

    // Captions can be asked of an object without a session. Property names are matched without
    // regard to case, and a name with no caption is answered by false, not by an exception.
    TPDObject plain;
    QString caption;
    EXPECT_TRUE(plain.GetPropertyCaption(QStringLiteral("owner"), caption));
    EXPECT_EQ(caption, QStringLiteral("Владелец"));
    EXPECT_TRUE(plain.GetPropertyCaption(QStringLiteral("ChangeTime"), caption));
    EXPECT_EQ(caption, QStringLiteral("Время изменения"));
    EXPECT_FALSE(plain.GetPropertyCaption(QStringLiteral("Name"), caption));
}

// Ids are handed out from blocks, so the shared source is asked far less often than once per
// insert: eleven inserts make four calls. Ids are unique and rising but may have gaps, and code
// must not count on them being consecutive.
TEST(IdAllocation, BlocksOfTenFromTheSharedSource)
{
    MemoryFixture fx;
    QList<qint64> ids;
    for (int i = 0; i < 11; ++i) {
        QScopedPointer<TpdTestItem> item(storedItem(fx, QString::number(i)));
        ids << item->GetID().toInt();
    }
    EXPECT_EQ(fwids::IdStep(), 1000);
    EXPECT_EQ(ids.mid(0, 10), QList<qint64>({1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}));
    // The first ten ids run from 1000 to 10000 in steps of 1000. The eleventh comes from the next
    // block and is 12000, so 11000 is skipped at the change of block.
    EXPECT_EQ(ids.at(10), 12000);
    EXPECT_EQ(memoryTable().nextIdCalls, 4);

    // A failed insert leaves id 0 and the object modified; its id stays spent.
    memoryTable().failInsert = true;
    TpdTestItem failed(fx.session);
    failed.SetName(QStringLiteral("x"));
    EXPECT_EQ(failureText([&] { failed.Save(); }), QStringLiteral("insert failed"));
    EXPECT_TRUE(failed.GetID().isNull());
    EXPECT_TRUE(failed.GetModified());
    // The Saving mark has to drop even when the insert throws, so that the same object can be
    // saved again, as it is below.
    EXPECT_FALSE(failed.Saving);
    memoryTable().failInsert = false;
    failed.Save();
    // The last stored id was 12000. The failed save used up 13000, so the retry draws 14000.
    EXPECT_EQ(failed.GetID().toInt(), 14000);
}

TEST(IdAllocation, SeparateSourceAsksOncePerInsert)
{
    MemoryFixture fx;
    // With this switch on, the allocator keeps no block: two inserts make two calls, and the ids
    // follow each other without a gap.
    fwids::UseSeparateId() = 1;
    QScopedPointer<TpdTestItem> a(storedItem(fx, QStringLiteral("a")));
    QScopedPointer<TpdTestItem> b(storedItem(fx, QStringLiteral("b")));
    EXPECT_EQ(a->GetID().toInt(), 1000);
    EXPECT_EQ(b->GetID().toInt(), 2000);
    EXPECT_EQ(memoryTable().nextIdCalls, 2);
}

TEST(Rounding, DecimalExact)
{
    struct Case
    {
        int digits;
        double value;
        double expected;
    };
    // Halves round away from zero as the decimal text reads, not as the binary value lies: 2.675
    // and 1.005 are stored slightly below the half, yet give 2.68 and 1.01. The case 2.674999
    // makes sure that the correction does not lift values truly below the half. Negative digits
    // round left of the point, so -1 takes 15 to 20.
    const Case cases[] = {
        {2, 2.675, 2.68}, {2, -2.675, -2.68}, {0, 0.5, 1}, {0, 0.49, 0}, {2, 1.005, 1.01},
        {6, 0.1234565, 0.123457}, {0, 0, 0}, {-1, 15, 20}, {2, 2.674999, 2.67},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(fwRoundTo(c.digits, c.value), c.expected) << c.digits << " " << c.value;
}

TEST(DomainObject, LockRefusalsRaiseTheTextTable)
{
    // States 1 to 3 are the refusals. Other values, here 0, 4 and -1, have no text and
    // CheckLockState lets them pass without raising.
    const struct
    {
        int state;
        const char *text;
    } cases[] = {{0, ""}, {1, "Запись заблокирована другим пользователем"}, {2, "Запись удалена другим пользователем"},
                 {3, "Запись изменена другим пользователем"}, {4, ""}, {-1, ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(LockStateText(c.state), QString::fromUtf8(c.text)) << c.state;
        EXPECT_EQ(failureText([&] { CheckLockState(c.state); }), QString::fromUtf8(c.text)) << c.state;
    }
    // The language switch sets the table; what is raised follows it.
    LockTexts().Modified = QStringLiteral("Record is modified by other user");
    EXPECT_EQ(failureText([] { CheckLockState(3); }), QStringLiteral("Record is modified by other user"));
    // The text table is shared by the process, so the defaults are put back for the tests that run
    // later.
    LockTexts() = TLockTexts();
    EXPECT_EQ(LockStateText(3), QStringLiteral("Запись изменена другим пользователем"));
}

TEST(DomainObject, SettersStoreOnlyChanges)
{
    MemoryFixture fx;
    TpdTestItem item(fx.session);
    int modifiedEvents = 0;
    countModifications(item, modifiedEvents);
    // A new item already has an empty name, so setting an empty one returns false, leaves the flag
    // alone and sends no event.
    EXPECT_FALSE(item.setNameChanged(QString()));
    EXPECT_FALSE(item.GetModified());
    EXPECT_EQ(modifiedEvents, 0);

    // A real change does more than store the value: it sets the modified flag, stamps the
    // session's user as owner and the change time, and reports once.
    EXPECT_TRUE(item.setNameChanged(QStringLiteral("a")));
    EXPECT_TRUE(item.GetModified());
    EXPECT_EQ(item.Owner(), QStringLiteral("TESTER"));
    EXPECT_FALSE(item.ChangeTime().isNull());
    EXPECT_EQ(modifiedEvents, 1);

    // The amount is rounded to six decimal places before it is compared and stored. 1.0000004 is
    // therefore kept as 1.0, and 1.0000001 rounds to that same value.
    EXPECT_TRUE(item.setAmountChanged(1.0000004));
    EXPECT_DOUBLE_EQ(item.Amount(), 1.0);
    EXPECT_FALSE(item.setAmountChanged(1.0000001)); // equal to six places
}

// The object keeps its owner as a shared text, finds its session up the owner chain (a list
// standing for its own) and keeps the key hook outside: none of that shows to its callers.
TEST(DomainObject, OwnerSessionAndKeyHookFollowTheObject)
{
    MemoryFixture fx;
    TpdTestItem item(fx.session);
    int modifiedEvents = 0;
    countModifications(item, modifiedEvents);
    QString given = QStringLiteral("AN");
    given += QStringLiteral("NA"); // a text of its own, not the one stored before
    // Setting the owner is itself a modification and is reported, but the text given is kept and
    // not overwritten by the session's user.
    item.SetOwner(given);
    EXPECT_EQ(item.Owner(), QStringLiteral("ANNA"));
    EXPECT_EQ(modifiedEvents, 1);
    item.SetOwner(QStringLiteral("ANNA"));
    EXPECT_EQ(modifiedEvents, 1); // the same text is no change
    item.SetOwnerRaw(QString());
    EXPECT_TRUE(item.Owner().isEmpty());
    // Dropping the flag makes the rename below a first modification again, now on an object whose
    // owner is empty.
    item.SetModified(false);
    EXPECT_TRUE(item.setNameChanged(QStringLiteral("b")));
    EXPECT_EQ(item.Owner(), QStringLiteral("TESTER")); // no owner: the session's user

    // Moved under another session, the object answers that session and its mapper.
    TDMSession *other = fx.factory->CreateSession();
    TPDList list(other);
    auto *moved = new TpdTestItem(fx.session);
    EXPECT_EQ(moved->Session(), fx.session);
    EXPECT_EQ(moved->GetDMObject(), GetDMObject(fx.session, &TpdTestItem::staticMetaObject, true));
    // Session and mapper are looked up through the present parent, not remembered from
    // construction. A mapper pointer taken before SetParent therefore still belongs to the old
    // session and has to be asked for again.
    moved->SetParent(&list);
    EXPECT_EQ(moved->Session(), other);
    EXPECT_EQ(moved->GetDMObject(), GetDMObject(other, &TpdTestItem::staticMetaObject, true));
    // A list taken out of the tree still stands for its session.
    list.SetParent(nullptr);
    EXPECT_EQ(moved->Session(), other);

    // Hooks of objects that go are gone with them; each object calls its own.
    int first = 0;
    int second = 0;
    {
        TpdTestItem a(fx.session);
        a.OnKodApplied() = [&] { ++first; };
    }
    // This object may occupy the same memory as the one just destroyed. Since hooks are kept
    // outside the object, one left behind by the first would show up here, so the hook must start
    // out empty.
    TpdTestItem b(fx.session);
    EXPECT_FALSE(b.OnKodApplied());
    b.OnKodApplied() = [&] { ++second; };
    b.OnKodApplied()();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The first change stamps the owner from the session's user, so a setter needs a session. An
// object outside a session tree raises an error that names its class.
TEST(DomainObject, ModificationWithoutSessionFails)
{
    TpdTestItem orphan;
    EXPECT_EQ(failureText([&] { orphan.SetName(QStringLiteral("x")); }), QStringLiteral("TpdTestItem.Session is nil"));
}

TEST(DomainObject, SaveLoadAndTheIdentityCache)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> item(storedItem(fx, QStringLiteral("first")));
    EXPECT_FALSE(item->GetModified());
    EXPECT_EQ(memoryTable().inserts, 1);

    // Saving an unmodified object sends nothing to the mapper.
    item->Save();
    EXPECT_EQ(memoryTable().inserts + memoryTable().updates, 1);

    // Loading reads the row once; the second load within the transaction is from the cache.
    TpdTestItem loaded(fx.session);
    // This first load does go to the row although the item was saved a moment ago, which is why
    // the fetch count below is 1 and not 0.
    loaded.Load(item->GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("first"));
    EXPECT_FALSE(loaded.GetModified());
    TpdTestItem again(fx.session);
    again.Load(item->GetID());
    EXPECT_EQ(memoryTable().fetches, 1);
    EXPECT_EQ(again.Name(), QStringLiteral("first"));

    // Reloading the own id after a change keeps the newer in-memory values.
    loaded.SetName(QStringLiteral("changed in memory"));
    // Loading the id the object already has keeps the unsaved name but clears the modified flag. A
    // Save straight after it would write nothing, so the new name lives in memory alone.
    loaded.Load(loaded.GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("changed in memory"));
    EXPECT_FALSE(loaded.GetModified());

    // After a commit the cache is empty and the row is read again.
    fx.session->Commit();
    EXPECT_EQ(fx.mapper()->Cache().Count(), 0);
    // With the cache emptied by the commit, the same call now brings back the stored name and the
    // unsaved one is lost. Cached copies thus hold for one transaction at most.
    loaded.Load(loaded.GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("first"));
    EXPECT_EQ(memoryTable().fetches, 2);

    // Loading another id into a modified object replaces its values.
    QScopedPointer<TpdTestItem> second(storedItem(fx, QStringLiteral("second")));
    loaded.SetName(QStringLiteral("dirty"));
    loaded.Load(second->GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("second"));
    EXPECT_FALSE(loaded.GetModified());

    // Load(0) empties the object.
    loaded.Load(TObjectID());
    EXPECT_TRUE(loaded.GetID().isNull());
    EXPECT_TRUE(loaded.Name().isEmpty());
    EXPECT_FALSE(loaded.GetModified());

    // A missing id leaves id 0.
    loaded.Load(TObjectID::fromInt(777));
    EXPECT_TRUE(loaded.GetID().isNull());

    // A rollback empties the cache just as a commit does, so values read in the abandoned
    // transaction are not served later.
    fx.session->Rollback();
    EXPECT_EQ(fx.mapper()->Cache().Count(), 0);
}

TEST(DomainObject, CacheAllAnswersMissingIdsWithoutReading)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> a(storedItem(fx, QStringLiteral("a")));
    QScopedPointer<TpdTestItem> b(storedItem(fx, QStringLiteral("b")));
    // This fills the cache with the rows of the class and marks it complete. From then on an id
    // that is not in the cache counts as missing, and no fetch is made to confirm it.
    CacheAll(fx.mapper(), &TpdTestItem::staticMetaObject);
    EXPECT_EQ(fx.mapper()->Cache().Count(), 2);
    // The count is taken after CacheAll, so whatever that call reads does not disturb the
    // comparison below.
    const int fetches = memoryTable().fetches;
    TpdTestItem probe(fx.session);
    probe.Load(TObjectID::fromInt(555));
    EXPECT_TRUE(probe.GetID().isNull());
    probe.Load(b->GetID());
    EXPECT_EQ(probe.Name(), QStringLiteral("b"));
    EXPECT_EQ(memoryTable().fetches, fetches);
    // Saving any object of the mapper ends the all-cached state.
    b->SetName(QStringLiteral("b2"));
    // After a save the cache may no longer match the table, so a miss stops being proof that the
    // row is absent.
    b->Save();
    EXPECT_FALSE(fx.mapper()->AllCached);
}

TEST(DomainObject, FailuresNameTheClass)
{
    MemoryFixture fx;
    EXPECT_EQ(failureText([&] { TPDObject::CreateById(&TpdTestItem::staticMetaObject, fx.session, TObjectID::fromInt(7)); }),
              QStringLiteral("TpdTestItem.CreateById(7) object not found"));
    TpdUnmapped unmapped(fx.session);
    // The owner is set just to make the object modified; an unmodified one would give Save nothing
    // to do.
    unmapped.SetOwner(QStringLiteral("x"));
    EXPECT_EQ(failureText([&] { unmapped.Save(); }), QStringLiteral("TpdUnmapped.Save: no IDMObject assigned!"));
    EXPECT_EQ(failureText([&] { unmapped.Load(TObjectID::fromInt(1)); }), QStringLiteral("TpdUnmapped.Load: no IDMObject assigned!"));
    // Clone meets the lack of a mapper in the session's lookup, so its message differs from those
    // of Save and Load.
    EXPECT_EQ(failureText([&] { unmapped.Clone(); }),
              QStringLiteral("TDMSession.GetDMObject: no DMClass assigned for TpdUnmapped!"));

    QScopedPointer<TpdTestItem> stored(storedItem(fx, QStringLiteral("x")));
    // The result is a new object that the caller frees, typed as the base class whatever class was
    // asked for.
    QScopedPointer<TPDObject> found(TPDObject::CreateById(&TpdTestItem::staticMetaObject, fx.session, stored->GetID()));
    EXPECT_EQ(static_cast<TpdTestItem *>(found.data())->Name(), QStringLiteral("x"));
}

TEST(DomainObject, ChildrenAreSavedWithTheOwner)
{
    MemoryFixture fx;
    TpdTestItem holder(fx.session);
    holder.SetName(QStringLiteral("holder"));
    // Making the holder the owner is what ties the child to it: the single Save below inserts two
    // rows and gives the child an id of its own.
    auto *child = new TpdTestItem(&holder);
    child->SetName(QStringLiteral("child"));
    holder.Save();
    EXPECT_EQ(memoryTable().inserts, 2);
    EXPECT_FALSE(child->HasID() == false);
    EXPECT_FALSE(holder.GetModified());

    // Clearing the owner's flag after a child change: nothing is written.
    child->SetName(QStringLiteral("child 2"));
    holder.SetModified(false);
    // Save decides by the holder's own flag and does not search the children for changes. With the
    // flag cleared, "child 2" stays in memory and no update is sent.
    holder.Save();
    EXPECT_EQ(memoryTable().updates, 0);
}

TEST(DomainObject, ReferencesLoadOnFirstUse)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> target(storedItem(fx, QStringLiteral("target")));
    QScopedPointer<TpdTestItem> other(storedItem(fx, QStringLiteral("other")));
    TpdTestItem holder(fx.session);

    // A stored id 0 gives an empty object and loads nothing.
    const int fetches = memoryTable().fetches;
    EXPECT_TRUE(holder.Ref()->GetID().isNull());
    EXPECT_EQ(memoryTable().fetches, fetches);

    holder.SetRefID(target->GetID());
    // A QPointer turns null when its object is destroyed, which is how the freeing is seen below.
    // A plain pointer from Ref() must not be used after SetRefID is given another id.
    QPointer<TpdTestItem> ref = holder.Ref();
    EXPECT_EQ(ref->Name(), QStringLiteral("target"));
    EXPECT_TRUE(ref->IsReference);

    // Another id frees the loaded object; the next read loads the new one.
    holder.SetRefID(other->GetID());
    EXPECT_TRUE(ref.isNull());
    EXPECT_EQ(holder.Ref()->Name(), QStringLiteral("other"));
}

TEST(DomainObject, TypedKeysReloadReferences)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> target(storedItem(fx, QStringLiteral("K1")));
    TpdTestItem holder(fx.session);
    holder.SetRefID(target->GetID());
    // Saving clears the holder's flag, so the checks below see changes caused by the typed key.
    // Reading the reference does not set it either.
    holder.Save();
    TpdTestItem *ref = holder.Ref();
    EXPECT_FALSE(holder.GetModified());

    // A key that matches nothing aborts silently and changes neither object.
    EXPECT_TRUE(failureText([&] { ref->setNameByKey(QStringLiteral("nothing")); }).startsWith(QStringLiteral("<abort>")));
    EXPECT_EQ(ref->Name(), QStringLiteral("K1"));
    EXPECT_FALSE(holder.GetModified());

    // An empty key clears the reference and marks the holder modified.
    int applied = 0;
    // The hook runs once a key has been applied, and clearing by an empty key counts as applying
    // one.
    ref->OnKodApplied() = [&] { ++applied; };
    EXPECT_TRUE(ref->setNameByKey(QString()));
    EXPECT_TRUE(ref->GetID().isNull());
    EXPECT_TRUE(holder.GetModified());
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(holder.RefID().isNull()); // the holder follows the loaded object

    // A known key loads that row; the holder's id follows.
    EXPECT_TRUE(ref->setNameByKey(QStringLiteral("K1")));
    EXPECT_EQ(holder.RefID(), target->GetID());
}

TEST(DomainObject, CloneAssignAndClear)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> a(storedItem(fx, QStringLiteral("a")));
    // These two values are not saved, so the clone can have them only from the object in memory,
    // not from its row.
    a->SetAmount(12.5);
    a->SetKindIndex(2);
    QScopedPointer<TPDObject> copy(a->Clone());
    auto *c = static_cast<TpdTestItem *>(copy.data());
    EXPECT_EQ(c->GetID(), a->GetID());
    EXPECT_EQ(c->Name(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(c->Amount(), 12.5);
    EXPECT_EQ(c->KindIndex(), 2);
    EXPECT_EQ(c->Owner(), a->Owner());

    TpdTestItem b(fx.session);
    // Assign copies the values but not the id, whereas Clone takes the id too. A later save of the
    // assigned object would thus concern a different row from its source.
    b.Assign(a.data());
    EXPECT_TRUE(b.GetID().isNull()); // the copy keeps its identity
    EXPECT_EQ(b.Name(), QStringLiteral("a"));

    // Clear puts the fields back to their starting values: empty text and index 0.
    b.Clear();
    EXPECT_TRUE(b.Name().isEmpty());
    EXPECT_EQ(b.KindIndex(), 0);
}

TEST(DomainObject, DeleteKeepsTheObjectInMemory)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> a(storedItem(fx, QStringLiteral("a")));
    int deletedEvents = 0;
    // The comparison adds 1 for the deleted state and 0 for other codes, so the sum is the number
    // of delete events.
    a->OnStateChange = [&](TPDObject *, TPDObject *, int code) { deletedEvents += code == TPDObject::StateDeleted; };
    // The row goes and the event is sent once, but the object stays alive with its values, and its
    // holder still has to free it.
    a->Delete();
    EXPECT_EQ(deletedEvents, 1);
    EXPECT_EQ(memoryTable().deletes, 1);
    EXPECT_TRUE(memoryTable().rows.isEmpty());
    EXPECT_EQ(a->Name(), QStringLiteral("a"));
}

TEST(DomainObject, InstanceCountingByClass)
{
    MemoryFixture fx;
    // Counting is a switch for the whole process. It is turned on just before the objects of
    // interest are made and off at the end, so that other tests are not affected.
    TPDObject::SetInstanceCounting(true);
    {
        TpdTestItem a(fx.session);
        TpdTestItem b(fx.session);
        TpdUnmapped c(fx.session);
        EXPECT_EQ(TPDObject::InstanceTotal(), 3);
        EXPECT_EQ(TPDObject::InstanceCounts(), QStringList({QStringLiteral("TpdTestItem=2"), QStringLiteral("TpdUnmapped=1")}));
    }
    // The block above has ended and its three objects are destroyed. A class whose count falls to
    // zero leaves the list instead of staying as "=0".
    EXPECT_EQ(TPDObject::InstanceTotal(), 0);
    EXPECT_TRUE(TPDObject::InstanceCounts().isEmpty());
    TPDObject::SetInstanceCounting(false);
}

TEST(PickValues, NamesAndIndexes)
{
    MemoryFixture fx;
    QScopedPointer<TpdTestItem> item(storedItem(fx, QStringLiteral("p")));
    TPickObject *kind = item->Kind();
    EXPECT_EQ(kind->ValueIndex(), 0);
    EXPECT_EQ(kind->Name(), QStringLiteral("Первый"));

    QList<QPair<int, int>> fired;
    kind->OnSetName = [&](int o, int n) { fired << qMakePair(o, n); };
    // Choosing the current name again still fires the hook, with the old and new index both 0, but
    // it does not mark the item modified. A hook must not take its call as a sign of change.
    kind->SetName(QStringLiteral("Первый"));
    EXPECT_EQ(fired, (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_FALSE(item->GetModified());

    kind->SetName(QStringLiteral("второй"));
    EXPECT_EQ(kind->ValueIndex(), 1);
    EXPECT_TRUE(item->GetModified());

    // An unknown name raises before anything is stored, so the earlier choice stays.
    EXPECT_EQ(failureText([&] { kind->SetName(QStringLiteral("Пятый")); }), QStringLiteral("Недопустимое значение"));
    EXPECT_EQ(kind->ValueIndex(), 1);

    kind->SetValueIndex(2);
    item->Save();
    TpdTestItem reread(fx.session);
    // The commit empties the identity cache, so the load below reads the index back from the
    // stored row and not from a cached copy.
    fx.session->Commit();
    reread.Load(item->GetID());
    EXPECT_EQ(reread.KindIndex(), 2);

    kind->SetValueIndex(7); // not checked against the names
    // The bad index is accepted by the setter and fails only here, when the name is read.
    EXPECT_EQ(failureText([&] { kind->Name(); }), QStringLiteral("List index out of bounds (7)"));
}

TEST(MapperFactory, RegistrationsAndSingleton)
{
    MemoryFixture fx;
    // Registering a class twice is an error here, while the class registry reports a duplicate and
    // keeps both entries.
    EXPECT_EQ(failureText([&] { fx.factory->RegisterClasses(&TpdTestItem::staticMetaObject, &TdmMemory::staticMetaObject); }),
              QStringLiteral("TDMObjectFactory.RegisterClasses: TpdTestItem already registered!"));
    // The argument is a request code: 0 answers the current instance, 2 forgets it, and an unknown
    // code such as 3 raises an error.
    EXPECT_EQ(failureText([] { TDMObjectFactory::AccessInstance(3); }), QStringLiteral("Illegal request 3 in AccessInstance"));
    EXPECT_EQ(failureText([] { TDMObjectFactory direct; }),
              QStringLiteral("Access class TDMObjectFactory through Instance only"));
    EXPECT_EQ(TDMObjectFactory::Instance(), fx.factory);

    // A mapper is made once per session and class.
    EXPECT_EQ(GetDMObject(fx.session, &TpdTestItem::staticMetaObject, false), fx.mapper());
    // With true as the last argument, a class without a mapper gives nullptr and callers must
    // check for it.
    EXPECT_EQ(GetDMObject(fx.session, &TpdUnmapped::staticMetaObject, true), nullptr);
    TpdTestItem none;
    EXPECT_EQ(failureText([&] { GetDMObjectOf(fx.session, nullptr); }),
              QStringLiteral("TDMSession.GetDMObject: no PDObject assigned!"));

    // A session outside a factory cannot find mappers.
    TDMSession loose;
    EXPECT_EQ(failureText([&] { GetDMObject(&loose, &TpdTestItem::staticMetaObject, false); }),
              QStringLiteral("Object factory not assigned"));
    EXPECT_EQ(failureText([] { TDMObject::CreateMapper(&TdmMemory::staticMetaObject, nullptr); }),
              QStringLiteral("TdmMemory.Create: no Session assigned!"));

    // Forgetting the instance does not free it.
    TDMObjectFactory *kept = TDMObjectFactory::AccessInstance(0);
    EXPECT_EQ(TDMObjectFactory::AccessInstance(2), nullptr);
    EXPECT_EQ(TDMObjectFactory::AccessInstance(0), nullptr);
    QPointer<TDMSession> session = fx.session;
    EXPECT_FALSE(session.isNull());
    EXPECT_EQ(fx.factory, kept);
}

TEST(MapperFactory, FreeingTheFactoryDisconnectsAndFreesSessions)
{
    // The fixture is on the heap so that the test can choose when the factory is freed and look at
    // what is left afterwards.
    auto *fx = new MemoryFixture;
    SetConnected(fx->session, true);
    EXPECT_TRUE(fx->session->Connected());
    // The cached object is owned by the session as well, so the teardown has to deal with an
    // object reachable both through the cache and through its owner.
    fx->session->ConstantsCache().Put(QStringLiteral("ORG"), QStringLiteral("1"), new TFWObject(fx->session));
    // The guarded pointer is taken before the delete, because the fixture and its members cannot
    // be read after it.
    QPointer<TDMSession> session = fx->session;
    delete fx;
    EXPECT_TRUE(session.isNull());
    EXPECT_EQ(TDMObjectFactory::AccessInstance(0), nullptr);
}
