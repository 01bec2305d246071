// Employees of the sub-division PdrID whose person's name holds the pattern aName (upper-cased
// by the caller).
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where e.pdr_id = :PdrID and upper(p.name) like ' + "'%'" + ' || :aName || ' + "'%'" + ' order by p.name';
