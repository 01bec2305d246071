// Authorised employees and their mapper.
#include "tour_pd_responc.h"

#include <core/base/fw_exceptions.h>

// Refuses an incomplete signatory record and ties the record's properties to table columns; the
// check throws one common message at the first empty text, so callers don't learn which field is
// missing.
void TpdTourResponcPerson::CheckFilled() const
{
    if (m_fio.isEmpty() || m_post.isEmpty() || m_docInfo.isEmpty())
        throw EFWError(QStringLiteral("Запись не заполнена."));
}

TdmTourResponcPerson::TdmTourResponcPerson(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdTourResponcPerson::staticMetaObject;
    // ChangeTime and Owner are not declared by TpdTourResponcPerson itself, so these names rely on
    // properties it inherits.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("Fio"), QStringLiteral("Fio"), QString(), 250);
    AddField(c, QStringLiteral("Post"), QStringLiteral("Post"), QString(), 250);
    AddField(c, QStringLiteral("DocInfo"), QStringLiteral("doc_info"), QString(), 250);
    AddField(c, QStringLiteral("FioPrint"), QStringLiteral("fio_print"), QString(), 250);
}
