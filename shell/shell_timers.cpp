// The main window's three timers and the rules of the scheduled runs.
#include "shell_timers.h"

#include "shell_language.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_user_group.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/scheduled/flow_pd_update.h>
#include <flow/scheduled/flow_update_procs.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTimer>

namespace {

int timerScheduleOf(TpdZelmarUpdate *row)
{
    return row->TypeObject()->ValueIndex();
}

} // namespace

// The defaults use the real clock, Qt's active modal widget and the row's own Execute. Tick asks
// all three through these members, so replacing one changes the next tick.
TShellScheduler::TShellScheduler()
    : Clock([] { return QDateTime::currentDateTime(); })
    , ModalOpen([] { return QApplication::activeModalWidget() != nullptr; })
    , Runner([](TpdZelmarUpdate *row) { row->Execute(); })
{ }

TShellScheduler::~TShellScheduler()
{
    SetList(nullptr);
}

// The old list is dropped before the session is tested, so a call without a session leaves the
// scheduler empty and its runs do nothing.
void TShellScheduler::LoadTimerProcs(TDMSession *session)
{
    SetList(nullptr);
    if (!session)
        return;
    TpdZelmarUpdateList *list = TpdZelmarUpdateList::CreateFiltered(session, true, 0);
    list->Sort(QStringLiteral("SortIndex"), false);
    SetList(list);
}

// Owns the list it is given and deletes the previous one. Passing the current list again keeps it
// and just resets its counters. m_list is a QPointer: when the session frees the list first, it
// reads as null and nothing is deleted twice.
void TShellScheduler::SetList(TpdZelmarUpdateList *list)
{
    if (m_list != list)
        delete m_list.data();
    m_list = list;
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->Counter = 0;
}

TpdZelmarUpdateList *TShellScheduler::List() const
{
    return m_list.data();
}

// With no DateRun and TimeRun 09:30, a row last done yesterday at 09:31 is not due at 09:29 today,
// but is due at 09:30. Once DateDone reads 09:30 today or later, it rests until tomorrow. With a
// fixed DateRun the moment never moves, so one run after it is enough. An invalid time counts as
// midnight.
bool TShellScheduler::TimeRowDue(TpdZelmarUpdate *row, const QDateTime &now)
{
    const QTime at = row->TimeRun().toTime();
    const QDate day = row->DateRun().value > 0 ? row->DateRun().toDate() : now.date();
    const QDateTime moment(day, at.isValid() ? at : QTime(0, 0));
    if (now < moment)
        return false;
    const TDateTime done = row->DateDone();
    return done.value <= 0 || done.toDateTime() < moment;
}

// Two passes: the minute counters first, then the rows with a time of day. The modal state is
// sampled once, before the first pass, and holds for the whole tick.
void TShellScheduler::Tick()
{
    if (!m_list)
        return;
    const bool modal = ModalOpen();
    // Rows are looked up by position again at every step: a run may not change the list, but
    // a procedure that reloads it leaves the old rows behind.
    for (int i = 0; m_list && i < m_list->Count(); ++i) {
        TpdZelmarUpdate *row = m_list->ItemAt(i);
        if (timerScheduleOf(row) != TpdZelmarUpdate::ScheduleAuto)
            continue;
        // Zero means a new period begins. With Minutes 5 the counter is 4 after the first tick and
        // 1 after the fourth; the fifth tick runs the row and leaves 0.
        if (row->Counter == 0)
            row->Counter = row->Minutes();
        if (!modal && row->Counter == 1) {
            // Reset before the run, so that a procedure that throws has already begun its next
            // period and is not repeated on the next tick.
            row->Counter = 0;
            Runner(row);
        } else {
            // Counting goes on under a modal window. A row that reaches its turn then drops from 1
            // to 0 and starts a full period again, so that run is skipped, not postponed.
            row->Counter -= 1;
        }
    }
    // Time rows need no counter: they stay due until DateDone reaches their moment, so a run held
    // back by a modal window happens at a later tick.
    if (modal)
        return;
    for (int i = 0; m_list && i < m_list->Count(); ++i) {
        TpdZelmarUpdate *row = m_list->ItemAt(i);
        if (timerScheduleOf(row) == TpdZelmarUpdate::ScheduleTime && TimeRowDue(row, Clock()))
            Runner(row);
    }
}

// The list is tested at every step because a procedure may reload or drop it while the loop runs.
void TShellScheduler::runKind(int kind)
{
    for (int i = 0; m_list && i < m_list->Count(); ++i) {
        TpdZelmarUpdate *row = m_list->ItemAt(i);
        if (timerScheduleOf(row) == kind)
            Runner(row);
    }
}

void TShellScheduler::RunStartProcs()
{
    runKind(TpdZelmarUpdate::ScheduleLogin);
}

void TShellScheduler::RunExitProcs()
{
    runKind(TpdZelmarUpdate::ScheduleExit);
}

// Runs the row whatever its schedule kind, and asks neither the clock nor the modal test: the user
// chose it.
void TShellScheduler::RunById(qint64 id)
{
    for (int i = 0; m_list && i < m_list->Count(); ++i) {
        TpdZelmarUpdate *row = m_list->ItemAt(i);
        if (row->GetID().toInt() == id)
            Runner(row);
    }
}

// Fills the menu anew from the current list. Without a list it returns before clearing, so the old
// entries stay and the caller must act on the false answer.
bool BuildProcMenu(QMenu *menu, TShellScheduler *scheduler)
{
    TpdZelmarUpdateList *list = scheduler->List();
    if (!list)
        return false;
    menu->clear();
    for (int i = 0; i < list->Count(); ++i) {
        TpdZelmarUpdate *row = list->ItemAt(i);
        if (row->InMainForm() == 0)
            continue;
        QAction *item = menu->addAction(row->NameRus());
        const TDateTime done = row->DateDone();
        item->setToolTip(QStringLiteral("Время последнего выполнения: ")
            + (done.value > 0 ? done.toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString()));
        // The command keeps the id, not the row pointer, because a reload replaces the rows. After
        // one, the id is looked up in the new list, and a row that is gone runs nothing. The
        // scheduler must outlive the menu.
        const qint64 id = row->GetID().toInt();
        item->setData(id);
        QObject::connect(item, &QAction::triggered, menu,
            [scheduler, id] { RunGuarded([scheduler, id] { scheduler->RunById(id); }); });
    }
    return !menu->isEmpty();
}

TShellTimers::TShellTimers(QObject *parent)
    : QObject(parent)
    , m_timer1(new QTimer(this))
    , m_timerProc(new QTimer(this))
    , m_timerMessage(new QTimer(this))
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(300);
    m_timerProc->setObjectName(QStringLiteral("TimerProc"));
    m_timerProc->setInterval(60000);
    m_timerMessage->setObjectName(QStringLiteral("TimerMessage"));
    m_timerMessage->setInterval(60000);
    connect(m_timer1, &QTimer::timeout, this, &TShellTimers::CommandTick);
    // SchedulerTick lets exceptions through, so the guard sits here; CommandTick and MessageTick
    // catch their own.
    connect(m_timerProc, &QTimer::timeout, this, [this] { RunGuarded([this] { SchedulerTick(); }); });
    connect(m_timerMessage, &QTimer::timeout, this, &TShellTimers::MessageTick);
    // The scheduler timer stays off until StartTimerProcs has loaded the rows.
    m_timer1->start();
    m_timerMessage->start();
}

TShellTimers::~TShellTimers() = default;

QString TShellTimers::DefaultServiceUrl()
{
    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    QString host = ini.value(QStringLiteral("Main/ServiceHost"), QStringLiteral("http://zelmar.local")).toString().trimmed();
    // Trailing slashes are cut so that exactly one stands before the service's file name.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + QStringLiteral("/Service.asmx");
}

void TShellTimers::StartTimerProcs(TDMSession *session)
{
    m_scheduler.LoadTimerProcs(session);
    m_timerProc->start();
}

void TShellTimers::StopTimerProcs()
{
    m_timerProc->stop();
}

void TShellTimers::SetCommandTickHeld(bool held)
{
    m_held = held;
    if (held)
        m_timer1->stop();
    else
        m_timer1->start();
}

// The timer is off during the step, so a step that opens a dialog with its own event loop is not
// entered again by the timer.
void TShellTimers::CommandTick()
{
    m_timer1->stop();
    RunGuarded([this] {
        if (CommandStep)
            CommandStep();
    });
    // The step itself may have set the hold, so the mark is read after it, not before.
    if (!m_held)
        m_timer1->start();
}

void TShellTimers::SchedulerTick()
{
    m_timerProc->stop();
    // The destructor restarts the timer on a normal return and while an exception unwinds, so one
    // failed procedure does not end the schedule.
    struct TRestart
    {
        QTimer *timer;
        ~TRestart() { timer->start(); }
    } restart{m_timerProc};
    m_scheduler.Tick();
}

// While a condition is missing the timer keeps running and the next minute asks again. An unset
// BoardReady counts as ready.
void TShellTimers::MessageTick()
{
    if (m_boardDone)
        return;
    TpdUserGroup *user = LoggedUser();
    if ((BoardReady && !BoardReady()) || !user || user->ServerLogin().isEmpty())
        return;
    // Marked before the fetch, so neither a failure nor a second call during the fetch starts
    // another one.
    m_boardDone = true;
    m_timerMessage->stop();
    try {
        QString url = GetConstStr(QStringLiteral("ZELMAR_URL"));
        if (url.isEmpty())
            url = DefaultServiceUrl();
        if (!IsUrlAvailable(url, 5))
            throw EFWError(url + u' ' + ShellMessageTexts().Unavailable);
        QString reply;
        QString transact;
        GetServiceXmlData(url)->GetData(user->ServerLogin(), user->ServerPass(), QStringLiteral("GetBoard"), reply,
            transact);
        // A reply with error code -1 is dropped; for other codes the board text is taken from the
        // reply's error text field.
        if (!reply.isEmpty() && GetXmlErrorCode(reply) != -1 && ShowBoard)
            ShowBoard(GetXmlErrorText(reply));
    } catch (...) {
        // the board is a courtesy: a failed fetch shows nothing and is not tried again
    }
}
