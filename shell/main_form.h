// The main window of the client: the MDI area every form opens in, and the status line.
#pragma once

#include <QMainWindow>

#include <functional>

class QMdiArea;
class QSystemTrayIcon;
class TfrmLoading;
class TTaskTree;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *Area() const { return m_area; }
    // The task tree in the left panel, built at every login.
    TTaskTree *TaskTree() const { return m_tree; }
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // Closes without the question (the program ends for another reason).
    void ForceClose();

    // The connect sequence: the hooks before it, the login step (false: nobody logged in),
    // the user's registry key, the hooks after it; answers whether a user is logged in.
    bool DoConnect(const std::function<bool()> &loginStep, TfrmLoading *splash);

    // The locale of Settings.ini ([Main] Locale, 1049) and the workstation's sub-division
    // ([Main] Pdr) and form to restore ([Main] RestoreFormNum), read when the window is made.
    int Locale() const { return m_locale; }
    double WorkstationPdr() const { return m_pdr; }
    int RestoreFormNum() const { return m_restoreForm; }
    QSystemTrayIcon *Tray() const { return m_tray; }
    bool ClosingAccepted() const { return m_closingAccepted; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void connectMsSql();

    QMdiArea *m_area;
    TTaskTree *m_tree;
    QSystemTrayIcon *m_tray;
    bool m_force = false;
    bool m_closingAccepted = false;
    bool m_connectedSinceShow = false;
    int m_locale = 1049;
    double m_pdr = 0;
    int m_restoreForm = 0;
};
