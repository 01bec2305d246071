// The members of the group TreeID (also given as TreeId).
Result = 'select * from org where org_id in (select org_id from org_tree_ref where tree_id = :TreeID) order by name';
