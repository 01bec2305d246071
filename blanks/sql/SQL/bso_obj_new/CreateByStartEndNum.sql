// The packs whose range holds aStartNum..aEndNum, created by a line of the holder (aOrgId, aPdrId,
// aMolId), type aTypeID and series aSeries, each only when given, of a document registered by
// aDat when given. With aDocOut false only free packs; with aDocOut true and aDocOutID given the
// packs bound to that document. Every value is bound.
var sql = 'select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id ' +
  'join bso_doc_new c on c.bso_doc_id = b.doc_id ' +
  'where a.start_num <= :aStartNum and a.end_num >= :aEndNum';
if (aDocOut == true) {
  if (aDocOutID != null && aDocOutID != 0)
    sql = sql + ' and a.doc_out_id = :aDocOutID';
} else
  sql = sql + ' and coalesce(a.doc_out_id, 0) = 0';
if (aOrgId != null && aOrgId != 0)
  sql = sql + ' and b.org_id = :aOrgId';
if (aPdrId != null && aPdrId != 0)
  sql = sql + ' and b.pdr_id = :aPdrId';
if (aMolId != null && aMolId != 0)
  sql = sql + ' and b.mol_id = :aMolId';
if (aTypeID != null && aTypeID != 0)
  sql = sql + ' and b.type_id = :aTypeID';
if (aSeries != null && aSeries != '')
  sql = sql + ' and b.series = :aSeries';
if (aDat != null && aDat != undefined)
  sql = sql + ' and c.dat_reg <= :aDat';
Result = sql + ' order by a.start_num';
