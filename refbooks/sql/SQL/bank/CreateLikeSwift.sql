// Banks whose SWIFT code holds the pattern aName (upper-cased by the caller), by SWIFT code.
Result = 'select * from bank where upper(swift) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by swift';
