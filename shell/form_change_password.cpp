// The change-password dialog and the user's own change of password.
#include "form_change_password.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for a new password twice and stores it for a user. ChangeOwnPassword checks the right to
// change, runs the dialog through ExecuteChangePassword, verifies the current password, and then
// has StoreUserPassword encode and save the new one before it commits. The dialog only compares
// the two entries; rights and the current password are checked outside it. The fields are built by
// this helper, which hides what is typed and adds a captioned row.
QLineEdit *changePasswordField(QWidget *parent, QFormLayout *form, const QString &name, const QString &caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    form->addRow(caption, edit);
    return edit;
}

} // namespace

TFormChangePassword::TFormChangePassword(QWidget *parent, bool withCurrent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormChangePassword"));
    setWindowTitle(QStringLiteral("Изменение пароля"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    layout->addWidget(group);
    auto *form = new QFormLayout(group);
    // Without this row edCurrent stays null, so only a caller that asked for it may read it.
    if (withCurrent)
        edCurrent = changePasswordField(group, form, QStringLiteral("edCurrent"), QStringLiteral("Текущий пароль"));
    edPassword = changePasswordField(group, form, QStringLiteral("edPassword"), QStringLiteral("Пароль"));
    edPassword1 = changePasswordField(
        group, form, QStringLiteral("edPassword1"), QStringLiteral("Подтверждение пароля"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TFormChangePassword::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFormChangePassword::btCancelClick);
}

void TFormChangePassword::btOKClick()
{
    // A mismatch keeps the dialog open with the typed text. Two empty fields are equal and pass,
    // which leads to an empty stored form.
    if (edPassword->text() != edPassword1->text()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка!"), QStringLiteral("Пароль и его подтверждение не совпадают!"));
        return;
    }
    done(1);
}

void TFormChangePassword::btCancelClick()
{
    done(2);
}

int ExecuteChangePassword(QString &password, QString *current, QWidget *parent)
{
    // Whether current is given decides whether the field exists, so the read of edCurrent below
    // always finds it.
    TFormChangePassword dialog(parent, current != nullptr);
    // The buttons end with 1 or 2, but Escape ends a QDialog with 0; anything that is not 1 is
    // turned into 2.
    const int result = dialog.exec() == 1 ? 1 : 2;
    if (result == 1) {
        password = dialog.edPassword->text();
        if (current)
            *current = dialog.edCurrent->text();
    }
    return result;
}

QString EncodeUserPassword(const QString &name, const QString &password)
{
    // An empty password stores none: an empty stored form never logs in.
    return password.isEmpty() ? QString() : EncodePassword(name + u' ' + password);
}

void StoreUserPassword(TpdUserGroup *user, const QString &password)
{
    // Saves without committing; the commit is left to the caller, which knows the extent of its
    // transaction.
    user->SetPassword(EncodeUserPassword(user->Name(), password));
    user->Save();
}

void ChangeOwnPassword(QWidget *parent)
{
    TpdUserGroup *user = ActiveUser();
    if (!user)
        return;
    // Checked before the dialog opens, so a user without the right types nothing in vain.
    if (!IsAdministrator() && user->CanChangePass() != 1)
        throw EFWError(QStringLiteral("Вы не имеете права изменять пароль. Обратитесь к администратору."));
    QString password;
    QString current;
    if (ExecuteChangePassword(password, &current, parent) != 1)
        return;
    // Runs before anything is stored, so a wrong current password leaves the user's record
    // unchanged.
    if (!VerifyPassword(user->Name() + u' ' + current, user->Password()))
        throw EFWError(QStringLiteral("Неверный пароль."));
    StoreUserPassword(user, password);
    user->GetSession()->Commit();
}
