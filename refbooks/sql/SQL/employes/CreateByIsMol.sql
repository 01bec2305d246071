// Employees with the is_mol value IsMol (2 the MOLs of a cash desk, 3 those of goods and materials).
Result = 'select e.* from employes e left join people p on p.id = e.people_id' +
  ' where e.is_mol = :IsMol order by p.name';
