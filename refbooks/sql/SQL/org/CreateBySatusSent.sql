// Organisations whose state is one of those to send; Filter is a where text on the states'
// table, its names already quoted as SQL literals by the caller.
Result = 'select * from org where condition_id in (select flow_condition_id from flow_condition where '
       + Filter + ') order by name';
