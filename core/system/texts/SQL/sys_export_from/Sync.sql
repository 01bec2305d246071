// The map row of an object of the sending office: its office code, its table and its id there.
// The order is by an expression so that the rows are found through the office-and-id index;
// ordering by the key column itself walks the whole key index, every row of the map, per call.
Result = 'select * from sys_export_from where org_kod = :OrgFrom and upper(table_name) = upper(:TableName) '
       + 'and id_from = :IdFrom order by sys_export_from_id + 0';
