// The mapper of the sale-process rules (table scs_service).
#pragma once

#include <core/sql/sql_object.h>

class TdmScsService : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsService(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_service"); }
    QString IdFieldName() const override { return QStringLiteral("scs_service_id"); }

    // Rows of the process and blank form; is_for_sabre and is_eticket are 1 when the flag is
    // true, 0 or empty when it is false.
    void OpenByProcessForm(bool isForSabre, bool isETicket, TObjectID flowProcessInId, TObjectID bsoFormId);
    // Rows of the blank form and operation type; a true reservation-system flag or isNotFound
    // asks for the column to be 1, a false one asks nothing; is_eticket as above.
    void OpenByFormOperation(bool isForSabre, bool isETicket, TObjectID bsoFormId, TObjectID scsTypeOperationId,
                             bool isForAmadeus, bool isForSirena, bool isForGalileo, bool isForGabriel,
                             bool isNotFound);
};
