// Removes the membership of the organisation OrgID in the group TreeID.
Result = 'delete from org_tree_ref where org_id = :OrgID and tree_id = :TreeID';
