// The login dialog of the client and the dialog that sets the first administrator password.
#pragma once

#include <QDialog>

class QLineEdit;
class TDMSession;
class TpdUserGroup;

// Asks for a user name and password until one logs in; Cancel asks "Выйти из программы?".
class TFormInternalLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInternalLogin(TDMSession *session, QWidget *parent = nullptr);

    QLineEdit *UserEdit() const { return m_user; }
    QLineEdit *PasswordEdit() const { return m_password; }
    // The user logged in once the dialog is accepted.
    TpdUserGroup *User() const { return m_logged; }

    void accept() override;
    void reject() override;

private:
    TDMSession *m_session;
    QLineEdit *m_user;
    QLineEdit *m_password;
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

// Shows the login dialog; the user logged in, or none when the program is to end.
TpdUserGroup *ShowLoginDialog(TDMSession *session);
