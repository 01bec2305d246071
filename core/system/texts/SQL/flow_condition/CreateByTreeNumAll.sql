// Every state of the list TreeNum, of all object types, with the states common to all lists (0).
Result = 'select * from flow_condition where tree_num = :TreeNum or tree_num = 0 '
       + 'order by tree_num, flow_condition_id';
