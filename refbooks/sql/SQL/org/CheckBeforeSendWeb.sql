// What keeps the organisation DocID from being registered with the web service: one text per
// problem in the first column, no row when it can be sent.
Result = 'select cast(' + "'Не указано наименование'" + ' as varchar(250)) from org '
       + 'where org_id = :DocID and (name is null or name = ' + "''" + ') '
       + 'union all select cast(' + "'Не указана страна'" + ' as varchar(250)) from org '
       + 'where org_id = :DocID and country_id is null '
       + 'union all select cast(' + "'Не указан город'" + ' as varchar(250)) from org '
       + 'where org_id = :DocID and city_id is null';
