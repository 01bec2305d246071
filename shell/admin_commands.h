// The administration and maintenance commands of the main window: the administrator mode, the
// SQL monitor line, the object counter, the form-settings sets, the styles, and the windows of
// the scheduled procedures, the database update and the module settings.
#pragma once

#include <core/sql/sql_params.h>

#include <QObject>
#include <QString>

class QAction;
class QToolButton;
class TMainForm;
class TPDObject;

// The administrator-mode password: [Admin] Password of the key file zelmar3x.key in the folder,
// "vub418" (the delivered one) when the file or the value is absent. Never logged or shown.
QString AdminModePassword(const QString &folder);

// The debug line of one monitor report: the statement text, the sender's class name with its
// place among its owner's children, the object's id, change time and owner and the plain
// parameters as "name = value", and the extra text, joined by tabs.
QString SqlMonitorLine(QObject *sender, const QString &text, const QString &extra, const TSQLParams *params,
                       TPDObject *object);
// Where debug lines go: UDP datagrams to host:port of ZELMAR_DEBUG_SINK when it is set, else
// the file debug.log in the program folder (one line each).
void SendDebugLine(const QString &line);

// The folder "Form" of the form settings (under the form folder, the program folder when none
// is set), created when missing ("Невозможно создать директорию " + path).
QString GetFormSettingsFolder();
// Removes the grid settings of the folder: every sub-folder whose name begins with "T" loses its
// "*.grid" files ("Ошибка при удалении файла " + path) and is then removed ("Ошибка при
// удалении директории " + path); the users' folders between are walked the same way.
void ClearFormSettings(const QString &folder);

class TAdminCommands : public QObject
{
    Q_OBJECT
public:
    explicit TAdminCommands(TMainForm *main);
    ~TAdminCommands() override;

    QAction *BrxAdmin = nullptr;
    QAction *Monitor = nullptr;
    QAction *ObjectCounter = nullptr;
    QAction *ObjectList = nullptr;
    QAction *SaveSettings = nullptr;
    QAction *LoadSettings = nullptr;
    QAction *Styles = nullptr;
    QAction *Timer = nullptr;
    QAction *DatabasesManual = nullptr;
    // The status bar's scheduler item.
    QToolButton *SchedulerItem = nullptr;

    // "BRX Admin" pressed (on) or released (off): switching on asks the password ("Неверный
    // пароль." when it differs); AdminMode follows the item.
    void dxBarButtonBRXAdminClick(bool on);
    void MonitorClick(bool on);
    bool Monitoring() const { return m_monitor.Listening(); }
    void ObjectCounterClick(bool on);
    void ObjectListClick();
    void SaveSettingsClick();
    void LoadSettingsClick();
    void StylesClick();
    // "Таймер", "Почта" and the scheduler item: node 6112, and the scheduler timer stopped.
    void TimerClick();
    void DatabasesManualClick();
    void ModuleSettingsClick();

private:
    TMainForm *m_main;
    TSQLMonitorListener m_monitor;
};

// Makes the commands of the main window (once) and puts them into its menus.
TAdminCommands *InstallAdminCommands(TMainForm *main);
