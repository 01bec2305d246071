// The hierarchical classes of the folder-book tests.
#include "folder_test_domain.h"

#include <forms/controls/labeled_edits.h>

#include <refbooks/refbooks.h>

#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>

#include <memory>

// Provides two hierarchical record classes with tables of their own, for tests of folder trees.
// The mappers tie properties to columns, and TdmTestSprRecord also builds the queries that list
// the children of one folder or all folders. MakeFolderTables() has to run before AddFolderRow(),
// and a parent row has to be stored before its children. The small dialog edits the Name of a
// record.
TdmTestSprRecord::TdmTestSprRecord(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdTestSprRecord::staticMetaObject;
    AddField(cls, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(cls, QStringLiteral("TypeZap"), QStringLiteral("type_zap"), QString(), 18);
    AddField(cls, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("folder_books"));
    AddField(cls, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 30);
}

namespace {

// Makes a condition that " and ..." can safely follow. An empty one becomes 0=0; "a=1 or b=2" is
// put in brackets, as otherwise the "and" would bind to b=2 alone.
QString folderTestCondition(const QString &where)
{
    return where.isEmpty() ? QStringLiteral("0=0") : QLatin1Char('(') + where + QLatin1Char(')');
}

} // namespace

void TdmTestSprRecord::OpenChildren(const QString &where, TObjectID parentId)
{
    // Top-level rows may carry 0 or null as parent, and in SQL an equality never matches null, so
    // a null id needs its own condition.
    const QString parent = parentId.isNull() ? QStringLiteral(" and (parent_id = 0 or parent_id is null)")
                                             : QStringLiteral(" and parent_id = :parent_id");
    // Set before ExecSQL() runs the statement; for a null parent the text does not mention the
    // parameter.
    Params().FindParam(QStringLiteral("parent_id"))->Value = QVariant::fromValue(parentId);
    ExecSQL(SelectSQL() + QStringLiteral(" where ") + folderTestCondition(where) + parent + QStringLiteral(" order by id"),
            nullptr);
}

void TdmTestSprRecord::OpenFolders(const QString &where)
{
    // There is no parent condition, so folders of every level come back in one list, ordered by
    // id.
    ExecSQL(SelectSQL() + QStringLiteral(" where ") + folderTestCondition(where) + QStringLiteral(" and type_zap = 1 order by id"),
            nullptr);
}

// Maps only Name, Kod and Owner; parent_id and type_zap of the table get no AddField() call here.
TdmTestParentRecord::TdmTestParentRecord(TDMSession *session)
    : TdmObjectParent(session)
{
    const QMetaObject *cls = &TpdTestParentRecord::staticMetaObject;
    AddField(cls, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(cls, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 30);
}

TFormFolderRecordDialog::TFormFolderRecordDialog(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Запись папки"));
    ClientArea()->setMinimumSize(360, 60);
    edName = new TbrxDBEditLabeled(ClientArea());
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(130, 12, 200, 22);
    edName->EditLabel()->setText(QStringLiteral("Наименование"));
    edName->SetLabelPosition(TEditLabelLink::lpLeft);
    edName->SetDataSource(DatasetHead());
    // Bound by property name, so the edit suits both record classes, as each maps Name.
    edName->SetDataField(QStringLiteral("Name"));
}

namespace zelmar::testing {

void MakeFolderTables(TSDIBSession *session)
{
    RegisterRefbooksClasses();
    RegisterClassOnce(&TpdTestSprRecord::staticMetaObject, QStringLiteral("Тестовая книга"),
                      &TdmTestSprRecord::staticMetaObject);
    RegisterClassOnce(&TpdTestParentRecord::staticMetaObject, QStringLiteral("Тестовый договор"),
                      &TdmTestParentRecord::staticMetaObject);
    // The same %1 fills the table name and the REFERENCES clause, so each table refers to itself
    // and a parent must be a row of the same table.
    for (const char *table : {"folder_books", "parent_books"})
        session->ExecDDL(QStringLiteral("CREATE TABLE %1 (id NUMERIC(18,0) NOT NULL PRIMARY KEY,"
                                        " parent_id NUMERIC(18,0) REFERENCES %1 (id), type_zap NUMERIC(18,0),"
                                        " name VARCHAR(100), kod VARCHAR(20), owner VARCHAR(30), changetime TIMESTAMP)")
                             .arg(QLatin1String(table)));
}

qint64 AddFolderRow(TSDIBSession *session, const QString &table, qint64 id, const QString &name, qint64 parent,
                    int typeZap)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    // Parent 0 is written as null, because the foreign key would look for a row with id 0. Id 5,
    // "Goods", no parent and type 1 give 5, null, 1, 'Goods'.
    QStringList values{QString::number(id), parent ? QString::number(parent) : QStringLiteral("null"),
                       QString::number(typeZap), QLatin1Char('\'') + name + QLatin1Char('\'')};
    session->ExecSQL(q.get(),
                     QStringLiteral("insert into %1 (id, parent_id, type_zap, name, owner) values (%2, 'ADMIN')")
                         .arg(table, values.join(QStringLiteral(", "))),
                     nullptr, nullptr);
    // Committed row by row, so other connections see it at once; the returned id can serve as the
    // parent of the next call.
    session->Commit();
    return id;
}

} // namespace zelmar::testing
