// The inspector's registers that rules fitting the operation type TypeOperation, the blank type
// TypeBSO, the currency Cur and the pay types PayIds (ids joined by ", "; empty: only the rules
// without a pay type fit) name, each register once, ordered by code; a rule column of 0 or empty
// fits any value.
Result = 'select p.* from scs_reestr_proverka p where exists (select 1 from scs_reestr_proverka_service s '
       + 'where s.scs_reestr_proverka_id = p.scs_reestr_proverka_id '
       + 'and (coalesce(s.scs_type_operation_id, 0) = 0 or s.scs_type_operation_id = :TypeOperation) '
       + 'and (coalesce(s.type_id, 0) = 0 or s.type_id = :TypeBSO) '
       + 'and (coalesce(s.currency_id, 0) = 0 or s.currency_id = :Cur) '
       + 'and (coalesce(s.scs_type_pay_id, 0) = 0'
       + (String(PayIds).trim() == '' ? '' : ' or ' + ScsInList('s.scs_type_pay_id', PayIds)) + ')) '
       + 'order by p.kod, p.scs_reestr_proverka_id';
