// As CreateByOperTypeBsoCur, the rule's payment type aScsTypePayID fitting as well.
Result = 'select p.* from scs_reestr_proverka p join scs_reestr_proverka_service s '
       + 'on s.scs_reestr_proverka_id = p.scs_reestr_proverka_id '
       + 'where (coalesce(s.scs_type_operation_id, 0) = 0 or s.scs_type_operation_id = :aOperID) '
       + 'and (coalesce(s.type_id, 0) = 0 or s.type_id = :aTypeBsoID) '
       + 'and (coalesce(s.currency_id, 0) = 0 or s.currency_id = :aCurID) '
       + 'and (coalesce(s.scs_type_pay_id, 0) = 0 or s.scs_type_pay_id = :aScsTypePayID) '
       + 'order by '
       + '(case when coalesce(s.scs_type_operation_id, 0) = 0 then 1 else 0 end) '
       + '+ (case when coalesce(s.type_id, 0) = 0 then 1 else 0 end) '
       + '+ (case when coalesce(s.currency_id, 0) = 0 then 1 else 0 end) '
       + '+ (case when coalesce(s.scs_type_pay_id, 0) = 0 then 1 else 0 end) '
       + ', s.scs_reestr_proverka_service_id';
