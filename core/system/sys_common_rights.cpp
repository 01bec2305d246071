// The rights checks of list forms and the task tree, the owner filters, and the navigation-tree
// lookups.
#include "sys_common_rights.h"

#include <core/script/fw_script.h>
#include "sys_pd_common.h"
#include "sys_pd_tree_rights_add.h"

#include <mutex>

namespace {

std::recursive_mutex &rightsLock()
{
    static std::recursive_mutex lock;
    return lock;
}


// Whether one of ActiveUser's groups, nested ones included, is "ADMINISTRATORS".
bool isAdministratorMember()
{
    TpdUserGroup *user = ActiveUser();
    if (!user)
        return false;
    TpdUserGroupList *groups = user->AllGroups();
    for (int i = 0; groups && i < groups->Count(); ++i) {
        if (groups->ItemAt(i)->Name().compare(QLatin1String("ADMINISTRATORS"), Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

// "'A','B'" with every name an SQL literal of its own.
QString quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << SQLQuote(name);
    return quoted.join(QLatin1Char(','));
}

} // namespace

bool CanAccessOwnerRecords(TpdTree *node, const QString &owner)
{
    std::lock_guard<std::recursive_mutex> guard(rightsLock());
    if (owner.isEmpty() || owner.compare(ActiveUserName(), Qt::CaseInsensitive) == 0)
        return true;
    return CanWriteOwnerRecords(UserTreeRights(), node, owner);
}

bool HasOwnRecordsRight(TpdTree *node)
{
    std::lock_guard<std::recursive_mutex> guard(rightsLock());
    if (isAdministratorMember())
        return true;
    return CanWriteOwnerRecords(UserTreeRights(), node, ActiveUserName());
}

bool IsTreeNodeEnabled(TpdTree *node)
{
    std::lock_guard<std::recursive_mutex> guard(rightsLock());
    if (isAdministratorMember())
        return true;
    return IsNodeEnabled(UserTreeRights(), node);
}

QString OwnerFilter(TpdTree *node)
{
    const QString self = ActiveUserName();
    QStringList owners
        = ReadOwnersText(UserTreeRights(), node).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    owners << self;
    // A sorted list that ignores duplicates, letters compared without regard to case.
    std::stable_sort(owners.begin(), owners.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList names;
    for (const QString &owner : std::as_const(owners)) {
        if (names.isEmpty() || names.last().compare(owner, Qt::CaseInsensitive) != 0)
            names << owner;
    }
    // "&" (only own records) wins over "%" (every owner). The marks are lines of their own: a
    // name that merely holds one of the characters is a name.
    if (names.contains(QStringLiteral("&")))
        return QStringLiteral("owner in (") + SQLQuote(self) + QLatin1Char(')');
    if (names.contains(QStringLiteral("%")))
        return QStringLiteral("0=0");
    return QStringLiteral("owner in (") + quotedNames(names) + QLatin1Char(')');
}

QString GroupOwnersFilter(TpdUserGroup *group)
{
    QStringList names;
    AddGroupChainNames(names, group);
    if (names.isEmpty())
        return QString();
    return QStringLiteral(" in (") + quotedNames(names) + QLatin1Char(')');
}

TpdTree *GetTreeRoot()
{
    return TreeRoot();
}

TpdTree *FindTreeNode(TpdTree *start, int number, const QString &filterName)
{
    if (!start)
        return nullptr;
    if (start->Num() == number)
        return start;
    TpdTree *found = nullptr;
    TpdTreeList *children = start->Children();
    for (int i = 0; children && i < children->Count(); ++i) {
        found = FindTreeNode(children->ItemAt(i), number, filterName);
        if (found && (filterName.isEmpty() || filterName == found->FilterName()))
            return found;
    }
    return found;
}

TpdTree *FindTreeNodeByNum(int number, const QString &filterName)
{
    return FindTreeNode(TreeRoot(), number, filterName);
}
