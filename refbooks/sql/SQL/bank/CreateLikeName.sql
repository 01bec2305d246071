// Banks whose name or short name holds the pattern aName (upper-cased by the caller), by name.
Result = 'select * from bank where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" +
  ' or upper(short_name) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by name';
