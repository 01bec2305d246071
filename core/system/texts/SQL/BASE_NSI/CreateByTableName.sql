// The rows of one generic small reference book (TableName), by name.
Result = 'select * from base_nsi where table_name = :TableName order by name, base_nsi_id';
