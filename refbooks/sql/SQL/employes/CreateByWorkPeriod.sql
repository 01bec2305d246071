// Employees who work at some day of the work period DatBeg to DatEnd; a bound that is not set
// (null) is the work date DatWork, and without that too the bound is left out.
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where (e.dat_in is null or coalesce(cast(:DatEnd as timestamp), cast(:DatWork as timestamp)) is null' +
  '        or cast(e.dat_in as date) <= cast(coalesce(cast(:DatEnd as timestamp), cast(:DatWork as timestamp)) as date))' +
  ' and (e.dat_out is null or coalesce(cast(:DatBeg as timestamp), cast(:DatWork as timestamp)) is null' +
  '        or cast(e.dat_out as date) >= cast(coalesce(cast(:DatBeg as timestamp), cast(:DatWork as timestamp)) as date))' +
  ' order by p.name';
