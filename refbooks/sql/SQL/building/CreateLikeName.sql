// Buildings whose name holds the pattern aName (upper-cased by the caller), in the city aCityID
// when it is not 0.
Result = 'select * from building where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" +
  ' and (coalesce(cast(:aCityID as numeric(18,0)), 0) = 0 or city_id = :aCityID) order by name';
