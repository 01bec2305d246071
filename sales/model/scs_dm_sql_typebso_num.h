// The mapper of the blank-number prefixes (table scs_typebso_num).
#pragma once

#include <core/sql/sql_object.h>

class TdmScsTypebsoNum : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsTypebsoNum(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_typebso_num"); }
    QString IdFieldName() const override { return QStringLiteral("scs_typebso_num_id"); }

    // Every row in ascending id.
    void OpenAllById();
    // The rows whose prefix is the text, letters compared in upper case.
    void OpenByNum(const QString &text);
};
