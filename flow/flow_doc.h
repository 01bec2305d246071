// The flow document: business process, status, state, numbering, change log, closing and
// reopening through the procedures of its process.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <QVariant>

#include <functional>

class TpdCondition;
class TpdCurrency;
class TpdFlowMonitorLine;
class TpdProcessIn;
class TpdProcessOut;
class TpdProcessOutList;
class TpdProcessStatus;
Q_MOC_INCLUDE(<core/system/sys_pd_condition.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_status.h>)
Q_MOC_INCLUDE(<flow/workflow/flow_monitor.h>)

// Status ids the engine gives meaning to.
namespace FlowStatus {
constexpr int InWork = 1;
constexpr int Closed = 2;
constexpr int Queued = 3;
constexpr int Exported = 4;
constexpr int Imported = 5;
constexpr int Posted = 6;
// Whether a document of the status may be closed: one in work, or received from another
// installation and not yet closed here (0 when the row holds no status).
constexpr bool MayClose(int status)
{
    return status == InWork || status == Imported || status == 0;
}
} // namespace FlowStatus

// The refusal of a change to a closed document.
inline const char *const FlowDocClosedText = "Документ закрыт. Редактирование или удаление невозможно.";

class TpdFlowDoc : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(QString FlowProcessName READ FlowProcessName)
    Q_PROPERTY(QString DocTypeName READ DocTypeName)
    Q_PROPERTY(TObjectID ProcessStatusID READ ProcessStatusID WRITE SetProcessStatusID)
    Q_PROPERTY(TpdProcessStatus *ProcessStatus READ ProcessStatus)
    Q_PROPERTY(QString ProcessStatusName READ ProcessStatusName)
    Q_PROPERTY(TObjectID ConditionID READ ConditionID WRITE SetConditionID)
    Q_PROPERTY(TpdCondition *Condition READ Condition)
    Q_PROPERTY(QString ConditionName READ ConditionName)
    Q_PROPERTY(TObjectID MonitorLineID READ MonitorLineID WRITE SetMonitorLineID)
    Q_PROPERTY(TpdFlowMonitorLine *MonitorLine READ MonitorLine)
    Q_PROPERTY(TObjectID MonitorOrgID READ MonitorOrgID)
    Q_PROPERTY(QString GUID READ GUID WRITE SetGUID)
public:
    Q_INVOKABLE explicit TpdFlowDoc(TFWObject *owner = nullptr);

    TObjectID FlowProcessInID();
    virtual void SetFlowProcessInID(TObjectID v);
    // In workflow mode a transient process made once from the monitor line: "Ходилка - " and
    // the name of the line's flow object, the line's name as its code; it is never stored.
    TpdProcessIn *FlowProcessIn();
    QString FlowProcessName();
    QString DocTypeName();
    // In workflow mode the status follows the monitor line: line status 1 gives 1, 2 gives 2,
    // 3 gives 5, anything else 0.
    TObjectID ProcessStatusID();
    void SetProcessStatusID(TObjectID v);
    void SetStatus(int status) { SetProcessStatusID(TObjectID::fromInt(status)); }
    int Status() { return int(ProcessStatusID().toInt()); }
    TpdProcessStatus *ProcessStatus();
    QString ProcessStatusName();
    TObjectID ConditionID();
    // Writes a change-log row (kind 1, the state name) when the state changes while idle.
    virtual void SetConditionID(TObjectID v);
    TpdCondition *Condition();
    QString ConditionName();
    TObjectID MonitorLineID();
    virtual void SetMonitorLineID(TObjectID v);
    TpdFlowMonitorLine *MonitorLine();
    virtual TObjectID MonitorOrgID() { return TObjectID(); }
    QString GUID() const { return m_guid; }
    void SetGUID(const QString &v) { SetStringField(m_guid, v); }

    // Operations a document class overrides.
    virtual bool CanOpen() { return true; }
    // False when a close procedure cancelled. Takes the row lock first (LockFlowDocRow), which
    // refuses a document whose stored status is no longer in work.
    virtual bool CloseDoc();
    // Aborts silently when CanOpen answers false.
    virtual void OpenDoc();
    virtual QString GetExportDescription() { return QString(); }
    virtual double GetNextNum();
    // The framework's object copy (imports, the dialogs' working copies): no document rule.
    using TPDObject::CopyFrom;
    // The copy command's copy: assigns the source, then puts the copy in work. A document class
    // overrides it to clear or renew its own fields after the copy.
    virtual void CopyFrom(TPDObject *source);
    virtual bool IsNumberUsed(const QVariant &number, TDateTime date);
    // Gives the document's number back to the numerator when it is the last one issued.
    virtual void UpdateNumerator();
    virtual double GetNumValue() { return 0; }
    // Whether documents of the class live in workflow mode.
    virtual bool IsMonitorDoc() const { return false; }
    virtual void CheckAll();
    virtual QString GetDocInfo() { return QString(); }
    virtual QString GetPrintVariant() { return QString(); }
    virtual bool ReopenInWork() { return false; }

    // The check procedures of one kind (TypeCheck value index): true when at least one ran and
    // every one that ran said yes.
    bool RunCheckProcs(int kind);
    // The document-update procedures of one kind: the last one's answer, false when none ran.
    bool RunUpdateDocProcs(int kind, const QVariant &value);
    bool HasExternalExport();
    // Queues the document for the external exports of the list; always true.
    bool QueueExternalExports(TpdProcessOutList *outProcs, bool &queued);
    // Runs every scheduled procedure bound to the process, in list order.
    void RunProcessUpdates();
    void WriteLog(int kind, const QString &text, const QString &conditionText, int status);
    // The import copy: the copy keeps FlowProcessInID 0 and gets status 5.
    void AssignImported(TPDObject *source);

    void Save() override;
    void Delete() override;

    // Stores a sum by the float rule, rounded to the currency's digits while the document is
    // idle; true when the value changed.
    bool SetSumInCurrency(double &field, TpdCurrency *currency, double value);

    // A condition on a date column for the user's work period, with Extra appended by "and"
    // when there is one.
    static QString MakePeriodCondition(TDMSession *session, const QString &fieldName, const QString &extra);

protected:
    // The flow-document mapper's table name.
    QString docTableName();

private:
    bool runCloseProcs();
    TpdProcessIn *workflowProcess();
    bool queueRows(QList<TpdProcessOut *> rows, bool &queued);
    void undoInternalExports();

    TObjectID m_flowProcessInId;
    TpdProcessIn *m_flowProcessIn = nullptr;
    TObjectID m_processStatusId;
    TpdProcessStatus *m_processStatus = nullptr;
    TObjectID m_conditionId;
    TpdCondition *m_condition = nullptr;
    TObjectID m_monitorLineId;
    TpdFlowMonitorLine *m_monitorLine = nullptr;
    QString m_guid;
};

// Takes the row lock of a stored document for the caller's transaction, so that a second
// workstation cannot close the same document meanwhile, and reads its stored status under the
// lock: a document that is no longer in work (closed, queued, exported, posted) is refused with
// "Документ закрыт. Редактирование или удаление невозможно.". A refusal raises and nothing is
// written. Every document's close takes it first, before any work of its own.
void LockFlowDocRow(TpdFlowDoc *doc);

// Raises "Номер документа должен быть уникален" when the number is taken.
void CheckNumberUnique(TpdFlowDoc *doc, const QVariant &number, TDateTime date);

class TpdFlowDocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocList(TFWObject *owner = nullptr);
    // The documents of the class created from a source document (doc_id).
    static TpdFlowDocList *CreateBySourceDoc(TFWObject *owner, TObjectID sourceDocId, TPDClass docClass);
    TpdFlowDoc *CurrentItem() const { return static_cast<TpdFlowDoc *>(GetCurrent()); }
};

// The chooser of the external exports when two or more ask for the user: fills the ids of the
// chosen out-procedure rows and answers false when the user cancels. The windows install it;
// without one the choice counts as cancelled.
using TFlowExportChooser = std::function<bool(TpdFlowDoc *document, TObjectID processId, QList<TObjectID> &chosen)>;
TFlowExportChooser &FlowExportChooser();
