// The states of an object type with the given automatic and tree-administrator flags.
Result = 'select * from flow_condition where type_object = :TypeObject and is_auto = :IsAuto '
       + 'and is_tree_admin = :IsTreeAdmin order by flow_condition_id';
