// The employees not dismissed, with a post: the crew members whose own flight hours are counted.
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where e.dat_out is null and e.post_id is not null order by p.name';
