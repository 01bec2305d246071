// The sub-divisions that have employees, by number: the ones a bonus calculation runs over.
Result = 'select * from pdr where pdr_id in (select pdr_id from employes where pdr_id is not null) order by num';
