// The domain class of the edit-control tests over its own table, and a counting SQL monitor.
#pragma once

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>

#include <QStringList>

class TSDIBSession;

// One row of the table "edit_rows".
class TpdEditRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
    Q_PROPERTY(double RefID READ RefID WRITE SetRefID)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
public:
    Q_INVOKABLE explicit TpdEditRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v)
    {
        if (RefuseChanges && v != m_name)
            throw EFWError(QStringLiteral("Запись только для чтения"));
        SetStringField(m_name, v);
    }
    // The name refuses a new value (a failing copy back).
    bool RefuseChanges = false;
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    bool Flag() const { return m_flag; }
    void SetFlag(bool v) { SetBooleanField(m_flag, v); }
    double RefID() const { return m_ref; }
    void SetRefID(double v) { SetFloatField(m_ref, v); }
    QString Note() const { return m_note; }
    void SetNote(const QString &v) { SetStringField(m_note, v); }

private:
    QString m_name, m_kod, m_note;
    double m_amount = 0;
    TDateTime m_dat;
    bool m_flag = false;
    double m_ref = 0;
};

class TdmEditRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEditRow(TDMSession *session);
    QString TableName() const override { return QStringLiteral("edit_rows"); }
    QString IdFieldName() const override { return QStringLiteral("edit_row_id"); }
};

// A currency of the tests: only its rounding digits.
class TpdTestCurrency : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(int RoundTo MEMBER RoundTo)
public:
    Q_INVOKABLE explicit TpdTestCurrency(TFWObject *owner = nullptr) : TPDObject(owner) {}
    int RoundTo = 0;
};

namespace zelmar::testing {

// Creates the table (once per database), registers the class and its mapper, and inserts the
// rows (name, kod) with ids 1, 2, … committed.
void MakeEditRows(TSDIBSession *session, const QList<std::pair<QString, QString>> &rows);
// A row of the table loaded in the session.
TpdEditRow *LoadEditRow(TSDIBSession *session, int id);
// Counts the rows of the table by plain SQL.
int CountEditRows(TSDIBSession *session);

// The first value of a query run on a plain connection of its own (named `connection`): what
// another user sees. The connection stays until DropPlainConnection.
QVariant PlainValue(TSDIBSession *session, const QString &connection, const QString &sql);
void DropPlainConnection(const QString &connection);
// A second attachment of the session's database (user PETROV) that can hold row locks; the
// caller disconnects it.
TSDIBSession *OpenSecondAttachment(TSDIBSession *session);

// Every statement the mappers and sessions report while it lives.
class StatementLog
{
public:
    StatementLog();
    QStringList texts;
    void clear() { texts.clear(); }
    // Statements beginning with the word (case aside): "select", "update", "delete".
    int count(const QString &word) const;
    // Statements that name a table.
    QStringList about(const QString &table) const;

private:
    TSQLMonitorListener m_listener;
};

} // namespace zelmar::testing
