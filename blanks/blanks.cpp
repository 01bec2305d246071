// Registration of the blank classes.
#include "blanks.h"

#include "bso_doc.h"
#include "bso_doc_in.h"
#include "bso_doc_new.h"
#include "bso_doc_out.h"
#include "bso_nsi.h"
#include "bso_obj.h"
#include "bso_obj_new.h"
#include "bso_obj_sql.h"
#include "bso_results.h"
#include "bso_type.h"

#include <core/sql/sql_factory.h>

namespace {

// Binds a mapper to a class that is not entered in the domain-class registry.
void bindMapperOnce(TPDClass cls, const QMetaObject *mapperClass)
{
    // The first binding stands. Both models register the shared books, so this is reached twice
    // when a program uses both, and the second pass changes nothing.
    if (!TSQLObjectFactory::Instance()->GetDMClass(cls))
        TSQLObjectFactory::Instance()->RegisterClasses(cls, mapperClass);
}

// The reference books both models stand on.
void registerReferenceBooks()
{
    RegisterClassOnce(&TpdBSOType::staticMetaObject, QStringLiteral("Типы БСО"), &TSQLpdBSOType::staticMetaObject);
    RegisterClassOnce(&TpdReasonWOff::staticMetaObject, QStringLiteral("Билет"), &TSQLpdBSOReasonWOff::staticMetaObject);
    // These two get a mapper only, with no caption, so they go past RegisterClassOnce.
    bindMapperOnce(&TpdBSOForm::staticMetaObject, &TSQLpdBSOForm::staticMetaObject);
    bindMapperOnce(&TpdBsoDocType::staticMetaObject, &TSQLpdBsoDocType::staticMetaObject);
}

} // namespace

// Binds every class of the old model to its mapper. Mappers are looked up by class, as
// TpdBSODocList::LoadByPeriod does, so this has to run before such a class is loaded or saved.
void RegisterBsoClasses()
{
    registerReferenceBooks();
    RegisterClassOnce(&TpdBSOObj::staticMetaObject, QStringLiteral(" "), &TSQLpdBSOObj::staticMetaObject);
    RegisterClassOnce(&TpdBSODoc::staticMetaObject, QStringLiteral("БСО"), &TSQLpdBSODoc::staticMetaObject);
    RegisterClassOnce(&TpdBsoObjMoveResult::staticMetaObject, QStringLiteral("Итоговая ведомость движения БСО"),
                      &TdmBsoObjMoveResult::staticMetaObject);
    RegisterClassOnce(&TpdBsoObjOutResult::staticMetaObject,
                      QStringLiteral("Итоговая ведомость списанных бланков за период"),
                      &TdmBsoObjOutResult::staticMetaObject);
    // All seven incoming kinds share one mapper and differ by class and caption, the caption being
    // asked of the class itself. A new incoming kind has to be added to this list.
    for (const QMetaObject *cls : {&TpdBSODocIn::staticMetaObject, &TpdBSODocInOrg::staticMetaObject,
                                   &TpdBSODocInPdr::staticMetaObject, &TpdBSODocInLievePdr::staticMetaObject,
                                   &TpdBSODocInLieveOrg::staticMetaObject, &TpdBSODocInComPdr::staticMetaObject,
                                   &TpdBSODocInComOrg::staticMetaObject})
        RegisterClassOnce(cls, TPDObject::GetClassCaption(cls), &TSQLpdBSODocIn::staticMetaObject);
    // The nine outgoing kinds, write-offs included, share the outgoing mapper in the same way.
    for (const QMetaObject *cls :
         {&TpdBSODocOut::staticMetaObject, &TpdBSODocOutPdr::staticMetaObject, &TpdBSODocOutOrg::staticMetaObject,
          &TpdBSODocOutWOffPdr::staticMetaObject, &TpdBSODocOutWOffOrg::staticMetaObject,
          &TpdBSODocOutWOffPdrAuto::staticMetaObject, &TpdBSODocOutWOffOrgAuto::staticMetaObject,
          &TpdBSODocOutWOffByNum::staticMetaObject, &TpdBSODocOutPdrOrg::staticMetaObject})
        RegisterClassOnce(cls, TPDObject::GetClassCaption(cls), &TSQLpdBSODocOut::staticMetaObject);
}

// Can be called alone or along with RegisterBsoClasses, in either order, since the books they
// share are registered once.
void RegisterBsoNewClasses()
{
    registerReferenceBooks();
    RegisterClassOnce(&TpdBSOObjNew::staticMetaObject, QStringLiteral("Пачки бланков"), &TdmBsoObjNew::staticMetaObject);
    RegisterClassOnce(&TpdBSODocLine::staticMetaObject, QStringLiteral("Строки документов бланков"), &TdmBSODocLine::staticMetaObject);
    // The three document classes of the new model share a single mapper, again with captions taken
    // from the classes.
    for (const QMetaObject *cls :
         {&TpdBSODocNew::staticMetaObject, &TpdBSODocOutNew::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject})
        RegisterClassOnce(cls, TPDObject::GetClassCaption(cls), &TdmBsoDocNew::staticMetaObject);
    // The closing procedures are a separate registration that the old model does not have; it
    // follows the classes.
    RegisterBsoNewCloseProcs();
}
