// Every user and group, deleted ones included (the directory of owners and holders).
Result = 'select * from user_groups order by group_id';
