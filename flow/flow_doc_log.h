// The change log of documents, the incoming document files and the export-queue row.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// Pairs each kind of stored row with a mapper that ties its properties to a table: log entries to
// flow_doc_log, incoming files to flow_doc_in and export requests to flow_export. Log entries are
// written through the static AddDocLog, which checks the process's switch and passes on to Write.
// Export rows are read back per document through CreateByDoc, which has the mapper run OpenByDoc.
// The mappers find properties by name strings, so renaming a Q_PROPERTY here still compiles but
// breaks its column until the string in the mapper's constructor is changed too.
class TPickObject;
class TpdFlowDoc;
class TpdProcessOut;
// The properties below use pointers to classes that are only forward-declared here; the code moc
// generates needs their full definitions, and this macro includes them there without burdening
// every user of the header.
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_out.h>)

class TpdFlowDocLog : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID DocId READ DocId WRITE SetDocId)
    Q_PROPERTY(TPickObject *ChangeType READ ChangeType)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Condition READ Condition WRITE SetCondition)
    Q_PROPERTY(int Status READ Status WRITE SetStatus)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
    // Q_INVOKABLE lets the meta-object system construct the class, which matters because lists and
    // mappers are given a staticMetaObject and not a type.
    Q_INVOKABLE explicit TpdFlowDocLog(TFWObject *owner = nullptr);

    // The fourteen kind names by value index (2 and 7 have none).
    static const QStringList &ChangeTypeNames();

    QString UserName() const { return m_userName; }
    void SetUserName(const QString &v) { SetStringField(m_userName, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID DocId() const { return m_docId; }
    void SetDocId(TObjectID v) { SetIDField(m_docId, v); }
    // Does not return null: the object is created on the first call. There is no setter, so the
    // kind is changed through the returned object.
    TPickObject *ChangeType();
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Condition() const { return m_condition; }
    void SetCondition(const QString &v) { SetStringField(m_condition, v); }
    int Status() const { return m_status; }
    void SetStatus(int v) { SetIntegerField(m_status, v); }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }

    // A row with the given info text unchanged, when the document's process keeps a log.
    static void AddDocLog(TpdFlowDoc *doc, int kind, const QString &info);
    // Writes one row for the document now (the process's log switch already checked).
    static void Write(TpdFlowDoc *doc, int kind, const QString &info, const QString &condition, int status);

private:
    QString m_userName;
    TDateTime m_dat;
    // Names a document only together with m_tableName, as documents of different kinds live in
    // different tables.
    TObjectID m_docId;
    // Null until ChangeType() is first called, so code inside the class should use the accessor
    // and not this field.
    TPickObject *m_changeType = nullptr;
    QString m_info;
    QString m_condition;
    // The document's status as passed by the caller when the row was written; it does not follow
    // later changes of the document.
    int m_status = 0;
    QString m_tableName;
};

class TpdFlowDocLogList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowDocLogList(TFWObject *owner = nullptr);
};

class TdmFlowDocLog : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowDocLog(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_doc_log"); }
    // The key column carries the table's name here, unlike in the export mapper, which keeps the
    // inherited key name; a query written by hand has to use the right one.
    QString IdFieldName() const override { return QStringLiteral("flow_doc_log_id"); }
};

// An incoming document file of a task.
class TpdFlowDocIn : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID FlowTaskId READ FlowTaskId WRITE SetFlowTaskId)
    Q_PROPERTY(QString FileIn READ FileIn WRITE SetFileIn)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
public:
    Q_INVOKABLE explicit TpdFlowDocIn(TFWObject *owner = nullptr);

    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID FlowTaskId() const { return m_taskId; }
    void SetFlowTaskId(TObjectID v) { SetIDField(m_taskId, v); }
    QString FileIn() const { return m_fileIn; }
    void SetFileIn(const QString &v) { SetStringField(m_fileIn, v); }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &v) { SetStringField(m_fileName, v); }

private:
    TDateTime m_dat;
    // Backs the FlowTaskId property, which is mapped to flow_task_id.
    TObjectID m_taskId;
    QString m_fileIn;
    QString m_fileName;
};

class TdmFlowDocIn : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowDocIn(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_doc_in"); }
    QString IdFieldName() const override { return QStringLiteral("flow_doc_in_id"); }
};

// A row of the export queue: an out-procedure to run for a document.
class TpdExport : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ProcessOutID READ ProcessOutID WRITE SetProcessOutID)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(TpdProcessOut *ProcessOut READ ProcessOut)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Address READ Address)
    Q_PROPERTY(QString ProcessOutName READ ProcessOutName)
public:
    Q_INVOKABLE explicit TpdExport(TFWObject *owner = nullptr);

    TObjectID ProcessOutID();
    // Sets which out-procedure the row refers to; ProcessOut, Name, Address and ProcessOutName all
    // follow from it.
    void SetProcessOutID(TObjectID v);
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v); }
    TpdProcessOut *ProcessOut();
    // Name and Address have no columns in flow_export: they are taken from the out-procedure at
    // each call, so they show its present settings and not those at the time of queuing.
    QString Name();
    QString Address();
    // The name of the business process the out-procedure belongs to.
    QString ProcessOutName();

private:
    // One reference kept as an id and an object pointer. Both are passed together to the reference
    // helpers; assigning just one of them would let the id and the object disagree.
    TObjectID m_processOutId;
    TpdProcessOut *m_processOut = nullptr;
    TObjectID m_docId;
    QString m_description;
};

class TpdExportList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdExportList(TFWObject *owner = nullptr);
    // The queue rows of one document.
    static TpdExportList *CreateByDoc(TFWObject *owner, TObjectID docId);
    // The cast is unchecked and relies on the constructor having set TpdExport as the item class,
    // so no other type may be put into this list.
    TpdExport *ItemAt(int index) const { return static_cast<TpdExport *>(Item(index)); }
};

class TSQLpdExport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdExport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_export"); }
    // Replaces the mapper's plain selection with the rows of one document; CreateByDoc uses it to
    // fill a list.
    void OpenByDoc(TObjectID docId);
};
