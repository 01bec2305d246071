// Process types.
#include "flow_pd_type.h"

#include "flow_sql.h"

#include <core/model/dmobject.h>

// Lets process types be found by a numeric code that travels as text. GetKodValue writes the code
// with FlowNumberText, and LoadByKodValue parses a key, opens the query in TdmFlowType and fetches
// its first row into this object.
TpdFlowType::TpdFlowType(TFWObject *owner)
    : TPDObject(owner)
{ }

QVariant TpdFlowType::GetKodValue() const
{
    return FlowNumberText(m_kod);
}

void TpdFlowType::AssignKod(const QVariant &key)
{
    bool ok = false;
    const double v = key.toString().trimmed().toDouble(&ok);
    SetKod(ok ? v : 0);
}

bool TpdFlowType::LoadByKodValue(const QVariant &key)
{
    bool ok = false;
    // A decimal comma is accepted as well as a point: " 7,5 " is trimmed, becomes "7.5" and is
    // looked up as 7.5.
    const double kod = key.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) {
        Load(TObjectID());
        return false;
    }
    auto *dm = static_cast<TdmFlowType *>(GetDMObjectOf(GetSession(), this));
    dm->OpenByKod(kod);
    return dm->FetchNext(this);
}

TpdFlowTypeList::TpdFlowTypeList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowType::staticMetaObject);
}

TdmFlowType::TdmFlowType(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowType::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("Short_name"), QString(), 20);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowType::OpenByKod(double kod)
{
    TSQLParams params;
    BindFloat(params, QStringLiteral("KOD_VALUE"), kod);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where Kod = :KOD_VALUE"), QString(), params);
}

QString FlowNumberText(double value)
{
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3"; from 1e15
    // on the text switches to exponent form.
    return QString::number(value, 'g', 15);
}
