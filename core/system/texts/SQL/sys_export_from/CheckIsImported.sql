// The map rows of one local object: its id, its table and the record type.
Result = 'select * from sys_export_from where id_to = :ID and upper(table_name) = upper(:TABLENAME) '
       + 'and rec_type = :REC_TYPE';
