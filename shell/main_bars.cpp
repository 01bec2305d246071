// The main window's bars, the work date and period, the filter bar and the commands on the
// active window.
#include "main_bars.h"

#include "main_form.h"
#include "shell_language.h"
#include "task_tree.h"
#include "work_date.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_progress.h>
#include <forms/grid/data_grid.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_staff.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// The toolbars in design order: object name, caption, shown at design.
struct TBarDesign
{
    // Becomes the toolbar's object name, by which Qt matches bars in a saved window state.
    // Changing it detaches that bar from the layouts already stored. The toggle's name is built
    // from it too.
    const char *name;
    // Serves as the lookup key of Bar and BarToggle and as the end of the user's BAR_ setting, so
    // it is more than display text. Changing it means changing the literals that use it.
    const char *caption;
};
// The order sets the order in which the bars are created and in which their entries appear in the
// menu.
const TBarDesign MainBarDesigns[] = {
    {"BarManagerBar3", "Дерево задач"},
    {"BarManagerBar4", "База"},
    {"BarManagerBar6", "Таблица"},
    {"BarManagerBar8", "Управление окнами"},
    {"BarManagerBar9", "Фильтр"},
    {"BarManagerBar10", "Операции со списками"},
};
// The bars whose visibility comes back from the user's settings at login.
const char *const MainRestoredBars[] = {"Дерево задач", "База", "Фильтр"};

// Each caption also identifies its command in runGridCommand. The first word matters as well:
// captions starting with "Сортировка" stay off the bar, and those starting with "Панель" become
// checkable.
const char *const BarGridCommands[] = {"Сортировка по возрастанию", "Сортировка по убыванию",
    "Группировать по этой колонке", "Скрыть колонку", "Настройка колонок", "Выравнивание по левому краю",
    "Выравнивание по центру", "Выравнивание по правому краю", "Автоподбор ширины (все колонки)",
    "Развернуть таблицу", "Свернуть таблицу", "Панель группировки", "Панель итогов", "Панель итогов по группам"};

// The list commands and the list form's action each runs.
struct TListCommand
{
    const char *caption;
    // Passed to the list form's Action lookup when the command runs, so it has to match the name
    // used there.
    const char *action;
};
// UpdateCommands pairs entry i of this table with entry i of m_listCommands, so the actions must
// be created in this order.
const TListCommand BarListCommands[] = {{"Редактировать", "aEdit"}, {"Добавить", "aInsert"}, {"Копировать", "aCopy"},
    {"Обновить", "aRefresh"}, {"Удалить", "aDelete"}, {"Фильтр", "aFilter"}, {"Поиск", "aSearch"},
    {"Печать", "aPrint"}, {"Просмотр", "aForm"}, {"Сортировка", "aSort"}};

// The month box puts a blank before these names, so its index equals the month number: 0 is no
// month, 3 is "март".
const char *const FilterMonthNames[] = {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август",
    "сентябрь", "октябрь", "ноябрь", "декабрь"};

// The box accepts any text; whether it is a date is decided when boxDate reads it.
QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask(QString());
    edit->setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    edit->setFixedWidth(90);
    return edit;
}

QDate boxDate(QLineEdit *edit)
{
    return WorkDateFromText(edit->text());
}

// A stored date as a box date: a bound of 0 or less is no date.
QString storedDateText(TDateTime value)
{
    return value.value > 0 ? WorkDateText(value.toDate()) : QString();
}

TDateTime boxValue(QLineEdit *edit)
{
    const QDate date = boxDate(edit);
    // Empty or unreadable text becomes 0, which storedDateText shows as an empty box, so "no date"
    // survives storing and reading back.
    return date.isValid() ? TDateTime::fromDate(date) : TDateTime(0);
}

QString barKey(const QString &user)
{
    // Keeps one window layout per user: user U has the key Bar/U/State.
    return QStringLiteral("Bar/") + user + QStringLiteral("/State");
}

} // namespace

TMainBars::TMainBars(TMainForm *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("MainBars"));
    // Comes first, because the later steps fetch their toolbars with Bar(), which finds nothing
    // until the bars exist.
    buildBars();
    buildStatus();
    buildFilterBar();
    buildGridCommands();
    buildListCommands();
    buildWindowCommands();
    // Taken once everything is built and before a user's layout is applied. RestoreBars falls back
    // to it.
    m_designState = m_form->saveState();
}

TMainBars::~TMainBars()
{
    // the session outlives the window: its progress goes nowhere from now on
    if (m_progressSession)
        m_progressSession->OnProgress = nullptr;
}

void TMainBars::InstallSessionProgress(TDMSession *session)
{
    // The handler holds a pointer to this object, so a session being replaced must lose it. With a
    // null session the old one is still released and nothing new is installed.
    if (m_progressSession && m_progressSession != session)
        m_progressSession->OnProgress = nullptr;
    m_progressSession = session;
    if (!session)
        return;
    // the session's percent is the bar's position, its position the count of processed items
    session->OnProgress = [this](QObject *, const QString &text, bool &cancel, int percent, int position) {
        // The flag is raised here but not lowered, so a cancel requested elsewhere is kept.
        if (TFormProgress *window = ProgressWindow(); window && window->Cancelled())
            cancel = true;
        // Percent is limited to 0..100 and scaled to the bar's range: 50 gives 50 * 65535 / 100 =
        // 32767, and 150 counts as 100, giving 65535.
        ShowProgress(text, int(qint64(qBound(0, percent, 100)) * 65535 / 100), position);
    };
}

void TMainBars::buildBars()
{
    // "Настройки" follows "Файл"; the start-up adds "Язык" to it and presses the default-layout
    // toggle when asked, so both find the menu and the toggle by their names.
    auto *settings = new QMenu(QStringLiteral("Настройки"), m_form->menuBar());
    settings->setObjectName(QStringLiteral("mnSettings"));
    const QList<QAction *> top = m_form->menuBar()->actions();
    // Inserts before the present second menu. With one menu or none, the null pointer makes
    // insertMenu append instead.
    m_form->menuBar()->insertMenu(top.size() > 1 ? top.at(1) : nullptr, settings);
    // "Для документов" comes first in it
    if (QMenu *documents = m_form->DocumentsMenu()) {
        // The menu is taken off the menu bar first, otherwise it would be shown in both places.
        m_form->menuBar()->removeAction(documents->menuAction());
        settings->addMenu(documents);
    }
    m_toolbarsMenu = settings->addMenu(QStringLiteral("Панель инструментов"));
    m_toolbarsMenu->setObjectName(QStringLiteral("ToolbarsMenu"));
    m_loadDefault = settings->addAction(QStringLiteral("Загружать по умолчанию"));
    m_loadDefault->setObjectName(QStringLiteral("actDefaultLayout"));
    m_loadDefault->setCheckable(true);
    // while it is down every window opened takes its designed layout, not the stored one
    connect(m_loadDefault, &QAction::toggled, this, [](bool down) { IgnoreStoredSettings() = down; });
    for (const TBarDesign &design : MainBarDesigns) {
        const QString caption = QString::fromUtf8(design.caption);
        // The table bar belongs to the form and is reused; the others are created here. If the
        // form has none, it is created as well.
        QToolBar *bar = caption == QStringLiteral("Таблица") ? m_form->TableBar() : nullptr;
        if (!bar) {
            bar = new QToolBar(caption, m_form);
            m_form->addToolBar(Qt::TopToolBarArea, bar);
        }
        bar->setObjectName(QString::fromLatin1(design.name));
        // Bars start hidden, and this is the state saved as the design. RestoreBars decides later
        // which ones to show.
        bar->hide();
        // the bars are changed only through "Панель инструментов"
        bar->toggleViewAction()->setVisible(false);
        m_bars << bar;
        auto *toggle = new QAction(caption, this);
        // BarToggle recognises the toggles by this prefix among the other actions owned by this
        // object.
        toggle->setObjectName(QStringLiteral("tgl") + QString::fromLatin1(design.name));
        toggle->setCheckable(true);
        // The triggered signal comes from a user's action and not from setChecked, so the
        // setChecked inside SetBarShown does not call back here.
        connect(toggle, &QAction::triggered, this,
            [this, caption](bool pressed) { RunGuarded([&] { SetBarShown(caption, pressed); }); });
        // Qt also reports a change when the whole window is hidden or shown. Testing isHidden
        // instead of the signal's value keeps the check mark tied to the bar's own state.
        connect(bar, &QToolBar::visibilityChanged, toggle, [toggle, bar] { toggle->setChecked(!bar->isHidden()); });
        // "Операции со списками" has no entry in the menu
        if (caption != QStringLiteral("Операции со списками"))
            m_toolbarsMenu->addAction(toggle);
        else
            m_form->addAction(toggle);
    }
    // The tree action and the user action are optional. The bars themselves were all made in the
    // loop above, so Bar() finds them.
    if (QAction *tree = m_form->TreeAction(QStringLiteral("Скрыть / показать каталог")))
        Bar(QStringLiteral("Дерево задач"))->addAction(tree);
    if (QAction *user = m_form->findChild<QAction *>(QStringLiteral("actConnect")))
        Bar(QStringLiteral("База"))->addAction(user);
}

QToolBar *TMainBars::Bar(const QString &caption) const
{
    for (QToolBar *bar : m_bars) {
        // Compares the design caption and not the title on screen, so callers pass the captions of
        // MainBarDesigns. An unknown caption gives null.
        if (DesignCaption(bar, bar->windowTitle()) == caption)
            return bar;
    }
    return nullptr;
}

QAction *TMainBars::BarToggle(const QString &caption) const
{
    for (QAction *action : findChildren<QAction *>()) {
        // This object also owns the grid and list actions, some of them checkable, so the name
        // prefix is needed besides the checkable test.
        if (action->isCheckable() && action->objectName().startsWith(QLatin1String("tgl"))
            && DesignCaption(action, action->text()) == caption)
            return action;
    }
    return nullptr;
}

void TMainBars::SetBarShown(const QString &caption, bool shown)
{
    if (QToolBar *bar = Bar(caption))
        bar->setVisible(shown);
    // Needed when the change comes from code; after a click the toggle already has this state.
    if (QAction *toggle = BarToggle(caption))
        toggle->setChecked(shown);
    // Without a session and a logged user the bar still changes, but the choice is not stored.
    // Otherwise it is kept as 1 or 0 under BAR_ plus the caption and committed at once.
    if (MainSession() && LoggedUser()) {
        SetUserConstStr(QStringLiteral("BAR_") + caption, shown ? QStringLiteral("1") : QStringLiteral("0"));
        MainSession()->Commit();
    }
}

void TMainBars::SaveUserLayout(const QString &user)
{
    // Saves the positions of all toolbars and docks in one block. RestoreBars reads it back under
    // the same key.
    m_form->SetStoredValue(barKey(user), m_form->saveState());
}

void TMainBars::RestoreBars(const QString &user)
{
    const QByteArray state = m_form->StoredValue(barKey(user)).toByteArray();
    // The design layout is used both when nothing is stored and when Qt rejects the stored block.
    if (state.isEmpty() || !m_form->restoreState(state))
        m_form->restoreState(m_designState);
    // Runs after the layout is restored, because these settings overrule the visibility contained
    // in it.
    if (MainSession() && LoggedUser()) {
        for (const char *caption : MainRestoredBars) {
            const QString name = QString::fromUtf8(caption);
            // Anything other than 1 hides the bar, so a user who has not chosen yet starts without
            // these three.
            const bool shown = GetUserConstStr(QStringLiteral("BAR_") + name) == QStringLiteral("1");
            // Neither lookup is checked for null, so every caption in MainRestoredBars must also
            // stand in MainBarDesigns.
            Bar(name)->setVisible(shown);
            BarToggle(name)->setChecked(shown);
        }
    }
    // The grid bar keeps its row whatever window is active, so that the task tree below it does
    // not move as windows of other kinds come to the front; its commands are enabled only for a
    // list window (UpdateCommands). A user who hid it through its toggle finds it hidden.
    const QString table = QStringLiteral("Таблица");
    // The default is the reverse of the three bars above: the table bar is shown unless the
    // setting is exactly 0, and also when there is no session or user.
    const bool tableShown = !(MainSession() && LoggedUser()) || GetUserConstStr(QStringLiteral("BAR_") + table) != QStringLiteral("0");
    Bar(table)->setVisible(tableShown);
    BarToggle(table)->setChecked(tableShown);
}

namespace {

// The status bar's items in rows: each at its own width, in order, the next row begun where an
// item would pass the right edge; the last one fills the rest of its row. The rows share the
// height of the tallest item, so the bar grows by whole rows when its window is narrow.
class TStatusFlowLayout : public QLayout
{
public:
    explicit TStatusFlowLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(6);
    }
    ~TStatusFlowLayout() override
    {
        // A layout owns its items, so they are deleted here. takeAt returns null for an empty
        // list, which ends the loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items << item; }
    int count() const override { return int(m_items.size()); }
    // An index out of range gives null, as Qt expects from a layout when it walks the items.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    // Tells Qt to ask for the height at a given width. The widget's size policy in buildStatus has
    // to allow it too.
    bool hasHeightForWidth() const override { return true; }
    // A trial run of the same routine that places the items, so the height promised and the height
    // used agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // one row
    QSize sizeHint() const override
    {
        int width = 0;
        // Adds a gap before each item but the first. Widths of 100, 50 and 30 with a spacing of 6
        // give 192.
        for (QLayoutItem *item : shown())
            width += (width ? spacing() : 0) + item->sizeHint().width();
        return QSize(width, rowHeight());
    }
    // the widest item, whole
    QSize minimumSize() const override
    {
        int width = 0;
        for (QLayoutItem *item : shown())
            width = std::max(width, item->minimumSize().width());
        return QSize(width, rowHeight());
    }

private:
    QList<QLayoutItem *> shown() const
    {
        QList<QLayoutItem *> items;
        for (QLayoutItem *item : m_items) {
            // Hidden widgets count as empty, so they take neither room nor a gap.
            if (!item->isEmpty())
                items << item;
        }
        return items;
    }
    int rowHeight() const
    {
        int height = 0;
        for (QLayoutItem *item : shown())
            height = std::max(height, item->sizeHint().height());
        return height;
    }
    // Walks the items once and returns the height used, moving them only if apply is set. Three
    // items 100 wide and 20 high in a width of 250 with spacing 6: the first two end at 100 and
    // 206, the third would end at 312, so it starts a new row at y 26. The result is 46. With no
    // visible items it is 0.
    int arrange(const QRect &rect, bool apply) const
    {
        const QList<QLayoutItem *> items = shown();
        const int row = rowHeight();
        const int right = rect.x() + rect.width();
        int x = rect.x();
        int y = rect.y();
        for (int i = 0; i < items.size(); ++i) {
            QLayoutItem *item = items.at(i);
            const QSize hint = item->sizeHint();
            // No item is wider than the rectangle, even if its minimum is, so one item can't pass
            // the right edge.
            int width = std::min(std::max(hint.width(), item->minimumSize().width()), rect.width());
            // The first test keeps an item at the start of a row from wrapping again, which would
            // leave an empty row behind it.
            if (x > rect.x() && x + width > right) {
                x = rect.x();
                y += row + spacing();
            }
            // Done after the wrap test, so the last item stretches over what is left of the row it
            // finally stands in.
            if (i == items.size() - 1)
                width = std::max(width, right - x);
            if (apply) {
                const int height = std::min(hint.height(), row);
                // Centres a lower item in its row: height 18 in a row of 24 moves it down by 3.
                item->setGeometry(QRect(x, y + (row - height) / 2, width, height));
            }
            x += width + spacing();
        }
        return y + row - rect.y();
    }

    QList<QLayoutItem *> m_items;
};

// A caption with its box, kept together on one row.
QWidget *captionedBox(QWidget *parent, const QString &caption, QWidget *box)
{
    auto *pair = new QWidget(parent);
    auto *layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(caption, pair));
    // The layout makes the pair the parent of the box, so hiding or moving the pair takes the box
    // along.
    layout->addWidget(box);
    return pair;
}

} // namespace

void TMainBars::AddStatusItem(QWidget *item)
{
    // Some items, such as the fiscal button, come from the form, so they are moved under the
    // container before its layout takes them.
    item->setParent(m_statusItems);
    m_statusItems->layout()->addWidget(item);
}

void TMainBars::fitStatusHeight()
{
    auto *status = qobject_cast<QStatusBar *>(m_statusItems->parentWidget());
    if (!status)
        return;
    const int height = status->heightForWidth(status->width());
    // Setting the height causes another resize and brings the event filter back here. The
    // comparison ends that circle once the height fits.
    if (height > 0 && height != status->minimumHeight())
        status->setMinimumHeight(height);
}

bool TMainBars::eventFilter(QObject *watched, QEvent *event)
{
    // only the bar's own resize and its items' relayout (the window may be going away)
    if (m_statusItems && ((event->type() == QEvent::Resize && watched == m_statusItems->parentWidget())
        || (event->type() == QEvent::LayoutRequest && watched == m_statusItems)))
        fitStatusHeight();
    // The event is observed and not consumed, so the widgets still handle it.
    return QObject::eventFilter(watched, event);
}

void TMainBars::buildStatus()
{
    // One permanent item of the status bar holds them all (the status message would cover
    // ordinary ones while it is shown); it lays them out in rows.
    QStatusBar *status = m_form->statusBar();
    m_statusItems = new QWidget(status);
    m_statusItems->setObjectName(QStringLiteral("StatusItems"));
    // Given the widget as parent, the layout installs itself there, which is why the pointer is
    // not kept.
    new TStatusFlowLayout(m_statusItems);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag Qt would not use the layout's height for a width, and the bar would stay
    // at one row.
    policy.setHeightForWidth(true);
    m_statusItems->setSizePolicy(policy);
    status->addPermanentWidget(m_statusItems, 1);
    // the main window gives its status bar the height of one row whatever its width
    status->installEventFilter(this);
    // The second filter catches the layout request sent when an item is shown, hidden or changes
    // size while the bar's width stays the same.
    m_statusItems->installEventFilter(this);
    m_user = new QLabel(m_statusItems);
    m_user->setObjectName(QStringLiteral("StatusUser"));
    AddStatusItem(m_user);
    m_periodFrom = dateBox(m_statusItems, QStringLiteral("PeriodFrom"));
    AddStatusItem(captionedBox(m_statusItems, QStringLiteral("Период c"), m_periodFrom));
    m_periodTo = dateBox(m_statusItems, QStringLiteral("PeriodTo"));
    AddStatusItem(captionedBox(m_statusItems, QStringLiteral("по"), m_periodTo));
    m_workDate = dateBox(m_statusItems, QStringLiteral("WorkDate"));
    AddStatusItem(captionedBox(m_statusItems, QStringLiteral("Рабочая дата"), m_workDate));
    m_rates = new QToolButton(m_statusItems);
    m_rates->setObjectName(QStringLiteral("RatesButton"));
    m_rates->setAutoRaise(true);
    AddStatusItem(m_rates);
    // the fiscal button and its status item follow the rates (shown for fiscal users)
    AddStatusItem(m_form->FiscalButton());
    AddStatusItem(m_form->FiscalStatus());
    m_processed = new QLabel(m_statusItems);
    m_processed->setObjectName(QStringLiteral("ProcessedCount"));
    m_processed->setToolTip(QStringLiteral("Кол-во обработанных"));
    AddStatusItem(m_processed);
    m_progress = new QProgressBar(m_statusItems);
    m_progress->setObjectName(QStringLiteral("StatusProgress"));
    // The same scale as in InstallSessionProgress and ShowProgress; the three have to change
    // together.
    m_progress->setRange(0, 65535);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(100);
    AddStatusItem(m_progress);
    m_objects = new QLabel(m_statusItems);
    m_objects->setObjectName(QStringLiteral("ObjectsCount"));
    m_objects->setToolTip(QStringLiteral("Кол-во объектов в памяти"));
    AddStatusItem(m_objects);

    // This signal follows Enter or loss of focus and not setText, so showing a stored date does
    // not store it again.
    connect(m_workDate, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { WorkDateChanged(); }); });
    connect(m_periodFrom, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { PeriodChanged(true); }); });
    connect(m_periodTo, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { PeriodChanged(false); }); });
    // the rates and the fiscal registrar open their tree nodes for every user, whatever the
    // user's rights on the tree
    const auto openNode = [this](int number) {
        RunGuarded([this, number] {
            // The node is looked up at the click, and a number without a node opens nothing.
            if (TpdTree *node = FindTreeNodeByNum(number, QString()))
                OpenTreeForm(m_form, node);
        });
    };
    connect(m_rates, &QToolButton::clicked, this, [openNode] { openNode(6024); });
    connect(m_form->FiscalButton(), &QToolButton::clicked, this, [openNode] { openNode(12020); });
}

void TMainBars::buildFilterBar()
{
    QToolBar *bar = Bar(QStringLiteral("Фильтр"));
    bar->addWidget(new QLabel(QStringLiteral("Фильтр "), bar));
    bar->addWidget(new QLabel(QStringLiteral("Год"), bar));
    m_year = new QLineEdit(bar);
    m_year->setObjectName(QStringLiteral("FilterYear"));
    m_year->setMaxLength(4);
    m_year->setFixedWidth(50);
    bar->addWidget(m_year);
    bar->addWidget(new QLabel(QStringLiteral("Квартал"), bar));
    m_quarter = new QComboBox(bar);
    m_quarter->setObjectName(QStringLiteral("FilterQuarter"));
    // The leading blank means no quarter and makes the index equal the quarter number.
    m_quarter->addItems({QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    bar->addWidget(m_quarter);
    bar->addWidget(new QLabel(QStringLiteral("Месяц"), bar));
    m_month = new QComboBox(bar);
    m_month->setObjectName(QStringLiteral("FilterMonth"));
    m_month->addItem(QString());
    for (const char *name : FilterMonthNames)
        m_month->addItem(QString::fromUtf8(name));
    bar->addWidget(m_month);
    bar->addWidget(new QLabel(QStringLiteral("Период с"), bar));
    m_filterFrom = dateBox(bar, QStringLiteral("FilterFrom"));
    bar->addWidget(m_filterFrom);
    bar->addWidget(new QLabel(QStringLiteral("по"), bar));
    m_filterTo = dateBox(bar, QStringLiteral("FilterTo"));
    bar->addWidget(m_filterTo);
    bar->addWidget(new QLabel(QStringLiteral("Подразделение"), bar));
    m_pdr = new QComboBox(bar);
    m_pdr->setObjectName(QStringLiteral("PdrCombo"));
    m_pdr->setMinimumWidth(150);
    bar->addWidget(m_pdr);

    // Unlike the date boxes, the year reacts to each change of its text, including changes made by
    // code. That is why FilterDatesChanged sets m_muted before clearing it.
    connect(m_year, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { FilterYearChanged(); }); });
    connect(m_quarter, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { FilterQuarterChanged(); }); });
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { FilterMonthChanged(); }); });
    connect(m_filterFrom, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { FilterDatesChanged(); }); });
    connect(m_filterTo, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { FilterDatesChanged(); }); });
    // Sent for a choice made by the user, so filling the combo or selecting an item in code does
    // not reach PdrChanged.
    connect(m_pdr, &QComboBox::activated, this, [this] { RunGuarded([this] { PdrChanged(); }); });
}

void TMainBars::ShowWorkDate()
{
    if (TDMSession *session = MainSession())
        m_workDate->setText(storedDateText(GetDateWork(session)));
}

void TMainBars::ShowWorkPeriod()
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    m_periodFrom->setText(storedDateText(GetDateWPeriodBegin(session)));
    m_periodTo->setText(storedDateText(GetDateWPeriodEnd(session)));
}

void TMainBars::PrepareWorkDate()
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    // The handlers are installed before CheckWorkDate, so a change it reports is shown. The date
    // box depends on this, because ShowWorkDate is not called directly here.
    OnWorkDateChange() = [this] { ShowWorkDate(); };
    OnWorkPeriodChange() = [this] { ShowWorkPeriod(); };
    OnPdrChange() = [this] { FillPdrCombo(); };
    InstallSessionProgress(session);
    CheckWorkDate(session, QDate::currentDate());
    session->Commit();
    ShowWorkPeriod();
    // The former value is put back instead of false, so the method can run while a caller has
    // muted the handlers.
    const bool muted = m_muted;
    m_muted = true;
    // Text that can't be read as a date falls back to 0, which leaves the box empty.
    m_filterFrom->setText(storedDateText(ConstTextToDate(GetUserConstStr(QStringLiteral("BAR_FILTER_FROM")), TDateTime(0))));
    m_filterTo->setText(storedDateText(ConstTextToDate(GetUserConstStr(QStringLiteral("BAR_FILTER_TO")), TDateTime(0))));
    m_muted = muted;
    FillPdrCombo();
}

void TMainBars::ShowUser(const QString &text)
{
    m_user->setText(text);
}

void TMainBars::WorkDateChanged()
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    SetDateWork(session, boxValue(m_workDate));
    // Runs after the new date is stored, since the period is fitted to it. The commit at the end
    // covers both changes.
    KeepPeriodAroundWorkDate(session);
    ShowWorkPeriod();
    session->Commit();
}

// The argument tells which bound was edited. The other one is taken from the session and not from
// its box, so text left there unfinished is not stored along with it.
void TMainBars::PeriodChanged(bool start)
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    if (start)
        SetDateWPeriod(session, boxValue(m_periodFrom), GetDateWPeriodEnd(session));
    else
        SetDateWPeriod(session, GetDateWPeriodBegin(session), boxValue(m_periodTo));
    // The new period is committed before the work date is fitted to it; the second commit keeps
    // what that step changed.
    session->Commit();
    KeepWorkDateInPeriod(session);
    session->Commit();
    // Rewrites both boxes from the stored values, so unreadable text does not remain on screen.
    ShowWorkPeriod();
}

void TMainBars::storeFilterDates()
{
    if (!MainSession() || !LoggedUser())
        return;
    // Stores the text of the boxes as it stands; PrepareWorkDate turns it back into dates at the
    // next start.
    SetUserConstStr(QStringLiteral("BAR_FILTER_FROM"), m_filterFrom->text());
    SetUserConstStr(QStringLiteral("BAR_FILTER_TO"), m_filterTo->text());
    MainSession()->Commit();
}

// Turns year, quarter and month into a pair of dates. The two selection boxes end here as well,
// through filterBoxChanged.
void TMainBars::FilterYearChanged()
{
    if (m_muted)
        return;
    const TFilterPeriod period = FilterBarPeriod(m_year->text(), m_quarter->currentText(), m_month->currentIndex(),
        boxDate(m_filterFrom), boxDate(m_filterTo));
    // While a year is half typed there may be no valid period; the dates and their stored values
    // then stay as they were.
    if (!period.valid)
        return;
    m_muted = true;
    m_filterFrom->setText(WorkDateText(period.from));
    m_filterTo->setText(WorkDateText(period.to));
    // Can be set to plain false, because the method returns at the top when it is already muted.
    m_muted = false;
    storeFilterDates();
}

void TMainBars::filterBoxChanged(QComboBox *changed, QComboBox *other)
{
    // a quarter and a month exclude each other
    if (m_muted || changed->currentText().isEmpty())
        return;
    m_muted = true;
    // Choosing quarter 2 while "март" is selected blanks the month, and the period is then worked
    // out for the quarter alone. Muting keeps this reset from running the other box's handler.
    other->setCurrentIndex(0);
    m_muted = false;
    FilterYearChanged();
}

void TMainBars::FilterQuarterChanged()
{
    filterBoxChanged(m_quarter, m_month);
}

void TMainBars::FilterMonthChanged()
{
    filterBoxChanged(m_month, m_quarter);
}

void TMainBars::FilterDatesChanged()
{
    if (m_muted)
        return;
    // Stored before the test below, so emptying both boxes is remembered too.
    storeFilterDates();
    // With no readable date in either box, year, quarter and month are left alone. One readable
    // date is enough to clear them, since they may no longer describe the period.
    if (!boxDate(m_filterFrom).isValid() && !boxDate(m_filterTo).isValid())
        return;
    m_muted = true;
    m_year->clear();
    m_quarter->setCurrentIndex(0);
    m_month->setCurrentIndex(0);
    m_muted = false;
}

void TMainBars::FillPdrCombo()
{
    TDMSession *session = MainSession();
    if (!session)
        return;
    const bool muted = m_muted;
    m_muted = true;
    m_pdr->clear();
    // The list belongs to this method and is freed on return; the combo keeps the names and ids it
    // needs.
    std::unique_ptr<TPDList> list(TPDList::CreateAll(session, &TpdPdr::staticMetaObject));
    list->Sort(QStringLiteral("Name"), false);
    for (int i = 0; i < list->Count(); ++i) {
        // The static cast relies on the list having been created for this very class.
        auto *pdr = static_cast<TpdPdr *>(list->Item(i));
        m_pdr->addItem(pdr->Name(), QVariant::fromValue(pdr->GetID()));
        // The item must be in the combo before it can be selected. If no id matches, the first
        // item stays current, as Qt selects it on insertion.
        if (pdr->GetID().toDouble() == m_form->WorkstationPdr())
            m_pdr->setCurrentIndex(m_pdr->count() - 1);
    }
    m_muted = muted;
}

void TMainBars::PdrChanged()
{
    TDMSession *session = MainSession();
    if (m_muted || !session || m_pdr->currentIndex() < 0)
        return;
    // The department is looked up again by the name shown, and the object is freed on return.
    std::unique_ptr<TpdPdr> pdr(TpdPdr::CreateByName(session, m_pdr->currentText()));
    const double id = pdr->GetID().toDouble();
    // Choosing the present department again does not rewrite the file.
    if (id == m_form->WorkstationPdr())
        return;
    m_form->SetWorkstationPdr(id);
    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    // Fifteen digits keep a large id whole: 1234567 is written as such, while the default of six
    // digits would give 1.23457e+06.
    ini.setValue(QStringLiteral("Main/Pdr"), QString::number(id, 'g', 15));
}

void TMainBars::ShowRatesDate()
{
    const QString last = MainSession() ? GetConstStr(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT")) : QString();
    // With no session or no stored date both text and tooltip are emptied, so the hint does not
    // outlast the date.
    if (last.isEmpty()) {
        m_rates->setText(QString());
        m_rates->setToolTip(QString());
        return;
    }
    m_rates->setText(ShellMessageTexts().Rates + QStringLiteral(": ") + last);
    m_rates->setToolTip(ShellMessageTexts().RatesHint);
}

void TMainBars::buildGridCommands()
{
    QToolBar *bar = Bar(QStringLiteral("Таблица"));
    for (const char *text : BarGridCommands) {
        const QString caption = QString::fromUtf8(text);
        auto *action = new QAction(caption, this);
        action->setObjectName(QStringLiteral("grid:") + caption);
        // Stays disabled until UpdateCommands finds a grid in the active window.
        action->setEnabled(false);
        const bool toggled = caption.startsWith(QStringLiteral("Панель"));
        action->setCheckable(toggled);
        // the two sort commands work through their short-cuts only
        if (!caption.startsWith(QStringLiteral("Сортировка")))
            bar->addAction(action);
        else
            m_form->addAction(action);
        // The caption is copied into the connection, because the loop variable is gone by the time
        // of a click. The inner lambda may refer to it, as it runs within the same call.
        connect(action, &QAction::triggered, this, [this, caption] { RunGuarded([&] { runGridCommand(caption); }); });
        m_gridCommands << action;
    }
}

void TMainBars::buildListCommands()
{
    QToolBar *bar = Bar(QStringLiteral("Операции со списками"));
    for (const TListCommand &command : BarListCommands) {
        const QString caption = QString::fromUtf8(command.caption);
        const QString name = QString::fromLatin1(command.action);
        auto *action = new QAction(caption, this);
        action->setObjectName(QStringLiteral("list:") + caption);
        action->setEnabled(false);
        bar->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] {
            RunGuarded([this, name] {
                // The target is found when the command runs, so one action serves whichever list
                // window is in front.
                TFormBaseDBGrid *list = ActiveListForm();
                if (!list)
                    return;
                if (name == QStringLiteral("aPrint")) {
                    // every print item of the main popup menu
                    for (QAction *item : list->pmMainMenu()->actions()) {
                        if (item->objectName() == QStringLiteral("btPrintReport"))
                            item->trigger();
                    }
                    return;
                }
                // An action the form does not have is passed over without a message.
                if (QAction *target = list->Action(name))
                    target->trigger();
            });
        });
        m_listCommands << action;
    }
    auto *modes = new QAction(QStringLiteral("Окно режимов"), this);
    modes->setObjectName(QStringLiteral("list:Окно режимов"));
    modes->setEnabled(false);
    bar->addAction(modes);
    connect(modes, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            TFormBaseDBGrid *list = ActiveListForm();
            const QList<QAction *> items = list ? list->pmMainMenu()->actions() : QList<QAction *>();
            // The item is taken by its position, the sixth in the menu, so at least six are
            // required. UpdateCommands also checks its name before enabling this command.
            if (items.size() > 5)
                items.at(5)->trigger();
        });
    });
    // Must be added after the table's commands: UpdateCommands takes it as the last entry, and the
    // indexes before it belong to BarListCommands.
    m_listCommands << modes;
}

void TileMdiWindows(QMdiArea *area, Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> shown;
    // Creation order keeps each window's place the same, whichever one was active last.
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized() && !sub->isHidden())
            shown << sub;
    }
    // Also protects the divisions by n below.
    if (shown.isEmpty())
        return;
    const QRect space = area->viewport()->rect();
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = shown.at(i);
        // A maximised window would keep its state, so it is brought back to normal before it gets
        // its place.
        if (sub->isMaximized())
            sub->showNormal();
        // vertical: side by side, each the full height; horizontal: one above the other
        const QRect place = orientation == Qt::Vertical
            ? QRect(space.left() + space.width() * i / n, space.top(), space.width() / n, space.height())
            : QRect(space.left(), space.top() + space.height() * i / n, space.width(), space.height() / n);
        sub->setGeometry(place);
    }
}

void TMainBars::buildWindowCommands()
{
    QMenu *windows = m_form->findChild<QMenu *>(QStringLiteral("WindowMenu"));
    // Without the menu no window commands are created, and Command() then finds none of them.
    if (!windows)
        return;
    windows->addSeparator();
    QMdiArea *area = m_form->Area();
    const struct
    {
        const char *caption;
        std::function<void()> run;
    } commands[] = {
        {"Каскадом", [area] { area->cascadeSubWindows(); }},
        {"Упорядочить вертикально", [area] { TileMdiWindows(area, Qt::Vertical); }},
        {"Упорядочить горизонтально", [area] { TileMdiWindows(area, Qt::Horizontal); }},
        {"Свернуть",
            [area] {
                for (QMdiSubWindow *sub : area->subWindowList())
                    sub->showMinimized();
                if (QMdiSubWindow *active = area->activeSubWindow())
                    active->showMinimized();
            }},
        {"Закрыть все", [area] { area->closeAllSubWindows(); }},
    };
    for (const auto &command : commands) {
        QAction *action = windows->addAction(QString::fromUtf8(command.caption));
        // A copy is needed because the local array ends with this method, while the connection
        // lives on.
        const auto run = command.run;
        connect(action, &QAction::triggered, this, [run] { RunGuarded(run); });
        m_windowCommands << action;
    }
}

QAction *TMainBars::Command(const QString &caption) const
{
    // Searches grid, list and window commands in this order and returns the first match, so a
    // caption has to be unique across the three groups.
    for (const QList<QAction *> *group : {&m_gridCommands, &m_listCommands, &m_windowCommands}) {
        for (QAction *action : *group) {
            if (DesignCaption(action, action->text()) == caption)
                return action;
        }
    }
    return nullptr;
}

DataGrid *TMainBars::ActiveGrid() const
{
    QMdiSubWindow *sub = m_form->Area()->activeSubWindow();
    // The window remembers its focused child even when the focus has moved to a toolbar, so a
    // click on a command still finds the grid.
    QWidget *focus = sub && sub->widget() ? sub->widget()->focusWidget() : nullptr;
    // Climbs from the focused widget, so an editor inside a cell leads to its grid. The search
    // stops at the subwindow and does not look into other windows.
    for (QWidget *w = focus; w && w != sub; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return grid;
    }
    return nullptr;
}

TFormBaseDBGrid *TMainBars::ActiveListForm() const
{
    QMdiSubWindow *sub = m_form->Area()->activeSubWindow();
    return sub ? qobject_cast<TFormBaseDBGrid *>(sub->widget()) : nullptr;
}

void TMainBars::runGridCommand(const QString &caption)
{
    DataGrid *grid = ActiveGrid();
    if (!grid)
        return;
    // A negative value means no current column. The commands that need one then match no branch
    // below and do nothing.
    const int column = grid->currentColumn();
    // Works as a switch: running the same order again on a column already sorted that way clears
    // the sorting of the grid, while the opposite order sorts it anew.
    const auto toggleSort = [grid, column](Qt::SortOrder order) {
        if (column < 0)
            return;
        const QList<GridSortKey> keys = grid->sortKeys();
        bool sorted = false;
        for (const GridSortKey &key : keys)
            sorted = sorted || (key.column == column && key.order == order);
        if (sorted)
            grid->clearSorting();
        else
            grid->sortBy(column, order);
    };
    if (caption == QStringLiteral("Сортировка по возрастанию"))
        toggleSort(Qt::AscendingOrder);
    else if (caption == QStringLiteral("Сортировка по убыванию"))
        toggleSort(Qt::DescendingOrder);
    else if (caption == QStringLiteral("Группировать по этой колонке") && column >= 0)
        grid->groupBy(column);
    else if (caption == QStringLiteral("Скрыть колонку") && column >= 0)
        grid->setColumnVisible(column, false);
    else if (caption == QStringLiteral("Настройка колонок"))
        grid->setColumnCustomizationVisible(!grid->isColumnCustomizationVisible());
    else if (caption == QStringLiteral("Выравнивание по левому краю") && column >= 0)
        grid->setColumnAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    else if (caption == QStringLiteral("Выравнивание по центру") && column >= 0)
        grid->setColumnAlignment(column, Qt::AlignHCenter | Qt::AlignVCenter);
    else if (caption == QStringLiteral("Выравнивание по правому краю") && column >= 0)
        grid->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    else if (caption == QStringLiteral("Автоподбор ширины (все колонки)"))
        grid->bestFitAll();
    else if (caption == QStringLiteral("Развернуть таблицу"))
        grid->expandAll();
    else if (caption == QStringLiteral("Свернуть таблицу"))
        grid->collapseAll();
    else if (caption == QStringLiteral("Панель группировки"))
        grid->setGroupPanelVisible(!grid->isGroupPanelVisible());
    else if (caption == QStringLiteral("Панель итогов"))
        grid->setFooterVisible(!grid->isFooterVisible());
    else if (caption == QStringLiteral("Панель итогов по группам")) {
        // the grid does not answer whether its group footers are shown: the command keeps it
        const bool shown = !grid->property("groupFootersShown").toBool();
        grid->setGroupFootersVisible(shown);
        grid->setProperty("groupFootersShown", shown);
    }
}

void TMainBars::UpdateCommands()
{
    DataGrid *grid = ActiveGrid();
    for (QAction *action : m_gridCommands) {
        action->setEnabled(grid != nullptr);
        // Without a grid the check marks keep their last state, as there is nothing to read them
        // from.
        if (!grid || !action->isCheckable())
            continue;
        if (action->text() == QStringLiteral("Панель группировки"))
            action->setChecked(grid->isGroupPanelVisible());
        else if (action->text() == QStringLiteral("Панель итогов"))
            action->setChecked(grid->isFooterVisible());
        else
            action->setChecked(grid->property("groupFootersShown").toBool());
    }
    TFormBaseDBGrid *list = ActiveListForm();
    if (list)
        Q_EMIT list->pmMainMenu()->aboutToShow();
    for (int i = 0; i < int(std::size(BarListCommands)); ++i) {
        QAction *target = list ? list->Action(QString::fromLatin1(BarListCommands[i].action)) : nullptr;
        // A missing action disables the command as well, so no list form means that all of them
        // are off.
        m_listCommands.at(i)->setEnabled(target && target->isEnabled());
    }
    const QList<QAction *> items = list ? list->pmMainMenu()->actions() : QList<QAction *>();
    // Checks the name as well as the position, because another list may have a different item in
    // sixth place.
    m_listCommands.last()->setEnabled(items.size() > 5 && items.at(5)->objectName() == QStringLiteral("pmIsShow"));
    m_objects->setText(QString::number(TPDObject::InstanceTotal()));
}

void TMainBars::ShowProgress(const QString &text, int position, int count)
{
    // An operation with a progress window reports there, and the status bar is left untouched.
    if (TFormProgress *window = ProgressWindow()) {
        // The window is shown at the first report, not when it is created.
        if (window->isHidden())
            window->show();
        // the window's bar counts in percent
        window->Step(int(qint64(position) * 100 / 65535), text, count);
        // Paints at once, since a long operation may not return to the event loop between two
        // reports.
        window->repaint();
        return;
    }
    m_progress->setValue(position);
    // the end of an operation reports no text, which clears its message
    m_form->SetStatusText(text);
    // A count of zero or less empties the label instead of showing a 0.
    m_processed->setText(count > 0 ? QString::number(count) : QString());
    m_form->repaint();
}
