// Organisations of the city named City in the country named Country; an empty City lists the
// organisations of the country alone.
if (City == null || City == undefined || City == '')
  Result = 'select * from org where country_id in (select country_id from country where upper(name) = upper(:Country)) ' +
    'order by name';
else
  Result = 'select * from org where city_id in (select city_id from city where upper(name) = upper(:City)) ' +
    'and country_id in (select country_id from country where upper(name) = upper(:Country)) order by name';
