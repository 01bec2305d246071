// The first state of a reference-book record created by an import in the list TreeNum.
Result = 'select * from flow_condition where tree_num = :TreeNum and type_object = 2 and type_condition = 4 '
       + 'order by flow_condition_id';
