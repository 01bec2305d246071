// References of the finance books set from a typed code.
#include "fin_code_refs.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/model/fw_registry.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <QMetaObject>

#include <memory>

// Turns codes typed by the user into reference ids and reads texts of rows whose classes are known
// by registered name. FinSetIdByCode looks the code up in a temporary object and hands the id to
// the caller's setter; the two loaders adapt classes that search by LoadByKod. FinRegisteredClass
// throws for an unknown name, while FinRowText returns an empty text.
TPDClass FinRegisteredClass(const char *name)
{
    const TPDClass cls = FindPDClass(QLatin1String(name));
    if (!cls)
        throw EFWError(QStringLiteral("Класс %1 не зарегистрирован").arg(QLatin1String(name)));
    return cls;
}

void FinSetIdByCode(TPDObject *holder, TPDClass cls, const QString &code, const std::function<void(TObjectID)> &setId,
                    const TFinCodeLoader &load)
{
    if (code.isEmpty()) {
        setId(TObjectID());
        return;
    }
    std::unique_ptr<TPDObject> probe(TPDObject::Create(cls, holder->GetSession()));
    const bool found = load ? load(probe.get(), code) : probe->LoadByKodValue(code);
    // The holder is still untouched here, so a code that isn't found leaves its former reference
    // in place.
    if (!found || !probe->HasID())
        Abort(QStringLiteral("%1: code %2 not found").arg(QLatin1String(cls->className()), code));
    setId(probe->GetID());
}

// The cast is unchecked: pass this loader only together with the TpdOrg class.
bool FinLoadOrgByCode(TPDObject *probe, const QString &code)
{
    return static_cast<TpdOrg *>(probe)->LoadByKod(code);
}

bool FinLoadCurrencyByCode(TPDObject *probe, const QString &code)
{
    return static_cast<TpdCurrency *>(probe)->LoadByKod(code);
}

QString FinRowText(TPDObject *holder, const char *className, TObjectID id, const char *property)
{
    const TPDClass cls = FindPDClass(QLatin1String(className));
    if (id.isNull() || !cls)
        return QString();
    std::unique_ptr<TPDObject> row(TPDObject::Create(cls, holder->GetSession()));
    row->Load(id);
    return row->HasID() ? row->property(property).toString() : QString();
}
