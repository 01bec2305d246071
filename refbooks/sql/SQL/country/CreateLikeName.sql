// The countries whose name is like the pattern aName (upper case), by name.
Result = 'select * from country where upper(name) like :aName order by name';
