// The ticket-sale module's settings and the engine of every key table.
#include "scs_pd_common.h"

#include "scs_pd_reestr_proverka.h"
#include "scs_pd_type_operation.h"

#include <core/model/dmsession.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <cmath>

namespace {

// Decides whether a key belongs to the current user. User keys do; Local keys do while
// IS_SABRE_LOCAL is on, so switching that flag moves SABRE_SEQUENCE, SABRE_NUM_END and KASSIR_NUM
// between the user's and the common values. The flag itself is Global in the key table, so the
// decision does not depend on another Local key.
bool perUser(TDMSession *session, ScsScope scope)
{
    return scope == ScsScope::User || (scope == ScsScope::Local && GetScsIsSabreLocal(session));
}

} // namespace

QString ScsReadText(TDMSession *session, const ScsKey &key)
{
    const QString name = QLatin1String(key.name);
    // Main keys are read from the main session whatever session was passed in; without a main
    // session they fall through to the common value of the given one.
    if (key.scope == ScsScope::Main && MainSession())
        return GetConstValue(MainSession(), name);
    if (perUser(session, key.scope))
        return GetUserConstValue(session, name, ConstantsCurrentUserID());
    return GetConstValue(session, name);
}

void ScsWriteText(TDMSession *session, const ScsKey &key, const QString &text)
{
    const QString name = QLatin1String(key.name);
    if (perUser(session, key.scope))
        SetUserConstValue(session, name, text, ConstantsCurrentUserID());
    else
        SetConstValue(session, name, text);
    // The numerator of the other scope must not stand in for the new one's.
    if (name == QLatin1String("IS_SABRE_LOCAL"))
        DropConstLines(session, QStringLiteral("SABRE_SEQUENCE"), ConstantsCurrentUserID());
}

TFWObject *ScsReadObject(TDMSession *session, const ScsKey &key, const QMetaObject *cls)
{
    const QString name = QLatin1String(key.name);
    if (perUser(session, key.scope))
        return GetUserConstObject(session, name, cls, ConstantsCurrentUserID());
    return GetConstObject(session, name, cls);
}

void ScsWriteObject(TDMSession *session, const ScsKey &key, TFWObject *object)
{
    const QString name = QLatin1String(key.name);
    if (perUser(session, key.scope))
        SetUserConstObject(session, name, object, ConstantsCurrentUserID());
    else
        SetConstObject(session, name, object);
}

// Accepts numbers and words: "0,5" becomes 0.5 and gives true, "0" gives false, "TRUE" gives true,
// and other words such as "yes" give false. The fallback applies to blank text alone, not to
// unreadable text.
bool ScsFlag::Read(const QString &text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool isNumber = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
    if (isNumber)
        return v != 0;
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Stricter than ScsFlag: "1" is true, while "2", "true" and blank text are false.
bool ScsFlag01::Read(const QString &text)
{
    bool ok = false;
    return text.trimmed().toInt(&ok) == 1 && ok;
}

int ScsInteger::Read(const QString &text)
{
    bool ok = false;
    // Text that is not a whole number, such as "12.5", or that overflows int gives 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double ScsNumber::Read(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString ScsNumber::Write(double v)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3.
    return QString::number(v, 'g', 15);
}

TObjectID ScsId::Read(const QString &text)
{
    return StrToID(text);
}

QString ScsId::Write(TObjectID v)
{
    return IDToStr(v);
}

// Expands the key table of the header into definitions, so a key added there needs no code here.
SCS_PD_COMMON_KEYS(SCS_DEFINE_SETTING)

double GetScsSabreSequenceValue(TDMSession *session)
{
    TpdSequences *sequence = GetScsSabreSequence(session);
    if (!sequence || sequence->Name().isEmpty())
        return 0;
    // The step of 0 reads the generator without using up a number.
    return session->GetGeneratorValue(sequence->Name(), 0).toDouble();
}
