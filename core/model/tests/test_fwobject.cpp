// The ownership tree, its cursor and the sorted maps.
#include <core/base/tests/core_test_util.h>
#include <core/base/fw_exceptions.h>
#include <core/model/fwarray_cls.h>
#include <core/model/fwarray_hash.h>
#include <core/model/fwarray_oid.h>
#include <core/model/fwarray_str.h>
#include <core/model/fwobject.h>
#include <testing/zelmar_test.h>

#include <QPointer>

namespace {

// Counts the hook calls a parent receives, so a test can tell a real move from a call that changes
// nothing.
class HookedObject : public TFWObject
{
public:
    using TFWObject::TFWObject;
    int added = 0;
    int removed = 0;
    void ChildAdded(TFWObject *) override { ++added; }
    void ChildRemoved(TFWObject *) override { ++removed; }
};

// Counts the objects alive and freed, to see what freeing an owner frees.
class CountedObject : public TFWObject
{
public:
    explicit CountedObject(TFWObject *owner = nullptr)
        : TFWObject(owner)
    {
        ++alive;
    }
    // Each destruction moves one object from alive to freed, so an object freed twice or left over
    // shows up as a wrong total.
    ~CountedObject() override
    {
        --alive;
        ++freed;
    }
    // Static, so the counts are shared by all instances and outlast a test; a test has to reset
    // them before it creates objects.
    static inline int alive = 0;
    static inline int freed = 0;
};

using zelmar::testing::failureText;

} // namespace

TEST(FWObject, IteratorWalksThreeChildren)
{
    TFWObject root;
    // Children are made with new and handed to the parent by the constructor. The parent deletes
    // them, so the test frees none itself.
    auto *a = new TFWObject(&root);
    auto *b = new TFWObject(&root);
    auto *c = new TFWObject(&root);
    TListIterator *it = root.ChildIterator();

    EXPECT_EQ(it->First(), a);
    EXPECT_EQ(it->Next(), b);
    EXPECT_EQ(it->Next(), c);
    EXPECT_EQ(it->Next(), nullptr);
    EXPECT_TRUE(it->IsDone());
    // Past the end the cursor is 3, yet CurrentItem still answers with the last child. Prev then
    // steps from 3 to 2 and returns c, not b.
    EXPECT_EQ(it->CurrentItem(), c);
    EXPECT_EQ(it->Prev(), c); // back from past the end onto the last item

    it->First();
    // Stepping back from the first child returns null and puts the cursor at -1, while CurrentItem
    // holds on to the first child. The two ends thus behave alike.
    EXPECT_EQ(it->Prev(), nullptr);
    EXPECT_EQ(it->Cursor(), -1);
    EXPECT_EQ(it->CurrentItem(), a);
    EXPECT_EQ(it->Prev(), nullptr);
    EXPECT_EQ(it->Cursor(), -1); // never below -1

    EXPECT_EQ(failureText([&] { root.Child(5); }), QStringLiteral("Invalid position5"));
    EXPECT_EQ(failureText([&] { root.Child(-1); }), QStringLiteral("Invalid position-1"));

    TFWObject empty;
    // With no children, First and CurrentItem return null instead of raising "Invalid position" as
    // Child does.
    EXPECT_EQ(empty.ChildIterator()->First(), nullptr);
    EXPECT_EQ(empty.ChildIterator()->CurrentItem(), nullptr);
    EXPECT_TRUE(empty.ChildIterator()->IsDone());
}

TEST(FWObject, ParentMovesAndHooks)
{
    HookedObject p1;
    HookedObject p2;
    auto *x = new TFWObject(&p1);
    auto *y = new TFWObject(&p1);
    // The hook already runs from the child's constructor, when the owner is passed in, and not
    // only from AddChild.
    EXPECT_EQ(p1.added, 2);

    x->SetParent(&p1); // same parent: no hook, place kept
    EXPECT_EQ(p1.added, 2);
    EXPECT_EQ(p1.removed, 0);
    EXPECT_EQ(p1.IndexOfChild(x), 0);

    // AddChild on a new parent also takes the child out of the old one: each parent gets one hook
    // call, and y moves from index 1 to 0 in p1.
    p2.AddChild(x);
    EXPECT_EQ(p1.removed, 1);
    EXPECT_EQ(p2.added, 1);
    EXPECT_EQ(p1.IndexOfChild(x), -1);
    EXPECT_EQ(p1.IndexOfChild(y), 0);
    EXPECT_EQ(x->Parent(), &p2);

    TFWObject stranger;
    EXPECT_EQ(failureText([&] { p1.RemoveChild(&stranger); }), QStringLiteral("Child not found"));
    // RemoveChild hands the child back without freeing it. It has no parent from here on, so the
    // caller must delete it.
    EXPECT_EQ(p2.RemoveChild(x), x);
    EXPECT_EQ(x->Parent(), nullptr);
    delete x;
}

TEST(FWObject, FreeingParentFreesChildrenAndSelfFreedChildLeaves)
{
    auto *root = new TFWObject;
    // A QPointer turns null when its object is destroyed, which lets the test look at freed
    // children without touching their memory.
    QPointer<TFWObject> a = new TFWObject(root);
    QPointer<TFWObject> b = new TFWObject(root);
    QPointer<TFWObject> grand = new TFWObject(b);
    // A child deleted on its own must leave its parent's list, or deleting root would free it a
    // second time.
    delete a.data();
    EXPECT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->Child(0), b.data());
    delete root;
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(grand.isNull());
}

TEST(FWObject, ModifiedClimbsToTheRootInnermostFirst)
{
    TFWObject root;
    auto *parent = new TFWObject(&root);
    auto *grand = new TFWObject(parent);
    QStringList fired;
    root.OnChange() = [&](TFWObject *) { fired << QStringLiteral("root"); };
    parent->OnChange() = [&](TFWObject *) { fired << QStringLiteral("parent"); };
    grand->OnChange() = [&](TFWObject *) { fired << QStringLiteral("grand"); };

    // One call sets the flag on the object and on each parent above it, calling the hooks on the
    // way up.
    grand->SetModified(true);
    EXPECT_EQ(fired, QStringList({QStringLiteral("grand"), QStringLiteral("parent"), QStringLiteral("root")}));
    EXPECT_TRUE(root.GetModified());
    // Clearing does not climb: a parent may have other changes, so its flag stays set until it is
    // cleared itself.
    grand->SetModified(false);
    EXPECT_FALSE(grand->GetModified());
    EXPECT_TRUE(parent->GetModified());
    EXPECT_TRUE(root.GetModified());
}

TEST(FWObject, AHookIsSetTestedCalledCopiedAndClearedLikeAFunction)
{
    TFWObject a;
    TFWObject b;
    EXPECT_FALSE(a.OnChange());
    EXPECT_TRUE(a.OnChange() == nullptr);
    // Calling an empty hook directly throws, as an empty std::function does, so code that calls a
    // hook itself has to test it first.
    EXPECT_THROW(a.OnChange()(&a), std::bad_function_call);

    int calls = 0;
    a.OnChange() = [&calls](TFWObject *) { ++calls; };
    ASSERT_TRUE(a.OnChange());
    a.SetModified(true);
    EXPECT_EQ(calls, 1);

    // A copy is a function of its own: clearing one leaves the other.
    b.OnChange() = a.OnChange();
    a.OnChange() = nullptr;
    EXPECT_FALSE(a.OnChange());
    ASSERT_TRUE(b.OnChange());
    b.OnChange()(&b);
    EXPECT_EQ(calls, 2);

    // It hands over as a std::function and takes one back; an empty one clears it.
    const std::function<void(TFWObject *)> plain = b.OnChange();
    ASSERT_TRUE(plain);
    plain(&b);
    EXPECT_EQ(calls, 3);
    a.OnChange() = plain;
    EXPECT_TRUE(a.OnChange());
    a.OnChange() = std::function<void(TFWObject *)>();
    EXPECT_FALSE(a.OnChange());

    // A hook that clears itself while it runs finishes its call.
    int ran = 0;
    // The lambda replaces the hook that holds it and then still uses its captured ran. The
    // function must stay alive until the call returns, or ++ran would read freed captures.
    b.OnChange() = [&](TFWObject *) {
        b.OnChange() = nullptr;
        ++ran;
    };
    b.SetModified(true);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(b.OnChange());

    // Shared hooks call one function; setting one of them again leaves the others on it.
    TFWHook<void(TFWObject *)> shared = [&calls](TFWObject *) { calls += 10; };
    // Share ties both objects to one function, and that function outlives the variable: setting
    // shared to null afterwards does not empty the hooks.
    a.OnChange().Share(shared);
    b.OnChange().Share(shared);
    shared = nullptr;
    // Both objects have been flagged as modified since earlier calls, and the hooks run again all
    // the same: 3 + 10 + 10 = 23.
    a.SetModified(true);
    b.SetModified(true);
    EXPECT_EQ(calls, 23);
    // Plain assignment gives a function of its own to a alone. The next two calls add 100 and 10,
    // so 23 becomes 133.
    a.OnChange() = [&calls](TFWObject *) { calls += 100; };
    a.SetModified(true);
    b.SetModified(true);
    EXPECT_EQ(calls, 133);
}

TEST(FWObject, FreeingAnOwnerFreesEveryOwnedObjectOnce)
{
    // Children and grandchildren, freed by FreeChildren and by deleting their owner; the
    // speed of freeing many children is measured by bench_fwobject.
    CountedObject::alive = 0;
    CountedObject::freed = 0;
    auto *root = new CountedObject;
    for (int i = 0; i < 2000; ++i) {
        auto *child = new CountedObject(root);
        for (int j = 0; j < 4; ++j)
            new CountedObject(child);
    }
    // Has no owner, so it must survive the deletion of root and shows that only owned objects are
    // freed.
    auto *kept = new CountedObject;
    EXPECT_EQ(CountedObject::alive, 1 + 2000 * 5 + 1);

    // Frees the four grandchildren but not the child they belong to, which stays in place under
    // root.
    root->Child(0)->FreeChildren();
    EXPECT_EQ(CountedObject::freed, 4);
    EXPECT_EQ(root->Child(0)->ChildCount(), 0);
    EXPECT_EQ(root->ChildCount(), 2000);

    delete root;
    // The total includes the four freed before: 1 root + 2000 children + 8000 grandchildren =
    // 10001. A second free of those four would give 10005.
    EXPECT_EQ(CountedObject::freed, 1 + 2000 * 5);
    EXPECT_EQ(CountedObject::alive, 1);
    delete kept;
    EXPECT_EQ(CountedObject::alive, 0);
}

TEST(SparseMaps, OidArrayOwnsAndReplaces)
{
    TSparseOIDArray map;
    QPointer<QObject> first = new QObject;
    QPointer<QObject> second = new QObject;
    // Put takes over the object: the map deletes it when its key is replaced, removed or set to
    // null.
    map.Put(TObjectID::fromInt(5), first);
    map.Put(TObjectID::fromInt(-1), new QObject);
    map.Put(TObjectID::fromInt(3), new QObject);
    EXPECT_EQ(map.Count(), 3);
    // Ids compare as signed numbers, giving -1, 3, 5; an unsigned comparison would place -1 last.
    EXPECT_EQ(map.Key(0), TObjectID::fromInt(-1)); // signed order
    EXPECT_EQ(map.Key(2), TObjectID::fromInt(5));
    EXPECT_EQ(map.Find(TObjectID::fromInt(5)), first.data());
    EXPECT_EQ(map.Find(TObjectID::fromInt(5)), first.data()); // last hit
    // The key was just found twice, so a remembered hit must not survive the replacement. Find has
    // to return the new object here, and null after Remove.
    map.Put(TObjectID::fromInt(5), second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(map.Find(TObjectID::fromInt(5)), second.data());
    map.Remove(TObjectID::fromInt(5));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(map.Find(TObjectID::fromInt(5)), nullptr);
    EXPECT_EQ(map.Find(TObjectID::fromInt(7)), nullptr);
    // Putting null removes the key. With 5 already gone, only -1 is left.
    map.Put(TObjectID::fromInt(3), nullptr);
    EXPECT_EQ(map.Count(), 1);
}

TEST(SparseMaps, StringMapsAreCaseSensitive)
{
    TSparseStringArray objects;
    QPointer<QObject> lower = new QObject;
    objects.Put(QStringLiteral("abc"), lower);
    objects.Put(QStringLiteral("ABC"), new QObject);
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.Find(QStringLiteral("abc")), lower.data());
    objects.Put(QStringLiteral("abc"), nullptr);
    EXPECT_TRUE(lower.isNull());
    EXPECT_EQ(objects.Count(), 1);

    TSparseStringCArray classes;
    classes.Put(QStringLiteral("B"), &QObject::staticMetaObject);
    classes.Put(QStringLiteral("A"), &TFWObject::staticMetaObject);
    // The key exists, so the count stays 2 and only its value changes. Classes are static meta
    // objects, which the map must not delete, unlike the objects above.
    classes.Put(QStringLiteral("B"), &TFWObject::staticMetaObject); // only replaces the class
    EXPECT_EQ(classes.Count(), 2);
    EXPECT_EQ(classes.Key(0), QStringLiteral("A"));
    EXPECT_EQ(classes.Find(QStringLiteral("B")), &TFWObject::staticMetaObject);
    EXPECT_EQ(classes.Find(QStringLiteral("b")), nullptr);

    TStringHash texts;
    texts.Put(QStringLiteral("x"), QStringLiteral("1"));
    texts.Put(QStringLiteral("X"), QStringLiteral("2"));
    EXPECT_EQ(texts.Find(QStringLiteral("x")), QStringLiteral("1"));
    // A missing key reads as an empty string. Since putting an empty text removes the key, a
    // stored empty value cannot be confused with a missing one.
    EXPECT_EQ(texts.Find(QStringLiteral("y")), QString());
    texts.Put(QStringLiteral("x"), QString()); // the empty text removes the key
    EXPECT_EQ(texts.Count(), 1);
    EXPECT_EQ(texts.Name(0), QStringLiteral("X"));
}

TEST(SparseMaps, BisectionKeepsOrderUnderRandomInserts)
{
    TStringHash texts;
    QStringList keys;
    // The formula gives a fixed, scattered order: 0, 919, 838, 757 and so on. As 7919 shares no
    // factor with 1000, the 200 keys are all different and each run inserts the same ones.
    for (int i = 0; i < 200; ++i)
        keys << QString::number((i * 7919) % 1000);
    for (const QString &k : std::as_const(keys))
        texts.Put(k, k + QLatin1Char('!'));
    // Keys are compared as text, so "10" comes before "9". The strict comparison also rules out a
    // key stored twice, and the loop after it catches lost entries.
    for (int i = 1; i < texts.Count(); ++i)
        EXPECT_LT(texts.Name(i - 1), texts.Name(i));
    for (const QString &k : std::as_const(keys))
        EXPECT_EQ(texts.Find(k), k + QLatin1Char('!'));
}
