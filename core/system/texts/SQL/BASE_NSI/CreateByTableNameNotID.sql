// The rows of one generic small reference book (TableName) except the row ID, by name.
Result = 'select * from base_nsi where table_name = :TableName and base_nsi_id <> :ID order by name, base_nsi_id';
