// The letter code of the city named City.
Result = 'select code_sim from city where upper(name) = upper(:City)';
