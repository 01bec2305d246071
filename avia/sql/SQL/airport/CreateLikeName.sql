// Airports whose name or international name holds the pattern aKod (upper-cased by the caller),
// by name.
Result = 'select * from airport where upper(name) like ' + "'%'" + ' || :aKod || ' + "'%'" +
  ' or upper(name_lat) like ' + "'%'" + ' || :aKod || ' + "'%'" + ' order by name';
