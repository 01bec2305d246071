// The mapper of the agent's validators.
#include "scs_dm_sql_validator.h"

#include "scs_pd_validator.h"

#include <refbooks/sprstd_bound.h>

#include <cmath>

namespace {

// The day of a date, so that conditions compare whole days; 0 stays 0 (bound as NULL).
QVariant dayOf(TDateTime date)
{
    // Floor cuts the time off: 45000.75 becomes 45000. With the time kept, a period ending on day
    // 45000 would fail dat_end >= :DAT during its own last day.
    return QVariant::fromValue(TDateTime(std::floor(date.value)));
}

// Condition for a period that holds the day bound as DAT, a null bound leaving its side open. Both
// comparisons are inclusive, so a period from 10 to 20 holds day 20. Whoever adds this text must
// also bind DAT.
const QString &validOnDay()
{
    static const QString text = QStringLiteral("(dat_begin is null or dat_begin <= :DAT) and "
                                               "(dat_end is null or dat_end >= :DAT)");
    return text;
}

} // namespace

// The queries below name columns directly, such as dat_begin for the property DatBeg, so a column
// changed here has to be changed there too.
TdmScsValidator::TdmScsValidator(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsValidator::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("org"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_begin"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("Validator"), QStringLiteral("validator"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
    AddField(c, QStringLiteral("IsAutoLoad"), QStringLiteral("is_auto_load"), QString(), 1);
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("ValPart1"), QStringLiteral("val_part1"));
    AddField(c, QStringLiteral("ValPart2"), QStringLiteral("val_part2"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"));
}

// Finds other validators with the same code; leaving out the given id keeps a stored row from
// matching itself.
void TdmScsValidator::OpenByKodExcept(int kod, TObjectID id)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("kod = :KOD and scs_validator_org_id <> :OWN_ID")),
              {{QStringLiteral("KOD"), kod}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

// Each filter that is set adds its condition and, in the same branch, the value for its
// placeholder, so text and values stay matched. Empty arguments add nothing; with no filter set,
// all rows come in the order of their ids.
void TdmScsValidator::OpenByFilter(const QString &validator, const QString &kod, TObjectID orgId, TDateTime date,
                                   int isAutoLoad)
{
    // The condition that is true for all rows keeps the where text complete when no filter is set.
    QStringList where {QStringLiteral("0=0")};
    TBoundValues values;
    if (!validator.isEmpty()) {
        where << QStringLiteral("validator = :VALIDATOR");
        values.append({QStringLiteral("VALIDATOR"), validator});
    }
    // Blanks around the code are ignored: " 12 " looks for 12, while "12a" or a number too large
    // for an int gives 1=0 and so an empty result.
    if (!kod.trimmed().isEmpty()) {
        bool isNumber = false;
        const int number = kod.trimmed().toInt(&isNumber);
        // The code column holds whole numbers only: another text matches no row.
        where << (isNumber ? QStringLiteral("kod = :KOD") : QStringLiteral("1=0"));
        // The 1=0 branch has no :KOD placeholder, so there is nothing to bind.
        if (isNumber)
            values.append({QStringLiteral("KOD"), number});
    }
    if (!orgId.isNull()) {
        where << QStringLiteral("org_id = :ORG_ID");
        values.append({QStringLiteral("ORG_ID"), QVariant::fromValue(orgId)});
    }
    if (!date.isNull()) {
        where << validOnDay();
        // One value serves both places where the condition names :DAT.
        values.append({QStringLiteral("DAT"), dayOf(date)});
    }
    // Just 1 narrows the result; 0 means "do not filter", not "rows without the flag".
    if (isAutoLoad == 1)
        where << QStringLiteral("is_auto_load = 1");
    OpenBound(this, SelectWhere(this, where.join(QStringLiteral(" and "))) + QStringLiteral(" order by scs_validator_org_id"),
              values);
}

// Takes rows whose two bounds enclose the day and rows with neither bound. A null beside a set
// bound makes its comparison unknown in SQL, so such a row does not match.
void TdmScsValidator::OpenByValidatorDate(const QString &validator, TDateTime date)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("validator = :VALIDATOR and ((dat_begin <= :DAT and dat_end >= :DAT)"
                                               " or (dat_begin is null and dat_end is null))"))
                  + QStringLiteral(" order by scs_validator_org_id"),
              {{QStringLiteral("VALIDATOR"), validator}, {QStringLiteral("DAT"), dayOf(date)}});
}

// Each bound given adds one half of the overlap test; an open bound drops its half, which would
// hold for any row. Against a stored period 10 to 20, the period 20 to 25 conflicts (10 <= 25 and
// 20 >= 20), while 21 to 25 does not (20 >= 21 fails).
void TdmScsValidator::OpenConflicting(const QString &validator, TDateTime datBeg, TDateTime datEnd, TObjectID id)
{
    // [b1, e1] and [b2, e2] overlap when b1 <= e2 and b2 <= e1, an empty bound reaching as far
    // as it can.
    QString where = QStringLiteral("validator = :VALIDATOR and scs_validator_org_id <> :OWN_ID");
    TBoundValues values {{QStringLiteral("VALIDATOR"), validator}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}};
    if (!datEnd.isNull()) {
        where += QStringLiteral(" and (dat_begin is null or dat_begin <= :DAT_END)");
        values.append({QStringLiteral("DAT_END"), dayOf(datEnd)});
    }
    if (!datBeg.isNull()) {
        where += QStringLiteral(" and (dat_end is null or dat_end >= :DAT_BEG)");
        values.append({QStringLiteral("DAT_BEG"), dayOf(datBeg)});
    }
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by scs_validator_org_id"), values);
}

// Rows whose flag is null are left out, since the comparison with 1 is not true for them.
void TdmScsValidator::OpenAutoLoad()
{
    OpenBound(this, SelectWhere(this, QStringLiteral("is_auto_load = 1")) + QStringLiteral(" order by scs_validator_org_id"),
              {});
}

// The counterpart of OpenByKodExcept for the validator text; dates play no part, unlike in
// OpenConflicting.
void TdmScsValidator::OpenByValidatorExcept(const QString &validator, TObjectID id)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("validator = :VALIDATOR and scs_validator_org_id <> :OWN_ID")),
              {{QStringLiteral("VALIDATOR"), validator}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

// Both bounds must be filled for a row to match, as a comparison with null is not true. The day is
// cut to a whole one, so the last day of a period still counts.
void TdmScsValidator::OpenByDateOrg(TDateTime date, TObjectID orgId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("dat_begin <= :DAT and dat_end >= :DAT and org_id = :ORG_ID")),
              {{QStringLiteral("DAT"), dayOf(date)}, {QStringLiteral("ORG_ID"), QVariant::fromValue(orgId)}});
}
