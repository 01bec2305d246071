// The mapper of the accounting entries (table wire).
#pragma once

#include <flow/flow_doc_cur_sql.h>

// A line mapper whose owner document is the certificate: its document column spravka_doc_id is
// declared again for SpravkaDocId, which then reads and writes it.
class TdmWire : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmWire(TDMSession *session);
    QString TableName() const override { return QStringLiteral("wire"); }
    QString IdFieldName() const override { return QStringLiteral("wire_id"); }
};
