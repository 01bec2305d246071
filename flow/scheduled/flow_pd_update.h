// Scheduled procedures: stored rows that run a routine of the update factory.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_txt.h>
#include <core/sql/sql_object.h>

#include <QSet>

class TPickObject;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)

// One scheduled procedure: the routine's registered name and its three texts, the kind of
// schedule and its figures, the user or group it belongs to and the one to notify, the
// follow-up procedure, and the time of the last successful run.
class TpdZelmarUpdate : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.2$")
    Q_CLASSINFO("ClassCaption", "Таймер")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString NameRus READ NameRus WRITE SetNameRus)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(TPickObject *TypeProc READ TypeProc)
    Q_PROPERTY(int Minutes READ Minutes WRITE SetMinutes)
    Q_PROPERTY(TDateTime DateRun READ DateRun WRITE SetDateRun)
    Q_PROPERTY(TDateTime TimeRun READ TimeRun WRITE SetTimeRun)
    Q_PROPERTY(TDateTime DateDone READ DateDone WRITE SetDateDone)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(QString Path READ Path WRITE SetPath)
    Q_PROPERTY(QString Params READ Params WRITE SetParams)
    Q_PROPERTY(QString User READ User WRITE SetUser)
    Q_PROPERTY(QString UserMessage READ UserMessage WRITE SetUserMessage)
    Q_PROPERTY(double SortIndex READ SortIndex WRITE SetSortIndex)
    Q_PROPERTY(QString UpdateVersion READ UpdateVersion WRITE SetUpdateVersion)
    Q_PROPERTY(TObjectID NextProcId READ NextProcId WRITE SetNextProcId)
    Q_PROPERTY(TpdZelmarUpdate *NextProc READ NextProc)
    Q_PROPERTY(int InMainForm READ InMainForm WRITE SetInMainForm)
    Q_PROPERTY(TObjectID FlowMailExpId READ FlowMailExpId WRITE SetFlowMailExpId)
    Q_PROPERTY(int OnlyError READ OnlyError WRITE SetOnlyError)
    Q_PROPERTY(QString Version READ Version)
public:
    // Kinds of schedule (TypeObject) and of procedure (TypeProc).
    enum Schedule { ScheduleManual = 0, ScheduleAuto = 1, ScheduleLogin = 2, ScheduleExit = 3, ScheduleTime = 4 };
    enum ProcKind { ProcOther = 0, ProcReceive = 1, ProcSend = 2 };

    Q_INVOKABLE explicit TpdZelmarUpdate(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    // A new name on an idle object clears UpdateVersion, resets both kinds and refreshes
    // Info and Version from the registration.
    void SetName(const QString &v);
    QString NameRus() const { return m_nameRus; }
    void SetNameRus(const QString &v) { SetStringField(m_nameRus, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TPickObject *TypeObject();
    TPickObject *TypeProc();
    int Minutes() const { return m_minutes; }
    void SetMinutes(int v) { SetIntegerField(m_minutes, v); }
    TDateTime DateRun() const { return m_dateRun; }
    void SetDateRun(TDateTime v) { SetDateTimeField(m_dateRun, v); }
    TDateTime TimeRun() const { return m_timeRun; }
    void SetTimeRun(TDateTime v) { SetDateTimeField(m_timeRun, v); }
    TDateTime DateDone() const { return m_dateDone; }
    void SetDateDone(TDateTime v) { SetDateTimeField(m_dateDone, v); }
    QString URL() const { return m_url; }
    void SetURL(const QString &v) { SetStringField(m_url, v); }
    QString Path() const { return m_path; }
    void SetPath(const QString &v) { SetStringField(m_path, v); }
    QString Params() const { return m_params; }
    void SetParams(const QString &v) { SetStringField(m_params, v); }
    QString User() const { return m_user; }
    void SetUser(const QString &v) { SetStringField(m_user, v); }
    QString UserMessage() const { return m_userMessage; }
    void SetUserMessage(const QString &v) { SetStringField(m_userMessage, v); }
    double SortIndex() const { return m_sortIndex; }
    void SetSortIndex(double v) { SetFloatField(m_sortIndex, v); }
    QString UpdateVersion() const { return m_updateVersion; }
    void SetUpdateVersion(const QString &v) { SetStringField(m_updateVersion, v); }
    TObjectID NextProcId();
    void SetNextProcId(TObjectID v);
    TpdZelmarUpdate *NextProc();
    // Written directly: the scheduler window marks the object modified itself.
    int InMainForm() const { return m_inMainForm; }
    void SetInMainForm(int v) { m_inMainForm = v; }
    TObjectID FlowMailExpId() const { return m_flowMailExpId; }
    void SetFlowMailExpId(TObjectID v) { SetIDField(m_flowMailExpId, v); }
    int OnlyError() const { return m_onlyError; }
    void SetOnlyError(int v) { SetIntegerField(m_onlyError, v); }
    // The registration's revision without "$Revision:" and "$"; not stored.
    QString Version() const { return m_version; }

    // The minutes counted down by the main window's timer for kind 1; not stored.
    int Counter = 0;

    // Runs the routine on the second session; on success stores DateDone and UpdateVersion,
    // commits the second session and appends the run to "timer.log"; then runs the follow-up
    // procedure. A row already run in this chain is not run again.
    void Execute();
    // Info and Version from the first registration of Name (letter case counts).
    void RefreshInfo();

private:
    void executeInChain(QSet<qint64> &done);

    QString m_name;
    QString m_nameRus;
    QString m_info;
    TPickObject *m_typeObject = nullptr;
    TPickObject *m_typeProc = nullptr;
    int m_minutes = 0;
    TDateTime m_dateRun;
    TDateTime m_timeRun;
    TDateTime m_dateDone;
    QString m_url;
    QString m_path;
    QString m_params;
    QString m_user;
    QString m_userMessage;
    double m_sortIndex = 0;
    QString m_updateVersion;
    TObjectID m_nextProcId;
    TpdZelmarUpdate *m_nextProc = nullptr;
    int m_inMainForm = 0;
    TObjectID m_flowMailExpId;
    int m_onlyError = 0;
    QString m_version;
};

// The rows of zelmar_update; filled from the table, never from a text file.
class TpdZelmarUpdateList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarUpdateList(TFWObject *owner = nullptr);

    // Every row of the session; with onlyMine the rows of other users and of groups the
    // logged-in user is not in (nested groups count) are dropped (rows without a user stay);
    // a kind other than 0 keeps the rows of that TypeProc. Info and Version are refreshed.
    static TpdZelmarUpdateList *CreateFiltered(TDMSession *session, bool onlyMine, int kind);

    TpdZelmarUpdate *ItemAt(int index) const { return static_cast<TpdZelmarUpdate *>(Item(index)); }
    // The row of that id, none when absent.
    TpdZelmarUpdate *FindByID(TObjectID id) const;
};

// zelmar_update, id column zelmar_update_id. New ids are the largest id plus one, not drawn
// from the session's id source.
class TdmZelmarUpdateBase : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmZelmarUpdateBase(TDMSession *session);
    QString TableName() const override { return QStringLiteral("zelmar_update"); }
    QString IdFieldName() const override { return QStringLiteral("zelmar_update_id"); }

    TObjectID GetNextID() override;
    void Save(TPDObject *object, bool insertWithGivenId) override;
};
