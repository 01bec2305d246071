// The login dialog of the client and the dialog that sets the first administrator password.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TDMSession;
class TFrameLogin;
class TpdUserGroup;

// "АСУ Зелмар": the user, the password and the database kind, whose login frame asks for the
// server. OK makes the main and the second session of the kind, connects both through the
// frame, logs the user in and installs the second session; a failure leaves the dialog open
// and the previous login in force. Cancel asks "Выйти из программы?". While the main window
// loads the run-time modules, the dialog shows their progress and the information panel
// instead of its buttons.
class TFormInternalLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInternalLogin(QWidget *parent = nullptr);
    ~TFormInternalLogin() override;

    QLineEdit *UserEdit() const { return m_user; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QComboBox *KindCombo() const { return m_kinds; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *MoreButton() const { return m_more; }
    QProgressBar *ProgressBar() const { return m_progress; }
    QLabel *ProgressLabel() const { return m_progressLabel; }
    QWidget *InfoPanel() const { return m_info; }
    QWidget *ServerPanel() const { return m_serverPanel; }
    TFrameLogin *Frame() const { return m_frame; }
    // The user logged in once the dialog is accepted.
    TpdUserGroup *User() const { return m_logged; }

    // Fills the kinds from the login-frame list, loads the saved user and kind and shows the
    // kind's frame (again after modules added frames).
    void CreateLogins();
    // Shows the frame of the selected kind (kept when it is already that kind's).
    void cbFactoryTypeChange();
    // "Настройки" / "<<Назад": swaps the information panel and the frame panel.
    void btMoreClick();

    // The module-loading phase: OK, Cancel and "Настройки" hidden, progress bar, progress label
    // ("Инициализация...") and information panel shown; each module line reports itself
    // ("Загрузка модуля <line>..."); the end shows the buttons again, selects the first kind
    // and runs CreateLogins.
    void BeginModuleLoading();
    void ShowModuleProgress(const QString &line, int position, int count);
    void EndModuleLoading();
    // A long step before the sessions connect (the making of the database on the first start):
    // the progress label shows the text and the bar the position, the dialog takes no input
    // until EndStepProgress.
    void ShowStepProgress(const QString &text, int position, int count);
    void EndStepProgress();

    // Called from the callbacks: the login is given up as a whole; the OK under way ends and
    // the dialog closes with Cancel without the question (at start-up the program ends).
    void AbandonLogin();

    // Runs before the sessions connect (the demo database is made here when missing).
    std::function<void(TFrameLogin *frame)> BeforeConnect;
    // Runs on the connected main session before the login (the first administrator password).
    std::function<void(TDMSession *session)> BeforeLogin;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void saveSettings();
    void setMoreCaption();

    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_kinds;
    QWidget *m_serverPanel;
    QLabel *m_version;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_more;
    QProgressBar *m_progress;
    QLabel *m_progressLabel;
    QWidget *m_info;
    QLabel *m_mainInfo;
    bool m_abandoned = false;
    TFrameLogin *m_frame = nullptr;
    TpdUserGroup *m_logged = nullptr;
};

// "Пароль администратора": the password typed twice, not empty and the same both times.
class TFormAdminPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAdminPassword(QWidget *parent = nullptr);
    // The first password of a user of the demo data.
    TFormAdminPassword(QWidget *parent, const QString &user);

    QLineEdit *FirstEdit() const { return m_first; }
    QLineEdit *SecondEdit() const { return m_second; }
    QString Password() const;

    void accept() override;

protected:
    // shown over the login dialog: active, with the focus in the first edit
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
};

// Shows the given dialog, or a new one, modally; true when a user logged in.
bool ShowLoginDialog(TFormInternalLogin *dialog = nullptr);

// The module-loading phase of the start-up: the dialog shows its progress phase, the modules
// loaded already are initialised again, and each line of the module list (login.ini) is
// loaded in order; then the dialog hides again with its kinds and saved values filled. A line
// that cannot be loaded fails with "Не могу загрузить <line>\r\n<error>".
void LoadLoginModules(TFormInternalLogin *dialog, const QString &moduleList);

// The first start: when ADMINISTRATOR of the connected database has no password yet, it is set
// from ZELMAR_ADMIN_PASSWORD or asked ("Пароль администратора"); Cancel there gives the whole
// login of the dialog up (AbandonLogin) and aborts. Once it has one, a user of the demo data
// typed in the dialog who has no password yet is asked for his (AskFirstUserPassword).
void AskFirstAdminPassword(TFormInternalLogin *dialog, TDMSession *session);
// The first login of a demo user without a password: the password typed twice is stored and
// becomes the dialog's; Cancel leaves the login to be refused.
void AskFirstUserPassword(TFormInternalLogin *dialog, TDMSession *session);
