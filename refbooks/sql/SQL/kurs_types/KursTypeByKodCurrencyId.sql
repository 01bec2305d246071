// The rate types of the currency CurrencyId (0: those of every currency) with the number Kod.
Result = 'select * from kurs_types where coalesce(currency_id, 0) = :CurrencyId and kod = :Kod order by id';
