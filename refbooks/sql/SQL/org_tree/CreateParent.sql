// The groups a newly registered carrier may go into, airline groups first.
Result = 'select * from org_tree order by case when code = 79 then 0 else 1 end, id';
