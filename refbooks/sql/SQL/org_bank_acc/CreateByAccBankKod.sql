// The accounts with the number "BankAcc" at the bank with the code "BankKod".
Result = 'select a.* from org_bank_acc a join bank b on b.bank_id = a.bank_id'
       + ' where b.kod = :BankKod and a.bank_acc = :BankAcc order by a.bank_acc_id';
