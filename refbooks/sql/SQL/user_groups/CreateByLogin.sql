// The user of the login name Login (compared upper-cased) and the groups it belongs to directly.
Result = "select * from user_groups where ftype <> '8' and (upper(name) = upper(:Login) or group_id in " +
  "(select m.group_id from user_group_members m join user_groups u on u.group_id = m.member_id " +
  "where upper(u.name) = upper(:Login))) order by ftype desc, name";
