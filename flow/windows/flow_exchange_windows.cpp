// The exchange side of the flow windows.
#include "flow_exchange_windows.h"

#include <flow/exchange/flow_exchange_queue.h>
#include <forms/nsi_select.h>

#include <core/sql/sql_object.h>

void RegisterFlowExchangeWindows()
{
    ImportProcessChooser() = [](const QString &title) {
        QVariant chosen;
        if (!SelectFromNsi(QStringLiteral("ID"), chosen, FlowProcessBookNum, QString(), QString(), nullptr, false, title))
            return TObjectID();
        return VariantToObjectID(chosen);
    };
}
