// Mapper bases of flow documents and their lines, with the document queries of the engine.
#pragma once

#include <core/sql/sql_object.h>

#include <QVariant>

// The document queries every document mapper answers.
class IDMFlowDoc
{
public:
    virtual ~IDMFlowDoc() = default;
    // Whether another document (not DocID) of a process using the numerator carries the number
    // with its date inside Start..End (no bounds when End is empty).
    virtual bool IsNumberUsed(const QVariant &number, TObjectID numeratorId, TObjectID docId, TDateTime start,
                              TDateTime end) = 0;
    // Opens the documents created from a source document.
    virtual void OpenByDocID(TObjectID docId) = 0;
};
Q_DECLARE_INTERFACE(IDMFlowDoc, "{7E0C2A1F-54D3-4B8E-9A0E-3C61F2B7D410}")

// The queries of the dated-document mappers.
class IDMFlowDocDatNum
{
public:
    virtual ~IDMFlowDocDatNum() = default;
    // The rows whose number equals the text in upper case.
    virtual void OpenByNum(const QString &text) = 0;
    // The rows of the user's work period that also satisfy the condition.
    virtual void OpenByPeriodWhere(const QString &where) = 0;
};
Q_DECLARE_INTERFACE(IDMFlowDocDatNum, "{0B6D8E55-2F1A-4C7B-8D3E-91A4C5E7F021}")

// The line query of the line mappers.
class IDMFlowLine
{
public:
    virtual ~IDMFlowLine() = default;
    virtual void OpenByDocID(TObjectID docId) = 0;
};
Q_DECLARE_INTERFACE(IDMFlowLine, "{C3A9F1D2-6B4E-4E07-8F5A-2D7B1E9C6A34}")

// " where 0 = 0 " and the bounds of the user's work period on the column.
QString MakePeriodWhere(TDMSession *session, const QString &column);

// The document queries over one of the three mapper families; the columns are the virtual
// names the family answers.
template<class Base>
class TFlowDocMapperOf : public Base, public IDMFlowDoc
{
public:
    explicit TFlowDocMapperOf(TDMSession *session) : Base(session) { }

    virtual QString ProcessFieldName() const { return QStringLiteral("flow_process_in_id"); }
    virtual QString SourceDocFieldName() const { return QStringLiteral("doc_id"); }
    virtual QString DateFieldName() const { return QStringLiteral("dat_reg"); }
    virtual QString NumberFieldName() const { return QStringLiteral("num_reg"); }
    // The number-uniqueness query; every value is a parameter.
    virtual QString NumberUniqueSQL(bool asText, bool withPeriod) const;

    bool IsNumberUsed(const QVariant &number, TObjectID numeratorId, TObjectID docId, TDateTime start,
                      TDateTime end) override;
    void OpenByDocID(TObjectID docId) override;
};

// The document mapper of the oldest family: the subclass loads and saves its own columns.
class TSQLpdFlowDoc : public TFlowDocMapperOf<TSQLObject>
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdFlowDoc(TDMSession *session);
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

class TSQLpdFlowDoc2 : public TFlowDocMapperOf<TSQLObject2>
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdFlowDoc2(TDMSession *session);
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

// Column switches of the declarative document mappers, given by each concrete mapper.
struct TFlowDocColumns
{
    bool workflow = false; // MonitorLineID and GUID instead of status, process and state
    bool num = true;
    bool numStr = false;
    bool course = true;
};

class TSQLpdFlowDoc3 : public TFlowDocMapperOf<TSQLObject3>
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdFlowDoc3(TDMSession *session);
    TSQLpdFlowDoc3(TDMSession *session, const TFlowDocColumns &columns);
    bool IsWorkflow() const { return m_columns.workflow; }

protected:
    TFlowDocColumns m_columns;
};

// Dated documents: Dat, Num (or NumStr), numbered by "num" and "dat".
class TdmFlowDocDatNum3 : public TSQLpdFlowDoc3, public IDMFlowDocDatNum
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFlowDocDatNum3(TDMSession *session);
    TdmFlowDocDatNum3(TDMSession *session, const TFlowDocColumns &columns);

    QString DateFieldName() const override { return QStringLiteral("dat"); }
    QString NumberFieldName() const override
    {
        return m_columns.numStr && !m_columns.num ? QStringLiteral("numstr") : QStringLiteral("num");
    }
    void OpenByNum(const QString &text) override;
    void OpenByPeriodWhere(const QString &where) override;
};

// The line mappers: change time, owner, owner document and line state.
class TdmFlowLineDatNum3 : public TSQLObject3, public IDMFlowLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFlowLineDatNum3(TDMSession *session);
    // The owner-document column and the table it refers to, named by the concrete mapper.
    TdmFlowLineDatNum3(TDMSession *session, const QString &docColumn, const QString &docTable);
    QString DocFieldName() const { return m_docColumn; }
    void OpenByDocID(TObjectID docId) override;

private:
    QString m_docColumn;
};
