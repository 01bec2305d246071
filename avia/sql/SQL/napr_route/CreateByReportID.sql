// The direction a report row names by ReportID, and the entries linked to it.
Result = 'select * from napr_route where napr_route_id = :ReportID or link_id = :ReportID order by num';
