// The field binding of the edit controls.
#include "db_binding.h"

#include <core/model/fw.h>
#include <core/model/fw_path.h>

// Carries values between one named field of a dataset's current record and the control that
// listens. Assigning a dataset hooks up its signals, which end in Refresh; Refresh reads Value and
// emits valueChanged. Write goes the other way and starts editing when needed. Two flags give the
// reason for a field change: m_writing keeps the binding's own write from being echoed back, and
// m_fieldRefresh lets a control tell a change of another field from a change of its own.
TDBFieldBinding::TDBFieldBinding(QObject *parent)
    : QObject(parent)
{
}

void TDBFieldBinding::SetDataSet(TPDListDataset *dataset)
{
    if (m_dataset == dataset)
        return;
    // The stored connections are cut first; otherwise the previous dataset would go on refreshing
    // this binding after it was replaced.
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_dataset = dataset;
    connectDataSet();
    Refresh();
}

void TDBFieldBinding::SetFieldName(const QString &name)
{
    m_field = name;
    Refresh();
}

void TDBFieldBinding::connectDataSet()
{
    if (!m_dataset)
        return;
    TPDListDataset *ds = m_dataset;
    m_links << connect(ds, &TPDListDataset::currentRowChanged, this, [this] { Refresh(); });
    m_links << connect(ds, &TPDListDataset::dataSetChanged, this, [this] { Refresh(); });
    m_links << connect(ds, &TPDListDataset::afterCancel, this, [this] { Refresh(); });
    m_links << connect(ds, &TPDListDataset::fieldChanged, this, [this](const QString &name) {
        // a field written through this binding is shown already; others may derive from it
        const bool own = name.compare(m_field, Qt::CaseInsensitive) == 0;
        if (m_writing && own)
            return;
        // another control wrote this very field: its value replaces what is typed here
        const bool outer = m_fieldRefresh;
        // A listener of valueChanged may write a field and so nest this handler; saving the
        // previous flag and putting it back, on a throw too, keeps the outer announcement correct.
        m_fieldRefresh = !own;
        try {
            Refresh();
        } catch (...) {
            m_fieldRefresh = outer;
            throw;
        }
        m_fieldRefresh = outer;
    });
    m_links << connect(ds, &TPDListDataset::afterOpen, this, [this] { Q_EMIT activeChanged(true); });
    m_links << connect(ds, &TPDListDataset::afterClose, this, [this] {
        Q_EMIT activeChanged(false);
        Refresh();
    });
}

QVariant TDBFieldBinding::Value() const
{
    if (!m_dataset || !m_dataset->Active() || m_field.isEmpty())
        return QVariant();
    if (m_dataset->FieldIndex(m_field) >= 0)
        return m_dataset->FieldValue(m_field);
    // a property path that is no field of the dataset (a name shown beside an id)
    TPDObject *object = m_dataset->GetCurrentObject();
    return object ? GetPDPropValue(object, m_field) : QVariant();
}

TPDField::Type TDBFieldBinding::FieldType() const
{
    if (!m_dataset || !m_dataset->Active())
        return TPDField::ftUnknown;
    const int i = m_dataset->FieldIndex(m_field);
    return i < 0 ? TPDField::ftUnknown : m_dataset->Field(i).DataType;
}

bool TDBFieldBinding::CanModify() const
{
    if (!m_dataset || !m_dataset->Active())
        return false;
    const int i = m_dataset->FieldIndex(m_field);
    return i >= 0 && !m_dataset->Field(i).ReadOnly;
}

bool TDBFieldBinding::IsEditing() const
{
    return IsEditingState(m_dataset);
}

bool TDBFieldBinding::Write(const QVariant &value)
{
    if (!CanModify())
        return false;
    const QVariant old = Value();
    // A null string and an empty one compare equal as variants, so nullness is compared as well;
    // without that, changing a field from "" to null would be dropped as no change.
    if (old == value && old.isNull() == value.isNull())
        return false;
    if (!IsEditing())
        m_dataset->Edit();
    // Raised only around the field write and lowered on a throw too: left set, it would make the
    // fieldChanged handler ignore later writes to this field by other controls.
    m_writing = true;
    try {
        m_dataset->SetFieldValue(m_field, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    return true;
}

void TDBFieldBinding::Refresh()
{
    Q_EMIT valueChanged(Value());
}

bool IsEditingState(const TPDListDataset *dataset)
{
    return dataset && (dataset->State() == TPDListDataset::dsEdit || dataset->State() == TPDListDataset::dsInsert);
}
