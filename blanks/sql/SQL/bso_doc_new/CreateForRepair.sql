// The documents to re-check from the date Dat on (every document when no date is given), in the
// order they were registered.
var sql = 'select * from bso_doc_new';
if (Dat != null && Dat != undefined && Dat != 0)
  sql = sql + ' where dat_reg >= :Dat';
Result = sql + ' order by dat_reg, bso_doc_id';
