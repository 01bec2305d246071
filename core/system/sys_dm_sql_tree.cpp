// The mappers of the navigation tree and of its icons.
#include "sys_dm_sql_tree.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include "sys_pd_common.h"
#include "sys_pd_icon.h"
#include "sys_pd_tree.h"

#include <memory>

// Maps navigation tree nodes and icons to rows of the tables tree and icon. The tree mapper
// declares its property and column pairs once, in the constructor, while the icon mapper moves
// each value by hand in LoadFields and SaveFields. A caller takes a mapper from Of, runs one of
// the Open methods and then fetches from the rows it leaves open. NumExists differs: it answers at
// once, on a query of its own.
TSQLpdTree::TSQLpdTree(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdTree::staticMetaObject;
    AddField(cls, QStringLiteral("IconID"), QStringLiteral("icon_id"));
    AddField(cls, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(cls, QStringLiteral("Dll"), QStringLiteral("Dll"));
    AddField(cls, QStringLiteral("Form"), QStringLiteral("Form"));
    AddField(cls, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(cls, QStringLiteral("ParentID"), QStringLiteral("parent_id"));
    AddField(cls, QStringLiteral("Num"), QStringLiteral("num"), QString(), 18);
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(cls, QStringLiteral("FilterName"), QStringLiteral("filter_name"), QString(), 2000);
    AddField(cls, QStringLiteral("ConditionID"), QStringLiteral("condition_id"));
    AddField(cls, QStringLiteral("Order"), QStringLiteral("forder"));
    AddField(cls, QStringLiteral("Description"), QStringLiteral("Description"));
    AddField(cls, QStringLiteral("ShowToolbar"), QStringLiteral("show_toolbar"));
    AddField(cls, QStringLiteral("IsClone"), QStringLiteral("is_clone"), QString(), 1);
    AddField(cls, QStringLiteral("SyncURL"), QStringLiteral("sync_url"));
    AddField(cls, QStringLiteral("HelpURL"), QStringLiteral("help_url"));
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

TSQLpdTree *TSQLpdTree::Of(TDMSession *session)
{
    // The unchecked cast holds because SysMapper throws unless the mapper inherits this class.
    return static_cast<TSQLpdTree *>(
        SysMapper(session, &TpdTree::staticMetaObject, &staticMetaObject));
}

void TSQLpdTree::ExecSQL(
    const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    CheckStructure();
    TSQLObject3::ExecSQL(sql, object, fileName, dataset);
}

void TSQLpdTree::Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    // Names TDMObject directly, so a Copy in the classes between is bypassed.
    TDMObject::Copy(target, source, typeInfo);
}

void TSQLpdTree::OpenChildren(TpdTree *node)
{
    // The node is passed as the statement's object for :id. Siblings with the same forder are
    // sorted by name.
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id=:id order by forder, name"), node);
}

void TSQLpdTree::OpenNumbered()
{
    // Zero counts as unnumbered, the same as null.
    OpenWhere(QStringLiteral(" not num is null and num <> 0"));
}

QString TSQLpdTree::byNumExceptWhere(int number, TObjectID nodeId)
{
    // Number 5 and node 12 give " where num = 5 and tree_id <> 12". The leading blank is needed
    // because callers append this straight after a table name or select text. NumExists and
    // OpenByNumExcept share it, so both test the same rows.
    return QStringLiteral(" where num = ") + QString::number(number)
        + QStringLiteral(" and tree_id <> ") + IDToStr(nodeId);
}

bool TSQLpdTree::NumExists(int number, TObjectID nodeId)
{
    // A separate query keeps the check away from the mapper's own dataset, and unique_ptr frees it
    // if ExecSQL throws.
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    ExecSQL(QStringLiteral("select tree_id from tree") + byNumExceptWhere(number, nodeId), nullptr,
        QString(), query.get());
    // One row is enough for the answer, which has to be read before Close.
    const bool exists = !query->Eof();
    query->Close();
    return exists;
}

void TSQLpdTree::OpenByNumExcept(int number, TObjectID nodeId)
{
    ExecSQL(SelectSQL() + byNumExceptWhere(number, nodeId), nullptr);
}

void TSQLpdTree::OpenByNum(int number)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where num = ") + QString::number(number), nullptr);
}

TSQLpdIcon::TSQLpdIcon(TDMSession *session)
    : TSQLObject(session)
{ }

TSQLpdIcon *TSQLpdIcon::Of(TDMSession *session)
{
    return static_cast<TSQLpdIcon *>(
        SysMapper(session, &TpdIcon::staticMetaObject, &staticMetaObject));
}

void TSQLpdIcon::OpenAll()
{
    // Drops parameters left by an earlier statement, as this one has none.
    ClearParams();
    ExecSQL(SelectSQL() + QStringLiteral(" order by icon_id "), nullptr);
}

void TSQLpdIcon::LoadFields(TPDObject *object)
{
    // The cast is unchecked, so the object must be a TpdIcon. The owner and change time that
    // SaveFields writes are not read back here.
    auto *icon = static_cast<TpdIcon *>(object);
    icon->SetIcon(GetPicture(QStringLiteral("icon")));
    icon->SetDescription(GetString(QStringLiteral("description")));
}

void TSQLpdIcon::SaveFields(TPDObject *object)
{
    auto *icon = static_cast<TpdIcon *>(object);
    SetPicture(QStringLiteral("icon"), icon->Icon());
    SetString(QStringLiteral("description"), icon->Description());
    SetString(QStringLiteral("owner"), icon->Owner());
    SetDateTime(QStringLiteral("changetime"), icon->ChangeTime());
}
