// The login dialog of the client and the dialog that sets the first administrator password.
#include "form_internal_login.h"

#include "login_frames.h"
#include "shell_texts.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>
#include <forms/base/module_loader.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Logs a user in: collects name, password and database kind, connects two sessions and hands them
// to TZelmarInit. The chosen kind decides which login frame stands in the server panel, and accept
// takes the session factory from that frame. The same window doubles as a progress display,
// through LoadLoginModules before the login and through the step progress methods. The functions
// at the end ask for a first password where none is stored, and can give up the whole login
// through AbandonLogin. The last name and kind are kept in the shell store under this group.
const char *const StorageGroup = "ROOT/TFormInternalLogin";

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // accept and reject are virtual, so a click reaches the override of the dialog's own class,
    // such as the login in TFormInternalLogin or the checks in TFormAdminPassword.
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

TFormInternalLogin::TFormInternalLogin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInternalLogin"));
    const bool english = ShellEnglish();
    setWindowTitle(english ? QStringLiteral("Zelmar") : QStringLiteral("АСУ Зелмар"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("GUserName"));
    m_password = passwordEdit(this, QStringLiteral("GUserPassword"));
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("cbFactoryType"));
    auto *top = new QFormLayout;
    top->addRow(english ? QStringLiteral("User") : QStringLiteral("Пользователь"), m_user);
    top->addRow(english ? QStringLiteral("Password") : QStringLiteral("Пароль"), m_password);
    top->addRow(english ? QStringLiteral("Database type") : QStringLiteral("Тип базы"), m_kinds);
    // The kinds' combo box stands without its caption.
    top->labelForField(m_kinds)->hide();
    m_serverPanel = new QWidget(this);
    m_serverPanel->setObjectName(QStringLiteral("ServerLoginPanel"));
    // The empty layout receives the login frame later, in cbFactoryTypeChange.
    new QVBoxLayout(m_serverPanel);
    m_serverPanel->layout()->setContentsMargins(0, 0, 0, 0);
    // The information panel, shown while the main window loads the run-time modules.
    m_info = new QWidget(this);
    m_info->setObjectName(QStringLiteral("PanelInfo"));
    m_mainInfo = new QLabel(m_info);
    m_mainInfo->setObjectName(QStringLiteral("lbMainInfo"));
    m_mainInfo->setAlignment(Qt::AlignCenter);
    m_mainInfo->setWordWrap(true);
    if (!english)
        m_mainInfo->setText(QStringLiteral(
            "Специальная компьютерная система \"Зелмар\" с использованием фискального "
            "регистратора        \"Меркурий-Epson 03ФБ\" ПО версии 3.0           с ППП "
            "\"Зелмар\" версии 3.2.5.700 "));
    auto *infoLayout = new QVBoxLayout(m_info);
    infoLayout->addWidget(m_mainInfo);
    m_info->hide();
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_progressLabel = new QLabel(ShellText("Инициализация...", "Инициализация..."), this);
    m_progressLabel->setObjectName(QStringLiteral("lbProgress"));
    m_progressLabel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->hide();
    m_more = new QPushButton(this);
    m_more->setObjectName(QStringLiteral("btMore"));
    // Keeps Enter for the OK button; an auto-default button with the focus would take it.
    m_more->setAutoDefault(false);
    // Stays hidden until EndModuleLoading shows it.
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this, &TFormInternalLogin::btMoreClick);
    auto *buttons = okCancel(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    if (english)
        m_cancel->setText(QStringLiteral("Cancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_version);
    bottom->addWidget(m_progressLabel);
    bottom->addWidget(m_progress, 1);
    bottom->addStretch();
    bottom->addWidget(m_more);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_info, 1);
    layout->addWidget(m_serverPanel, 1);
    layout->addLayout(bottom);
    connect(m_kinds, &QComboBox::currentIndexChanged, this,
        [this] { RunGuarded([this] { cbFactoryTypeChange(); }); });
    // Comes last because it fills the combo box, the version label and the server panel, and
    // switches the OK button, all of which must exist by now.
    CreateLogins();
}

TFormInternalLogin::~TFormInternalLogin()
{
    // Name and kind are thus kept after a cancelled login too. The child widgets are still alive
    // here, since QWidget deletes them only after this body has run.
    saveSettings();
}

void TFormInternalLogin::CreateLogins()
{
    // Clearing and refilling the combo box would emit index changes and build frames for passing
    // states. The signals are held back, and cbFactoryTypeChange is called once by hand when the
    // index is settled.
    const QSignalBlocker quiet(m_kinds);
    m_kinds->clear();
    for (TLoginFrameClass frameClass : LoginFrames())
        m_kinds->addItem(TFrameLogin::GetDatabaseKind(frameClass));
    std::unique_ptr<QSettings> store(NewShellStore());
    m_user->setText(
        store->value(QLatin1String(StorageGroup) + QStringLiteral("/GUserName.Text")).toString());
    const int kind
        = store->value(QLatin1String(StorageGroup) + QStringLiteral("/cbFactoryType.ItemIndex"), 0)
              .toInt();
    // A stored index that no longer fits falls back to the first kind: 3 with two kinds becomes 0.
    // With no kinds at all it is -1, and OK stays disabled.
    m_kinds->setCurrentIndex(
        kind >= 0 && kind < m_kinds->count() ? kind : (m_kinds->count() ? 0 : -1));
    cbFactoryTypeChange();
    m_version->setText((ShellEnglish() ? QStringLiteral("Version ") : QStringLiteral("Версия "))
        + TZelmarInit::GetVersion());
}

void TFormInternalLogin::cbFactoryTypeChange()
{
    // Disabled first and enabled again only at the successful ends, so an index out of range or an
    // exception while the frame is made leaves OK disabled.
    m_ok->setEnabled(false);
    const int index = m_kinds->currentIndex();
    if (index < 0 || index >= LoginFrames().size())
        return;
    // The tag holds the index a frame was made for. Choosing the same kind again keeps the frame
    // and what was typed into it.
    if (m_frame && m_frame->property("tag").toInt() == index) {
        m_ok->setEnabled(true);
        return;
    }
    delete m_frame;
    m_frame = CreateLoginFrame(LoginFrames().at(index), this);
    m_frame->setProperty("tag", index);
    // The layout belongs to the server panel, so adding the frame makes the panel its parent, and
    // it is shown and hidden together with the panel.
    m_serverPanel->layout()->addWidget(m_frame);
    // The frame gets a function instead of values, so it reads name and password as they stand at
    // the moment it asks.
    if (auto *ib = qobject_cast<TFrameSDIBLogin *>(m_frame))
        ib->Credentials = [this] { return qMakePair(m_user->text(), m_password->text()); };
    m_ok->setEnabled(true);
}

void TFormInternalLogin::setMoreCaption()
{
    // The caption names where a click leads, not what is shown now. isVisibleTo also answers
    // correctly while the dialog itself is hidden, where isVisible would be false in either case.
    m_more->setText(m_info->isVisibleTo(this) ? ShellText("Настройки", "Settings")
                                              : ShellText("<<Назад", "<<Back"));
}

void TFormInternalLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The user name is proposed from the last login: the password is what is left to type.
    m_password->setFocus();
    setMoreCaption();
}

void TFormInternalLogin::btMoreClick()
{
    // Read once before the switch, because both panels are set from the old state: exactly one of
    // them is shown afterwards.
    const bool info = m_info->isVisibleTo(this);
    m_info->setVisible(!info);
    m_serverPanel->setVisible(info);
    setMoreCaption();
}

void TFormInternalLogin::BeginModuleLoading()
{
    // The buttons disappear for the time of loading, as ShowModuleProgress processes all events,
    // user input included.
    m_ok->hide();
    m_cancel->hide();
    m_more->hide();
    m_progress->setValue(0);
    m_progress->show();
    m_progressLabel->setText(ShellText("Инициализация...", "Инициализация..."));
    m_progressLabel->show();
    m_info->show();
    m_serverPanel->hide();
    setMoreCaption();
}

void TFormInternalLogin::ShowModuleProgress(const QString &line, int position, int count)
{
    m_progressLabel->setText(QStringLiteral("Загрузка модуля ") + line + QStringLiteral("..."));
    // The maximum goes first because QProgressBar ignores a value beyond its range: with an old
    // maximum of 5, position 7 of 10 would be dropped.
    m_progress->setMaximum(count);
    m_progress->setValue(position);
    // The loading runs in this thread and does not return to the event loop between modules, so
    // the window is redrawn by hand.
    repaint();
    QApplication::processEvents();
}

void TFormInternalLogin::ShowStepProgress(const QString &text, int position, int count)
{
    // The inputs are disabled, not hidden, so the window keeps its shape during a step.
    // EndStepProgress walks the same list, and a widget added here has to be added there too.
    for (QWidget *input : {static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password),
             static_cast<QWidget *>(m_kinds), m_serverPanel, static_cast<QWidget *>(m_ok),
             static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_more)})
        input->setEnabled(false);
    m_progressLabel->setText(text);
    m_progressLabel->show();
    m_progress->setMaximum(count);
    m_progress->setValue(position);
    m_progress->show();
    repaint();
    // the window is drawn, and no click reaches it while the step runs
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormInternalLogin::EndStepProgress()
{
    m_progress->hide();
    m_progressLabel->hide();
    for (QWidget *input : {static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password),
             static_cast<QWidget *>(m_kinds), m_serverPanel, static_cast<QWidget *>(m_ok),
             static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_more)})
        input->setEnabled(true);
}

void TFormInternalLogin::EndModuleLoading()
{
    m_progress->hide();
    m_progressLabel->hide();
    m_info->hide();
    m_serverPanel->show();
    m_ok->show();
    m_cancel->show();
    m_more->show();
    setMoreCaption();
    // The modules may have added login frames.
    CreateLogins();
}

void TFormInternalLogin::AbandonLogin()
{
    // Only sets a mark. The dialog closes when an EAbort then reaches accept, which reads the mark
    // and clears it; AskFirstAdminPassword calls Abort right after this for that reason.
    m_abandoned = true;
}

void TFormInternalLogin::saveSettings()
{
    // The caller owns the store, and its destruction at the end of the method writes the values
    // out. The password is not among them.
    std::unique_ptr<QSettings> store(NewShellStore());
    store->setValue(
        QLatin1String(StorageGroup) + QStringLiteral("/GUserName.Text"), m_user->text());
    store->setValue(QLatin1String(StorageGroup) + QStringLiteral("/cbFactoryType.ItemIndex"),
        m_kinds->currentIndex());
}

void TFormInternalLogin::accept()
{
    // Without a frame there is no session factory to ask, so the dialog simply stays open.
    if (!m_frame)
        return;
    TDMSession *main = nullptr;
    TDMSession *second = nullptr;
    try {
        try {
            // BeforeConnect runs before the factory is asked for, and so can still affect the
            // frame. BeforeLogin runs when both sessions are connected but nobody is logged in
            // yet.
            if (BeforeConnect)
                BeforeConnect(m_frame);
            TDMObjectFactory *factory = m_frame->GetSessionFactory();
            main = factory->CreateSession();
            second = factory->CreateSession();
            m_frame->ConnectSession(main);
            m_frame->ConnectSession(second);
            if (BeforeLogin)
                BeforeLogin(main);
            // Login releases the main session when it refuses.
            TDMSession *given = main;
            // Cleared before the call, so that the handler below does not release a session that
            // Login has already released. The same is done with second once SetSession2 has taken
            // it.
            main = nullptr;
            // The name and password are read only now, after BeforeLogin, so a password that the
            // hook puts into the field is the one used.
            TZelmarInit::Login(given, m_user->text(), factory, m_password->text());
            TZelmarInit::SetSession2(second);
            second = nullptr;
        } catch (...) {
            // Whatever is still held here was not handed over. The exception then goes on to the
            // outer handlers, which decide what the user sees.
            TZelmarInit::ReleaseSession(main);
            TZelmarInit::ReleaseSession(second);
            throw;
        }
    } catch (const EAbort &) {
        // The kind's error window has shown the failure, or the login is given up.
        if (m_abandoned) {
            m_abandoned = false;
            // Calls the base class directly, as the override would ask whether to leave the
            // program.
            QDialog::reject();
        }
        return;
    } catch (const EFWError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
        // Only the password is emptied; name, kind and frame stay for the next try.
        m_password->clear();
        m_password->setFocus();
        return;
    }
    m_logged = LoggedUser();
    // Stored on success at once, without waiting for the destructor, which may run much later.
    saveSettings();
    QDialog::accept();
}

void TFormInternalLogin::reject()
{
    // No keeps the dialog open for another try.
    if (AskShellQuestion(QStringLiteral("Выйти из программы?"), TQuestionKind::Confirmation))
        QDialog::reject();
}

TFormAdminPassword::TFormAdminPassword(QWidget *parent)
    : TFormAdminPassword(parent, QString())
{
}

TFormAdminPassword::TFormAdminPassword(QWidget *parent, const QString &user)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAdminPassword"));
    setWindowTitle(user.isEmpty() ? QStringLiteral("Пароль администратора") : QStringLiteral("Пароль пользователя"));
    // The second text names the user twice, and a single arg call fills both places of %1.
    auto *why = new QLabel(user.isEmpty()
            ? QStringLiteral("У пользователя ADMINISTRATOR новой базы данных ещё нет пароля. "
                             "Задайте его: с ним администратор будет входить в программу.")
            : QStringLiteral("У пользователя %1 демонстрационной базы данных ещё нет пароля. "
                             "Задайте его: с ним %1 будет входить в программу.")
                  .arg(user),
        this);
    why->setObjectName(QStringLiteral("lbWhy"));
    why->setWordWrap(true);
    m_first = passwordEdit(this, QStringLiteral("edPassword"));
    m_second = passwordEdit(this, QStringLiteral("edConfirm"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пароль"), m_first);
    form->addRow(QStringLiteral("Повторите пароль"), m_second);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(why);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void TFormAdminPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog can appear while another window is active, and the focus set below takes
    // keystrokes only in the active window.
    activateWindow();
    m_first->setFocus(Qt::ActiveWindowFocusReason);
}

QString TFormAdminPassword::Password() const
{
    return m_first->text();
}

void TFormAdminPassword::accept()
{
    QString problem;
    // Emptiness is tested first: two empty fields are equal and would otherwise pass as a match.
    if (m_first->text().isEmpty())
        problem = QStringLiteral("Пароль не может быть пустым");
    else if (m_first->text() != m_second->text())
        problem = QStringLiteral("Пароли не совпадают");
    if (!problem.isEmpty()) {
        // The dialog stays open with both entries unchanged.
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}

bool ShowLoginDialog(TFormInternalLogin *dialog)
{
    // A given dialog keeps its loaded modules and its hooks. The local one made below has neither
    // hook set here, and it is destroyed on return.
    if (dialog)
        return dialog->exec() == QDialog::Accepted;
    TFormInternalLogin own;
    return own.exec() == QDialog::Accepted;
}

void LoadLoginModules(TFormInternalLogin *dialog, const QString &moduleList)
{
    // The dialog is dereferenced without a check and must not be null. It is prepared first and
    // shown afterwards, so it appears already in its loading state.
    dialog->BeginModuleLoading();
    dialog->show();
    InitializeLoadedModules();
    // The callback captures the dialog by pointer, so the dialog has to live until the list has
    // been worked through.
    LoadModuleListFile(moduleList, [dialog](const QString &line, int position, int count) {
        dialog->ShowModuleProgress(line, position, count);
    });
    dialog->EndModuleLoading();
    // Hidden again so that a later exec, as in ShowLoginDialog, can show it modally.
    dialog->hide();
}

void AskFirstAdminPassword(TFormInternalLogin *dialog, TDMSession *session)
{
    // The administrator comes first. Only when he already has a password is the user named in the
    // dialog considered.
    if (TZelmarInit::AdminHasPassword(session)) {
        AskFirstUserPassword(dialog, session);
        return;
    }
    // A value in the environment replaces the question, which lets a new database be set up
    // without anyone at the screen.
    QString password = qEnvironmentVariable("ZELMAR_ADMIN_PASSWORD");
    if (password.isEmpty()) {
        TFormAdminPassword ask(dialog);
        if (ask.exec() != QDialog::Accepted) {
            // The mark has to be set before Abort throws. Without a dialog there is nothing to
            // close, and the exception alone ends the attempt.
            if (dialog)
                dialog->AbandonLogin();
            Abort();
        }
        password = ask.Password();
    }
    TZelmarInit::SetAdminPassword(session, password);
}

void AskFirstUserPassword(TFormInternalLogin *dialog, TDMSession *session)
{
    if (!dialog)
        return;
    // The typed name is brought to one form for the lookup and the stored password: " demo1 "
    // becomes "DEMO1".
    const QString name = dialog->UserEdit()->text().trimmed().toUpper();
    const qint64 id = TZelmarInit::DemoUserWithoutPassword(session, name);
    // An id of 0 means there is no such user to ask for, and the login goes on unchanged.
    if (!id)
        return;
    TFormAdminPassword ask(dialog, name);
    // cancelled: the login goes on with what was typed, and is refused
    if (ask.exec() != QDialog::Accepted)
        return;
    TZelmarInit::SetUserPassword(session, id, name, ask.Password());
    // The new password replaces what was typed, so a login that reads the field after this uses it
    // and the user need not enter it a third time.
    dialog->PasswordEdit()->setText(ask.Password());
}
