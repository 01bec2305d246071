// The blank types of the airline organisation OrgID, by code.
Result = 'select * from bso_type where org_id = :OrgID order by code';
