// The login dialog of the client and the dialog that sets the first administrator password.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDMSession;
class TFrameLogin;
class TpdUserGroup;

// "АСУ Зелмар": the user, the password and the database kind, whose login frame asks for the
// server. OK makes the main and the second session of the kind, connects both through the
// frame, logs the user in and installs the second session; a failure leaves the dialog open
// and the previous login in force. Cancel asks "Выйти из программы?".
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
    TFrameLogin *Frame() const { return m_frame; }
    // The user logged in once the dialog is accepted.
    TpdUserGroup *User() const { return m_logged; }

    // Fills the kinds from the login-frame list, loads the saved user and kind and shows the
    // kind's frame (again after modules added frames).
    void CreateLogins();
    // Shows the frame of the selected kind (kept when it is already that kind's).
    void cbFactoryTypeChange();

    // Runs before the sessions connect (the demo database is made here when missing).
    std::function<void(TFrameLogin *frame)> BeforeConnect;
    // Runs on the connected main session before the login (the first administrator password).
    std::function<void(TDMSession *session)> BeforeLogin;

    void accept() override;
    void reject() override;

private:
    void saveSettings();

    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_kinds;
    QWidget *m_serverPanel;
    QLabel *m_version;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    TFrameLogin *m_frame = nullptr;
    TpdUserGroup *m_logged = nullptr;
};

// "Пароль администратора": the password typed twice, not empty and the same both times.
class TFormAdminPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAdminPassword(QWidget *parent = nullptr);

    QLineEdit *FirstEdit() const { return m_first; }
    QLineEdit *SecondEdit() const { return m_second; }
    QString Password() const;

    void accept() override;

private:
    QLineEdit *m_first;
    QLineEdit *m_second;
};

// Shows the given dialog, or a new one, modally; true when a user logged in.
bool ShowLoginDialog(TFormInternalLogin *dialog = nullptr);
