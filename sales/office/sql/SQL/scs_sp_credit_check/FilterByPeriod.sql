// The card receipts operated within the work period DatBeg to DatEnd, whole days: the dates
// reach the text only through FilterByPeriod.
Result = FilterByPeriod('cast(dat_oper as date)', DatBeg, DatEnd);
