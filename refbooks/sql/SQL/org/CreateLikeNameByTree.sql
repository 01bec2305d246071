// Organisations of the group TreeID whose name holds the typed text aName.
Result = 'select * from org where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" +
  ' and org_id in (select org_id from org_tree_ref where tree_id = :TreeID) order by name';
