// The first state of a reference-book record inserted in the list TreeNum.
Result = 'select * from flow_condition where tree_num = :TreeNum and type_object = 2 and type_condition = 2 '
       + 'order by flow_condition_id';
