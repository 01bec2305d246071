// The cities whose name is like the pattern aName (upper case), by name.
Result = 'select * from city where upper(name) like :aName order by name';
