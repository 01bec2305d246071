// The organisations the user User may see, appended to the list's condition: those outside
// every group with an access group, and those of a group open to all (no access group) or to
// the user or a group the user belongs to. With the user's organisation group Tree (an id) set,
// only the members of that group. The login name is quoted by SQLQuote, the group by SQLNumber.
var userGroups = '(select u.group_id from user_groups u where u.name = ' + SQLQuote(User) + ') ' +
  'or t.user_groups_id in (select m.group_id from user_group_members m join user_groups u ' +
  'on u.group_id = m.member_id where u.name = ' + SQLQuote(User) + ')';
Result = ' and (org_id not in (select r.org_id from org_tree_ref r join org_tree t on t.id = r.tree_id ' +
  'where r.org_id is not null and coalesce(t.user_groups_id, 0) <> 0) ' +
  'or org_id in (select r.org_id from org_tree_ref r join org_tree t on t.id = r.tree_id ' +
  'where coalesce(t.user_groups_id, 0) = 0 or t.user_groups_id in ' + userGroups + '))';
if (Tree != null && Tree != undefined && Tree != 0)
  Result = Result + ' and org_id in (select org_id from org_tree_ref where tree_id = ' + SQLNumber(Tree) + ')';
