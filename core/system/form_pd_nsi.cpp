// The base of coded reference-book classes: a code, a global identifier, a record state and a link.
#include "form_pd_nsi.h"

#include <core/model/dmobject.h>
#include "form_dm_nsi.h"
#include <core/base/fw_exceptions.h>
#include "sys_pd_condition.h"
#include "sys_pd_export.h"

namespace {

// Casts across from the mapper contract to the reference-book interface. A null mapper fails the
// cast as well and ends in the same exception; the object serves to name the class in the message.
IDMBaseNsi *nsiMapper(IDMObject *mapper, const QObject *object)
{
    auto *nsi = dynamic_cast<IDMBaseNsi *>(mapper);
    if (!nsi)
        throw EFWError(QString::fromLatin1(object->metaObject()->className())
            + QStringLiteral(": the mapper is no reference-book mapper"));
    return nsi;
}

} // namespace

TpdBaseNsi::TpdBaseNsi(TFWObject *owner)
    : TPDObject(owner)
{ }

TObjectID TpdBaseNsi::ConditionID()
{
    return ReferenceID(m_conditionId, m_condition);
}

void TpdBaseNsi::SetConditionID(TObjectID v)
{
    SetReference(m_conditionId, m_condition, v);
}

TpdCondition *TpdBaseNsi::Condition()
{
    return GetReference(m_condition, m_conditionId);
}

QString TpdBaseNsi::ConditionName()
{
    return Condition()->Name();
}

int TpdBaseNsi::ConditionIconIndex()
{
    return Condition()->IconIndex();
}

QVariant TpdBaseNsi::GetKodValue() const
{
    return m_kod;
}

void TpdBaseNsi::AssignKod(const QVariant &key)
{
    SetKod(key.toString());
}

bool TpdBaseNsi::LoadByKodValue(const QVariant &key)
{
    // OpenByKod leaves its rows open on the mapper, so the fetch must go to that same mapper. If
    // several rows share the code, the later ones stay unread.
    IDMObject *mapper = RequireDMObject();
    nsiMapper(mapper, this)->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}

void TpdBaseNsi::Save()
{
    // The fields came from the row the link names, not from the row that was asked for. The return
    // is silent, so a caller gets no sign that nothing was written.
    if (LinkFollowed)
        return;
    TPDObject::Save();
}

void TpdBaseNsi::Delete()
{
    // An object without an id skips the question and goes straight to the base. A refusal returns
    // without an exception.
    if (HasID()) {
        auto *mapper = dynamic_cast<TDMObject *>(RequireDMObject());
        if (!ConfirmDeleteImported(
                DMTableName(mapper), TpdSysExportFrom::RecReference, false, GetID()))
            return;
    }
    TPDObject::Delete();
}

void TpdBaseNsi::CheckKod()
{
    // A linked row stands for another row, so it may repeat a code.
    if (!m_linkId.isNull())
        return;
    // The object's own id is passed so that a stored row does not clash with itself.
    if (nsiMapper(RequireDMObject(), this)->KodExists(m_kod, GetID()))
        throw EFWError(QStringLiteral("Код не уникален."));
}

void TpdBaseNsi::GetBaseNsiTable(const QString &, QString &tableName)
{
    tableName.clear();
}
