// The country of the city CityID.
Result = 'select country_id from city where city_id = :CityID';
