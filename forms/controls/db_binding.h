// The field binding of the edit controls: one control shows and writes one field of the
// current record of a dataset view.
#pragma once

#include <core/model/pd_list_dataset.h>

#include <QObject>
#include <QPointer>
#include <QVariant>

// Between a control and a field of a TPDListDataset: announces the value to show whenever the
// record moves, the field changes or the records are re-read, and writes the control's value
// into the field, entering the edit state when the dataset is only browsing. A dataset that
// goes away is forgotten.
class TDBFieldBinding : public QObject
{
    Q_OBJECT
public:
    explicit TDBFieldBinding(QObject *parent = nullptr);

    TPDListDataset *DataSet() const { return m_dataset; }
    void SetDataSet(TPDListDataset *dataset);
    QString FieldName() const { return m_field; }
    void SetFieldName(const QString &name);

    // The field's value in the current record; invalid while closed or without the field.
    QVariant Value() const;
    // The field's type; ftUnknown without the field.
    TPDField::Type FieldType() const;
    // Whether the dataset is open and the field exists and may be written.
    bool CanModify() const;
    // Whether the dataset is in the edit or insert state.
    bool IsEditing() const;
    // Writes the field (edit state first while browsing); false when it cannot be written
    // or the value is the one it holds.
    bool Write(const QVariant &value);
    // Announces the current value again.
    void Refresh();
    // True while the value is announced because another field of the record was written (not
    // this one, and not because the record moved, was re-read or cancelled): an edit holding text
    // the user has typed and not yet written keeps it then.
    bool IsFieldRefresh() const { return m_fieldRefresh; }

Q_SIGNALS:
    // The value the control should show now.
    void valueChanged(const QVariant &value);
    // The dataset opened or closed.
    void activeChanged(bool active);

private:
    void connectDataSet();
    QPointer<TPDListDataset> m_dataset;
    QString m_field;
    bool m_writing = false;
    bool m_fieldRefresh = false;
    QList<QMetaObject::Connection> m_links;
};

// Whether a dataset is assigned and in the edit or insert state (the states of the Parts'
// set-key mode do not exist here).
bool IsEditingState(const TPDListDataset *dataset);
