// Document and record states.
#include "sys_pd_condition.h"

namespace {

// Finds the starting state of a record being inserted, imported or copied. The three factories
// differ only in the query name they give to this helper, which fills a list for the tree number
// and returns the row the list stands on. The result belongs to the list and the list to owner, so
// the state must not be used after owner is freed.
TpdCondition *firstOf(TFWObject *owner, int treeNum, const QString &queryName)
{
    auto *list = static_cast<TpdConditionList *>(
        TPDList::CreateBySQLFile(&TpdConditionList::staticMetaObject, owner,
            &TpdCondition::staticMetaObject, treeNum, QStringLiteral("TreeNum"), queryName));
    return list->CurrentItem();
}

} // namespace

TpdCondition::TpdCondition(TFWObject *owner)
    : TPDObject(owner)
{ }

TPickObject *TpdCondition::TypeCondition()
{
    if (!m_typeCondition) {
        // The order must follow ConditionRole: index 0 is the empty text, 4 is "Импортирован".
        m_typeCondition = new TPickObject(this,
            {QString(), QStringLiteral("Удален"), QStringLiteral("Добавление"),
                QStringLiteral("Копирование"), QStringLiteral("Импортирован")});
    }
    return m_typeCondition;
}

TPickObject *TpdCondition::TypeObject()
{
    if (!m_typeObject) {
        // The order must follow ObjectKind, from KindDocument at 0 to KindRefBook at 2.
        m_typeObject = new TPickObject(this,
            {QStringLiteral("Документ"), QStringLiteral("Линия документа"),
                QStringLiteral("Справочник")});
    }
    return m_typeObject;
}

TpdCondition *TpdCondition::CreateForNsiInsert(TFWObject *owner, int treeNum)
{
    return firstOf(owner, treeNum, QStringLiteral("CreateForNsiInsert"));
}

TpdCondition *TpdCondition::CreateForNsiImport(TFWObject *owner, int treeNum)
{
    return firstOf(owner, treeNum, QStringLiteral("CreateForNsiImport"));
}

TpdCondition *TpdCondition::CreateForNsiCopy(TFWObject *owner, int treeNum)
{
    return firstOf(owner, treeNum, QStringLiteral("CreateForNsiCopy"));
}

TpdConditionList::TpdConditionList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdCondition::staticMetaObject);
}

TpdCondition *TpdConditionList::CurrentItem() const
{
    return qobject_cast<TpdCondition *>(GetCurrent());
}
