// The name of the country CountryID.
Result = 'select name from country where country_id = :CountryID';
