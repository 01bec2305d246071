// The international name of the city CityID.
Result = 'select name_lat from city where city_id = :CityID';
