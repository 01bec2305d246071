// Employees of the sub-division PdrID in the post PostID.
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where e.pdr_id = :PdrID and e.post_id = :PostID order by p.name';
