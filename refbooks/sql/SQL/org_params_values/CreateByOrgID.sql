// The values of the organisation OrgId.
Result = 'select * from org_params_values where org_id = :OrgId';
