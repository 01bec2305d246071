// The composite base object: one node of the ownership tree of every object of the model.
#pragma once

#include "fw_hook.h"
#include <core/base/fw_types.h>

#include <QList>
#include <QObject>
#include <memory>

class TFWObject;
class TListIterator;

// A cursor over a child list. The cursor starts at 0 and stays within -1 .. count.
class TListIterator
{
public:
    explicit TListIterator(const QList<TFWObject *> *list) : m_list(list) {}

    TFWObject *First();
    TFWObject *Last();
    TFWObject *Next();
    TFWObject *Prev();
    TFWObject *CurrentItem() const;
    bool IsDone() const;
    int Cursor() const { return m_cursor; }
    // Moves the cursor to a position, kept within -1 .. count.
    void SetCursor(int position);

private:
    enum class State { Empty, BeforeStart, PastEnd, OnItem };
    State step(int delta);

    const QList<TFWObject *> *m_list;
    int m_cursor = 0;
};

// A node of the ownership tree: one parent, ordered owned children freed with it, a
// modified flag that climbs to the root, and a cursor over the children. Qt's own parent
// is not used: ownership and order follow this class's child list only.
class TFWObject : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFWObject(TFWObject *owner = nullptr);
    ~TFWObject() override;

    TFWObject *Parent() const { return m_parent; }
    // The cursor over the children, made on first use.
    TListIterator *ChildIterator() const;

    // Fired with this object when it becomes modified. Few objects set it: it is kept with
    // the children, in the block made on first use.
    TFWHook<void(TFWObject *)> &OnChange();

    virtual bool GetModified() const;
    // Moves the object in the tree. Derived classes that keep state derived from the owner
    // chain override it (and update that state in their constructor too, since the base
    // constructor's call does not reach the override).
    virtual void SetParent(TFWObject *newParent);
    virtual void ChildAdded(TFWObject *child);
    virtual void ChildRemoved(TFWObject *child);
    virtual TFWObject *AddChild(TFWObject *child);
    virtual TFWObject *RemoveChild(TFWObject *child);
    virtual void SetModified(bool value);

    int ChildCount() const { return m_extra ? int(m_extra->list.size()) : 0; }
    TFWObject *Child(int position) const;
    int IndexOfChild(const TFWObject *child) const;
    void FreeChildren();
    const QList<TFWObject *> &Children() const;
    // Puts the children in a new order; the order must hold exactly the current children.
    void SetChildOrder(const QList<TFWObject *> &order);

    // Creates an object of a registered class through its invokable (owner) constructor.
    static TFWObject *CreateInstance(const QMetaObject *cls, TFWObject *owner);

    bool Modified() const { return m_modified; }

private:
    // The children, their cursor and the change hook, made with the first child or the
    // first use of the cursor or the hook (most objects of a list have none of them).
    struct Extra
    {
        QList<TFWObject *> list;
        TListIterator iterator {&list};
        TFWHook<void(TFWObject *)> onChange;
    };
    Extra &extra() const;

    TFWObject *m_parent = nullptr;
    mutable std::unique_ptr<Extra> m_extra;

public:
    // Set by an owner on a child that must stay out of nested copying. (The flags come last,
    // so that a derived class's own flags share their eight bytes.)
    bool NoNestedCopy = false;

protected:
    bool m_modified = false;
};
