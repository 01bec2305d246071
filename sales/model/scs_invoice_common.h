// Small helpers shared by the ticket office's invoices and their mappers.
#pragma once

#include <core/base/fw_types.h>
#include <refbooks/sprstd_bank.h>

#include <QDate>
#include <QVariant>

class TDMSession;

// The organisation's bank account in the currency; 0 when either is missing or none matches.
inline TObjectID ScsBankAccountOf(TDMSession *session, TObjectID orgId, TObjectID currencyId)
{
    if (orgId.isNull() || currencyId.isNull())
        return TObjectID();
    return TpdOrgBankAcc::GetIdByOrgAndCurrency(session, orgId, currencyId);
}

// The start of the day and of the next day, as bound values of a whole-day condition.
inline QVariant ScsDayStart(TDateTime d)
{
    return QVariant::fromValue(TDateTime::fromDate(d.toDate()));
}

inline QVariant ScsNextDayStart(TDateTime d)
{
    return QVariant::fromValue(TDateTime::fromDate(d.toDate().addDays(1)));
}

// "DD.MM.YYYY" and a number in general format, as the invoices print them.
inline QString ScsDateText(TDateTime d)
{
    return d.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

inline QString ScsNumberText(double v)
{
    return QString::number(v, 'g', 15);
}
