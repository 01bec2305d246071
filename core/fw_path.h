// Property paths: a dotted chain of published property names ("Currency.Kod").
#pragma once

#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

class QObject;

// Splits a ";"-separated list of paths into trimmed entries ("A; B;;C;" gives A, B, "", C).
QStringList SplitFieldNames(const QString &text);
// Walks every name but the last through object-valued properties; returns the object
// reached (none when a link on the way holds no object) and the last name.
QObject *ResolvePropPath(QObject *object, const QString &path, QString &lastName);
// The value of the last property of the path (enumerations as their numbers); an invalid
// variant when the path cannot be followed.
QVariant GetPDPropValue(QObject *object, const QString &path);
// Assigns a value to the last property of the path; false when it cannot be followed.
bool SetPropValueByPath(QObject *object, const QString &path, const QVariant &value);
// The description of the path's last property, walking the declared classes without
// objects. Fails with "Свойство <path> для <class> не найдено." when a link is missing and
// with "Не могу получить PropInfo для <class>.<name>" when the last name is missing.
QMetaProperty FindPropInfoByPath(const QMetaObject *cls, const QString &path);
// The same without failing: an invalid property when the path does not resolve.
QMetaProperty FindPropInfoByPathQuiet(const QMetaObject *cls, const QString &path);
// The class of objects held by an object-valued property, or none.
const QMetaObject *PropertyObjectClass(const QMetaProperty &p);
