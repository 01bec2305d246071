// Carriers: airlines that carry a two-letter carrier code (parameter KOD).
Result = 'select * from org where org_id in (select r.org_id from org_tree_ref r join org_tree t on t.id = r.tree_id ' +
  'where t.code = 79) and org_id in (select v.org_id from org_params_values v join org_params p ' +
  'on p.org_params_id = v.org_params_id where p.kod = ' + "'KOD'" + ' and v.fvalue is not null and v.fvalue <> ' + "''" +
  ') order by name';
