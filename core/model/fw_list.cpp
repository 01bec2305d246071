// Domain lists: fills, cursor, removal and saving, merging, searching and sorting.
#include "fw_list.h"

#include "dmobject.h"
#include "fw.h"
#include <core/base/fw_exceptions.h>
#include <core/base/fw_heap.h>
#include <core/base/fw_types.h>
#include "fw_path.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// The item from which a list read takes its items from blocks.
constexpr int ArenaFromItem = 4096;

// The search begins with the given object itself, so a list made directly under a session finds
// it. A null start gives null.
TDMSession *sessionOf(TFWObject *start)
{
    for (TFWObject *p = start; p; p = p->Parent()) {
        if (auto *s = qobject_cast<TDMSession *>(p))
            return s;
    }
    return nullptr;
}


} // namespace

TPDList::TPDList(TFWObject *owner)
    : TFWObject(owner)
    , m_session(sessionOf(owner))
{
    if (!m_session)
        throw EFWError(className() + QStringLiteral(".Session is nil"));
    // The holder for removed items hangs under the session, not under the list: removed items are
    // no longer children of the list, yet still find a session up their owner chain when SaveAll
    // deletes their rows.
    m_removed = new TFWObject(m_session);
}

TPDList::~TPDList()
{
    // The items go while the list's own members still exist, because the hook they share captures
    // the list.
    FreeChildren();
    // The session owns the holder, so it would otherwise outlive the list. Removals not saved by
    // now are dropped and their rows stay.
    delete m_removed.data();
}

QString TPDList::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

// The session is checked before anything is constructed, so the error carries the class name asked
// for. A null class gives a plain TPDList; an instance that turns out to be no list is freed
// before the error is raised.
TPDList *TPDList::makeList(TPDClass listClass, TFWObject *owner)
{
    if (!sessionOf(owner))
        throw EFWError(QString::fromLatin1(listClass ? listClass->className() : "TPDList")
                       + QStringLiteral(".Session is nil"));
    if (!listClass)
        return new TPDList(owner);
    TFWObject *made = TFWObject::CreateInstance(listClass, owner);
    auto *list = qobject_cast<TPDList *>(made);
    if (!list) {
        delete made;
        throw EFWError(QString::fromLatin1(listClass->className()) + QStringLiteral(".Create: not a TPDList"));
    }
    return list;
}

namespace {
// Makes a list and fills it; the list goes again when filling fails.
TPDList *filled(TPDList *list, const std::function<void(TPDList *)> &fill)
{
    try {
        fill(list);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}
} // namespace

TPDList *TPDList::CreateAll(TFWObject *owner, TPDClass itemClass, TPDClass listClass)
{
    return filled(makeList(listClass, owner), [&](TPDList *l) { l->LoadAll(itemClass); });
}

TPDList *TPDList::CreateWhere(TFWObject *owner, const QString &where, TPDClass itemClass, TPDClass listClass)
{
    return filled(makeList(listClass, owner), [&](TPDList *l) { l->LoadWhere(where, itemClass); });
}

TPDList *TPDList::CreateByFilter(TFWObject *owner, const QVariantList &values, const QStringList &names,
                                 TPDClass itemClass, TPDClass listClass)
{
    return filled(makeList(listClass, owner), [&](TPDList *l) { l->LoadByFilter(values, names, itemClass); });
}

// The mapper must already have its rows open: unlike the other creators, this one runs no query
// and only reads what the mapper has.
TPDList *TPDList::CreateFromDM(TFWObject *owner, IDMObject *mapper, TPDClass itemClass, TPDClass listClass)
{
    return filled(makeList(listClass, owner), [&](TPDList *l) { l->Fill(itemClass, mapper); });
}

TPDList *TPDList::CreateBySQLFile(TPDClass listClass, TFWObject *owner, TPDClass itemClass, const QVariant &values,
                                  const QVariant &names, const QString &queryName)
{
    return filled(makeList(listClass, owner),
                  [&](TPDList *l) { l->LoadBySQLFile(itemClass, values, names, queryName); });
}

TPDList *TPDList::CreateBySQLFileByPath(TPDClass listClass, TFWObject *owner, TPDClass itemClass,
                                        const QVariant &values, const QVariant &names, const QString &path)
{
    return filled(makeList(listClass, owner),
                  [&](TPDList *l) { l->LoadBySQLFileByPath(itemClass, values, names, path); });
}

IDMObject *TPDList::mapperFor(TPDClass itemClass)
{
    if (!itemClass)
        throw EFWError(className() + QStringLiteral(".PDClass is nil"));
    return GetDMObject(m_session, itemClass, false);
}

// Every load works this way: the mapper opens its rows, then Fill replaces the items. The old
// items are cleared only in Fill, so an error while opening leaves them in place.
void TPDList::LoadAll(TPDClass itemClass)
{
    IDMObject *dm = mapperFor(itemClass);
    dm->OpenAll();
    Fill(itemClass, dm);
}

void TPDList::LoadWhere(const QString &where, TPDClass itemClass)
{
    IDMObject *dm = mapperFor(itemClass);
    dm->OpenWhere(where);
    Fill(itemClass, dm);
}

void TPDList::LoadByFilter(const QVariantList &values, const QStringList &names, TPDClass itemClass)
{
    IDMObject *dm = mapperFor(itemClass);
    // The mapper takes the names first and the values second, the reverse of this method's own
    // parameters.
    dm->OpenByFilter(names, values);
    Fill(itemClass, dm);
}

void TPDList::LoadBySQLFile(TPDClass itemClass, const QVariant &values, const QVariant &names,
                            const QString &queryName)
{
    IDMObject *dm = mapperFor(itemClass);
    dm->OpenNamedSQL(itemClass, values, names, queryName);
    Fill(itemClass, dm);
}

void TPDList::LoadBySQLFileByPath(TPDClass itemClass, const QVariant &values, const QVariant &names,
                                  const QString &path)
{
    IDMObject *dm = mapperFor(itemClass);
    dm->OpenNamedSQLByPath(itemClass, values, names, path);
    Fill(itemClass, dm);
}

void TPDList::Fill(TPDClass itemClass, IDMObject *mapper)
{
    // The class is stored before the mapper is looked at, so a fill without a mapper leaves an
    // empty list that AddNew can still extend.
    m_pdClass = itemClass;
    Clear();
    if (!mapper)
        return;
    if (!itemClass)
        throw EFWError(className() + QStringLiteral(".PDClass is nil"));
    int made = 0;
    // A long read takes its items from blocks (a short one keeps them on the heap: a block
    // is large and lives as long as its last object).
    std::optional<TFWArenaScope> blocks;
    while (mapper->HasRows()) {
        // The count rises before the item is made, so items 1 to 4095 come from the heap and item
        // 4096 is the first made inside the scope. The scope lasts until Fill returns.
        if (++made == ArenaFromItem)
            blocks.emplace();
        // The heap grows into fresh pages as the rest of each item (its texts) is made: they
        // are made resident in batches rather than page by page.
        if (made % 64 == 0)
            fwPopulateHeapGrowth();
        // The item is made under the list before its row is read, so when the mapper delivers no
        // row the empty item has to be deleted again.
        TPDObject *item = TPDObject::Create(itemClass, this);
        if (!mapper->FetchNext(item)) {
            delete item;
            break;
        }
    }
    // Items report their changes to the list while it is filled; a list just read counts as
    // unmodified.
    SetModified(false);
}

// Unlike Item, this brings the item up to date from the mapper's cache first. Modified items are
// left out, since the refresh would overwrite unsaved values, and so are items without an id,
// which stand for no row.
TPDObject *TPDList::GetItem(int position)
{
    auto *item = qobject_cast<TPDObject *>(Child(position));
    if (item && !item->GetModified() && item->HasID()) {
        // Only mappers derived from TDMObject offer the cache; with another mapper the item is
        // returned as it is.
        if (auto *dm = dynamic_cast<TDMObject *>(item->GetDMObject())) {
            // A refresh from the cache is no change of the item.
            const bool was = item->Loading;
            item->Loading = true;
            try {
                dm->LoadFromCache(item);
            } catch (...) {
                // The earlier value is put back rather than false, because the item may already
                // have been loading when it was asked for.
                item->Loading = was;
                throw;
            }
            item->Loading = was;
        }
    }
    return item;
}

TPDObject *TPDList::Item(int index) const
{
    return qobject_cast<TPDObject *>(Child(index));
}

TPDObject *TPDList::First()
{
    return qobject_cast<TPDObject *>(ChildIterator()->First());
}

TPDObject *TPDList::Next()
{
    return qobject_cast<TPDObject *>(ChildIterator()->Next());
}

TPDObject *TPDList::Prev()
{
    return qobject_cast<TPDObject *>(ChildIterator()->Prev());
}

TPDObject *TPDList::Last()
{
    return qobject_cast<TPDObject *>(ChildIterator()->Last());
}

bool TPDList::IsDone() const
{
    return ChildIterator()->IsDone();
}

// The item is returned as it stands, without the cache refresh of GetItem.
TPDObject *TPDList::GetCurrent() const
{
    return qobject_cast<TPDObject *>(ChildIterator()->CurrentItem());
}

int TPDList::Cursor() const
{
    return ChildIterator()->Cursor();
}

void TPDList::SetCursor(int position)
{
    ChildIterator()->SetCursor(position);
}

void TPDList::SetParent(TFWObject *newParent)
{
    TFWObject::SetParent(newParent);
    // A new parent with no session above it, or none at all, leaves the list with its former
    // session, so m_session does not become null here. When the session does change, the holder
    // moves along, so that pending deletions run in the new one.
    TDMSession *s = sessionOf(newParent);
    if (s && s != m_session) {
        m_session = s;
        if (m_removed)
            m_removed->SetParent(s);
    }
}

void TPDList::ChildAdded(TFWObject *child)
{
    if (auto *item = qobject_cast<TPDObject *>(child)) {
        // The hook is made once, for the first item, and the items then share its one block
        // instead of each holding a copy.
        if (!m_itemHook) {
            m_itemHook = [this](TPDObject *sender, TPDObject *object, int code) {
                ItemChanged(sender, object, code);
            };
        }
        item->OnStateChange.Share(m_itemHook);
    }
}

void TPDList::ChildRemoved(TFWObject *child)
{
    // An item that leaves must stop reporting to this list, which may be freed before it. This
    // gives up only the item's own share of the hook; the other items keep theirs.
    if (auto *item = qobject_cast<TPDObject *>(child))
        item->OnStateChange = nullptr;
}

void TPDList::ItemChanged(QObject *sender, TPDObject *item, int code)
{
    // Code 0, a mere creation, does not modify the list. Code 1 is sent by AddNew, 2 by an item
    // that became modified, and 3 for a deletion.
    if (code >= 1 && code <= 3)
        SetModified(true);
    // A cursor past the end is pulled back: with three items the last position is 2, so a cursor
    // of 3 moves to the last item.
    if (Cursor() > Count() - 1)
        ChildIterator()->Last();
    if (OnItemChange)
        OnItemChange(sender, item, code);
}

TPDObject *TPDList::AddNew()
{
    if (!m_pdClass)
        throw EFWError(className() + QStringLiteral(".PDClass is nil"));
    TPDObject *item = TPDObject::Create(m_pdClass, this);
    ItemChanged(this, item, 1);
    // The cursor ends on the new item; Append and AddOrUpdate rely on this when they go on with
    // GetCurrent.
    ChildIterator()->Last();
    return item;
}

// Takes the item out of the list but leaves its row alone until SaveAll. The change is announced
// first, so that a handler still finds the item at its position.
void TPDList::DeleteAt(int position)
{
    auto *item = qobject_cast<TPDObject *>(Child(position));
    ItemChanged(this, item, 3);
    // The holder belongs to the session and can be gone before the list, so it is made again when
    // needed.
    if (!m_removed)
        m_removed = new TFWObject(m_session);
    Child(position)->SetParent(m_removed);
}

void TPDList::DeleteCurrent()
{
    // A cursor before the start, past the end or on an empty list stands on no item: the
    // position error, and nothing is deleted.
    DeleteAt(Cursor());
}

void TPDList::DeleteAll()
{
    while (Count() > 0)
        DeleteAt(0);
    // DeleteAt checks the cursor while the item is still counted, so it is checked once more now
    // that the list is empty.
    if (Cursor() > Count() - 1)
        ChildIterator()->Last();
}

// The classes must be identical; a derived list class is refused too. A null list is named nil, as
// in "Cannot assign nil to TPDList".
void TPDList::requireSameClass(const TPDList *other, const char *verb, const char *preposition) const
{
    if (!other || other->metaObject() != metaObject())
        throw EFWError(QString::fromLatin1(verb) + QString::fromLatin1(other ? other->metaObject()->className() : "nil")
                       + QString::fromLatin1(preposition) + className());
}

// The class must be exactly the list's item class, not a descendant. An object of the right class
// that matches no item is ignored without an error.
void TPDList::Remove(TPDObject *object)
{
    if (!object || object->metaObject() != m_pdClass)
        throw EFWError(QStringLiteral("Cannot delete ")
                       + QString::fromLatin1(object ? object->metaObject()->className() : "nil") + QStringLiteral(" from ")
                       + className());
    // The object itself when it is an item; else the item with its id (an object not yet
    // stored has no id to stand for it).
    const int own = IndexOfChild(object);
    if (own >= 0) {
        SetCursor(own);
        DeleteCurrent();
    } else if (object->HasID() && LocateByID(false, object->GetID())) {
        DeleteCurrent();
    }
}

void TPDList::RemoveList(TPDList *other)
{
    requireSameClass(other, "Cannot delete ", " from ");
    for (int i = 0; i < other->Count(); ++i)
        Remove(other->Item(i));
}

// Frees objects only. Items waiting for deletion are forgotten as well, so a later SaveAll does
// not delete their rows.
void TPDList::Clear()
{
    FreeChildren();
    if (m_removed)
        m_removed->FreeChildren();
}

int TPDList::RemovedCount() const
{
    return m_removed ? m_removed->ChildCount() : 0;
}

void TPDList::Assign(TPDList *other, bool byKey, bool asNew)
{
    requireSameClass(other, "Cannot assign ", " to ");
    if (!m_pdClass)
        m_pdClass = other->PDClass();
    // The former items are dropped, not deleted: their rows stay in the table after a save.
    Clear();
    for (int i = 0; i < other->Count(); ++i)
        AddNew()->CopyFrom(other->Item(i), byKey, asNew);
}

void TPDList::Append(TPDList *other, bool byKey)
{
    requireSameClass(other, "Cannot append ", " to ");
    if (!m_pdClass)
        m_pdClass = other->PDClass();
    for (int i = 0; i < other->Count(); ++i) {
        TPDObject *source = other->Item(i);
        // Either branch leaves the cursor on the target: LocateByID on the item found, AddNew on
        // the new one. With ids 5 and 7 in the list, appending 7 and 9 overwrites the second item
        // and adds a third. A source without an id is added as a new item each time.
        if (!source->HasID() || !LocateByID(false, source->GetID()))
            AddNew();
        GetCurrent()->CopyFrom(source, byKey, false);
    }
}

void TPDList::AddOrUpdate(TPDObject *object)
{
    if (!object)
        return;
    // Here the item class must already be known when an item has to be added, as it is not taken
    // from the object the way Append takes it from the other list.
    if (!object->HasID() || !LocateByID(false, object->GetID()))
        AddNew();
    GetCurrent()->CopyFrom(object, false, false);
}

// Saves this one item only: the list's modified flag and the pending deletions stay for SaveAll.
void TPDList::SaveCurrent()
{
    TPDObject *item = GetCurrent();
    if (!item)
        throw EFWError(className() + QStringLiteral("ChildIterator.CurrentItem=nil"));
    item->Save();
}

void TPDList::SaveAll()
{
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto *item = qobject_cast<TPDObject *>(Child(i)))
            item->Save();
    }
    // An object leaves the holder only after its Delete has succeeded. When one fails, it and
    // those behind it stay for the next SaveAll, and the list's modified flag is not cleared here.
    while (m_removed && m_removed->ChildCount() > 0) {
        TFWObject *first = m_removed->Child(0);
        if (auto *item = qobject_cast<TPDObject *>(first))
            item->Delete();
        delete first;
    }
    SetModified(false);
}

void TPDList::DeleteAllAndSave()
{
    DeleteAll();
    SaveAll();
}

// A search from the cursor includes the current item, and a cursor before the start counts as 0.
// The cursor stays put when nothing is found. Callers here test HasID first, because an empty id
// could match any item not yet stored.
bool TPDList::LocateByID(bool fromCursor, TObjectID id)
{
    for (int i = fromCursor ? qMax(0, Cursor()) : 0; i < Count(); ++i) {
        if (Item(i)->GetID() == id) {
            SetCursor(i);
            return true;
        }
    }
    return false;
}

// Returns the first position at or after the start where every path equals its value, or -1. The
// values must number at least as many as the paths, which valuesPerPath ensures.
int TPDList::find(const QStringList &paths, const QVariantList &values, int from) const
{
    for (int i = qMax(0, from); i < Count(); ++i) {
        TPDObject *item = Item(i);
        bool all = true;
        for (int p = 0; p < paths.size() && all; ++p)
            all = fwVariantCompare(GetPDPropValue(item, paths.at(p)), values.at(p)) == 0;
        if (all)
            return i;
    }
    return -1;
}

namespace {
// A single path may come with a plain value, which is wrapped into a list. Several paths need an
// array of the same length: a plain value for two paths leaves the list empty and fails with "0
// values for 2 fields".
QVariantList valuesPerPath(const QString &listName, const QStringList &paths, const QVariant &values)
{
    QVariantList list;
    if (paths.size() == 1 && !IsVarArray(values))
        list << values;
    else if (IsVarArray(values))
        list = values.toList();
    if (list.size() != paths.size())
        throw EFWError(listName + QStringLiteral(".Locate: %1 values for %2 fields").arg(list.size()).arg(paths.size()));
    return list;
}
} // namespace

// The current item is part of a search from the cursor, so a caller looking for the next match
// must move on first. Without a match the cursor stays where it was.
bool TPDList::Locate(const QString &paths, const QVariant &values, bool fromCursor)
{
    const QStringList names = SplitFieldNames(paths);
    const int found = find(names, valuesPerPath(className(), names, values), fromCursor ? Cursor() : 0);
    if (found < 0)
        return false;
    SetCursor(found);
    return true;
}

bool TPDList::Lookup(const QString &paths, const QVariant &values, QVariant &result, const QString &resultPaths)
{
    // The result is emptied first, so a search without a match does not leave an old value behind.
    // The cursor is not moved in either case.
    result = QVariant();
    const QStringList names = SplitFieldNames(paths);
    const int found = find(names, valuesPerPath(className(), names, values), 0);
    if (found < 0)
        return false;
    const QStringList resultNames = SplitFieldNames(resultPaths);
    // This is checked only after a match, so missing result paths go unnoticed when nothing is
    // found.
    if (resultNames.isEmpty())
        throw EFWError(QStringLiteral("TPDList.Lookup: ResultFields is null"));
    TPDObject *item = Item(found);
    // One result path gives the bare value; several give a list in the order of the paths.
    if (resultNames.size() == 1) {
        result = GetPDPropValue(item, resultNames.first());
    } else {
        QVariantList list;
        for (const QString &name : resultNames)
            list << GetPDPropValue(item, name);
        result = list;
    }
    return true;
}

void TPDList::Sort(const QString &paths, bool descending)
{
    const QStringList names = SplitFieldNames(paths);
    const int n = Count();
    // Each item's path values are read once.
    QList<QVariantList> keys(n);
    for (int i = 0; i < n; ++i) {
        for (const QString &name : names)
            keys[i] << GetPDPropValue(Item(i), name);
    }
    // Positions are sorted instead of items: the keys 30, 10, 20 give the order 1, 2, 0.
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = fwCompareValueLists(keys.at(a), keys.at(b));
        // Descending order turns the comparison round instead of reversing the result, so items
        // with equal keys keep their former order both ways.
        return descending ? c > 0 : c < 0;
    });
    // The positions refer to the old order, so the children are all collected before the new order
    // is set.
    QList<TFWObject *> children;
    children.reserve(n);
    for (int i : std::as_const(order))
        children << Child(i);
    SetChildOrder(children);
}
