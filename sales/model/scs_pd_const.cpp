// Constant texts that the sale model shares.
#include "scs_pd_const.h"

const QStringList &ScsCouponTypes()
{
    // A coupon's type is a position in this list, so changing the order changes what existing
    // indexes mean.
    static const QStringList types {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk"),
                                    QStringLiteral("O-Pay"),  QStringLiteral("R-Refund"), QStringLiteral("N-No")};
    return types;
}

QStringList &ScsTicketStateSuffixes()
{
    // One shared list, handed out by non-const reference, so an overwritten suffix is seen by
    // later callers. Repeated texts stay because the ticket status is the index.
    static QStringList suffixes {QStringLiteral(" (Загружен)"),   QStringLiteral(" (Загружен)"),
                                 QStringLiteral(" (Распечатан)"), QStringLiteral(" (Распечатан)"),
                                 QStringLiteral(" (Ручной)"),     QStringLiteral(" (Отправленный на оплату)"),
                                 QStringLiteral(" (Оплаченный)")};
    return suffixes;
}
