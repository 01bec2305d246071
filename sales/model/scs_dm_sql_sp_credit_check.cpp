// The mapper of the ticket office's credit checks.
#include "scs_dm_sql_sp_credit_check.h"

#include "scs_mapper.h"
#include "scs_pd_sp_credit_check.h"

#include <core/sql/sd_query.h>
#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_bound.h>

// Maps the columns of the credit checks and builds the statements that find them by number, by day
// and currency, by money control or by remainder. Texts and dates are bound as values, while ids
// are written into the SQL through IDToStr. The statements put together here are ordered by the
// check's id, so repeated openings show the rows in the same sequence.
TdmScsSpCreditCheck::TdmScsSpCreditCheck(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsSpCreditCheck::staticMetaObject;
    AddField(c, QStringLiteral("NumCreditCheck"), QStringLiteral("num_credit_check"));
    AddField(c, QStringLiteral("BillNumber"), QStringLiteral("bill_number"));
    AddField(c, QStringLiteral("DatOper"), QStringLiteral("dat_oper"));
    AddField(c, QStringLiteral("PsumCurr"), QStringLiteral("psum_curr"));
    // OpenWithRemainderByCurrency tests this column to tell which checks still have something
    // left.
    AddField(c, QStringLiteral("PsumOstCurr"), QStringLiteral("psum_ost_curr"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("currency"));
    AddField(c, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"), QStringLiteral("money_control"));
    AddField(c, QStringLiteral("MoneyDocContractID"), QStringLiteral("money_doc_contract_id"),
             QStringLiteral("fin_money_doc_contract"));
    AddField(c, QStringLiteral("TransactionType"), QStringLiteral("transaction_type"));
    AddField(c, QStringLiteral("OrderNumber"), QStringLiteral("order_number"), QString(), 10);
    AddField(c, QStringLiteral("ConfirmationDate"), QStringLiteral("confirmation_date"));
    AddField(c, QStringLiteral("ProtocolType"), QStringLiteral("protocol_type"), QString(), 10);
    AddField(c, QStringLiteral("CardType"), QStringLiteral("card_type"), QString(), 50);
    AddField(c, QStringLiteral("CardSubtype"), QStringLiteral("card_subtype"), QString(), 50);
    AddField(c, QStringLiteral("CVC2Exist"), QStringLiteral("cvc2_exist"), QString(), 1);
    AddField(c, QStringLiteral("LastName"), QStringLiteral("last_name"), QString(), 50);
    AddField(c, QStringLiteral("FirstName"), QStringLiteral("first_name"), QString(), 50);
    AddField(c, QStringLiteral("MiddleName"), QStringLiteral("middle_name"), QString(), 50);
    AddField(c, QStringLiteral("Address"), QStringLiteral("address"), QString(), 100);
    AddField(c, QStringLiteral("Email"), QStringLiteral("email"), QString(), 50);
    AddField(c, QStringLiteral("ApprovalCode"), QStringLiteral("approval_code"), QString(), 20);
    AddField(c, QStringLiteral("ResponseCode"), QStringLiteral("response_code"), QString(), 20);
    AddField(c, QStringLiteral("Recommendation"), QStringLiteral("Recommendation"));
    AddField(c, QStringLiteral("ErrorMessage"), QStringLiteral("ErrorMessage"));
    // The property and the column have different names here, as they do in the proc_sys fields
    // below. SQL written by hand has to use the column's name, and LookupText the property's.
    AddField(c, QStringLiteral("Comment"), QStringLiteral("FComment"));
    AddField(c, QStringLiteral("CurrencyRate"), QStringLiteral("currency_rate"));
    AddField(c, QStringLiteral("CountryCode"), QStringLiteral("country_code"), QString(), 20);
    AddField(c, QStringLiteral("IPaddress"), QStringLiteral("ipaddress"), QString(), 20);
    AddField(c, QStringLiteral("Bankissuer"), QStringLiteral("Bankissuer"));
    AddField(c, QStringLiteral("ProcessingSystemCode"), QStringLiteral("proc_sys_code"));
    AddField(c, QStringLiteral("ProcessingSystemCodeDescription"), QStringLiteral("proc_sys_code_desc"));
    AddField(c, QStringLiteral("ProcessingSystemName"), QStringLiteral("proc_sys_name"));
}

// Number, day and currency must all match. The time of day in dat plays no part, as the search
// covers the whole day that dat falls on.
void TdmScsSpCreditCheck::OpenByNumDatCurrency(const QString &numText, TDateTime dat, TObjectID currencyId)
{
    // Without a value from LookupText there is nothing to bind, so no query is run. The dataset is
    // closed before leaving, or the rows of an earlier search would stay there and pass for the
    // answer to this one.
    const std::optional<QString> num = LookupText(this, QStringLiteral("NumCreditCheck"), numText);
    if (!num) {
        Dataset()->Close();
        return;
    }
    // The whole day of the operation, whatever time the stored check has.
    const QDate d = dat.toDate();
    // The day is a range that includes its start and excludes its end. For dat of 5 March 14:30
    // the bounds are 5 March 00:00 and 6 March 00:00, so a check of 23:59:59 is found and one of
    // the next midnight is not. An upper bound with <= would take in that midnight as well.
    OpenBound(this,
              SelectWhere(this, QStringLiteral("num_credit_check = :NUM and dat_oper >= :DAY_FROM and dat_oper < :DAY_TO "
                                               "and currency_id = ")
                                    + IDToStr(currencyId))
                  + QStringLiteral(" order by scs_sp_credit_check_id"),
              {{QStringLiteral("NUM"), *num},
               {QStringLiteral("DAY_FROM"), QVariant::fromValue(TDateTime::fromDate(d))},
               {QStringLiteral("DAY_TO"), QVariant::fromValue(TDateTime::fromDate(d.addDays(1)))}});
}

// Nothing here narrows the result to one check: the same number can come back for other days or
// currencies, which OpenByNumDatCurrency tells apart.
void TdmScsSpCreditCheck::OpenByNum(const QString &numText)
{
    ScsOpenByExactText(this, QStringLiteral("NumCreditCheck"), QStringLiteral("num_credit_check"), numText);
}

// OpenByMoneyControl of the finance model's interface forwards to this method, so a change to the
// condition or the order reaches its callers too.
void TdmScsSpCreditCheck::OpenByMoneyControlID(TObjectID moneyControlId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("MONEY_CONTROL_ID = ") + IDToStr(moneyControlId))
                  + QStringLiteral(" order by scs_sp_credit_check_id"),
              {});
}

// The test <> 0 keeps negative remainders as well as positive ones and drops null, because a
// comparison with null is not true in SQL. Of the remainders 0, 15, -3 and null, the checks with
// 15 and -3 are returned. OpenOpenByCurrency of the finance model's interface ends up here as
// well.
void TdmScsSpCreditCheck::OpenWithRemainderByCurrency(TObjectID currencyId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = ") + IDToStr(currencyId)
                                    + QStringLiteral(" and psum_ost_curr <> 0"))
                  + QStringLiteral(" order by scs_sp_credit_check_id"),
              {});
}
