// Pick values: a property whose value is one of a fixed list of named values.
#pragma once

#include "fwobject.h"

#include <QStringList>

using TProcSetName = std::function<void(int oldIndex, int newIndex)>;

// Owned by the domain object that holds it, so choosing another value marks that object
// modified. Mappers store ValueIndex through the path "<Property>.ValueIndex".
class TPickObject : public TFWObject
{
    Q_OBJECT
    Q_PROPERTY(int ValueIndex READ ValueIndex WRITE SetValueIndex)
    Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
public:
    Q_INVOKABLE explicit TPickObject(TFWObject *owner = nullptr);
    // CreateItems: the pick object under an owner with the names of the choices in order.
    TPickObject(TFWObject *owner, const QStringList &names);

    const QStringList &Names() const { return m_names; }
    int ValueIndex() const { return m_valueIndex; }
    void SetValueIndex(int index);
    // The name at ValueIndex; fails with the list's index error when outside the names.
    QString Name() const;
    // Chooses the entry with that name (letters compared without regard to case); fails
    // with "Недопустимое значение" when the name is not one of the choices.
    void SetName(const QString &name);

    TProcSetName OnSetName;

private:
    QStringList m_names;
    int m_valueIndex = 0;
};
