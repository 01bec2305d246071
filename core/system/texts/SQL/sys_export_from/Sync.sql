// The map row of an object of the sending office: its office code, its table and its id there.
Result = 'select * from sys_export_from where org_kod = :OrgFrom and upper(table_name) = upper(:TableName) '
       + 'and id_from = :IdFrom order by sys_export_from_id';
