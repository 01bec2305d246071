// The recipient addresses list.
#include "flow_address_forms.h"

#include <flow/flow_pd_address.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/grid_types.h>

#include <core/model/fw_registry.h>

// Builds the address list window and enters it in the form registry. The constructor lays out the
// columns on the grid it gets from DBGrid(), and IsInplaceEdit() answers true so that rows are
// edited in the grid itself. RegisterFlowAddressForms() registers the domain class first and the
// window after it.
TFormFlowAddress::TFormFlowAddress(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Адреса"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Adres"), QStringLiteral("Адрес"), GridColumnKind::Text, 220);
    grid->addColumn(QStringLiteral("Fio"), QStringLiteral("ФИО"), GridColumnKind::Text, 180);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 90);
    // The result of addColumn() goes straight to setColumnVisible(), so the change time stays the
    // hidden column even if others are inserted before it.
    grid->setColumnVisible(
        grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120),
        false);
}

bool TFormFlowAddress::IsInplaceEdit()
{
    return true;
}

void RegisterFlowAddressForms()
{
    // the list finds its domain class by name, so the address class is entered there too
    RegisterPDClassOnce(&TpdFlowAddress::staticMetaObject, QStringLiteral("Адреса"));
    if (!LookupFormClass(QLatin1String(TFormFlowAddress::staticMetaObject.className())))
        RegisterFormClass(&TFormFlowAddress::staticMetaObject, QString());
}
