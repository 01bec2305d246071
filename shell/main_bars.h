// The main window's bars: the toolbars with their toggles, the status bar's work date, period
// and counters, the filter bar, the commands on the active window's grid and list form, the
// window commands, and the per-user layout of the bars.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class TFormBaseDBGrid;
class TMainForm;
class TDMSession;

class QMdiArea;

// "Упорядочить вертикально" (Qt::Vertical: side by side, each the area's full height) and
// "Упорядочить горизонтально" (one above the other, each the full width), in opening order;
// minimised windows stay where they are.
void TileMdiWindows(QMdiArea *area, Qt::Orientation orientation);

class TMainBars : public QObject
{
    Q_OBJECT
public:
    explicit TMainBars(TMainForm *form);
    ~TMainBars() override;

    // The toolbar of the caption ("Дерево задач", "База", "Таблица", "Управление окнами",
    // "Фильтр", "Операции со списками") and its toggle of "Панель инструментов".
    QToolBar *Bar(const QString &caption) const;
    QAction *BarToggle(const QString &caption) const;
    // A toggle pressed: the bar follows it and the user's "BAR_<caption>" becomes "1" or "0".
    void SetBarShown(const QString &caption, bool shown);

    // The per-user layout: the bars' places under "Bar/<user>" of the main window's storage.
    // A user without stored values gets the designed layout; then "Дерево задач", "База" and
    // "Фильтр" follow the user's settings and "Таблица" starts hidden.
    void SaveUserLayout(const QString &user);
    void RestoreBars(const QString &user);

    // The status bar's date boxes and the filter bar.
    QLineEdit *WorkDateEdit() const { return m_workDate; }
    QLineEdit *PeriodFromEdit() const { return m_periodFrom; }
    QLineEdit *PeriodToEdit() const { return m_periodTo; }
    QLineEdit *FilterYear() const { return m_year; }
    QComboBox *FilterQuarter() const { return m_quarter; }
    QComboBox *FilterMonth() const { return m_month; }
    QLineEdit *FilterFrom() const { return m_filterFrom; }
    QLineEdit *FilterTo() const { return m_filterTo; }
    QComboBox *PdrCombo() const { return m_pdr; }
    QToolButton *RatesButton() const { return m_rates; }
    // The status bar's first item: the user and the database of the login.
    QLabel *UserItem() const { return m_user; }
    void ShowUser(const QString &text);
    QLabel *ProcessedCount() const { return m_processed; }
    QProgressBar *Progress() const { return m_progress; }
    QLabel *ObjectsCount() const { return m_objects; }
    // Appends an item to the status bar, after those there. The items flow in rows: an item
    // that does not fit the rest of its row starts the next one, so none is cut; the last item
    // (the status message) takes what is left of its row.
    void AddStatusItem(QWidget *item);

    // The work date and period into their boxes (empty for no date); the sub-divisions into
    // their box with WorkstationPdr chosen; the rates date on "Курсы валют".
    void ShowWorkDate();
    void ShowWorkPeriod();
    void FillPdrCombo();
    void ShowRatesDate();
    // At login: the work date becomes today when it is another day, and the boxes are filled.
    void PrepareWorkDate();
    // The handlers of the boxes (also called by the tests after setting a text).
    void WorkDateChanged();
    void PeriodChanged(bool start);
    void FilterYearChanged();
    void FilterQuarterChanged();
    void FilterMonthChanged();
    void FilterDatesChanged();
    void PdrChanged();

    // The command of the caption among the grid, list and window commands.
    QAction *Command(const QString &caption) const;
    // The command tick's step: grid and list commands follow the active child window, the
    // object counter is shown.
    void UpdateCommands();
    // The focused grid of the active child window, and the list form that is that window.
    DataGrid *ActiveGrid() const;
    TFormBaseDBGrid *ActiveListForm() const;

    // The session's progress display (the progress window when there is one): the position
    // from 0 to 65535, the count of processed items (none shown when 0 or less). An empty text
    // leaves the status message as it is.
    void ShowProgress(const QString &text, int position, int count);
    // ShowProgress becomes the session's progress callback (the main session at every login);
    // the cancel of the progress window raises "Операция прервана пользователем".
    void InstallSessionProgress(TDMSession *session);

    // "Загружать по умолчанию".
    QAction *LoadDefaultAction() const { return m_loadDefault; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The status bar as high as its rows of items at its width.
    void fitStatusHeight();

    void buildBars();
    void buildStatus();
    void buildFilterBar();
    void buildGridCommands();
    void buildListCommands();
    void buildWindowCommands();
    void runGridCommand(const QString &caption);
    void storeFilterDates();
    void filterBoxChanged(QComboBox *changed, QComboBox *other);

    TMainForm *m_form;
    QList<QToolBar *> m_bars;
    QMenu *m_toolbarsMenu = nullptr;
    QLineEdit *m_workDate = nullptr;
    QLineEdit *m_periodFrom = nullptr;
    QLineEdit *m_periodTo = nullptr;
    QLineEdit *m_year = nullptr;
    QComboBox *m_quarter = nullptr;
    QComboBox *m_month = nullptr;
    QLineEdit *m_filterFrom = nullptr;
    QLineEdit *m_filterTo = nullptr;
    QComboBox *m_pdr = nullptr;
    QToolButton *m_rates = nullptr;
    QPointer<QWidget> m_statusItems;
    QLabel *m_user = nullptr;
    QLabel *m_processed = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_objects = nullptr;
    QAction *m_loadDefault = nullptr;
    QList<QAction *> m_gridCommands;
    QList<QAction *> m_listCommands;
    QList<QAction *> m_windowCommands;
    QByteArray m_designState;
    bool m_muted = false;
    QPointer<TDMSession> m_progressSession;
};
