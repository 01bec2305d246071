// The name of the city CityID.
Result = 'select name from city where city_id = :CityID';
