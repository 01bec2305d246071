// The navigation tree: one node per window the main window opens, and the node lists.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_condition.h"
#include "sys_pd_icon.h"

class TpdTree;

// A list of tree nodes, filled by the tree mapper's queries.
class TpdTreeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTreeList(TFWObject *owner = nullptr);

    // The children of a node (owned by it), by order, then by name.
    static TpdTreeList *CreateChildren(TpdTree *node);
    // Every node with a number other than 0.
    static TpdTreeList *CreateNumbered(TFWObject *owner);
    static TpdTreeList *CreateByNum(TFWObject *owner, int number);

    TpdTree *CurrentItem() const;
    TpdTree *ItemAt(int index) const;
};

// A node names the form class to open, the module that holds it, a number by which code
// finds it, an optional state of records, an icon and its place among its siblings. The
// root is the row with id -1.
class TpdTree : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TpdTreeList *Children READ Children WRITE SetChildren)
    Q_PROPERTY(TpdIcon *Icon READ Icon)
    Q_PROPERTY(TObjectID IconID READ IconID WRITE SetIconID)
    Q_PROPERTY(TObjectID ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Dll READ Dll WRITE SetDll)
    Q_PROPERTY(QString Form READ Form WRITE SetForm)
    Q_PROPERTY(TDate Dat READ Dat WRITE SetDat)
    Q_PROPERTY(int Num READ Num WRITE SetNum)
    Q_PROPERTY(QString ParentNum READ ParentNum)
    Q_PROPERTY(QString FilterName READ FilterName WRITE SetFilterName)
    Q_PROPERTY(TObjectID ConditionID READ ConditionID WRITE SetConditionID)
    Q_PROPERTY(TpdCondition *Condition READ Condition)
    Q_PROPERTY(double Order READ Order WRITE SetOrder)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(int ShowToolbar READ ShowToolbar WRITE SetShowToolbar)
    Q_PROPERTY(int IsClone READ IsClone WRITE SetIsClone)
    Q_PROPERTY(QString SyncURL READ SyncURL WRITE SetSyncURL)
    Q_PROPERTY(QString HelpURL READ HelpURL WRITE SetHelpURL)
public:
    // The id of the root row.
    static constexpr qint64 RootID = -1;

    Q_INVOKABLE explicit TpdTree(TFWObject *owner = nullptr);

    // The child nodes, read on first use and kept. Only nil may be written: it frees them,
    // so that the next read loads them again; anything else fails.
    TpdTreeList *Children();
    void SetChildren(TpdTreeList *value);
    TpdIcon *Icon();
    TObjectID IconID() const { return m_iconId; }
    void SetIconID(TObjectID v);
    // The owning node when this node lies in a node's children, else the loaded parent's
    // id, else the stored one; the answer is written back, so that a node moved into
    // another node's children takes that node as its parent.
    TObjectID ParentID();
    void SetParentID(TObjectID v);
    // The parent node loaded by the stored parent id (none for a node without parent id).
    TpdTree *ParentNode();
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Dll() const { return m_dll; }
    void SetDll(const QString &v) { SetStringField(m_dll, v); }
    QString Form() const { return m_form; }
    void SetForm(const QString &v) { SetStringField(m_form, v); }
    TDate Dat() const { return m_dat; }
    void SetDat(TDate v) { SetDateField(m_dat, v); }
    int Num() const { return m_num; }
    void SetNum(int v) { SetIntegerField(m_num, v); }
    // The first ten characters of a name of at least ten characters, else empty.
    QString ParentNum() const;
    QString FilterName() const { return m_filterName; }
    void SetFilterName(const QString &v) { SetStringField(m_filterName, v); }
    TObjectID ConditionID() const { return m_conditionId; }
    void SetConditionID(TObjectID v);
    TpdCondition *Condition();
    double Order() const { return m_order; }
    void SetOrder(double v) { SetFloatField(m_order, v); }
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v); }
    int ShowToolbar() const { return m_showToolbar; }
    void SetShowToolbar(int v) { SetIntegerField(m_showToolbar, v); }
    int IsClone() const { return m_isClone; }
    void SetIsClone(int v) { SetIntegerField(m_isClone, v); }
    QString SyncURL() const { return m_syncUrl; }
    void SetSyncURL(const QString &v) { SetStringField(m_syncUrl, v); }
    QString HelpURL() const { return m_helpUrl; }
    void SetHelpURL(const QString &v) { SetStringField(m_helpUrl, v); }

    QVariant GetKodValue() const override;
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;
    // Deletes the subtree, deepest nodes first, each node's rights rows before the node.
    void Delete() override;

    // A node loaded from the first row with the number; no id when no row has it.
    static TpdTree *CreateByNum(TFWObject *owner, int number);
    // Reads the children of every node below this one.
    void LoadSubtree();
    // The node's id, then ", " and the id of every ancestor up to the root ("15, 7, -1").
    QString IdPath();
    // Deletes the rights rows of every node below this one, so that they inherit this
    // node's rights; this node's own rows stay.
    void DeleteDescendantRights();

private:
    TpdTreeList *m_children = nullptr;
    TpdIcon *m_icon = nullptr;
    TpdTree *m_parent = nullptr;
    TpdCondition *m_condition = nullptr;
    TObjectID m_iconId;
    TObjectID m_parentId;
    QString m_name;
    QString m_dll;
    QString m_form;
    TDate m_dat;
    int m_num = 0;
    QString m_filterName;
    TObjectID m_conditionId;
    double m_order = 0;
    QString m_description;
    int m_showToolbar = 0;
    int m_isClone = 0;
    QString m_syncUrl;
    QString m_helpUrl;
};

// The node with the id in the subtree of start (start included, children read on the way),
// or none.
TpdTree *FindTreeNodeById(TpdTree *start, TObjectID id);
