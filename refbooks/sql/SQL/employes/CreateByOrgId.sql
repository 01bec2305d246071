// Employees whose sub-division belongs to the organisation OrgID.
Result = 'select e.* from employes e join pdr d on d.pdr_id = e.pdr_id left join people p on p.id = e.people_id' +
  ' where d.org_id = :OrgID order by p.name';
