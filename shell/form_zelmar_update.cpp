// The scheduler window, its dialog and the test mail.
#include "form_zelmar_update.h"

#include "main_form.h"
#include "shell_timers.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/flow_factory.h>
#include <flow/scheduled/flow_pd_update.h>
#include <flow/windows/flow_task_forms.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/window_host.h>
#include <forms/grid/grid_types.h>
#include <refbooks/windows/sprstd_dlg_layout.h>
#include <refbooks/windows/sprstd_list_operations.h>

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The users-and-groups book, the scheduler itself and the mailing settings.
constexpr int UpdateUsersBook = 6060;
// The next procedure is itself a row of the scheduler, so it is chosen from this window's own
// book.
constexpr int UpdateSchedulerBook = 6112;
constexpr int UpdateMailBook = 1033;

// The names of the update factory in registration order.
QStringList updateRoutineNames()
{
    // Asks the factory anew on each call, so routines registered after an earlier call are
    // included.
    QStringList names;
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    for (int i = 0; i < factory->Count(); ++i)
        names << factory->Name(i);
    return names;
}

// The order must stay as the pick object gives it: choosePick takes the position in the combo box
// as the ValueIndex of the pick, so sorting these names would store the wrong value.
QStringList updatePickNames(TPickObject *pick)
{
    return pick->Names();
}

// Chooses a user or group of the users' book by its name into a text field of the current row.
bool updateChooseNameIntoRow(TPDListDataset *dataset, const QString &field)
{
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    // Goes into the chooser as the start value and comes back as the chosen name.
    QVariant value = dataset->FieldValue(field);
    if (!SelectFromNsi(QStringLiteral("Name"), value, UpdateUsersBook))
        return false;
    // The answer can be a list of values, of which only the first is used: ("A", "B") writes "A".
    if (value.metaType().id() == QMetaType::QVariantList)
        value = value.toList().value(0);
    // Edit() is called only from the browse state; a row already being edited or inserted stays in
    // the state it has.
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    // The field receives the name as text, not the id of the user or group.
    dataset->SetFieldValue(field, value.toString());
    return true;
}

// A folder (kept with one trailing "/") or a file chosen into "Path" of the current row.
void updateChoosePathIntoRow(TPDListDataset *dataset, QWidget *parent,
    const std::function<QString(QWidget *, const QString &)> &chooser, bool folder)
{
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return;
    // The present path is where the chooser starts. An empty answer means it was cancelled, and
    // then the row is neither changed nor put into edit state.
    const QString chosen = chooser(parent, dataset->FieldValue(QStringLiteral("Path")).toString());
    if (chosen.isEmpty())
        return;
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    dataset->SetFieldValue(QStringLiteral("Path"), folder ? ZelmarUpdateFolderPath(chosen) : chosen);
}

} // namespace

// Answers a reference to one function shared by the whole program, so assigning to it replaces the
// folder dialog everywhere. It is read at each click, so a replacement takes effect at once.
std::function<QString(QWidget *, const QString &)> &ZelmarUpdateFolderChooser()
{
    static std::function<QString(QWidget *, const QString &)> chooser
        = [](QWidget *parent, const QString &current) {
              return QFileDialog::getExistingDirectory(parent, QString(), current);
          };
    return chooser;
}

// The counterpart for files, which the dialog uses for its path button while the grid uses the
// folder chooser.
std::function<QString(QWidget *, const QString &)> &ZelmarUpdateFileChooser()
{
    static std::function<QString(QWidget *, const QString &)> chooser
        = [](QWidget *parent, const QString &current) {
              return QFileDialog::getOpenFileName(parent, QString(), current);
          };
    return chooser;
}

QString ZelmarUpdateFolderPath(const QString &folder)
{
    QString path = folder;
    // Takes off every trailing separator of both kinds before one "/" is added: "data" and
    // "data\\/" both give "data/". For "/" the loop leaves an empty path, which is why the return
    // tests folder and not path; an empty folder stays empty.
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    // the root folder keeps its own separator
    return folder.isEmpty() ? QString() : path + u'/';
}

// --- the list ------------------------------------------------------------------------------

TFormZelmarUpdate::TFormZelmarUpdate(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , m_ops(std::make_unique<TOperationsDlg>())
{
    setWindowTitle(QStringLiteral("Планировщик"));
    // The two bands are made before the columns because each column is assigned to one of them as
    // it is added.
    TbrxDBGrid *grid = DBGrid();
    const int procBand = grid->addBand(QStringLiteral("Процедура"));
    const int infoBand = grid->addBand(QStringLiteral("Описание"));
    // the list's own row number is the column "п/п"
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->column(c).kind() == GridColumnKind::RowNumber) {
            // A column is changed by taking a copy, editing it and handing it back through
            // setColumn; a change to the copy alone would not reach the grid. FormShow works the
            // same way.
            GridColumn number = grid->column(c);
            number.caption = QStringLiteral("п/п");
            grid->setColumn(c, number);
            grid->setColumnBand(c, procBand);
        }
    }
    // The field names tie the columns to code elsewhere in the class: the button handler and
    // FormShow look columns up by them, and the four dotted ones are declared to the dataset in
    // LoadList. A renamed field has to be changed in all these places.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
        bool visible;
    } columns[] = {
        {"Name", "Name", GridColumnKind::PickList, 140, true},
        {"UpdateVersion", "Выполнено", GridColumnKind::Text, 70, true},
        {"Version", "Version", GridColumnKind::Text, 60, true},
        {"NameRus", "Наименование", GridColumnKind::Text, 180, true},
        {"TypeObject.Name", "TypeObject", GridColumnKind::PickList, 110, true},
        {"Minutes", "Minutes", GridColumnKind::Number, 60, true},
        {"DateRun", "DateRun", GridColumnKind::Date, 80, true},
        {"URL", "URL", GridColumnKind::Text, 120, true},
        {"TimeRun", "Время запуска", GridColumnKind::Time, 70, true},
        {"UserMessage", "UserMessage", GridColumnKind::Button, 110, true},
        {"DateDone", "DateDone", GridColumnKind::DateTime, 120, true},
        {"Info", "Info", GridColumnKind::Text, 200, true},
        {"User", "User", GridColumnKind::Button, 110, true},
        {"Path", "Path", GridColumnKind::Button, 140, true},
        {"Params", "Параметры", GridColumnKind::Text, 120, true},
        {"SortIndex", "SortIndex", GridColumnKind::Number, 60, true},
        {"TypeProc.Name", "TypeProc", GridColumnKind::PickList, 90, true},
        {"NextProc.NameRus", "Запустить след.", GridColumnKind::Button, 140, true},
        {"NextProc.Name", "След.", GridColumnKind::Text, 100, true},
        {"ChangeTime", "ChangeTime", GridColumnKind::DateTime, 120, false},
        {"Owner", "Owner", GridColumnKind::Text, 90, false},
    };
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        // the description goes into the second band, hidden at first
        grid->setColumnBand(column, QLatin1String(c.field) == QLatin1String("Info") ? infoBand : procBand);
        grid->setColumnVisible(column, c.visible);
    }
    // These columns are not for typing. The next procedure, for example, is changed through the
    // button of "NextProc.NameRus", which stores an id in NextProcId, and the two name columns
    // only show the result.
    for (const char *field : {"UpdateVersion", "Version", "DateDone", "NextProc.NameRus", "NextProc.Name"})
        LockColumn(grid->columnByField(QLatin1String(field)));
    grid->setBandsVisible(true);
    grid->setBandVisible(infoBand, false);
    // The clicked column is turned into its field name, so the choice of the handler does not
    // depend on the order of the columns. The name is captured by value for the guarded call.
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        const QString field = grid->column(column).fieldName;
        RunGuarded([this, field] {
            if (field == QLatin1String("User"))
                DBGridUserButtonClick();
            else if (field == QLatin1String("UserMessage"))
                DBGridUserMessageButtonClick();
            else if (field == QLatin1String("Path"))
                DBGridPathButtonClick();
            else if (field == QLatin1String("NextProc.NameRus"))
                DBGridNextProcButtonClick();
        });
    });

    // Above the grid the message and "Выполнить"; on the right the side bar "Процедуры".
    auto *layout = qobject_cast<QVBoxLayout *>(ClientArea()->layout());
    // The grid's parent is the widget that sits in the client layout, so this is what has to move
    // for the side bar to fit beside the grid.
    QWidget *splitter = grid->parentWidget();
    auto *panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("pnTop"));
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    m_message = new QLabel(QStringLiteral("Прочие"), panel);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_execute = new QPushButton(QStringLiteral("Выполнить"), panel);
    m_execute->setObjectName(QStringLiteral("bExecute"));
    panelLayout->addWidget(m_message, 1);
    panelLayout->addWidget(m_execute);
    auto *body = new QWidget(ClientArea());
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The position is taken before the widget is removed, so that the panel and the new body land
    // exactly where it was; anything else in the layout keeps its order.
    const int at = layout ? layout->indexOf(splitter) : -1;
    if (layout && at >= 0) {
        layout->removeWidget(splitter);
        layout->insertWidget(at, panel);
        layout->insertWidget(at + 1, body, 1);
    }
    // From here the old widget belongs to body, where it takes all the width that the fixed side
    // bar leaves.
    splitter->setParent(body);
    bodyLayout->addWidget(splitter, 1);
    auto *side = new QWidget(body);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(2, 0, 0, 0);
    auto *sideCaption = new QLabel(QStringLiteral("Процедуры"), side);
    sideCaption->setObjectName(QStringLiteral("lbSideBar"));
    m_sideBar = new QListWidget(side);
    m_sideBar->setObjectName(QStringLiteral("dxSideBar1"));
    m_sideBar->setFixedWidth(110);
    // Each entry carries its kind as data, and the click handler filters by that kind, not by the
    // row number. The rows can thus be in the order 2, 1, 0.
    const struct
    {
        const char *caption;
        int kind;
    } items[] = {{"Входящие", 2}, {"Исходящие", 1}, {"Прочие", 0}};
    for (const auto &item : items) {
        auto *entry = new QListWidgetItem(QString::fromUtf8(item.caption), m_sideBar);
        entry->setData(Qt::UserRole, item.kind);
        if (item.kind != 0)
            entry->setToolTip(QStringLiteral("Направленные для выполнения"));
    }
    // Row 2 is "Прочие", the text the message label starts with. If the entries are reordered this
    // number has to follow.
    m_sideBar->setCurrentRow(2);
    sideLayout->addWidget(sideCaption);
    sideLayout->addWidget(m_sideBar, 1);
    bodyLayout->addWidget(side);
    connect(m_sideBar, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { RunGuarded([this, item] { dxSideBar1ItemClick(m_sideBar->row(item)); }); });

    m_executeAction = new QAction(QStringLiteral("Выполнить"), this);
    m_executeAction->setObjectName(QStringLiteral("aExecuteScript"));
    m_executeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+E works while the focus is in this window or one of its children, such as the grid, and
    // leaves other windows alone.
    m_executeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut needs the action to be on a widget; the menu entry below is optional, as the
    // window may have no main menu.
    addAction(m_executeAction);
    if (QMenu *menu = pmMainMenu())
        menu->addAction(m_executeAction);
    connect(m_executeAction, &QAction::triggered, this, [this] { RunGuarded([this] { aExecuteScriptExecute(); }); });
    connect(m_execute, &QPushButton::clicked, this, [this] { RunGuarded([this] { aExecuteScriptExecute(); }); });

    // Insert, edit and view share one TOperationsDlg and differ only in the member function that
    // runOperation is given.
    SetActionHandler(QStringLiteral("aInsert"), [this] { runOperation(&TOperationsDlg::Insert); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { runOperation(&TOperationsDlg::Edit); });
    SetActionHandler(QStringLiteral("aForm"), [this] { runOperation(&TOperationsDlg::View); });
    // a copy of a procedure is not made here
    SetActionHandler(QStringLiteral("aCopy"), [] { });
}

TFormZelmarUpdate::~TFormZelmarUpdate() = default;

void TFormZelmarUpdate::runOperation(void (TOperationsDlg::*step)())
{
    // The helper is set up once, at the first operation, and not in the constructor. The dataset,
    // the tree node and the transaction setting are taken at that moment and are not refreshed for
    // later operations.
    if (!m_opsReady) {
        m_opsReady = true;
        m_ops->SetGrid(this);
        m_ops->Dataset = Dataset();
        // The dialog is named by its meta object, so it is reached here without an entry in the
        // form registry.
        m_ops->DialogClass = &TFormZelmarUpdateDlg::staticMetaObject;
        m_ops->TreeNode = TreeNode();
        m_ops->UseTransactions = UseTransactions();
    }
    ((*m_ops).*step)();
}

// m_kind comes from the side bar: 2 for "Входящие", 1 for "Исходящие", 0 for "Прочие".
void TFormZelmarUpdate::CreateListByFilter()
{
    // every procedure of the database, not only the user's, of the chosen kind
    SetList(TpdZelmarUpdateList::CreateFiltered(GetSession(), false, m_kind));
}

void TFormZelmarUpdate::LoadList()
{
    TFormBaseDBGrid::LoadList();
    const QStringList picks = {QStringLiteral("TypeObject.Name"), QStringLiteral("TypeProc.Name")};
    // After the base class has loaded the list, the dotted fields of the grid are declared to the
    // dataset. All four are in the first list; the second repeats only the two pick fields, as the
    // names of the next procedure are not picked from a list.
    Dataset()->ExtendDefaultFields(GetPDClass(),
        picks + QStringList {QStringLiteral("NextProc.NameRus"), QStringLiteral("NextProc.Name")}, picks);
}

void TFormZelmarUpdate::FormShow()
{
    TbrxDBGrid *grid = DBGrid();
    // A blank object that is only asked for the names of its pick fields, so the lists can be
    // filled even when the scheduler has no rows.
    TpdZelmarUpdate probe;
    const struct
    {
        const char *field;
        QStringList items;
    } picks[] = {
        {"Name", updateRoutineNames()},
        {"TypeObject.Name", updatePickNames(probe.TypeObject())},
        {"TypeProc.Name", updatePickNames(probe.TypeProc())},
    };
    for (const auto &pick : picks) {
        const int column = grid->columnByField(QLatin1String(pick.field));
        // A column that the grid does not have is passed over.
        if (column < 0)
            continue;
        GridColumn c = grid->column(column);
        c.editor.items = pick.items;
        grid->setColumn(column, c);
    }
    // the description band is the administrators' only
    if (!IsAdministrator()) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->column(c).fieldName == QLatin1String("Info")) {
                // Hiding alone would not be enough: with customizable off, the user cannot bring
                // the column back through the column settings.
                grid->setColumnVisible(c, false);
                GridColumn column = grid->column(c);
                column.customizable = false;
                grid->setColumn(c, column);
            }
        }
    }
    // The base class comes last, when the pick lists and the column restrictions are already in
    // place.
    TFormBaseDBGrid::FormShow();
}

void TFormZelmarUpdate::closeEvent(QCloseEvent *event)
{
    // The base class decides first whether the window may close. If it refuses, the event is not
    // accepted, the window stays open and the timers are left as they are.
    TFormBaseDBGrid::closeEvent(event);
    if (!event->isAccepted())
        return;
    // the main window's scheduler runs again with the edited procedures
    RunGuarded([] {
        auto *main = qobject_cast<TMainForm *>(WindowHostMainWindow());
        TDMSession *second = SecondSession();
        // The second session is preferred when it is connected; otherwise the procedures get the
        // main session.
        TDMSession *session = second && second->Connected() ? second : MainSession();
        // Nothing is started without a main window, a live connection and a logged-in user, as can
        // be the case while the program shuts down.
        if (main && session && session->Connected() && LoggedUser())
            main->Timers()->StartTimerProcs(session);
    });
}

void TFormZelmarUpdate::dxSideBar1ItemClick(int row)
{
    QListWidgetItem *item = m_sideBar->item(row);
    // QListWidget::item answers null for a row outside the list, such as -1.
    if (!item)
        return;
    // The kind must be set before RefreshExecute, because CreateListByFilter reads it to build the
    // new list.
    m_kind = item->data(Qt::UserRole).toInt();
    m_message->setText(item->text());
    RefreshExecute(true);
}

void TFormZelmarUpdate::aExecuteScriptExecute()
{
    if (RowCount() == 0 || !Dataset()->GetCurrentObject())
        return;
    // each procedure that ran stays done when a later one fails
    ForEachSelected(QVariant(), false, false, [](TPDObject *object, const QVariant &) {
        if (auto *row = qobject_cast<TpdZelmarUpdate *>(object))
            row->Execute();
    });
    // Reached only when no procedure threw. The text stays until a side bar entry is clicked,
    // which puts its caption back.
    m_message->setText(QStringLiteral("Выполнено"));
    RefreshExecute(true);
}

// The "..." button of the "User" column. It stores the chosen name in the row through the same
// helper as the "UserMessage" button and the two buttons of the dialog.
void TFormZelmarUpdate::DBGridUserButtonClick()
{
    updateChooseNameIntoRow(Dataset(), QStringLiteral("User"));
}

void TFormZelmarUpdate::DBGridUserMessageButtonClick()
{
    updateChooseNameIntoRow(Dataset(), QStringLiteral("UserMessage"));
}

// In the grid "Path" is chosen as a folder and stored with one closing "/"; the button in the
// dialog chooses a file for the same field and stores its name unchanged.
void TFormZelmarUpdate::DBGridPathButtonClick()
{
    updateChoosePathIntoRow(Dataset(), this, ZelmarUpdateFolderChooser(), true);
}

void TFormZelmarUpdate::DBGridNextProcButtonClick()
{
    // Stores the id of the chosen row; the visible name columns read through NextProc.
    ChooseFlowBookIntoField(Dataset(), UpdateSchedulerBook, QStringLiteral("NextProcId"));
}

void TFormZelmarUpdate::DBGridDblClick()
{
    // the row opens in the dialog; a list in view mode keeps the base behaviour
    if (ListReadOnly() || !MdiSubWindow()) {
        TFormBaseDBGrid::DBGridDblClick();
        return;
    }
    // With no rows there is nothing to edit, so a double click on an empty grid does nothing.
    if (RowCount() > 0)
        runOperation(&TOperationsDlg::Edit);
}

// --- the dialog ----------------------------------------------------------------------------

TFormZelmarUpdateDlg::TFormZelmarUpdateDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Планировщик"));
    // Nearly all the editors are bound to fields of this head dataset, which carries values both
    // ways. The mail address is the exception and is filled by showMailAddress.
    TPDListDataset *head = DatasetHead();
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(ClientArea());
    pages->setObjectName(QStringLiteral("pcMain"));
    outer->addWidget(pages);

    auto *settings = new QWidget(pages);
    settings->setObjectName(QStringLiteral("tsSettings"));
    auto *settingsLayout = new QGridLayout(settings);
    pages->addTab(settings, QStringLiteral("Настройка"));

    // "Процедура"
    gbProc = new QGroupBox(QStringLiteral("Процедура"), settings);
    gbProc->setObjectName(QStringLiteral("gbProc"));
    auto *proc = new QGridLayout(gbProc);
    edUser = BindHeadEdit(head, new TbrxDBButtonEdit, "edUser", QStringLiteral("User"));
    // Custom buttons report through a callback instead of a signal; the guard is the same as for
    // the connected buttons.
    edUser->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edUserButtonClick(); }); };
    edName = BindHeadEdit(head, new TbrxDBPickEdit, "edName", QStringLiteral("Name"));
    edNameRus = BindHeadEdit(head, new TbrxDBEdit, "edNameRus", QStringLiteral("NameRus"));
    edVersion = BindHeadEdit(head, new TbrxDBEdit, "edVersion", QStringLiteral("Version"));
    // Read-only, since LoadDetails replaces this value, like the description, with what
    // RefreshInfo finds.
    edVersion->SetReadOnly(true);
    edInfo = BindHeadEdit(head, new TbrxDBEdit, "edInfo", QStringLiteral("Info"));
    edInfo->SetReadOnly(true);
    const struct
    {
        const char *caption;
        QWidget *edit;
    } procRows[] = {{"Назначить пользователю(группе)", edUser}, {"Тип", edName}, {"Название", edNameRus},
        {"Версия", edVersion}, {"Описание", edInfo}};
    int row = 0;
    for (const auto &r : procRows) {
        // long captions wrap in the narrow dialog
        AddCaption(proc, QString::fromUtf8(r.caption), row, 0, r.edit)->setWordWrap(true);
        // The row advances only here, after the caption has used the same number, so a caption and
        // its editor always share a line.
        proc->addWidget(r.edit, row++, 1);
    }
    settingsLayout->addWidget(gbProc, 0, 0);

    // "Результаты запуска"
    gbResult = new QGroupBox(QStringLiteral("Результаты запуска"), settings);
    gbResult->setObjectName(QStringLiteral("gbResult"));
    auto *result = new QGridLayout(gbResult);
    edUserMessage = BindHeadEdit(head, new TbrxDBButtonEdit, "edUserMessage", QStringLiteral("UserMessage"));
    edUserMessage->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edUserMessageButtonClick(); }); };
    edNextProc = BindHeadEdit(head, new TbrxDBEdit, "edNextProc", QStringLiteral("NextProc.NameRus"));
    // Shows the name of the linked procedure; here it can only be read, while the choice is made
    // in the grid of the list.
    edNextProc->SetReadOnly(true);
    edDateDone = BindHeadEdit(head, new TbrxDBEdit, "edDateDone", QStringLiteral("DateDone"));
    edDateDone->SetReadOnly(true);
    edUpdateVersion = BindHeadEdit(head, new TbrxDBEdit, "edUpdateVersion", QStringLiteral("UpdateVersion"));
    edUpdateVersion->SetReadOnly(true);
    const struct
    {
        const char *caption;
        QWidget *edit;
    } resultRows[] = {{"Уведомить о выполнении", edUserMessage}, {"Запустить следующую процедуру", edNextProc},
        {"Время последнего выполнения", edDateDone}, {"Версия", edUpdateVersion}};
    // Each group box has its own grid layout, so the count starts again at 0.
    row = 0;
    for (const auto &r : resultRows) {
        // long captions wrap in the narrow dialog
        AddCaption(result, QString::fromUtf8(r.caption), row, 0, r.edit)->setWordWrap(true);
        result->addWidget(r.edit, row++, 1);
    }
    settingsLayout->addWidget(gbResult, 1, 0);

    // "Параметры запуска", beside the two others
    gbStart = new QGroupBox(QStringLiteral("Параметры запуска"), settings);
    gbStart->setObjectName(QStringLiteral("gbStart"));
    auto *start = new QGridLayout(gbStart);
    edTypeObject = BindHeadEdit(head, new TbrxDBPickEdit, "edTypeObject", QStringLiteral("TypeObject.Name"));
    edMinutes = BindHeadEdit(head, new TbrxDBEdit, "edMinutes", QStringLiteral("Minutes"));
    edDateRun = BindHeadEdit(head, new TbrxDBDateEdit, "edDateRun", QStringLiteral("DateRun"));
    edTimeRun = BindHeadEdit(head, new TbrxDBTimeEdit, "edTimeRun", QStringLiteral("TimeRun"));
    // Hours and minutes only; seconds are not shown.
    edTimeRun->setDisplayFormat(QStringLiteral("HH:mm"));
    edPath = BindHeadEdit(head, new TbrxDBButtonEdit, "edPath", QStringLiteral("Path"));
    edPath->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edPathButtonClick(); }); };
    edURL = BindHeadEdit(head, new TbrxDBEdit, "edURL", QStringLiteral("URL"));
    edParams = BindHeadEdit(head, new TbrxDBEdit, "edParams", QStringLiteral("Params"));
    edSortIndex = BindHeadEdit(head, new TbrxDBEdit, "edSortIndex", QStringLiteral("SortIndex"));
    edTypeProc = BindHeadEdit(head, new TbrxDBPickEdit, "edTypeProc", QStringLiteral("TypeProc.Name"));
    chInMainForm = BindHeadEdit(head, new TbrxDBCheckEdit, "chInMainForm", QStringLiteral("InMainForm"));
    chInMainForm->setText(QStringLiteral("Добавить в меню  гл. формы"));
    const struct
    {
        const char *caption;
        QWidget *edit;
    } startRows[] = {{"Тип", edTypeObject}, {"Период (мин)", edMinutes}, {"Дата", edDateRun}, {"Время", edTimeRun},
        {"Адрес", edPath}, {"URL", edURL}, {"Параметры командной строки", edParams}, {"Вес", edSortIndex},
        {"Тип", edTypeProc}};
    row = 0;
    for (const auto &r : startRows) {
        // long captions wrap in the narrow dialog
        AddCaption(start, QString::fromUtf8(r.caption), row, 0, r.edit)->setWordWrap(true);
        start->addWidget(r.edit, row++, 1);
    }
    // After the nine lines above, row is 9, the first free one. The check box carries its own text
    // and therefore needs no caption in column 0.
    start->addWidget(chInMainForm, row, 1);
    // Spans both rows of the second column. When FormShow hides this group, the two groups on the
    // left remain as a single column; the empty row 2 takes up the spare height.
    settingsLayout->addWidget(gbStart, 0, 1, 2, 1);
    settingsLayout->setRowStretch(2, 1);

    // "Прочее": the mailing setting and the test mail
    auto *other = new QWidget(pages);
    other->setObjectName(QStringLiteral("tsOther"));
    auto *otherLayout = new QVBoxLayout(other);
    pages->addTab(other, QStringLiteral("Прочее"));
    gbMail = new QGroupBox(QStringLiteral("Почта"), other);
    gbMail->setObjectName(QStringLiteral("gbMail"));
    auto *mail = new QGridLayout(gbMail);
    auto *mailCaption = new QLabel(QStringLiteral("Отправить письмо"), gbMail);
    // Not bound to the dataset: the row holds only FlowMailExpId, while the address belongs to the
    // mailing record with that id. Whoever changes the id must call showMailAddress.
    edFlowMailExpAddress = new TbrxDBButtonEdit(gbMail);
    edFlowMailExpAddress->setObjectName(QStringLiteral("edFlowMailExpAddress"));
    edFlowMailExpAddress->OnButtonClick
        = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edFlowMailExpAddressClick(); }); };
    // The text is a display of the looked-up address, so typing is blocked and only the button
    // changes the setting.
    edFlowMailExpAddress->lineEdit()->setReadOnly(true);
    chOnlyError = BindHeadEdit(head, new TbrxDBCheckEdit, "chOnlyError", QStringLiteral("OnlyError"));
    chOnlyError->setText(QStringLiteral("Отправлять только в случае ошибок"));
    btSendTestMail = new QPushButton(QStringLiteral("Отправить"), gbMail);
    btSendTestMail->setObjectName(QStringLiteral("btSendTestMail"));
    btSendTestMail->setToolTip(QStringLiteral("Отправить тестовое письмо"));
    mail->addWidget(mailCaption, 0, 0);
    mail->addWidget(edFlowMailExpAddress, 0, 1);
    mail->addWidget(chOnlyError, 1, 1);
    mail->addWidget(btSendTestMail, 2, 1, Qt::AlignLeft);
    otherLayout->addWidget(gbMail);
    otherLayout->addStretch(1);

    connect(btSendTestMail, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSendTestMailClick(); }); });
    // clicked comes only from the user's action, not when loading a row sets the check mark. With
    // toggled instead, merely opening the dialog could mark the object as modified.
    connect(chInMainForm, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chInMainFormClick(); }); });
    // activated likewise fires only for a choice by the user. It also fires when the same entry is
    // picked again, which choosePick filters out.
    connect(edTypeObject, &QComboBox::activated, this,
        [this](int index) { RunGuarded([this, index] { choosePick(edTypeObject, index); }); });
    connect(edTypeProc, &QComboBox::activated, this,
        [this](int index) { RunGuarded([this, index] { choosePick(edTypeProc, index); }); });
}

void TFormZelmarUpdateDlg::LoadDetails()
{
    TpdZelmarUpdate probe;
    // The lists are filled before the base class loads the row, so the combo boxes already have
    // their entries when the values arrive.
    edTypeObject->SetItems(updatePickNames(probe.TypeObject()));
    QStringList names = updateRoutineNames();
    // Sorting is possible here because this editor is bound by its text. The two pick lists must
    // keep their order, as choosePick works with positions.
    names.sort();
    edName->SetItems(names);
    edTypeProc->SetItems(updatePickNames(probe.TypeProc()));
    TFormBaseDB::LoadDetails();
    // the version and the description come from the registration, not from the row
    if (auto *row = qobject_cast<TpdZelmarUpdate *>(DatasetHead()->GetCurrentObject())) {
        row->RefreshInfo();
        // RefreshInfo changes the object directly; this tells the dataset, so that the bound
        // editors show the new values.
        DatasetHead()->RowChanged(DatasetHead()->CurrentRow());
    }
    showMailAddress();
}

void TFormZelmarUpdateDlg::FormShow()
{
    TFormBaseDB::FormShow();
    const bool admin = AdministersBook(this);
    gbStart->setVisible(admin);
    // 725 leaves room for both columns. Without the right-hand group only the left one is shown,
    // for which 360 is enough.
    setFixedWidth(admin ? 725 : 360);
}

bool TFormZelmarUpdateDlg::ApplyChanges()
{
    // When the base class refuses the changes nothing is stored, and the caller gets false.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}

void TFormZelmarUpdateDlg::choosePick(TbrxDBPickEdit *edit, int index)
{
    auto *row = qobject_cast<TpdZelmarUpdate *>(DatasetHead()->GetCurrentObject());
    // Beyond a missing row and a read-only dialog this also turns away index -1, which a combo box
    // uses for no selection.
    if (!row || index < 0 || IsReadOnly())
        return;
    // Only two editors are connected to this method, so any editor other than edTypeObject stands
    // for the TypeProc pick. A third pick editor would need its own branch.
    TPickObject *pick = edit == edTypeObject ? row->TypeObject() : row->TypeProc();
    // Picking entry 2 while the value is already 2 ends here, so the row is neither put into edit
    // state nor marked as modified.
    if (pick->ValueIndex() == index)
        return;
    if (DatasetHead()->State() == TPDListDataset::dsBrowse)
        DatasetHead()->Edit();
    // The value is set on the pick object and not through the dataset, so the object has to be
    // marked as modified and the dataset told about the change in the next two steps.
    pick->SetValueIndex(index);
    row->SetModified(true);
    DatasetHead()->RowChanged(DatasetHead()->CurrentRow());
}

void TFormZelmarUpdateDlg::edUserButtonClick()
{
    updateChooseNameIntoRow(DatasetHead(), QStringLiteral("User"));
}

void TFormZelmarUpdateDlg::edUserMessageButtonClick()
{
    updateChooseNameIntoRow(DatasetHead(), QStringLiteral("UserMessage"));
}

void TFormZelmarUpdateDlg::edPathButtonClick()
{
    if (!IsReadOnly())
        updateChoosePathIntoRow(DatasetHead(), this, ZelmarUpdateFileChooser(), false);
}

void TFormZelmarUpdateDlg::edFlowMailExpAddressClick()
{
    if (IsReadOnly())
        return;
    // The address is looked up again only when a mailing was really chosen; after a cancel the
    // shown text still fits the row.
    if (ChooseFlowBookIntoField(DatasetHead(), UpdateMailBook, QStringLiteral("FlowMailExpId")))
        showMailAddress();
}

void TFormZelmarUpdateDlg::chInMainFormClick()
{
    // the setter of InMainForm leaves the object unmarked
    if (TPDObject *row = DatasetHead()->GetCurrentObject())
        row->SetModified(true);
}

void TFormZelmarUpdateDlg::showMailAddress()
{
    // The current object is asked for only while the dataset is active; otherwise row is null and
    // the address is cleared.
    auto *row = qobject_cast<TpdZelmarUpdate *>(DatasetHead()->Active() ? DatasetHead()->GetCurrentObject() : nullptr);
    QString address;
    if (row && !row->FlowMailExpId().isNull()) {
        // A temporary object loads the mailing record by its id just to read the address. Without
        // an id the text stays empty, which also removes the address of an earlier choice.
        TpdFlowMailExport mail(GetSession());
        mail.Load(row->FlowMailExpId());
        address = mail.Address();
    }
    edFlowMailExpAddress->setText(address);
}

void TFormZelmarUpdateDlg::btSendTestMailClick()
{
    // Brings values still being typed into the row first, so that the mail carries the current
    // name.
    commitPendingEdits();
    auto *row = qobject_cast<TpdZelmarUpdate *>(DatasetHead()->GetCurrentObject());
    // Without a mailing setting there is no address to send to, and the button does nothing.
    if (!row || row->FlowMailExpId().isNull())
        return;
    TDMSession *second = SecondSession();
    // Sends over the second session when it is connected, else over the session of the dialog.
    TpdFlowMailExport mail(second && second->Connected() ? second : GetSession());
    mail.Load(row->FlowMailExpId());
    // Three lines separated by CR LF: the heading, the Russian name of the procedure and the time.
    // Without an AM/PM mark in the format, hh counts to 23, so seven minutes past two in the
    // afternoon starts with 14:07.
    const QString text = QStringLiteral("Тестовое письмо\r\n") + row->NameRus() + QStringLiteral("\r\n")
        + QStringLiteral("Время: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // a failure is reported by the mailing itself
    if (mail.SendMail(text, QString(), true))
        ShowInfo(QStringLiteral("Успешно отправлено"));
}

void RegisterZelmarUpdateForms()
{
    // Safe to call twice, since the class is registered only when the lookup finds nothing. The
    // dialog class needs no entry, because runOperation passes its meta object directly.
    if (!LookupFormClass(QStringLiteral("TFormZelmarUpdate")))
        RegisterFormClass(&TFormZelmarUpdate::staticMetaObject, QStringLiteral("Планировщик"));
}
