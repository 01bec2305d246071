// Persons whose name holds the pattern aName (upper-cased by the caller), within the
// organisation OrgID when it is not 0.
Result = 'select * from people where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" +
  ' and (coalesce(cast(:OrgID as numeric(18,0)), 0) = 0 or org_id = :OrgID) order by name';
