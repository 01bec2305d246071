// The international name of the country CountryID.
Result = 'select name_lat from country where country_id = :CountryID';
