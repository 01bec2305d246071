// The mapper of document and record states.
#include "sys_dm_sql_condition.h"

#include "sys_pd_condition.h"

// Ties TpdCondition to the columns of flow_condition by registering one AddField pair per value
// when the mapper is constructed. The pairs are plain strings, so the compiler does not notice
// when a property or column is renamed; both sides have to be changed together.
TdmFlowCondition::TdmFlowCondition(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *cls = &TpdCondition::staticMetaObject;
    AddField(cls, QStringLiteral("TreeNum"), QStringLiteral("tree_num"));
    AddField(cls, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(cls, QStringLiteral("Code"), QStringLiteral("Code"));
    // The dotted names go through a member object to its ValueIndex, so the column is paired with
    // the index and not with the object itself.
    AddField(cls, QStringLiteral("TypeCondition.ValueIndex"), QStringLiteral("type_condition"));
    AddField(cls, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("type_object"));
    AddField(cls, QStringLiteral("IsAuto"), QStringLiteral("is_auto"));
    AddField(cls, QStringLiteral("IsBlocked"), QStringLiteral("is_blocked"));
    AddField(cls, QStringLiteral("IsCanDel"), QStringLiteral("is_can_del"));
    AddField(cls, QStringLiteral("IsCanOpen"), QStringLiteral("is_can_open"));
    AddField(cls, QStringLiteral("IsTreeAdmin"), QStringLiteral("is_tree_admin"));
    AddField(cls, QStringLiteral("IconIndex"), QStringLiteral("icon_index"));
    AddField(cls, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(cls, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}
