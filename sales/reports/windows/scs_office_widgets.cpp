// The ticket office's widgets reached through the table.
#include "scs_office_widgets.h"

#include <core/base/fw_exceptions.h>

// Keeps one table of callbacks, made on first use; ScsSprstdChoose calls through it and raises
// EFWError while its entry is empty.
TScsOfficeWidgets &ScsOfficeWidgets()
{
    static TScsOfficeWidgets widgets;
    return widgets;
}

int ScsSprstdChoose(const QString &text, int book)
{
    const TScsChooseFunction &choose = ScsOfficeWidgets().SprstdChoose;
    if (!choose)
        throw EFWError(QStringLiteral("TScsOfficeWidgets.SprstdChoose: no dialog assigned!"));
    return choose(text, book);
}
