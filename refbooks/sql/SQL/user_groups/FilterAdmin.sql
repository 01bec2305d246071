// The users and groups a user outside the administrators may see, appended to the list's
// condition: neither the group ADMINISTRATORS nor its direct members.
Result = " and name <> 'ADMINISTRATORS' and group_id not in (select m.member_id from user_group_members m " +
  "join user_groups a on a.group_id = m.group_id where a.name = 'ADMINISTRATORS')";
