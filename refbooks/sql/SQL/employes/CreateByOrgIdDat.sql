// Employees whose sub-division belongs to the organisation OrgID and who work on the date Dat
// (taken on that day or before, not dismissed before it).
Result = 'select e.* from employes e join pdr d on d.pdr_id = e.pdr_id left join people p on p.id = e.people_id' +
  ' where d.org_id = :OrgID' +
  ' and (e.dat_in is null or cast(e.dat_in as date) <= cast(:Dat as date))' +
  ' and (e.dat_out is null or cast(e.dat_out as date) >= cast(:Dat as date)) order by p.name';
