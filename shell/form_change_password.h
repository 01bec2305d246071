// The change-password dialog and the user's own change of password.
#pragma once

#include <QDialog>

class QLineEdit;
class TpdUserGroup;

class TFormChangePassword : public QDialog
{
    Q_OBJECT
public:
    // withCurrent: the user changes his own password and types the current one first.
    explicit TFormChangePassword(QWidget *parent = nullptr, bool withCurrent = false);

    QLineEdit *edCurrent = nullptr;
    QLineEdit *edPassword;
    QLineEdit *edPassword1;

    void btOKClick();
    void btCancelClick();
};

// Shows the dialog; on OK (1) password is the new one and, when asked for, current the one
// typed as current. Cancel answers 2.
int ExecuteChangePassword(QString &password, QString *current = nullptr, QWidget *parent = nullptr);

// The stored form of a user's password: the encoding of the name, a blank and the password;
// empty for an empty password, so that such a user cannot log in.
QString EncodeUserPassword(const QString &name, const QString &password);

// Stores the password of a user: the encoding of the name, a blank and the password, or no
// stored password at all for an empty one (such a user cannot log in). Saves the user.
void StoreUserPassword(TpdUserGroup *user, const QString &password);

// "Изменить пароль" of the main window for ActiveUser: refused for a user who is no
// administrator and may not change his password; the current password must verify ("Неверный
// пароль."); then the new one is stored and the main session committed.
void ChangeOwnPassword(QWidget *parent = nullptr);
