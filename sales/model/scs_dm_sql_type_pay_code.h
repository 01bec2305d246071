// The mapper of the reservation systems' form-of-payment codes (table scs_type_pay_code).
#pragma once

#include <core/sql/sql_object.h>

class TdmScsTypePayCode : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsTypePayCode(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_type_pay_code"); }
    QString IdFieldName() const override { return QStringLiteral("scs_type_pay_code_id"); }

    // The rows whose code is the text, letters compared in upper case, in the order of their ids.
    void OpenByCod(const QString &code);
};
