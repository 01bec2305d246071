// References of the finance books set from a typed code.
#include "fin_code_refs.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <memory>

void FinSetIdByCode(TPDObject *holder, TPDClass cls, const QString &code, const std::function<void(TObjectID)> &setId,
                    const TFinCodeLoader &load)
{
    if (code.isEmpty()) {
        setId(TObjectID());
        return;
    }
    std::unique_ptr<TPDObject> probe(TPDObject::Create(cls, holder->GetSession()));
    const bool found = load ? load(probe.get(), code) : probe->LoadByKodValue(code);
    if (!found || !probe->HasID())
        Abort(QStringLiteral("%1: code %2 not found").arg(QLatin1String(cls->className()), code));
    setId(probe->GetID());
}

bool FinLoadOrgByCode(TPDObject *probe, const QString &code)
{
    return static_cast<TpdOrg *>(probe)->LoadByKod(code);
}

bool FinLoadCurrencyByCode(TPDObject *probe, const QString &code)
{
    return static_cast<TpdCurrency *>(probe)->LoadByKod(code);
}

QString FinRowText(TPDObject *holder, TPDClass cls, TObjectID id, const char *property)
{
    if (id.isNull())
        return QString();
    std::unique_ptr<TPDObject> row(TPDObject::Create(cls, holder->GetSession()));
    row->Load(id);
    return row->HasID() ? row->property(property).toString() : QString();
}

QString FinShortDateText(TDateTime d)
{
    return d.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString FinDateTimeText(TDateTime d)
{
    const QDateTime dt = d.toDateTime();
    return dt.time() == QTime(0, 0) ? FinShortDateText(d) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
