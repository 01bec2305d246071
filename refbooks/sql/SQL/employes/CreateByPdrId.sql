// Employees of the sub-division PdrID.
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where e.pdr_id = :PdrID order by p.name';
