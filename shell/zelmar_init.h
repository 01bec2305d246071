// The client's start-up steps below the windows: program folder, key file, database, login.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class TDMObjectFactory;
class TDMSession;
class TpdUserGroup;

// The installation's key file (zelmar3x.key in the program folder): the local database and
// server log-in values. A missing file or value gives the shipped default; the client never
// writes, logs or shows them.
struct TZelmarKeys
{
    QString LocalPassword;
    QString IBUserName;
    QString IBPassword;
};

// The start-up of the client: each step raises EFWError with the text the user is shown.
class TZelmarInit
{
public:
    // The version compiled in from the build, and its build number: the digits of the version
    // ("3.2.5.700" -> "325700").
    static QString GetVersion();
    static QString GetBuild(const QString &version = GetVersion());

    // The program folder with a trailing "/": the given one, else ZELMAR_HOME, else the
    // executable's folder.
    static QString ResolveFilePath(const QString &home);
    static QString &FilePath();

    static TZelmarKeys ReadKeys(const QString &folder);
    // Loads <folder>zelmar.bin into the bundle of named texts ("Файл <folder>zelmar.bin не
    // найден!").
    static void LoadZelmarBin(const QString &folder);

    // <folder>DB/demo.fdb, the database used when no other is named.
    static QString DemoDatabasePath(const QString &folder);
    // Creates a database from every module's schema, the system data and the demo data, then
    // gives the tree nodes their pictures (DemoTreeIcons); the database has its name only when
    // complete. Before each step the progress gets its text, its position from 1 and the count.
    static void CreateDemoDatabase(const QString &database, const QString &folder, const TZelmarKeys &keys,
        const std::function<void(const QString &step, int position, int count)> &progress = {});
    // The pictures of the demo tree's nodes, by icon id from 1: folder, reference book, report,
    // document, administration, web page.
    static QList<QImage> DemoTreeIcons();
    // The path of a schema file: <folder>schema/<name> when staged there, else the build's.
    static QString SchemaFile(const QString &folder, const QString &name);

    // A connected session of the InterBase kind on the database, made the main session.
    static TDMSession *OpenSession(const QString &database, const TZelmarKeys &keys);

    // Whether ADMINISTRATOR has a stored password, and storing one (a salted hash).
    static bool AdminHasPassword(TDMSession *session);
    static void SetAdminPassword(TDMSession *session, const QString &password);
    // A user of the demo data (a row the database came with) who has no password yet: his id,
    // 0 when the name is no such user. He sets his password at his first login, as
    // ADMINISTRATOR does at the first start; a user an administrator made gets his from him.
    static qint64 DemoUserWithoutPassword(TDMSession *session, const QString &name);
    static void SetUserPassword(TDMSession *session, qint64 id, const QString &name, const QString &password);
    // 12 random letters and digits.
    static QString GeneratePassword();

    // The user of the name whose stored password the typed one verifies; the user is owned
    // by the session. A group, a user without a stored password or a wrong password:
    // "Имя пользователя или пароль введены неправильно. Повторите еще раз"; a deleted user:
    // "Пользователь заблокирован. Вход невозможен!".
    static TpdUserGroup *FindLoginUser(
        TDMSession *session, const QString &name, const QString &password);

    // Logs the user in on the connected session and installs it as the main session, the user
    // as the current one and the factory as the session factory; the bundle (zelmar.zip
    // unpacked, zelmar.bin, tickets.zip, tickets.bin) is checked before anything is replaced.
    // A refusal or a missing bundle releases the given session and keeps the previous login.
    static void Login(TDMSession *session, const QString &name, TDMObjectFactory *factory,
        const QString &password);
    // Installs the connected session as the second session, under the current user's name; the
    // previous one is rolled back and freed.
    static void SetSession2(TDMSession *session);

    // The database of the local exchange session for the main database: "localhost:empty" for
    // a server alias ("host:alias"), else <folder>DB/expimp.gdb.
    static QString LocalDatabaseFor(const QString &mainDatabase, const QString &folder);
    // Prepares (does not connect) the local exchange session and its folder <folder>DB.
    static TDMSession *InitLocalDB();
    // Connects the MS SQL session; a failure is a tray notice, never an exception.
    static TDMSession *ConnectMS(const QString &user, const QString &password,
        const QString &caption, const QString &database);

    // Rolls back, disconnects and frees a session (none: nothing).
    static void ReleaseSession(TDMSession *session);
};

// Files that earlier versions wrote into the folder under names holding "\" (a path written with
// the folder separators of the system's texts, "\Form\USER\Form\Sheet.grid") are moved to the
// place the name means below the folder, once: a name with an empty, "." or ".." level, and a
// place already taken, are left as they are. Answers how many were moved.
int MoveBackslashNamedFiles(const QString &folder);

// The user logged in (none before login).
TpdUserGroup *LoggedUser();
void SetLoggedUser(TpdUserGroup *user);
// The factory of the database kind of the main session (none before login).
TDMObjectFactory *&SessionFactory();
// The optional MS SQL session (none until ConnectMS).
TDMSession *MsSqlSession();
