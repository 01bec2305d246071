// Statement parameters of the SQL mappers and the process-wide SQL monitor.
#pragma once

#include <QList>
#include <QPair>
#include <QMetaProperty>
#include <QString>
#include <QVariant>
#include <functional>

class TPDObject;
struct TObjectID;

// The data types of statement parameters and of the column types of the structure check.
enum class TFieldType { Unknown, Integer, Float, String, DateTime, Date, Time, Memo, Graphic, Blob };

// One statement parameter: its column name, data type, value, size, precision, scale, and
// what the declarative mappers add (the property path it carries, the referenced table and
// whether the column takes part in the structure check).
class TSQLParam
{
public:
    QString Name;
    TFieldType DataType = TFieldType::Unknown;
    QVariant Value; // a null QVariant is NULL
    int Size = 0;
    int Precision = 0;
    int NumericScale = 0;
    QString PropertyName;
    QString RefTable;
    bool DBCheck = false;
    QMetaProperty PropInfo; // invalid for parameters made by the typed helpers
    bool Secret = false;    // a password: its value never reaches the SQL monitor
    int ID = 0;             // sequence number in the collection

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
};

// The ordered collection of parameters; items are numbered from 0 as they are added.
class TSQLParams
{
public:
    TSQLParams() = default;
    ~TSQLParams();
    TSQLParams(const TSQLParams &) = delete;
    TSQLParams &operator=(const TSQLParams &) = delete;

    int Count() const { return int(m_items.size()); }
    TSQLParam *Item(int index) const { return m_items.at(index); }
    // The parameter of that name, letters compared without regard to case, or none.
    TSQLParam *FindParam(const QString &name) const;
    TSQLParam *Add(const QString &name);
    void Clear();
    // A number that changes whenever parameters are added, cleared or retyped (Changed), and
    // that no other collection ever has: what is worked out from the parameters once (how a
    // statement binds them, how a mapper reads and writes their properties) is kept under it.
    quint64 Stamp() const { return m_stamp; }
    void Changed();

private:
    QList<TSQLParam *> m_items;
    int m_nextId = 0;
    quint64 m_stamp = 0;
};

// Adds a parameter of that name, type and value.
TSQLParam *AddParam(TSQLParams &params, const QString &name, TFieldType type, const QVariant &value);
// Adds an id parameter (travels as Float).
TSQLParam *AddIdParam(TSQLParams &params, const QString &name, TObjectID id);
// The type a bound value travels as: a date-time as DateTime, an id or a double as Float, an
// integer as Integer, anything else as String.
TFieldType BoundFieldType(const QVariant &value);
// Adds one parameter per (name, value) pair, typed by BoundFieldType.
void AddBoundParams(TSQLParams &params, const QList<QPair<QString, QVariant>> &values);

// Called as (sender, text, file name, parameters, object) for every statement, commit,
// rollback, row lock, id request and statement error of the mappers and sessions.
using TSQLMonitorEvent = std::function<void(QObject *sender, const QString &text, const QString &fileName,
                                            const TSQLParams *params, TPDObject *object)>;

// The SQL monitor is a list of listeners, so that the shell's monitor windows and the tests
// that count statements never replace one another. A listener added during a notification
// hears the next one; a listener removed during a notification (also by itself) is not
// called again, not even later in the same round. Handles are never reused; removing an
// unknown handle does nothing.
int AddSQLMonitorListener(TSQLMonitorEvent listener);
void RemoveSQLMonitorListener(int handle);

// One listener for the lifetime of the holder (or until Stop).
class TSQLMonitorListener
{
public:
    TSQLMonitorListener() = default;
    explicit TSQLMonitorListener(TSQLMonitorEvent listener) { Listen(std::move(listener)); }
    ~TSQLMonitorListener() { Stop(); }
    TSQLMonitorListener(const TSQLMonitorListener &) = delete;
    TSQLMonitorListener &operator=(const TSQLMonitorListener &) = delete;

    // Replaces the listener this holder keeps.
    void Listen(TSQLMonitorEvent listener);
    void Stop();
    bool Listening() const { return m_handle != 0; }

private:
    int m_handle = 0;
};

// Calls every listener; secret parameters are left out of the list they get.
void NotifySQLMonitor(QObject *sender, const QString &text, const QString &fileName = QString(),
                      const TSQLParams *params = nullptr, TPDObject *object = nullptr);
