// The buildings of the city aCityID.
Result = 'select * from building where city_id = :aCityID order by name';
