// The row of a generic small reference book by its key: the book's TableName and the code.
// KodValue holds the key array; its two parts come bound as TableName and Kod.
Result = 'select * from base_nsi where table_name = :TableName and upper(kod) = upper(:Kod) order by base_nsi_id';
