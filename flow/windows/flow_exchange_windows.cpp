// The exchange side of the flow windows.
#include "flow_exchange_windows.h"
#include "flow_mail_export_dlg.h"

#include <flow/exchange/flow_exchange_queue.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>

#include <core/sql/sql_object.h>

// Makes the mail-export dialog available by class name, unless it is already registered, and
// installs the function through which the import asks the user for a process; a selection that is
// not confirmed yields a default TObjectID.
void RegisterFlowExchangeWindows()
{
    if (!FindDialogFormClass(QStringLiteral("TFlowMailExportDlg"), true))
        RegisterDialogFormClass(&TFlowMailExportDlg::staticMetaObject, QStringLiteral("Адреса для рассылки"));
    ImportProcessChooser() = [](const QString &title) {
        QVariant chosen;
        if (!SelectFromNsi(QStringLiteral("ID"), chosen, FlowProcessBookNum, QString(), QString(), nullptr, false, title))
            return TObjectID();
        return VariantToObjectID(chosen);
    };
}
