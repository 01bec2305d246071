// The numerators whose period ended before the work date Dat.
Result = 'select * from sequences where id > 0 and ftype > 0 and dat_end < :Dat order by id';
