// Organisations whose name holds the typed text aName (upper-cased by the caller).
Result = 'select * from org where upper(name) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by name';
