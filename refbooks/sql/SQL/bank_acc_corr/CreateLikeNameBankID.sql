// Correspondent accounts whose number holds the pattern aName (upper-cased by the caller), of the
// bank aBankID when it is not 0.
Result = 'select * from bank_acc_corr where upper(acc_corr) like ' + "'%'" + ' || :aName || ' + "'%'" +
  ' and (coalesce(cast(:aBankID as numeric(18,0)), 0) = 0 or bank_id = :aBankID) order by acc_corr';
