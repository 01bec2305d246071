// The organisations of the carrier code Carrier: those whose open parameter "Kod" is the code
// as a whole (so "SU" does not match "SUA").
Result = 'select o.org_id from org o where exists (select 1 from org_params_values v ' +
  'join org_params p on p.org_params_id = v.org_params_id where v.org_id = o.org_id and upper(p.kod) = ' +
  "'KOD'" + ' and coalesce(p.fl_close, 0) = 0 and v.fvalue = :Carrier)';
