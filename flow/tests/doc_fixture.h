// Test documents on their own tables and a fixture with business processes and procedures.
#pragma once

#include "flow_fixture.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <QStringList>

#include <functional>

class TpdProcessIn;

// A dated document that records the source document it was made from.
class TpdTestDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID SourceDocId READ SourceDocId WRITE SetSourceDocId)
public:
    Q_INVOKABLE explicit TpdTestDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    TObjectID SourceDocId() const { return m_sourceDocId; }
    void SetSourceDocId(TObjectID v) { SetIDField(m_sourceDocId, v); }
    bool CanOpen() override { return canOpen; }
    QString GetExportDescription() override { return QStringLiteral("Документ ") + GetDocInfo(); }
    static inline bool canOpen = true;

private:
    TObjectID m_sourceDocId;
};

class TdmTestDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestDoc(TDMSession *session) : TdmFlowDocDatNum3(session, textNumber())
    {
        AddField(&TpdTestDoc::staticMetaObject, QStringLiteral("SourceDocId"), QStringLiteral("doc_id"));
    }
    QString TableName() const override { return QStringLiteral("test_flow_doc"); }
    static TFlowDocColumns textNumber()
    {
        TFlowDocColumns c;
        c.numStr = true;
        return c;
    }
};

// A document of a workflow class.
class TpdTestWfDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTestWfDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    bool IsMonitorDoc() const override { return true; }
};

class TdmTestWfDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestWfDoc(TDMSession *session) : TdmFlowDocDatNum3(session, workflowColumns()) { }
    QString TableName() const override { return QStringLiteral("test_flow_wf_doc"); }
    static TFlowDocColumns workflowColumns()
    {
        TFlowDocColumns c;
        c.workflow = true;
        return c;
    }
};

// A registered class that is no flow document.
class TpdFoo : public TPDObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFoo(TFWObject *owner = nullptr) : TPDObject(owner) { }
};

namespace zelmar::testing {

class DocTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A stored process; the numerator by name when one is given.
    TpdProcessIn *addProcess(const QString &kod, const QString &name, int isLoged = 0,
                             const QString &numerator = QString(), const QString &pdClass = QString());
    struct Row
    {
        int kind = 0;
        QString proc;
        int inExt = 0;
        QString info;
        QString kodNext;
        TObjectID checkProc;
        int typeCheck = 0;
        int disable = 0;
        int notAnti = 0;
    };
    TObjectID addRow(TpdProcessIn *process, const Row &row);
    // A stored document of the process in the status.
    TpdTestDoc *addDoc(TpdProcessIn *process, int status, double num = 0, TDateTime dat = TDateTime());

    // Procedure calls in order.
    QStringList calls;
};

} // namespace zelmar::testing
