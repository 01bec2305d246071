// Posts whose short name holds the pattern aName (upper-cased by the caller).
Result = 'select * from post where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by name';
