// The login frames of the database kinds, their connect actions and the frame list.
#include "login_frames.h"

#include "db_backup.h"
#include "form_sql_err.h"
#include "shell_texts.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/fbsql/fbdriver.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

// Lets the user pick a server for an InterBase or Oracle database and opens a session on it.
// RegisterShellLoginFrames puts the meta-objects of both frames in a process-wide list, and
// CreateLoginFrame builds a frame from such a meta-object. A frame fills its fields from the
// user's settings and then from a preset ini file, and writes them back when it is destroyed.
// ConnectSession first puts the server text on top of the recent list kept by this combo, then
// passes the fields to the connect class of its kind, which turns them into parameter lines and
// runs connectKind.
class TRecentCombo : public QComboBox
{
public:
    // The limit is applied when a value is added and again when a list is loaded, so a longer
    // stored list is cut to its first 64 entries.
    static constexpr int MaxItems = 64;
    using QComboBox::QComboBox;

    // Puts the current text first in the list of recent values.
    void remember()
    {
        // Copied before setValues clears the combo, because clearing also empties the edit text.
        const QString text = currentText();
        if (text.isEmpty())
            return;
        QStringList items = values();
        // An older copy goes first, so reusing a value moves it up: choosing B in A, B, C gives B,
        // A, C. The match is case-sensitive, so two spellings stay as two entries.
        items.removeAll(text);
        items.prepend(text);
        while (items.size() > MaxItems)
            items.removeLast();
        setValues(items, text);
    }
    QStringList values() const
    {
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << itemText(i);
        return items;
    }
    // Replaces both the list and the edit text. The combo must already be editable, since
    // setEditText has no effect otherwise.
    void setValues(const QStringList &items, const QString &text)
    {
        clear();
        addItems(items.mid(0, MaxItems));
        // Set last: adding items to an empty combo makes the first one current and would put its
        // text in the edit line.
        setEditText(text);
    }
};

namespace {

QList<TLoginFrameClass> &frameList()
{
    // Built on the first call, so a frame class can be registered from the start-up code of any
    // unit without depending on the order of static initialisation.
    static QList<TLoginFrameClass> list;
    return list;
}

// Both frames use these same two keys; the frame's object name inside StorageGroup keeps their
// values apart.
const char *const ServerTextKey = "edServerName.Text";
const char *const ServerItemsKey = "edServerName.Items";

// Connects the session of the kind with the parameter lines; the kind's hook shows a failure.
void connectKind(TDMSession *session, const QMetaObject &sessionClass, const char *connectClass,
    const QStringList &params, const TSDErrorHook &hook)
{
    auto *sd = qobject_cast<TSDSession *>(session);
    // A null session fails the first test, so its meta-object is not touched. The second test
    // keeps an InterBase action from running on an Oracle session and the other way round. This
    // error is thrown before the try block and so does not reach the kind's hook.
    if (!sd || !session->metaObject()->inherits(&sessionClass))
        throw EFWError(QString::fromLatin1(connectClass)
            + QStringLiteral(".Connect. Session id not ")
            + QString::fromLatin1(sessionClass.className()));
    try {
        // The old connection is closed before the parameters change, so the new lines apply to the
        // connection opened next.
        sd->Disconnect();
        sd->ConnectParams = params;
        sd->Connect();
    } catch (const EAbort &) {
        // An abort passes through unchanged, without being handed to the hook as a connection
        // failure.
        throw;
    } catch (const EFWError &e) {
        if (hook)
            hook(e, sd);
        // The caller still gets an exception and can't go on as if connected, but the failure has
        // already been given to the hook.
        Abort(e.message());
    }
}

QStringList commonParams(const QString &userName, const QString &server, const QString &password)
{
    QStringList lines {
        QStringLiteral("USER NAME=") + userName, QStringLiteral("PASSWORD=") + password};
    // An empty server leaves the line out instead of sending an empty value. User U, password P
    // and server host:base give three lines, the last being REMOTE DATABASE=host:base; with no
    // server there are two.
    if (!server.isEmpty())
        lines << QStringLiteral("REMOTE DATABASE=") + server;
    return lines;
}

// Finds the window by class name through the meta-object system, so this code does not need the
// form's header. A class derived from TMainForm counts too.
bool mainWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // The main window is made before the first login but shown only after it.
        if (w->inherits("TMainForm") && w->isVisible())
            return true;
    }
    return false;
}

} // namespace

// The caller owns the returned object. Deleting it writes pending changes out, which is why the
// callers here hold it in a unique_ptr for a single read or write.
QSettings *NewShellStore()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"),
        QStringLiteral("Зелмар 3"));
}

// ---- frame list ---------------------------------------------------------------------------

void RegisterLoginFrame(TLoginFrameClass frameClass)
{
    // A null class or one already in the list is ignored, so repeated registration keeps the first
    // position.
    if (frameClass && !frameList().contains(frameClass))
        frameList().append(frameClass);
}

void UnregisterLoginFrame(TLoginFrameClass frameClass)
{
    frameList().removeAll(frameClass);
}

// Returns the live list, not a copy; registering or removing a class while walking it would
// disturb the walk.
const QList<TLoginFrameClass> &LoginFrames()
{
    return frameList();
}

TFrameLogin *CreateLoginFrame(TLoginFrameClass frameClass, QWidget *owner)
{
    // Works only for a constructor marked Q_INVOKABLE that takes a QWidget pointer; without one
    // the result is null. The class pointer itself must not be null.
    QObject *made = frameClass->newInstance(Q_ARG(QWidget *, owner));
    auto *frame = qobject_cast<TFrameLogin *>(made);
    if (!frame) {
        // Reached both when nothing was made and when the object is not a login frame. Deleting
        // null does nothing, so one path serves both.
        delete made;
        throw EFWError(QStringLiteral("Не могу создать окно входа ")
            + QString::fromLatin1(frameClass->className()));
    }
    return frame;
}

void RegisterShellLoginFrames()
{
    // InterBase goes in first, and LoginFrames gives the classes back in this order.
    RegisterLoginFrame(&TFrameSDIBLogin::staticMetaObject);
    RegisterLoginFrame(&TFrameSDORALogin::staticMetaObject);
    InstallEngineErrorHooks();
}

void UnregisterShellLoginFrames()
{
    UnregisterLoginFrame(&TFrameSDIBLogin::staticMetaObject);
    UnregisterLoginFrame(&TFrameSDORALogin::staticMetaObject);
    RemoveEngineErrorHooks();
}

// ---- connect actions ----------------------------------------------------------------------

QStringList TLoginSqlSdIBConnect::Params(
    const QString &userName, const QString &server, const QString &password)
{
    // The two lines of this kind come ahead of the common ones, so a full set has five lines, or
    // four when the server is empty.
    return QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251")}
    + commonParams(userName, server, password);
}

void TLoginSqlSdIBConnect::Connect(
    TDMSession *session, const QString &userName, const QString &server, const QString &password)
{
    // The driver has to be registered before connectKind opens the session.
    FbDriver::registerDriver();
    connectKind(session, TSDIBSession::staticMetaObject, "TLoginSqlSdIBConnect",
        Params(userName, server, password), TSDIBSession::Hook());
}

QStringList TLoginSqlSdOraConnect::Params(
    const QString &userName, const QString &server, const QString &password)
{
    return commonParams(userName, server, password);
}

void TLoginSqlSdOraConnect::Connect(
    TDMSession *session, const QString &userName, const QString &server, const QString &password)
{
    connectKind(session, TSDOraSession::staticMetaObject, "TLoginSqlSdOraConnect",
        Params(userName, server, password), TSDOraSession::Hook());
}

// ---- base frame ---------------------------------------------------------------------------

TFrameLogin::TFrameLogin(QWidget *owner)
    : QFrame(owner)
    , m_ownerClass(owner ? QString::fromLatin1(owner->metaObject()->className()) : QString())
{ }

// The lookup includes base classes, so a frame derived from a named one keeps its kind. A class
// without the entry gives an empty string.
QString TFrameLogin::GetDatabaseKind(const QMetaObject *frameClass)
{
    const int i = frameClass->indexOfClassInfo("DatabaseKind");
    return i < 0 ? QString() : QString::fromLatin1(frameClass->classInfo(i).value());
}

QString TFrameLogin::StorageGroup() const
{
    // Built on each call from the current object name, so a frame must set its name before it
    // reads a stored value. Owner class D and frame FrameSDIBLogin give ROOT/D_FrameSDIBLogin;
    // without an owner the part before the underscore is empty.
    return QStringLiteral("ROOT/") + m_ownerClass + u'_' + objectName();
}

QVariant TFrameLogin::storedValue(const QString &key, const QVariant &defaultValue) const
{
    std::unique_ptr<QSettings> store(NewShellStore());
    return store->value(StorageGroup() + u'/' + key, defaultValue);
}

void TFrameLogin::setStoredValue(const QString &key, const QVariant &value) const
{
    std::unique_ptr<QSettings> store(NewShellStore());
    store->setValue(StorageGroup() + u'/' + key, value);
}

QString TFrameLogin::presetFile()
{
    // The two parts are joined as they are, so the folder has to end with a separator.
    return TZelmarInit::FilePath() + QStringLiteral("zelmar3x.ini");
}

// ---- InterBase ----------------------------------------------------------------------------

TFrameSDIBLogin::TFrameSDIBLogin(QWidget *owner)
    : TFrameLogin(owner)
{
    // Must precede the storedValue calls below, because the name is part of the settings group.
    setObjectName(QStringLiteral("FrameSDIBLogin"));
    m_server = new TRecentCombo(this);
    m_server->setObjectName(QStringLiteral("edServerName"));
    m_server->setEditable(true);
    // Pressing Enter does not add the typed text to the list; new values enter it through
    // remember().
    m_server->setInsertPolicy(QComboBox::NoInsert);
    m_server->setMinimumWidth(260);
    // Connected before the stored text is set, so the tooltip follows the first value as well. It
    // helps with a path longer than the box.
    connect(m_server, &QComboBox::editTextChanged, m_server,
        [this](const QString &text) { m_server->setToolTip(text); });
    m_file = new QToolButton(this);
    m_file->setObjectName(QStringLiteral("btnFileSelect"));
    m_file->setText(QStringLiteral("..."));
    connect(m_file, &QToolButton::clicked, this,
        [this] { RunGuarded([this] { btnFileSelectClick(); }); });
    m_serverLabel = new QLabel(ShellText("Сервер", "Server"), this);
    m_serverLabel->setObjectName(QStringLiteral("lblServerName"));
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("edUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // The database user of this kind is the installation's, never typed.
    m_userName->hide();
    // The hidden fields still carry the values that ConnectSession passes on.
    m_password->hide();

    const QString help
        = ShellText("Для правильного создания резервной копии необходимо прочитать инструкцию",
            "To create correct backup read help");
    m_backup = new QGroupBox(ShellText("Резервное копирование", "Backup/restore"), this);
    m_backup->setObjectName(QStringLiteral("GroupBox1"));
    m_backup->setToolTip(help);
    m_save = new QPushButton(ShellText("Сохранить", "Backup"), m_backup);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_save->setToolTip(ShellText(
        "Для создания резервной копии сначала установите  прямое соединение с файлом базы данных",
        "To create correct backup use local connection with database"));
    m_restore = new QPushButton(ShellText("Восстановить", "Restore"), m_backup);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    auto *help_label = new QLabel(help, m_backup);
    help_label->setObjectName(QStringLiteral("lbHelp"));
    help_label->hide();
    auto *backupLayout = new QHBoxLayout(m_backup);
    backupLayout->addWidget(m_save);
    backupLayout->addWidget(m_restore);
    connect(
        m_save, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveClick(); }); });
    connect(m_restore, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { btnRestoreClick(); }); });

    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(m_file);
    auto *form = new QFormLayout;
    form->addRow(m_serverLabel, serverRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_backup);
    layout->addStretch();

    // Saved values, then the preset of the program's ini file, then the demo database.
    QString text = storedValue(QLatin1String(ServerTextKey)).toString();
    m_server->setValues(storedValue(QLatin1String(ServerItemsKey)).toStringList(), text);
    if (QFileInfo::exists(presetFile())) {
        QSettings ini(presetFile(), QSettings::IniFormat);
        // The stored text is the default here. With A stored, a preset of B gives B and a missing
        // preset leaves A; a preset that is present but empty leads to the demo database below.
        text = ini.value(QStringLiteral("IB/ServerName"), text).toString();
    }
    if (text.isEmpty())
        text = TZelmarInit::DemoDatabasePath(TZelmarInit::FilePath());
    // Changes the edit text alone. The value joins the recent list once remember() runs.
    m_server->setEditText(text);

    // Backup and restore belong to the login at start-up, before the main window exists.
    const bool atStart = !mainWindowShown();
    m_save->setEnabled(atStart);
    m_restore->setEnabled(atStart);
    const TZelmarKeys keys = TZelmarInit::ReadKeys(TZelmarInit::FilePath());
    m_userName->setText(keys.IBUserName);
    m_password->setText(keys.IBPassword);
}

TFrameSDIBLogin::~TFrameSDIBLogin()
{
    // Has to run in this destructor: the child widgets still exist here and are deleted later, in
    // the QWidget base, while the base frame has no SaveSettings of its own to call.
    SaveSettings();
}

QComboBox *TFrameSDIBLogin::ServerEdit() const
{
    return m_server;
}

QString TFrameSDIBLogin::ServerText() const
{
    // Spaces around the text are dropped for use, while SaveSettings and remember() keep the text
    // as typed.
    return m_server->currentText().trimmed();
}

void TFrameSDIBLogin::SetServerText(const QString &text)
{
    m_server->setEditText(text);
}

void TFrameSDIBLogin::SaveSettings()
{
    setStoredValue(QLatin1String(ServerTextKey), m_server->currentText());
    setStoredValue(QLatin1String(ServerItemsKey), m_server->values());
}

void TFrameSDIBLogin::ConnectSession(TDMSession *session)
{
    // Done before connecting, so the text is in the recent list even when the connection fails and
    // throws.
    m_server->remember();
    TLoginSqlSdIBConnect::Connect(session, m_userName->text(), ServerText(), m_password->text());
}

TDMObjectFactory *TFrameSDIBLogin::GetSessionFactory() const
{
    return TSDIBObjectFactory::Instance();
}

void TFrameSDIBLogin::TakeChosenFile(const QString &path)
{
    QString chosen = path;
    // Makes both slash styles equal for the tests below. A local path gets no other change:
    // C:\db\a.gdb becomes C:/db/a.gdb.
    chosen.replace(u'\\', u'/');
    if (chosen.startsWith(QLatin1String("//"))) {
        // \\host\share\...\name.ext: the server's alias of the file on that host.
        const QString rest = chosen.mid(2);
        const QString host = rest.section(u'/', 0, 0);
        // Cuts the name at its first dot. \\srv\data\BASE.GDB gives host srv and name BASE, so the
        // text becomes srv:BASE; the folders between are dropped.
        const QString name = QFileInfo(rest).fileName().section(u'.', 0, 0);
        chosen = host + u':' + name;
    }
    m_server->setEditText(chosen);
    m_server->remember();
}

void TFrameSDIBLogin::btnFileSelectClick()
{
    const QString current = ServerText();
    // Text that names no existing file on this machine makes the dialog start in the program's
    // folder.
    const QString start
        = QFileInfo::exists(current) ? QFileInfo(current).absolutePath() : TZelmarInit::FilePath();
    const QString path
        = QFileDialog::getOpenFileName(this, ShellText("Выбор базы", "Select database"), start,
            ShellText("Файл базы данных  *.gdb,*.fdb (*.gdb *.fdb)",
                "Database file *.gdb,*.fdb (*.gdb *.fdb)"));
    if (!path.isEmpty())
        TakeChosenFile(path);
}

void TFrameSDIBLogin::SaveTo(const QString &archive)
{
    try {
        BackupDatabase(ServerText(), archive);
    } catch (const EFWError &e) {
        ShowInfo(ShellText("Ошибка при сохранении. ", "Save error. ") + e.message());
        // Leaves before the success message, so one outcome is shown.
        return;
    }
    ShowInfo(ShellText("База сохранена в файл ", "Database saved to file. ") + archive);
}

void TFrameSDIBLogin::RestoreFrom(const QString &archive)
{
    QString restored;
    try {
        // Credentials is optional; without it the check below gets an empty user and password.
        const QPair<QString, QString> who = Credentials ? Credentials() : QPair<QString, QString>();
        const TZelmarKeys keys = TZelmarInit::ReadKeys(TZelmarInit::FilePath());
        // Stands before the restore, so a refusal by exception ends in the handler below with
        // RestoreDatabase not yet called.
        CheckRestoreAllowed(ServerText(), who.first, who.second, keys);
        restored = RestoreDatabase(ServerText(), archive, TZelmarInit::FilePath(), keys);
    } catch (const EFWError &e) {
        ShowInfo(ShellText("Ошибка при восстановлении ", "Database restore error ") + e.message());
        return;
    }
    // Reached after a successful restore alone, so a failed one leaves the server text and the
    // recent list as they were.
    m_server->setEditText(restored);
    m_server->remember();
    ShowInfo(ShellText("База восстановлена ", "Database restored ") + restored);
}

void TFrameSDIBLogin::btnSaveClick()
{
    // Checked before the dialog opens, so the user is not asked for a file name first.
    CheckLocalDatabase(ServerText());
    QString archive = QFileDialog::getSaveFileName(this,
        ShellText("Сохранение базы", "Save database"), TZelmarInit::FilePath(),
        ShellText("Архив базы *.zip (*.zip)", "Database archive *.zip (*.zip)"));
    if (archive.isEmpty())
        return;
    // Adds the extension only when the name has none: base becomes base.zip, while a name with
    // another suffix is kept.
    if (QFileInfo(archive).suffix().isEmpty())
        archive += QStringLiteral(".zip");
    SaveTo(archive);
}

void TFrameSDIBLogin::btnRestoreClick()
{
    const QString archive = QFileDialog::getOpenFileName(this,
        ShellText("Восстановление базы", "Database restore"), TZelmarInit::FilePath(),
        ShellText("Архив базы *.zip (*.zip)", "Database archive *.zip (*.zip)"));
    if (!archive.isEmpty())
        RestoreFrom(archive);
}

// ---- Oracle -------------------------------------------------------------------------------

TFrameSDORALogin::TFrameSDORALogin(QWidget *owner)
    : TFrameLogin(owner)
{
    setObjectName(QStringLiteral("FrameSDORALogin"));
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("edUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_server = new TRecentCombo(this);
    m_server->setObjectName(QStringLiteral("edServerName"));
    m_server->setEditable(true);
    m_server->setInsertPolicy(QComboBox::NoInsert);
    auto *form = new QFormLayout(this);
    form->addRow(ShellText("Владелец контура", "Owner"), m_userName);
    form->addRow(ShellText("Пароль", "Password"), m_password);
    form->addRow(ShellText("Сервер", "Server"), m_server);

    m_userName->setText(storedValue(QStringLiteral("edUserName.Text")).toString());
    // Loads the list and the edit text together, since filling the list alone would select its
    // first entry.
    m_server->setValues(storedValue(QLatin1String(ServerItemsKey)).toStringList(),
        storedValue(QLatin1String(ServerTextKey)).toString());
    if (QFileInfo::exists(presetFile())) {
        QSettings ini(presetFile(), QSettings::IniFormat);
        // When the preset file exists its values replace the stored ones, and a key it lacks
        // leaves that field empty.
        m_userName->setText(ini.value(QStringLiteral("ORA/UserName")).toString());
        m_password->setText(ini.value(QStringLiteral("ORA/Password")).toString());
        m_server->setEditText(ini.value(QStringLiteral("ORA/ServerName")).toString());
    }
}

TFrameSDORALogin::~TFrameSDORALogin()
{
    // Saves while the edit widgets still exist, as in the InterBase frame.
    SaveSettings();
}

QComboBox *TFrameSDORALogin::ServerEdit() const
{
    return m_server;
}

void TFrameSDORALogin::SaveSettings()
{
    // The password is not kept.
    setStoredValue(QStringLiteral("edUserName.Text"), m_userName->text());
    setStoredValue(QLatin1String(ServerTextKey), m_server->currentText());
    setStoredValue(QLatin1String(ServerItemsKey), m_server->values());
}

void TFrameSDORALogin::ConnectSession(TDMSession *session)
{
    // Comes before the connection attempt, so a server that can't be reached is still offered next
    // time.
    m_server->remember();
    TLoginSqlSdOraConnect::Connect(
        session, m_userName->text(), m_server->currentText().trimmed(), m_password->text());
}

TDMObjectFactory *TFrameSDORALogin::GetSessionFactory() const
{
    return TSDOraObjectFactory::Instance();
}
