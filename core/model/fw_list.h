// Domain lists: the list of domain objects of one class, filled from the class's mapper.
#pragma once

#include "dmsession.h"
#include "fwobject.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class IDMObject;
class TPDObject;

// A list owns its items (its children, in order) and keeps a cursor over them. Items removed
// from it wait in a holder under the session until SaveAll deletes their rows (Clear drops
// them without touching the database). Every change of an item reaches OnItemChange with the
// codes of TPDObject (0 created, 1 added, 2 modified, 3 deleted); codes 1 to 3 mark the list,
// and through it its owner, modified. Searching, sorting and merging work by property paths
// (";"-separated lists of dotted names).
//
// A list needs a session up its owner chain: making one without fails with
// "<class>.Session is nil". Typed lists of a module derive from it and are filled with the
// Load... operations, or made by the Create... makers with their class given.
class TPDList : public TFWObject
{
    Q_OBJECT
public:
    using TItemChangeEvent = std::function<void(QObject *sender, TPDObject *item, int code)>;

    Q_INVOKABLE explicit TPDList(TFWObject *owner = nullptr);
    ~TPDList() override;

    // Makers: a list of listClass (TPDList when none) under the owner, filled.
    static TPDList *CreateAll(TFWObject *owner, TPDClass itemClass, TPDClass listClass = nullptr);
    static TPDList *CreateWhere(TFWObject *owner, const QString &where, TPDClass itemClass,
                                TPDClass listClass = nullptr);
    static TPDList *CreateByFilter(TFWObject *owner, const QVariantList &values, const QStringList &names,
                                   TPDClass itemClass, TPDClass listClass = nullptr);
    // Filled from a mapper whose result the caller has opened.
    static TPDList *CreateFromDM(TFWObject *owner, IDMObject *mapper, TPDClass itemClass,
                                 TPDClass listClass = nullptr);
    // Filled from the named SQL template of the item class's table (see fw_sql_file.h).
    static TPDList *CreateBySQLFile(TPDClass listClass, TFWObject *owner, TPDClass itemClass, const QVariant &values,
                                    const QVariant &names, const QString &queryName);
    static TPDList *CreateBySQLFileByPath(TPDClass listClass, TFWObject *owner, TPDClass itemClass,
                                          const QVariant &values, const QVariant &names, const QString &path);

    // Fills: every row (virtual, the loading constructor of typed lists), a where text,
    // property values, a named template.
    virtual void LoadAll(TPDClass itemClass);
    void LoadWhere(const QString &where, TPDClass itemClass);
    void LoadByFilter(const QVariantList &values, const QStringList &names, TPDClass itemClass);
    void LoadBySQLFile(TPDClass itemClass, const QVariant &values, const QVariant &names, const QString &queryName);
    void LoadBySQLFileByPath(TPDClass itemClass, const QVariant &values, const QVariant &names, const QString &path);
    // Empties the list and reads one item per row of the mapper's open result.
    void Fill(TPDClass itemClass, IDMObject *mapper);

    TPDClass PDClass() const { return m_pdClass; }
    void SetPDClass(TPDClass cls) { m_pdClass = cls; }
    TDMSession *Session() const { return m_session; }
    TItemChangeEvent OnItemChange;

    // Access. GetItem refreshes an unmodified stored item from its mapper's identity cache;
    // Item is the plain child.
    int Count() const { return ChildCount(); }
    virtual TPDObject *GetItem(int position);
    TPDObject *Item(int index) const;
    TPDObject *First();
    TPDObject *Next();
    TPDObject *Prev();
    TPDObject *Last();
    bool IsDone() const;
    TPDObject *GetCurrent() const;
    int Cursor() const;
    void SetCursor(int position);

    // Changing.
    TPDObject *AddNew();
    void Append(TPDList *other, bool byKey);
    void AddOrUpdate(TPDObject *object);
    void DeleteCurrent();
    void DeleteAt(int position);
    void Remove(TPDObject *object);
    void RemoveList(TPDList *other);
    void DeleteAll();
    void Clear();
    void Assign(TPDList *other, bool byKey, bool asNew);
    // Items removed and not yet deleted in the database.
    int RemovedCount() const;

    // Saving.
    void SaveCurrent();
    virtual void SaveAll();
    void DeleteAllAndSave();

    // Searching and ordering.
    bool LocateByID(bool fromCursor, TObjectID id);
    // One path takes a single value or a one-element array; several paths one value each.
    bool Locate(const QString &paths, const QVariant &values, bool fromCursor);
    // The value of the result path (a list of values for several) of the first match.
    bool Lookup(const QString &paths, const QVariant &values, QVariant &result, const QString &resultPaths);
    void Sort(const QString &paths, bool descending);

    void SetParent(TFWObject *newParent) override;
    void ChildAdded(TFWObject *child) override;
    void ChildRemoved(TFWObject *child) override;

protected:
    virtual void ItemChanged(QObject *sender, TPDObject *item, int code);

private:
    static TPDList *makeList(TPDClass listClass, TFWObject *owner);
    IDMObject *mapperFor(TPDClass itemClass);
    void requireSameClass(const TPDList *other, const char *verb, const char *preposition) const;
    int find(const QStringList &paths, const QVariantList &values, int from) const;
    QString className() const;

    TDMSession *m_session = nullptr;
    TPDClass m_pdClass = nullptr;
    QPointer<TFWObject> m_removed;
    // The state hook every item calls, one for the whole list.
    TFWHook<void(TPDObject *, TPDObject *, int)> m_itemHook;
};
