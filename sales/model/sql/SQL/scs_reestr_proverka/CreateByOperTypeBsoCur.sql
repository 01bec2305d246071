// The inspector registers named by the rules that fit the operation type aOperID, the blank
// type aTypeBsoID and the currency aCurID, one row per rule; a rule column of 0 or empty fits
// any value. Exact rules come first (fewest columns left open), then by the rule's id.
Result = 'select p.* from scs_reestr_proverka p join scs_reestr_proverka_service s '
       + 'on s.scs_reestr_proverka_id = p.scs_reestr_proverka_id '
       + 'where (coalesce(s.scs_type_operation_id, 0) = 0 or s.scs_type_operation_id = :aOperID) '
       + 'and (coalesce(s.type_id, 0) = 0 or s.type_id = :aTypeBsoID) '
       + 'and (coalesce(s.currency_id, 0) = 0 or s.currency_id = :aCurID) '
       + 'order by '
       + '(case when coalesce(s.scs_type_operation_id, 0) = 0 then 1 else 0 end) '
       + '+ (case when coalesce(s.type_id, 0) = 0 then 1 else 0 end) '
       + '+ (case when coalesce(s.currency_id, 0) = 0 then 1 else 0 end) '
       + ', s.scs_reestr_proverka_service_id';
