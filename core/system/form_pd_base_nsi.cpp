// Rows of the generic small reference books that share one table, told apart by TableName.
#include "form_pd_base_nsi.h"

#include "sys_lookup_text.h"

#include <core/model/dmobject.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_object.h>

namespace {

QVariantList keyParts(const QVariant &key, const QString &tableName)
{
    if (key.metaType().id() == QMetaType::QVariantList
        || key.metaType().id() == QMetaType::QStringList) {
        const QVariantList parts = key.toList();
        return {parts.value(0).toString(), parts.value(1).toString()};
    }
    return {tableName, key.toString()};
}

} // namespace

TpdFormBaseNsi::TpdFormBaseNsi(TFWObject *owner)
    : TPDObject(owner)
{ }

void TpdFormBaseNsi::SetKod(const QString &v)
{
    if (m_kod == v)
        return;
    if (SetKodValue(QVariantList {m_tableName, v}))
        return;
    m_kod = v;
    SetModified(true);
}

QVariant TpdFormBaseNsi::GetKodValue() const
{
    return QVariantList {m_tableName, m_kod};
}

void TpdFormBaseNsi::AssignKod(const QVariant &key)
{
    const QVariantList parts = keyParts(key, m_tableName);
    SetKod(parts.at(1).toString());
    SetTableName(parts.at(0).toString());
}

bool TpdFormBaseNsi::LoadByKodValue(const QVariant &key)
{
    QVariantList parts = keyParts(key, m_tableName);
    // A key that no row can hold finds nothing, without a statement.
    if (auto *mapper = dynamic_cast<TSQLObject2 *>(RequireDMObject())) {
        const std::optional<QString> table
            = LookupText(mapper, QStringLiteral("TableName"), parts.at(0).toString());
        const std::optional<QString> kod = LookupText(mapper, QStringLiteral("Kod"), parts.at(1).toString());
        if (!table || !kod)
            return false;
        parts = {*table, *kod};
    }
    // The template gets the key array as KodValue; its parts come as bound parameters.
    OpenSQLFile(GetSession(), metaObject(), nullptr,
        QVariantList {QVariant(parts), parts.at(0), parts.at(1)},
        QStringList {
            QStringLiteral("KodValue"), QStringLiteral("TableName"), QStringLiteral("Kod")},
        QStringLiteral("LoadByKodValue"));
    return RequireDMObject()->FetchNext(this);
}
