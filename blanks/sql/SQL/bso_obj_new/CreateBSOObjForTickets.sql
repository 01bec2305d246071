// The free packs of the blank type BSOTYPEID holding the number NUM.
Result = 'select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id ' +
  'where b.type_id = :BSOTYPEID and a.start_num <= :NUM and a.end_num >= :NUM ' +
  'and coalesce(a.doc_out_id, 0) = 0 order by a.start_num';
