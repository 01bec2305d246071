// Sub-divisions whose name holds the pattern aName (upper-cased by the caller).
Result = 'select * from pdr where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by name';
