// The small reference books of the blank stock.
#include "bso_nsi.h"

#include <refbooks/sprstd_pd_sequences.h>

// The id and the loaded numerator are handed over together, here and in the setter, so that the
// helpers can keep the two in step.
TObjectID TpdBsoDocType::SequencesID() { return ReferenceID(m_sequencesId, m_sequences); }
void TpdBsoDocType::SetSequencesID(TObjectID v) { SetReference(m_sequencesId, m_sequences, v); }

TSQLpdBSOForm::TSQLpdBSOForm(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdBSOForm::staticMetaObject;
    // Columns are tied to properties by name here, while TSQLpdBsoDocType copies its values by
    // hand.
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

TpdSequences *TpdBsoDocType::Sequences()
{
    return GetReference(m_sequences, m_sequencesId);
}

QString TpdBsoDocType::SequencesName()
{
    // The id is tested first, so a kind without a numerator does not ask for the object at all.
    return SequencesID().isNull() ? QString() : Sequences()->Name();
}

bool TpdBsoDocType::GetPropertyCaption(const QString &name, QString &caption) const
{
    if (name == QLatin1String("Name")) {
        caption = QStringLiteral("Наименование");
        return true;
    }
    // Names other than Name get whatever caption the base class gives.
    return TPDObject::GetPropertyCaption(name, caption);
}

// Each column of this class is copied by hand: a new one needs a line here and another in
// SaveFields.
void TSQLpdBsoDocType::LoadFields(TPDObject *object)
{
    auto *kind = static_cast<TpdBsoDocType *>(object);
    kind->SetName(GetString(QStringLiteral("name")));
    kind->SetSequencesID(GetObjectID(QStringLiteral("sequences_id")));
}

void TSQLpdBsoDocType::SaveFields(TPDObject *object)
{
    auto *kind = static_cast<TpdBsoDocType *>(object);
    SetString(QStringLiteral("name"), kind->Name());
    SetObjectID(QStringLiteral("sequences_id"), kind->SequencesID());
    SetString(QStringLiteral("owner"), kind->Owner());
    SetDateTime(QStringLiteral("changetime"), kind->ChangeTime());
}

TSQLpdBSOReasonWOff::TSQLpdBSOReasonWOff(TDMSession *session)
    : TdmBaseNsi(session)
{
    AddField(&TpdReasonWOff::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
}
