// A row when the parameter OrgParamId is obligatory for a group of the organisation OrgId.
Result = 'select pt.org_params_and_tree_id from org_params_and_tree pt join org_tree_ref r on r.tree_id = pt.org_tree_id ' +
  'where pt.org_params_id = :OrgParamId and r.org_id = :OrgId and pt.fl_ob = 1';
