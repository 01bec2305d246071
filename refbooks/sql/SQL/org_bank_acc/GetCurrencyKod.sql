// The code of the currency CurrencyID.
Result = 'select kod from currency where currency_id = :CurrencyID';
