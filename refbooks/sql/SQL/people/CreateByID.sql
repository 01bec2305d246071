// The person with the id ID.
Result = 'select * from people where id = :ID';
