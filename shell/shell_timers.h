// The main window's three timers: the command tick, the scheduler tick that runs the user's
// scheduled procedures, and the one-shot fetch of the message board.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QTimer;
class TDMSession;
class TpdZelmarUpdate;
class TpdZelmarUpdateList;

// The scheduled procedures of the logged-in user and the rules of when each runs. The clock,
// the modal-window test and the run itself are replaceable, so that ticks can be driven
// without waiting.
class TShellScheduler
{
public:
    TShellScheduler();
    ~TShellScheduler();

    // LoadTimerProcs: the user's rows of the session (kind 0), ordered by SortIndex; the
    // minute counters start at 0.
    void LoadTimerProcs(TDMSession *session);
    // Takes over a list made elsewhere (none drops the loaded one).
    void SetList(TpdZelmarUpdateList *list);
    TpdZelmarUpdateList *List() const;

    // One scheduler tick: the kind-1 rows count their minutes down, the kind-4 rows that are
    // due at the clock's time run; nothing runs while a modal window is open.
    void Tick();
    // The start (kind 2) and exit (kind 3) procedures in list order; nothing without a list.
    void RunStartProcs();
    void RunExitProcs();
    // The rows whose id is the tag (ProcMenuClick).
    void RunById(qint64 id);

    // Whether a kind-4 row is due at `now`: once at the first tick at or after its moment
    // (DateRun's day, or today without a date figure, at TimeRun's time of day) when its last
    // run came before that moment.
    static bool TimeRowDue(TpdZelmarUpdate *row, const QDateTime &now);

    std::function<QDateTime()> Clock;
    std::function<bool()> ModalOpen;
    // Runs one row (TpdZelmarUpdate::Execute unless replaced).
    std::function<void(TpdZelmarUpdate *)> Runner;

private:
    void runKind(int kind);
    // The list belongs to the session it was loaded on as well: a reconnect may free it.
    QPointer<TpdZelmarUpdateList> m_list;
};

// "Прочее": one command per row marked for the main menu, caption NameRus, tag the row's id.
// Answers whether a command was added; the caller drops the menu when none was.
bool BuildProcMenu(QMenu *menu, TShellScheduler *scheduler);

// The timers of the main window. The tick slots may be called directly.
class TShellTimers : public QObject
{
    Q_OBJECT
public:
    explicit TShellTimers(QObject *parent = nullptr);
    ~TShellTimers() override;

    TShellScheduler *Scheduler() { return &m_scheduler; }
    QTimer *Timer1() const { return m_timer1; }
    QTimer *TimerProc() const { return m_timerProc; }
    QTimer *TimerMessage() const { return m_timerMessage; }

    // StartTimerProcs: loads the rows anew and switches the scheduler tick on; StopTimerProcs
    // switches it off.
    void StartTimerProcs(TDMSession *session);
    void StopTimerProcs();
    // The do-not-restart mark of the command tick (the close question is open, closing
    // accepted).
    void SetCommandTickHeld(bool held);
    bool CommandTickHeld() const { return m_held; }

    // The command tick: runs CommandStep with the timer off.
    void CommandTick();
    // The scheduler tick: the timer is off during the tick and on again after, also when a
    // procedure failed (the failure goes on to the caller).
    void SchedulerTick();
    // The board fetch: waits while the window is hidden or the user has no server login, then
    // fetches once; a failure is silent and not retried.
    void MessageTick();
    bool BoardFetched() const { return m_boardDone; }

    std::function<void()> CommandStep;
    // Whether the board may be fetched now (the main window is visible).
    std::function<bool()> BoardReady;
    // The board text fetched ("GetBoard" of the exchange service), shown by the main window.
    std::function<void(const QString &)> ShowBoard;
    // The service's address: the global "ZELMAR_URL", else this default: the operator's host,
    // an installation setting (Settings.ini beside the program, [Main] ServiceHost, shipped as
    // "http://zelmar.local"), followed by "/Service.asmx".
    static QString DefaultServiceUrl();

private:
    TShellScheduler m_scheduler;
    QTimer *m_timer1;
    QTimer *m_timerProc;
    QTimer *m_timerMessage;
    bool m_held = false;
    bool m_boardDone = false;
};
