// Directions whose description holds the text Info (upper-cased by the caller), by number.
Result = 'select * from napr_route where upper(info) like ' + "'%'" + ' || :Info || ' + "'%'" +
  ' order by num';
