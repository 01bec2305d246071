// The login frames of the database kinds: the panel of the login dialog that asks for the
// server connection, the kind's connect action and its session factory.
#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDMObjectFactory;
class TDMSession;

// Base of every login frame. A frame class names its kind with Q_CLASSINFO("DatabaseKind", …)
// and has a Q_INVOKABLE constructor taking the owner widget. Its values are kept under
// "Software\Marvint\Зелмар 3\ROOT\" + owner class + "_" + frame name, loaded when it is made
// and saved when it goes.
class TFrameLogin : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameLogin(QWidget *owner);

    // The kind of a frame class ("INTERBASE", "ORACLE").
    static QString GetDatabaseKind(const QMetaObject *frameClass);
    // Connects the session with the frame's fields.
    virtual void ConnectSession(TDMSession *session) = 0;
    // The session factory of the kind.
    virtual TDMObjectFactory *GetSessionFactory() const = 0;
    virtual void SaveSettings() = 0;

    // The settings group of the frame: "ROOT/<owner class>_<frame name>".
    QString StorageGroup() const;

protected:
    QVariant storedValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setStoredValue(const QString &key, const QVariant &value) const;
    // The presets of the ini file named like the program (<folder>zelmar3x.ini).
    static QString presetFile();

private:
    QString m_ownerClass;
};

using TLoginFrameClass = const QMetaObject *;

// The process-wide list of login-frame classes in registration order.
void RegisterLoginFrame(TLoginFrameClass frameClass);
void UnregisterLoginFrame(TLoginFrameClass frameClass);
const QList<TLoginFrameClass> &LoginFrames();
// A new frame of the class, owned by the widget.
TFrameLogin *CreateLoginFrame(TLoginFrameClass frameClass, QWidget *owner);
// Registers the frames of the InterBase and Oracle kinds and installs their error hooks.
void RegisterShellLoginFrames();
void UnregisterShellLoginFrames();

// The connect actions: the parameter lines of the kind on the session of the kind, then the
// connection; a failed connection goes to the kind's error hook and ends in a silent abort.
class TLoginSqlSdIBConnect
{
public:
    static QStringList Params(
        const QString &userName, const QString &server, const QString &password);
    static void Connect(TDMSession *session, const QString &userName, const QString &server,
        const QString &password);
};

class TLoginSqlSdOraConnect
{
public:
    static QStringList Params(
        const QString &userName, const QString &server, const QString &password);
    static void Connect(TDMSession *session, const QString &userName, const QString &server,
        const QString &password);
};

// The editable server text with its recent values (up to 64).
class TRecentCombo;

// The InterBase kind: the database (a file, "host:path" or "host:alias") and the backup and
// restore of a local database file. The database user and password come from the key file.
class TFrameSDIBLogin : public TFrameLogin
{
    Q_OBJECT
    Q_CLASSINFO("DatabaseKind", "INTERBASE")
public:
    Q_INVOKABLE explicit TFrameSDIBLogin(QWidget *owner);
    ~TFrameSDIBLogin() override;

    void ConnectSession(TDMSession *session) override;
    TDMObjectFactory *GetSessionFactory() const override;
    void SaveSettings() override;

    QString ServerText() const;
    void SetServerText(const QString &text);
    QComboBox *ServerEdit() const;
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *RestoreButton() const { return m_restore; }
    QToolButton *FileButton() const { return m_file; }

    // The user and password typed in the login dialog, for the administrator check of restore.
    std::function<QPair<QString, QString>()> Credentials;

    // The steps behind the buttons with the file already chosen; the outcome is shown as
    // information (a console line in a console run).
    void SaveTo(const QString &archive);
    void RestoreFrom(const QString &archive);
    // Takes a chosen database file as the server text (a network path as host:name).
    void TakeChosenFile(const QString &path);

private:
    void btnFileSelectClick();
    void btnSaveClick();
    void btnRestoreClick();

    TRecentCombo *m_server;
    QLabel *m_serverLabel;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QGroupBox *m_backup;
    QPushButton *m_save;
    QPushButton *m_restore;
    QToolButton *m_file;
};

// The Oracle kind: owner, password and server; the password is never stored.
class TFrameSDORALogin : public TFrameLogin
{
    Q_OBJECT
    Q_CLASSINFO("DatabaseKind", "ORACLE")
public:
    Q_INVOKABLE explicit TFrameSDORALogin(QWidget *owner);
    ~TFrameSDORALogin() override;

    void ConnectSession(TDMSession *session) override;
    TDMObjectFactory *GetSessionFactory() const override;
    void SaveSettings() override;

    QLineEdit *UserEdit() const { return m_userName; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QComboBox *ServerEdit() const;

private:
    QLineEdit *m_userName;
    QLineEdit *m_password;
    TRecentCombo *m_server;
};

// The settings store of the client: QSettings of "Software\Marvint\Зелмар 3".
class QSettings;
QSettings *NewShellStore();
