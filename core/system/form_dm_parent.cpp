// The mapper base of hierarchical records kept in folders.
#include "form_dm_parent.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_registry.h>

#include <QMetaProperty>

namespace {

// The published name of a property, found without regard to letter case.
QString propertyName(const QMetaObject *cls, const char *name)
{
    // The property count includes inherited properties, so a name declared in a base class is
    // found too. The lowest index wins: asked for "ParentID", a class that publishes "ParentId"
    // gives "ParentId". Without a match the name comes back as it was passed.
    for (int i = 0; i < cls->propertyCount(); ++i) {
        if (qstricmp(cls->property(i).name(), name) == 0)
            return QString::fromLatin1(cls->property(i).name());
    }
    return QString::fromLatin1(name);
}

} // namespace

TdmObjectParent::TdmObjectParent(TDMSession *session)
    : TSQLObject3(session)
{
    const TPDClass cls = FindPDClass(QStringLiteral("TpdObjectParent"));
    if (!cls)
        throw EFWError(QStringLiteral("TdmObjectParent.Create: TpdObjectParent is not registered"));
    AddField(cls, propertyName(cls, "TypeZap"), QStringLiteral("type_zap"), QString(), 18);
    m_parent = AddField(cls, propertyName(cls, "ParentID"), QStringLiteral("parent_id"));
}

void TdmObjectParent::bindOwnTable()
{
    // The test for an empty RefTable makes repeated calls harmless, so both overrides below can
    // call this first.
    if (m_parent && m_parent->RefTable.isEmpty())
        m_parent->RefTable = TableName();
}

void TdmObjectParent::OpenChildren(const QString &where, TObjectID parentId)
{
    // The caller's text is kept apart, so that an "or" in it does not swallow the parent test.
    QString condition
        = where.isEmpty() ? QStringLiteral("0=0") : QLatin1Char('(') + where + QLatin1Char(')');
    // Root rows may hold 0 or null, and "parent_id = 0" is not true for null in SQL, hence the two
    // tests. With where "a=1 or b=2" and parent 5 the condition is "(a=1 or b=2) and parent_id =
    // 5".
    if (!parentId.isNull())
        condition += QStringLiteral(" and parent_id = ") + IDToStr(parentId);
    else
        condition += QStringLiteral(" and (parent_id = 0 or parent_id is null) ");
    ExecSQL(SelectSQL() + QStringLiteral(" where ") + condition, nullptr);
}

QString TdmObjectParent::ParentCondition(TObjectID parentId)
{
    if (parentId.isNull())
        return QStringLiteral(" (parent_id = 0 or parent_id is null) ");
    return QStringLiteral(" parent_id = ") + IDToStr(parentId);
}

QString TdmObjectParent::ElementsCondition()
{
    // The text has no brackets of its own. OpenChildren adds them; anyone joining it to another
    // test with "and" must do the same, since "and" binds tighter than "or".
    return QStringLiteral("type_zap = 0 or type_zap is null");
}

void TdmObjectParent::CheckStructure()
{
    bindOwnTable();
    TSQLObject3::CheckStructure();
}

void TdmObjectParent::CreateByFilterEx(const QString &where, const QStringList &joins)
{
    bindOwnTable();
    TSQLObject3::CreateByFilterEx(where, joins);
}
