// The composite base object and its child cursor.
#include "fwobject.h"

#include <core/base/fw_exceptions.h>

#include <QHash>
#include <QMetaMethod>
#include <QSet>

// Maintains an ownership tree apart from Qt's own parent links, and steps a cursor through a
// node's children. Adding, removing and destroying a child go through SetParent, which keeps the
// parent pointer and the parent's list in step. The child list, cursor and hook sit in one block
// made on demand, so readers must allow for its absence. A modified mark climbs to the root and
// fires the hooks on its way, while clearing the mark stays local.
TFWObject::TFWObject(TFWObject *owner)
    : QObject(nullptr)
{
    fwRegisterTypes();
    SetParent(owner);
}

TFWObject::~TFWObject()
{
    // Leave the parent's list first, then free the children (each leaves this list itself).
    TFWObject::SetParent(nullptr);
    FreeChildren();
}

TFWObject::Extra &TFWObject::extra() const
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

TFWHook<void(TFWObject *)> &TFWObject::OnChange()
{
    return extra().onChange;
}

TListIterator *TFWObject::ChildIterator() const
{
    return &extra().iterator;
}

const QList<TFWObject *> &TFWObject::Children() const
{
    // One shared empty list lets a childless object return a reference without making its block.
    static const QList<TFWObject *> none;
    return m_extra ? m_extra->list : none;
}

bool TFWObject::GetModified() const
{
    return m_modified;
}

void TFWObject::SetParent(TFWObject *newParent)
{
    if (newParent == m_parent)
        return;
    if (m_parent) {
        // The old parent is told while the child is still in its list, so an override can still
        // look up its index.
        m_parent->ChildRemoved(this);
        m_parent->extra().list.removeOne(this);
    }
    if (newParent) {
        newParent->extra().list.append(this);
        // The child is already listed here, but Parent() still gives the old parent until the last
        // line.
        newParent->ChildAdded(this);
    }
    m_parent = newParent;
}

void TFWObject::ChildAdded(TFWObject *)
{
}

void TFWObject::ChildRemoved(TFWObject *)
{
}

TFWObject *TFWObject::AddChild(TFWObject *child)
{
    child->SetParent(this);
    return child;
}

TFWObject *TFWObject::RemoveChild(TFWObject *child)
{
    if (!child || child->m_parent != this)
        throw EFWError(QStringLiteral("Child not found"));
    child->SetParent(nullptr);
    return child;
}

void TFWObject::SetModified(bool value)
{
    m_modified = value;
    // Setting false clears this node alone; ancestors keep their mark, as other children may still
    // be modified.
    if (value) {
        if (m_extra && m_extra->onChange)
            m_extra->onChange(this);
        if (m_parent)
            m_parent->SetModified(true);
    }
}

TFWObject *TFWObject::Child(int position) const
{
    if (position < 0 || position >= ChildCount())
        throw EFWError(QStringLiteral("Invalid position") + QString::number(position));
    return m_extra->list.at(position);
}

int TFWObject::IndexOfChild(const TFWObject *child) const
{
    return m_extra ? int(m_extra->list.indexOf(const_cast<TFWObject *>(child))) : -1;
}

void TFWObject::FreeChildren()
{
    // Freeing the first child removes it from the front of the list, which is cheap.
    while (m_extra && !m_extra->list.isEmpty())
        delete m_extra->list.first();
}

void TFWObject::SetChildOrder(const QList<TFWObject *> &order)
{
    // Equal counts, no duplicates and the right parent together prove a permutation: for children
    // a and b, the order a, a has two entries but one distinct value and is refused.
    const QSet<TFWObject *> distinct(order.cbegin(), order.cend());
    if (order.size() != ChildCount() || distinct.size() != order.size())
        throw EFWError(QStringLiteral("SetChildOrder: the order does not hold every child once"));
    for (TFWObject *child : order) {
        if (!child || child->m_parent != this)
            throw EFWError(QStringLiteral("Child not found"));
    }
    if (!order.isEmpty())
        extra().list = order;
}

TFWObject *TFWObject::CreateInstance(const QMetaObject *cls, TFWObject *owner)
{
    if (!cls)
        throw EFWError(QStringLiteral("Class not assigned"));
    // The (owner) constructor's index, looked up once per class: newInstance would build and
    // normalise its signature text for every object made.
    thread_local QHash<const QMetaObject *, int> constructors;
    auto it = constructors.constFind(cls);
    if (it == constructors.cend()) {
        int index = -1;
        for (int i = 0; i < cls->constructorCount() && index < 0; ++i) {
            const QMetaMethod m = cls->constructor(i);
            if (m.parameterCount() == 1 && m.parameterMetaType(0) == QMetaType::fromType<TFWObject *>())
                index = i;
        }
        // A miss is stored as -1, so a class without such a constructor is not scanned again.
        it = constructors.insert(cls, index);
    }
    QObject *obj = nullptr;
    if (*it >= 0) {
        // The meta-call writes the new object through the first pointer and reads the owner
        // argument through the second.
        void *args[] = {&obj, &owner};
        cls->static_metacall(QMetaObject::CreateInstance, *it, args);
    }
    auto *fw = qobject_cast<TFWObject *>(obj);
    if (!fw) {
        delete obj;
        throw EFWError(QString::fromLatin1(cls->className())
                       + QStringLiteral(".Create: class has no invokable (owner) constructor"));
    }
    return fw;
}

TListIterator::State TListIterator::step(int delta)
{
    // A zero delta just classifies the cursor. With 3 items, a step from 2 gives 3 and PastEnd;
    // another step stays at 3, and a step back returns to item 2.
    const int count = int(m_list->size());
    if (count == 0)
        return State::Empty;
    if (delta > 0 && m_cursor <= count - 1)
        ++m_cursor;
    else if (delta < 0 && m_cursor >= 0)
        --m_cursor;
    if (m_cursor > count - 1)
        return State::PastEnd;
    if (m_cursor < 0)
        return State::BeforeStart;
    return State::OnItem;
}

void TListIterator::SetCursor(int position)
{
    m_cursor = qBound(-1, position, int(m_list->size()));
}

TFWObject *TListIterator::First()
{
    m_cursor = 0;
    return step(0) == State::OnItem ? m_list->at(m_cursor) : nullptr;
}

TFWObject *TListIterator::Last()
{
    m_cursor = int(m_list->size()) - 1;
    return step(0) == State::OnItem ? m_list->at(m_cursor) : nullptr;
}

TFWObject *TListIterator::Next()
{
    return step(1) == State::OnItem ? m_list->at(m_cursor) : nullptr;
}

TFWObject *TListIterator::Prev()
{
    return step(-1) == State::OnItem ? m_list->at(m_cursor) : nullptr;
}

TFWObject *TListIterator::CurrentItem() const
{
    // Clamps to the nearest item without moving the cursor, so before the start it still gives the
    // first child.
    const int count = int(m_list->size());
    if (count == 0)
        return nullptr;
    if (m_cursor < 0)
        return m_list->first();
    if (m_cursor > count - 1)
        return m_list->last();
    return m_list->at(m_cursor);
}

bool TListIterator::IsDone() const
{
    // A cursor before the start is not done, unless the list is empty.
    return m_list->isEmpty() || m_cursor > int(m_list->size()) - 1;
}
