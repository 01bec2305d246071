// The schema differences of the database-update window.
#include "zelmar_db_update.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/fwarray_str.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>

#include <QSet>

// Compares the database with the registered mappers and turns each difference into an object with
// its statement, table, description and kind. CreateFromSchema first asks for a mapper for each
// domain class, then walks the session's mapper cache, compares table by table and sorts the
// result by kind.
TpdZelmarDBUpdate::TpdZelmarDBUpdate(TFWObject *owner)
    : TPDObject(owner)
{
}

QStringList TpdZelmarDBUpdate::TypeNames()
{
    // The position of a text is the number of its kind in enum Kind, so the two must keep the same
    // order.
    return {QStringLiteral("добавление таблицы"), QStringLiteral("изменение типа"),
            QStringLiteral("добавление колонки"), QStringLiteral("добавление ссылки")};
}

TPickObject *TpdZelmarDBUpdate::TypeObject()
{
    // Made on first use and owned by this object, so later calls share one selection.
    if (!m_typeObject)
        m_typeObject = new TPickObject(this, TypeNames());
    return m_typeObject;
}

int TpdZelmarDBUpdate::Kind()
{
    return TypeObject()->ValueIndex();
}

TpdZelmarDBUpdateList::TpdZelmarDBUpdateList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdZelmarDBUpdate::staticMetaObject);
}

TpdZelmarDBUpdate *TpdZelmarDBUpdateList::ItemAt(int index) const
{
    return qobject_cast<TpdZelmarDBUpdate *>(Item(index));
}

TpdZelmarDBUpdateList *TpdZelmarDBUpdateList::CreateFromSchema(TDMSession *session)
{
    auto *list = new TpdZelmarDBUpdateList(session);
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        return list;
    // Every mapper goes into the session's cache first; a class without a mapper has nothing
    // to compare.
    for (TPDClass cls : PDClassList()) {
        if (!cls->inherits(&TPDObject::staticMetaObject))
            continue;
        // One class without a mapper must not end the whole comparison.
        try {
            GetDMObject(session, cls, true);
        } catch (const EFWError &) {
        }
    }
    QSet<QString> collected;
    int number = 0;
    TSparseStringArray &mappers = GetMapperCache(session);
    for (int m = 0; m < mappers.Count(); ++m) {
        auto *mapper = qobject_cast<TSQLObject3 *>(mappers.Value(m));
        if (!mapper)
            continue;
        QStringList statements;
        QStringList descriptions;
        sql->CompareTableStructure(mapper, statements, descriptions);
        for (int i = 0; i < statements.size(); ++i) {
            const QString &statement = statements.at(i);
            // The first character is the kind and the rest is the statement: "2alter table t add c
            // integer" gives kind 2, a new column, and the text "alter table t add c integer;".
            QString text = statement.mid(1);
            if (!text.contains(QLatin1Char(';')))
                text += QLatin1Char(';');
            // Two mappers of one table find the same difference.
            if (collected.contains(text))
                continue;
            collected.insert(text);
            auto *item = new TpdZelmarDBUpdate(list);
            // Numbers are given before sorting, so they show the order of finding and not the
            // order in the list.
            item->SetID(TObjectID::fromInt(++number));
            item->SetSql(text.toUpper());
            item->SetInfo(descriptions.value(i).toUpper());
            const QChar kind = statement.isEmpty() ? QChar() : statement.at(0);
            // A first character that is no digit counts as kind 0.
            item->TypeObject()->SetValueIndex(kind.isDigit() ? kind.digitValue() : 0);
            item->SetTable(mapper->TableName().toUpper());
        }
    }
    list->Sort(QStringLiteral("TypeObject.ValueIndex"), false);
    return list;
}

void RegisterZelmarDBUpdateClasses()
{
    RegisterPDClassOnce(&TpdZelmarDBUpdate::staticMetaObject, QStringLiteral("Обновление базы данных"));
}
