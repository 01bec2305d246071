// The values of the organisation OrgId whose parameter none of its groups declares.
Result = 'select * from org_params_values v where v.org_id = :OrgId and not exists (select 1 from ' +
  'org_params_and_tree pt join org_tree_ref r on r.tree_id = pt.org_tree_id ' +
  'where r.org_id = v.org_id and pt.org_params_id = v.org_params_id)';
