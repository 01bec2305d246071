// The login dialog of the client and the dialog that sets the first administrator password.
#include "form_internal_login.h"

#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TFormInternalLogin::TFormInternalLogin(TDMSession *session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("FormInternalLogin"));
    setWindowTitle(QStringLiteral("Вход в систему"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("edUser"));
    m_password = passwordEdit(this, QStringLiteral("edPassword"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь"), m_user);
    form->addRow(QStringLiteral("Пароль"), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void TFormInternalLogin::accept()
{
    try {
        m_logged = TZelmarInit::Login(m_session, m_user->text(), m_password->text());
    } catch (const EFWError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
        m_password->clear();
        m_password->setFocus();
        return;
    }
    QDialog::accept();
}

void TFormInternalLogin::reject()
{
    // No keeps the dialog open for another try.
    if (QMessageBox::question(this, windowTitle(), QStringLiteral("Выйти из программы?"))
        == QMessageBox::Yes)
        QDialog::reject();
}

TFormAdminPassword::TFormAdminPassword(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAdminPassword"));
    setWindowTitle(QStringLiteral("Пароль администратора"));
    m_first = passwordEdit(this, QStringLiteral("edPassword"));
    m_second = passwordEdit(this, QStringLiteral("edConfirm"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пароль"), m_first);
    form->addRow(QStringLiteral("Повторите пароль"), m_second);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString TFormAdminPassword::Password() const
{
    return m_first->text();
}

void TFormAdminPassword::accept()
{
    QString problem;
    if (m_first->text().isEmpty())
        problem = QStringLiteral("Пароль не может быть пустым");
    else if (m_first->text() != m_second->text())
        problem = QStringLiteral("Пароли не совпадают");
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}

TpdUserGroup *ShowLoginDialog(TDMSession *session)
{
    TFormInternalLogin dialog(session);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.User();
}
