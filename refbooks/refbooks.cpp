// Registration of the reference books' model classes.
#include "refbooks.h"

#include "form_pd.h"
#include "form_pd_parent.h"
#include "sprstd_pd_constants.h"
#include "sprstd_pd_sequences.h"
#include "sprstd_pd_zelmar_info.h"

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include <core/system/form_dm_parent.h>

namespace {
void registerClass(TPDClass cls, const QString &caption, const QMetaObject *mapperClass)
{
    if (FindPDClass(QString::fromLatin1(cls->className())) != cls)
        RegisterPDClass(cls, caption);
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    if (mapperClass && !factory->GetDMClass(cls))
        factory->RegisterClasses(cls, mapperClass);
}
} // namespace

void RegisterRefbooksClasses()
{
    RegisterConstantsClasses();
    registerClass(&TpdObjectParented::staticMetaObject, QString(), nullptr);
    registerClass(&TpdObjectParent::staticMetaObject, QString(), &TdmObjectParent::staticMetaObject);
    registerClass(&TpdSequences::staticMetaObject, QStringLiteral("Нумератор"), &TdmSequences::staticMetaObject);
    registerClass(&TpdZelmarInfo::staticMetaObject, QStringLiteral("Зелмар3-описание пд-объектов"), nullptr);
}
