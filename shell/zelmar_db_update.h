// The differences between the database schema and what the registered mappers expect, as
// transient domain objects for the database-update window.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

#include <QString>
#include <QStringList>

class TDMSession;
class TPickObject;

// One schema difference: the statement or statements that mend it, the mapper's table, the
// kind of difference and its description. Never stored: saving and deleting do nothing.
class TpdZelmarDBUpdate : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.2$")
    Q_PROPERTY(QString Sql READ Sql WRITE SetSql)
    Q_PROPERTY(QString Table READ Table WRITE SetTable)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    // The kinds, as the structure comparison numbers them.
    enum Kind { AddTable = 0, ChangeType = 1, AddColumn = 2, AddReference = 3 };

    Q_INVOKABLE explicit TpdZelmarDBUpdate(TFWObject *owner = nullptr);

    QString Sql() const { return m_sql; }
    void SetSql(const QString &v) { SetStringField(m_sql, v); }
    QString Table() const { return m_table; }
    void SetTable(const QString &v) { SetStringField(m_table, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TPickObject *TypeObject();
    int Kind();

    void Save() override {}
    void Delete() override {}

    // "добавление таблицы", "изменение типа", "добавление колонки", "добавление ссылки".
    static QStringList TypeNames();

private:
    QString m_sql;
    QString m_table;
    QString m_info;
    TPickObject *m_typeObject = nullptr;
};

class TpdZelmarDBUpdateList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarDBUpdateList(TFWObject *owner = nullptr);

    // The differences of every mapper of the SQL kind that the registered domain classes have
    // on the session, numbered 1, 2, 3 … as found, each statement once, new tables first. A
    // session that is no SQL session gives an empty list. The list belongs to the session.
    static TpdZelmarDBUpdateList *CreateFromSchema(TDMSession *session);

    TpdZelmarDBUpdate *ItemAt(int index) const;
};

// Registers the difference class in the domain-class registry.
void RegisterZelmarDBUpdateClasses();
