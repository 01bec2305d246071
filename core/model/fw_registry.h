// The domain-class registry: every domain class enters itself with a Russian caption.
#pragma once

#include <QList>
#include <QString>
#include <core/base/fw_types.h>

struct QMetaObject;



// Registers a domain class. A second registration of a name shows a message and still
// adds a second entry; the caption of the name is replaced.
void RegisterPDClass(TPDClass cls, const QString &caption);
// Registers a domain class unless that very class is registered already (module
// registration functions may run more than once).
void RegisterPDClassOnce(TPDClass cls, const QString &caption);
// The first registered class whose name equals the name, ASCII letters compared without
// regard to case; none for an empty name.
TPDClass FindPDClass(const QString &name);
// Removes one entry of the class (its caption stays).
void UnregisterPDClass(TPDClass cls);
// A snapshot of the registered classes in registration order.
QList<TPDClass> PDClassList();
// The registered caption of a class name (case-insensitive); empty when none.
QString PDClassCaption(const QString &className);
// Empties the registry (program end, tests).
void ClearPDClassRegistry();
