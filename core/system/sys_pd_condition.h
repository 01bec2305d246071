// Document and record states: a named state per list, with the flags that say what it forbids.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

// A state of documents, document lines or reference-book records. Every flag is compared
// with 1; IsCanDel and IsCanOpen forbid when 1, in spite of their names.
class TpdCondition : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Состояния")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int TreeNum READ TreeNum WRITE SetTreeNum)
    Q_PROPERTY(QString Code READ Code WRITE SetCode)
    Q_PROPERTY(TPickObject *TypeCondition READ TypeCondition)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(int IsAuto READ IsAuto WRITE SetIsAuto)
    Q_PROPERTY(int IsBlocked READ IsBlocked WRITE SetIsBlocked)
    Q_PROPERTY(int IsCanDel READ IsCanDel WRITE SetIsCanDel)
    Q_PROPERTY(int IsCanOpen READ IsCanOpen WRITE SetIsCanOpen)
    Q_PROPERTY(int IsTreeAdmin READ IsTreeAdmin WRITE SetIsTreeAdmin)
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
public:
    // Indexes of TypeCondition and TypeObject.
    enum ConditionRole {
        RoleOrdinary = 0,
        RoleDeleted = 1,
        RoleInsert = 2,
        RoleCopy = 3,
        RoleImported = 4
    };
    enum ObjectKind { KindDocument = 0, KindDocumentLine = 1, KindRefBook = 2 };

    Q_INVOKABLE explicit TpdCondition(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The number of the tree node (list) the state belongs to.
    int TreeNum() const { return m_treeNum; }
    void SetTreeNum(int v) { SetIntegerField(m_treeNum, v); }
    QString Code() const { return m_code; }
    void SetCode(const QString &v) { SetStringField(m_code, v); }
    // Role: "" (ordinary), "Удален", "Добавление", "Копирование", "Импортирован".
    TPickObject *TypeCondition();
    // Kind of object: "Документ", "Линия документа", "Справочник".
    TPickObject *TypeObject();
    int IsAuto() const { return m_isAuto; }
    void SetIsAuto(int v) { SetIntegerField(m_isAuto, v); }
    int IsBlocked() const { return m_isBlocked; }
    void SetIsBlocked(int v) { SetIntegerField(m_isBlocked, v); }
    int IsCanDel() const { return m_isCanDel; }
    void SetIsCanDel(int v) { SetIntegerField(m_isCanDel, v); }
    int IsCanOpen() const { return m_isCanOpen; }
    void SetIsCanOpen(int v) { SetIntegerField(m_isCanOpen, v); }
    int IsTreeAdmin() const { return m_isTreeAdmin; }
    void SetIsTreeAdmin(int v) { SetIntegerField(m_isTreeAdmin, v); }
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int v) { SetIntegerField(m_iconIndex, v); }

    // What the flags forbid for records in this state.
    bool ForbidsDelete() const { return m_isCanDel == 1; }
    bool ForbidsEdit() const { return m_isCanOpen == 1 || m_isBlocked == 1; }
    bool ForbidsReopen() const { return m_isCanOpen == 1; }
    bool ForbidsCopy() const { return m_isBlocked == 1; }
    bool ForbidsStateChange() const { return m_isBlocked == 1; }
    // Records in this state cannot be dragged onto another node's state.
    bool ForbidsDragging() const { return m_isBlocked == 1 || m_isAuto == 1; }

    // The first state of a record inserted, imported or copied in the list with the number:
    // the first row of the named query of the same name (parameter "TreeNum"), owned with its
    // list by owner; none when the query gives no row.
    static TpdCondition *CreateForNsiInsert(TFWObject *owner, int treeNum);
    static TpdCondition *CreateForNsiImport(TFWObject *owner, int treeNum);
    static TpdCondition *CreateForNsiCopy(TFWObject *owner, int treeNum);

private:
    QString m_name;
    int m_treeNum = 0;
    QString m_code;
    TPickObject *m_typeCondition = nullptr;
    TPickObject *m_typeObject = nullptr;
    int m_isAuto = 0;
    int m_isBlocked = 0;
    int m_isCanDel = 0;
    int m_isCanOpen = 0;
    int m_isTreeAdmin = 0;
    int m_iconIndex = 0;
};

class TpdConditionList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdConditionList(TFWObject *owner = nullptr);

    TpdCondition *CurrentItem() const;
};
