// Accounts whose number holds the pattern BankAcc (upper-cased by the caller), at a bank whose
// code is BankKod and of the organisation OrgID, each only when given.
Result = 'select a.* from org_bank_acc a left join bank b on b.bank_id = a.bank_id ' +
  'where upper(a.bank_acc) like ' + "'%'" + ' || :BankAcc || ' + "'%'" +
  ' and (coalesce(cast(:BankKod as varchar(250)), ' + "''" + ') = ' + "''" + ' or upper(b.kod) = upper(:BankKod))' +
  ' and (coalesce(cast(:OrgID as numeric(18,0)), 0) = 0 or a.org_id = :OrgID) order by a.bank_acc';
