// Registration of the reference books' model classes.
#include "refbooks.h"

#include "form_pd.h"
#include "form_pd_parent.h"
#include "sprstd_city.h"
#include "sprstd_currency.h"
#include "sprstd_org.h"
#include "sprstd_pd_constants.h"
#include "sprstd_pd_sequences.h"
#include "sprstd_pd_zelmar_info.h"
#include "sprstd_excel_import.h"
#include "sprstd_small_lists.h"

#include <core/sql/sql_factory.h>
#include <core/system/form_dm_parent.h>

// Gives the reference-book classes their captions and binds the mappers that the session later
// hands out for them. A class registered with nullptr gets no mapper here. Related classes are
// grouped in registration functions of their own, which this one calls in turn.
void RegisterRefbooksClasses()
{
    RegisterConstantsClasses();
    RegisterClassOnce(&TpdObjectParented::staticMetaObject, QStringLiteral("Подчиненный объект"), nullptr);
    // TpdObjectParent::GetTreeFilter and GetTreeNotFilter ask for the mapper of this very class,
    // so they depend on this binding.
    RegisterClassOnce(&TpdObjectParent::staticMetaObject, QStringLiteral("Родительский объект"), &TdmObjectParent::staticMetaObject);
    RegisterClassOnce(&TpdSequences::staticMetaObject, QStringLiteral("Нумератор"), &TdmSequences::staticMetaObject);
    RegisterOrgClasses();
    RegisterClassOnce(&TpdZelmarInfo::staticMetaObject, QStringLiteral("Зелмар3-описание пд-объектов"), nullptr);
    RegisterCurrencyClasses();
    RegisterGeographyClasses();
    RegisterSmallListsClasses();
    RegisterExcelImportClasses();
}
