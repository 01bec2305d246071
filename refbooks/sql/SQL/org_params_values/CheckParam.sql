// The other organisations holding the value FValue of the parameter ParamID, when the parameter is
// unique for a group of the organisation OrgId; the value row ParamValueID itself does not count.
Result = 'select v.org_id, o.name OrgName from org_params_values v join org o on o.org_id = v.org_id ' +
  'where v.org_params_id = :ParamID and v.fvalue = :FValue and v.org_params_values_id <> :ParamValueID ' +
  'and v.org_id <> :OrgId and exists (select 1 from org_params_and_tree pt join org_tree_ref r ' +
  'on r.tree_id = pt.org_tree_id where pt.org_params_id = :ParamID and r.org_id = :OrgId and pt.fl_uniq = 1)';
