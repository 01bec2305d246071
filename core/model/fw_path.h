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
// The value of the last property of the path (enumerations as their numbers); an empty
// value when a link on the way holds no object. A name that is no published property fails
// with "Свойство <path> для <class> не найдено.".
QVariant GetPDPropValue(QObject *object, const QString &path);
// Assigns a value to the last property of the path; false when the property refuses it.
// A missing property, or a link on the way that holds no object, fails naming the path.
bool SetPropValueByPath(QObject *object, const QString &path, const QVariant &value);
// The description of the path's last property, walking the declared classes without
// objects. Fails with "Свойство <path> для <class> не найдено." when a link is missing and
// with "Не могу получить PropInfo для <class>.<name>" when the last name is missing.
QMetaProperty FindPropInfoByPath(const QMetaObject *cls, const QString &path);
// The same without failing: an invalid property when the path does not resolve.
QMetaProperty FindPropInfoByPathQuiet(const QMetaObject *cls, const QString &path);
// The class of objects held by an object-valued property, or none.
const QMetaObject *PropertyObjectClass(const QMetaProperty &p);

// A value of any number kind (integers, floats, booleans, dates and times as day numbers,
// object ids) as a double; false for values that are no numbers.
bool fwNumberOf(const QVariant &v, double &out);
// Compares two values for searching and sorting: empty and null values first, numbers
// (dates, times and ids included) by value, anything else as text (in the locale's order,
// equal only when equal). Returns -1, 0 or 1.
int fwVariantCompare(const QVariant &a, const QVariant &b);
// Compares two value lists element by element, the first difference deciding.
int fwCompareValueLists(const QVariantList &a, const QVariantList &b);
// -1, 0 or 1 by the values of a ";"-separated list of paths, the first difference deciding.
int ComparePDObjects(QObject *first, QObject *second, const QString &paths);
