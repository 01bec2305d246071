// Banks whose code holds the pattern aName (upper-cased by the caller), by code.
Result = 'select * from bank where upper(kod) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by kod';
