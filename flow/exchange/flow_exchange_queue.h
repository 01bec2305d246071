// The import queue of the exchange database, the export and import logs, and the import run.
#pragma once

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

#include <functional>

class TDMSession;
class TPDList;
class TpdProcessIn;
class TpdProcessOut;

// A document waiting in the exchange database to be imported by the process of that code.
class TpdImport : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString KodProcessIn READ KodProcessIn WRITE SetKodProcessIn)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
public:
    Q_INVOKABLE explicit TpdImport(TFWObject *owner = nullptr);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString KodProcessIn() const { return m_kodProcessIn; }
    void SetKodProcessIn(const QString &v) { SetStringField(m_kodProcessIn, v); }
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }

private:
    QString m_name;
    QString m_kodProcessIn;
    TObjectID m_docId;
};

class TdmImport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmImport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_import"); }
};

// What one run of a queue did with one row: the document, a text and the file it made. The
// export and the import log add their procedure and queue row.
class TpdExchangeLog : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
public:
    explicit TpdExchangeLog(TFWObject *owner = nullptr);
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v.left(2000)); }
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString &v) { SetStringField(m_filePath, v); }
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }

private:
    QString m_description;
    QString m_filePath;
    TObjectID m_docId;
};

// The mapper of a log table: the procedure's id (a reference to its table), the queue row's id,
// then the columns the two logs share.
class TdmExchangeLog : public TSQLObject3
{
    Q_OBJECT
protected:
    TdmExchangeLog(TDMSession *session, const QMetaObject *cls, const QString &procedure,
        const QString &procedureColumn, const QString &procedureTable, const QString &queueRow,
        const QString &queueRowColumn);
};

// What one export did: its out-procedure, queue row, document, text and the file it made.
// The out-procedure is loaded on demand for the derived Address and ProcessOutName.
class TpdExportLog : public TpdExchangeLog
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ProcessOutID READ ProcessOutID WRITE SetProcessOutID)
    Q_PROPERTY(TObjectID ProcessExportID READ ProcessExportID WRITE SetProcessExportID)
    Q_PROPERTY(QString Address READ Address)
    Q_PROPERTY(QString ProcessOutName READ ProcessOutName)
public:
    Q_INVOKABLE explicit TpdExportLog(TFWObject *owner = nullptr);
    TObjectID ProcessOutID();
    void SetProcessOutID(TObjectID v);
    TObjectID ProcessExportID() const { return m_processExportId; }
    void SetProcessExportID(TObjectID v) { SetIDField(m_processExportId, v); }
    TpdProcessOut *ProcessOut();
    QString Address();
    // The name of the business process the out-procedure belongs to.
    QString ProcessOutName();

private:
    TObjectID m_processOutId;
    TpdProcessOut *m_processOut = nullptr;
    TObjectID m_processExportId;
};

class TdmExportLog : public TdmExchangeLog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmExportLog(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_export_log"); }
};

// What one import did: the receiving process, the import-queue row, document, text and file.
// The process is loaded on demand for the derived Kod and Name.
class TpdImportLog : public TpdExchangeLog
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ProcessInID READ ProcessInID WRITE SetProcessInID)
    Q_PROPERTY(TObjectID ProcessImportID READ ProcessImportID WRITE SetProcessImportID)
    Q_PROPERTY(QString Kod READ Kod)
    Q_PROPERTY(QString Name READ Name)
public:
    Q_INVOKABLE explicit TpdImportLog(TFWObject *owner = nullptr);
    TObjectID ProcessInID();
    void SetProcessInID(TObjectID v);
    TObjectID ProcessImportID() const { return m_processImportId; }
    void SetProcessImportID(TObjectID v) { SetIDField(m_processImportId, v); }
    TpdProcessIn *ProcessIn();
    QString Kod();
    QString Name();

private:
    TObjectID m_processInId;
    TpdProcessIn *m_processIn = nullptr;
    TObjectID m_processImportId;
};

class TdmImportLog : public TdmExchangeLog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmImportLog(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_import_log"); }
};

// Connects the exchange session when it is not connected; fails with "Ошибка при подключении к
// базе данных в каталоге <exchange folder>", or with ExchangeFolderNotSetText when there is no
// exchange session or no exchange folder.
void EnsureExchangeConnected(TDMSession *session);
// "Не задан каталог базы обмена".
QString ExchangeFolderNotSetText();

// The chooser of a business process by title ("Процесс с кодом X не найден. Выберите из
// списка."): the chosen process's id, 0 when cancelled. The windows fill it with the
// business-process book; without one nothing is chosen.
using TProcessChooser = std::function<TObjectID(const QString &title)>;
TProcessChooser &ImportProcessChooser();

// Imports the rows of the exchange session's import queue (all rows without a list) through
// the import procedures of the receiving processes. Each row is logged; a failed row stays
// queued and the run goes on; a user's cancel stops the run after logging.
void RunImportQueue(TPDList *list);

// Runs the export queue (all rows of the main session without a list), grouped by recipient
// address and archive name: each group fills a fresh exchange database, which is zipped into
// "<address>/<FileName>.zip" before the group's work on the main session is committed. Each row
// is locked first (a row held by another workstation, or gone, is skipped) and runs inside a
// savepoint, so a failed row is logged and stays queued while the group goes on. A failed
// archive leaves the whole group queued, is logged and stops the run; a user's cancel logs
// "Экспорт был прерван", keeps the rows done so far and stops the run. Procedures whose name
// contains "ToXml" run in a second pass; their documents then get status 4.
void RunExportQueue(TPDList *list);

// Registers the queue, log and mailing classes with their mappers; a second call registers
// nothing twice.
void RegisterExchangeClasses();
