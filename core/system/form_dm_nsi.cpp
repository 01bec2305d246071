// The mapper base of coded reference books: lookup by code, link following, the not-blocked
// condition.
#include "form_dm_nsi.h"

#include "form_pd_nsi.h"
#include "sys_lookup_text.h"
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>

#include <memory>

// Maps the fields shared by coded reference books and adds lookups by code and by ID on top of
// TSQLObject3. Both code lookups first pass the code through LookupText and then compare it
// without regard to case. The link field refers to the mapper's own table, which is filled in just
// before the base class checks the structure or builds a filter.
TdmBaseNsi::TdmBaseNsi(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdBaseNsi::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"));
    AddField(c, QStringLiteral("GUID"), QStringLiteral("fguid"), QString(), 50);
    AddField(c, QStringLiteral("ConditionID"), QStringLiteral("condition_id"),
        QStringLiteral("flow_condition"));
    // Added without a reference table, because a virtual TableName() called in this constructor
    // would not reach a derived class's override.
    m_link = AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
}

// Sets the table once; a RefTable that is already filled is left alone, so repeated calls do no
// harm.
void TdmBaseNsi::bindOwnTable()
{
    if (m_link && m_link->RefTable.isEmpty())
        m_link->RefTable = TableName();
}

// Tells whether another row has this code. If row 7 alone holds "ab", asking for "AB" gives true
// with ownId 9 and false with ownId 7.
bool TdmBaseNsi::KodExists(const QString &kod, TObjectID ownId)
{
    const std::optional<QString> text = LookupText(this, QStringLiteral("Kod"), kod);
    if (!text)
        return false;
    TSQLParams params;
    TSQLParam *k = params.Add(QStringLiteral("KOD_VALUE"));
    k->DataType = TFieldType::String;
    k->Value = *text;
    TSQLParam *own = params.Add(QStringLiteral("OWN_ID"));
    own->DataType = TFieldType::Float;
    own->Value = QVariant::fromValue(ownId);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select ") + IdFieldName() + QStringLiteral(" from ")
            + TableName() + QStringLiteral(" where upper(Kod) = upper(:KOD_VALUE) and ")
            + IdFieldName() + QStringLiteral(" <> :OWN_ID"),
        QString(), params, query.get());
    const bool exists = !query->Eof();
    query->Close();
    return exists;
}

void TdmBaseNsi::OpenByKod(const QString &kod)
{
    // A code no row can hold opens nothing: the fetch that follows finds no row.
    const std::optional<QString> text = LookupText(this, QStringLiteral("Kod"), kod);
    if (!text) {
        Dataset()->Close();
        return;
    }
    TSQLParams params;
    TSQLParam *k = params.Add(QStringLiteral("KOD_VALUE"));
    k->DataType = TFieldType::String;
    k->Value = *text;
    const QString select = SelectSQL();
    // The select may already carry a condition, and a second "where" would be a syntax error, so
    // the code test is then joined with "and".
    const bool hasWhere = select.contains(QLatin1String(" where "), Qt::CaseInsensitive);
    OpenSQLWithParams(select + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where "))
            + QStringLiteral("upper(Kod) = upper(:KOD_VALUE)"),
        QString(), params);
}

// Starts with " and ", so it can only be appended to an existing condition. The null test is
// needed because "null not in (...)" is not true in SQL and would drop rows without a condition.
QString TdmBaseNsi::NotBlockedCondition()
{
    return QStringLiteral(
        " and (condition_id is null  or condition_id not in (select flow_condition_id ID from "
        "flow_condition where type_condition = 1 and type_object=2))");
}

// Follows one link at most: if row 5 links to 9, the object ends up with ID 9 and that row's data,
// and a link in row 9 is not followed. A row linking to itself is not fetched again.
bool TdmBaseNsi::FetchByID(TPDObject *object)
{
    bool found = TSQLObject3::FetchByID(object);
    auto *nsi = qobject_cast<TpdBaseNsi *>(object);
    if (found && nsi && nsi->FollowLink && !nsi->LinkID().isNull()
        && nsi->LinkID() != nsi->GetID()) {
        SetObjectID(object, nsi->LinkID());
        found = TSQLObject3::FetchByID(object);
        nsi->LinkFollowed = true;
    }
    return found;
}

void TdmBaseNsi::CheckStructure()
{
    // Must come before the base call, so that the check sees the link's reference table.
    bindOwnTable();
    TSQLObject3::CheckStructure();
}

void TdmBaseNsi::CreateByFilterEx(const QString &where, const QStringList &joins)
{
    bindOwnTable();
    TSQLObject3::CreateByFilterEx(where, joins);
}
