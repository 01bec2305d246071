// The close and open procedures of the enterprise side of the finance desk: accounts for work,
// received and issued invoices and salary accruals put on and taken off the debt-control
// balance, and the checks that refuse a close or an open. Each writes in the transaction of the
// document's session and commits nothing; a refusal is an exception with the Russian text the
// user sees, and the document is then as it was.
#pragma once

class TpdFinSalary;

// Registers the procedures in the close and open factories (each name once per factory).
void RegisterFinDeskEntProcs();

// Puts the salary accrual on the balance as a credit of its organisation and stores the id of
// its debt-control record in MoneyControlID; the period text is year first ("2024.03").
void PutSalaryOnBalance(TpdFinSalary *salary);
