// The client's start-up steps below the windows: program folder, key file, database, login.
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const char *const WrongLogin = "Имя пользователя или пароль введены неправильно. Повторите еще раз";
const char *const AdminName = "ADMINISTRATOR";

QPointer<TDMSession> &msSqlSession()
{
    static QPointer<TDMSession> session;
    return session;
}

// Unpacks an archive of the program folder over its files, then deletes it.
void unpackBeside(const QString &folder, const QString &name)
{
    const QString archive = folder + name;
    if (!QFileInfo::exists(archive))
        return;
    UnzipFiles(archive, folder, QStringLiteral("*"), QString());
    QFile::remove(archive);
}

// Runs one statement with bound values on a connection of its own, committed at once.
QVariant runBound(TDMSession *session, const QString &sql, const QVariantList &values)
{
    auto *sd = qobject_cast<TSDSession *>(session);
    if (!sd)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    const QString name
        = QStringLiteral("shell-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant answer;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
        db.setDatabaseName(sd->ConnectParam(QStringLiteral("REMOTE DATABASE")));
        db.setUserName(sd->ConnectParam(QStringLiteral("USER NAME")));
        db.setPassword(sd->ConnectParam(QStringLiteral("PASSWORD")));
        db.setConnectOptions(QStringLiteral("CHARSET=UTF8"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (!q.exec())
                failure = q.lastError().text();
            else if (q.isSelect() && q.next())
                answer = q.value(0);
            q.finish();
            if (failure.isEmpty())
                db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw EFWError(failure);
    return answer;
}

} // namespace

TpdUserGroup *LoggedUser()
{
    return ActiveUser().data();
}

void SetLoggedUser(TpdUserGroup *user)
{
    ActiveUser() = user;
}

TDMObjectFactory *&SessionFactory()
{
    static TDMObjectFactory *factory = nullptr;
    return factory;
}

TDMSession *MsSqlSession()
{
    return msSqlSession().data();
}

QString TZelmarInit::GetVersion()
{
    return QStringLiteral(ZELMAR_VERSION);
}

QString TZelmarInit::GetBuild(const QString &version)
{
    QString digits;
    for (const QChar c : version) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QString &TZelmarInit::FilePath()
{
    static QString path;
    return path;
}

QString TZelmarInit::ResolveFilePath(const QString &home)
{
    QString folder = home;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("ZELMAR_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

TZelmarKeys TZelmarInit::ReadKeys(const QString &folder)
{
    // The defaults are those of installations made before the key file existed.
    QSettings ini(folder + QStringLiteral("zelmar3x.key"), QSettings::IniFormat);
    TZelmarKeys keys;
    keys.LocalPassword
        = ini.value(QStringLiteral("Local/Password"), QStringLiteral("peltarine")).toString();
    keys.IBUserName
        = ini.value(QStringLiteral("IB/UserName"), QStringLiteral("B41A09C2F7D0")).toString();
    keys.IBPassword
        = ini.value(QStringLiteral("IB/Password"), QStringLiteral("9A0E5B71")).toString();
    return keys;
}

void TZelmarInit::LoadZelmarBin(const QString &folder)
{
    const QString path = folder + QStringLiteral("zelmar.bin");
    if (!QFileInfo(path).isFile())
        throw EFWError(QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!"));
    ZelmarBin().LoadFromFile(path);
}

QString TZelmarInit::DemoDatabasePath(const QString &folder)
{
    return folder + QStringLiteral("DB/demo.fdb");
}

QString TZelmarInit::SchemaFile(const QString &folder, const QString &name)
{
    const QString staged = folder + QStringLiteral("schema/") + name;
    if (QFileInfo::exists(staged))
        return staged;
    return QStringLiteral(ZELMAR_BUILD_SCHEMA_DIR "/") + name;
}

void TZelmarInit::CreateDemoDatabase(
    const QString &database, const QString &folder, const TZelmarKeys &keys)
{
    QDir().mkpath(QFileInfo(database).absolutePath());
    QStringList scripts = SchemaScripts(SchemaFile(folder, QStringLiteral("ib.list")));
    scripts << SchemaFile(folder, QStringLiteral("sysdata.ib.sql"))
            << SchemaFile(folder, QStringLiteral("demo.ib.sql"));
    CreateDatabaseFromSchema(database, scripts, keys.IBUserName, keys.IBPassword);
}

TDMSession *TZelmarInit::OpenSession(const QString &database, const TZelmarKeys &keys)
{
    FbDriver::registerDriver();
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    s->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"),
        QStringLiteral("LOCAL CHARSET=WIN1251"), QStringLiteral("USER NAME=") + keys.IBUserName,
        QStringLiteral("PASSWORD=") + keys.IBPassword,
        QStringLiteral("REMOTE DATABASE=") + database};
    try {
        s->Connect();
    } catch (const EFWError &e) {
        delete s;
        throw EFWError(QStringLiteral("Нет доступа к базе данных ") + database
            + QStringLiteral("\n") + e.message());
    }
    return s;
}

bool TZelmarInit::AdminHasPassword(TDMSession *session)
{
    const QVariant stored
        = runBound(session, QStringLiteral("select fpassword from user_groups where group_id = ?"),
            {QVariant(qint64(-3))});
    return !stored.toString().isEmpty();
}

void TZelmarInit::SetAdminPassword(TDMSession *session, const QString &password)
{
    if (password.isEmpty())
        throw EFWError(QStringLiteral("Пароль не может быть пустым"));
    runBound(session, QStringLiteral("update user_groups set fpassword = ? where group_id = ?"),
        {EncodePassword(QLatin1String(AdminName) + u' ' + password), QVariant(qint64(-3))});
}

QString TZelmarInit::GeneratePassword()
{
    static const QString alphabet
        = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString answer;
    for (int i = 0; i < 12; ++i)
        answer += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return answer;
}

TpdUserGroup *TZelmarInit::FindLoginUser(
    TDMSession *session, const QString &name, const QString &password)
{
    // An empty password would find a row without a stored one: such a user never logs in.
    if (name.trimmed().isEmpty() || password.isEmpty())
        throw EFWError(QString::fromUtf8(WrongLogin));
    TpdUserGroup *user
        = TpdUserGroup::FindForLogin(session, name.trimmed(), name.trimmed() + u' ' + password);
    if (user->GetID().isNull() || user->IsGroup() || user->Password().isEmpty()) {
        delete user;
        throw EFWError(QString::fromUtf8(WrongLogin));
    }
    if (user->IsDeleted()) {
        delete user;
        throw EFWError(QStringLiteral("Пользователь заблокирован. Вход невозможен!"));
    }
    return user;
}

void TZelmarInit::ReleaseSession(TDMSession *session)
{
    if (!session)
        return;
    try {
        if (session->Connected()) {
            session->Rollback();
            session->Disconnect();
        }
    } catch (const EFWError &) {
        // A session that cannot end its work cleanly is freed all the same.
    }
    delete session;
}

void TZelmarInit::Login(
    TDMSession *session, const QString &name, TDMObjectFactory *factory, const QString &password)
{
    TpdUserGroup *user = nullptr;
    TZelmarBin checked;
    const QString folder = FilePath();
    try {
        user = FindLoginUser(session, name, password);
        // The bundle is made sure of before the previous login goes.
        if (BundleMode()) {
            unpackBeside(folder, QStringLiteral("zelmar.zip"));
            const QString bin = folder + QStringLiteral("zelmar.bin");
            if (!QFileInfo(bin).isFile())
                throw EFWError(
                    QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!"));
            checked.LoadFromFile(bin);
        }
    } catch (...) {
        delete user;
        ReleaseSession(session);
        throw;
    }
    TDMSession *previous = MainSession();
    FreeSysState();
    if (previous != session) {
        SetMainSession(nullptr);
        ReleaseSession(previous);
    }
    SetMainSession(session);
    SessionFactory() = factory;
    ActiveUser() = user;
    session->UserName = user->Name();
    if (BundleMode()) {
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(folder + QStringLiteral("zelmar.bin"));
        unpackBeside(folder, QStringLiteral("tickets.zip"));
        if (QFileInfo(folder + QStringLiteral("tickets.bin")).isFile())
            ZelmarBin().LoadFromFile(folder + QStringLiteral("tickets.bin"));
    }
}

void TZelmarInit::SetSession2(TDMSession *session)
{
    TDMSession *previous = SecondSession();
    if (previous != session) {
        SetSecondSession(nullptr);
        ReleaseSession(previous);
    }
    SetSecondSession(session);
    if (session && LoggedUser())
        session->UserName = LoggedUser()->Name();
}

QString TZelmarInit::LocalDatabaseFor(const QString &mainDatabase, const QString &folder)
{
    // A server alias has a colon and no path after it; a file path or "host:/path" (or a
    // Windows "host:C:\path") keeps the exchange file beside the program.
    const int colon = mainDatabase.indexOf(u':');
    if (colon > 0) {
        const QString rest = mainDatabase.mid(colon + 1);
        if (!rest.contains(u'/') && !rest.contains(u'\\'))
            return QStringLiteral("localhost:empty");
    }
    return folder + QStringLiteral("DB/") + ExchangeDatabaseName();
}

TDMSession *TZelmarInit::InitLocalDB()
{
    const QString folder = FilePath();
    const TZelmarKeys keys = ReadKeys(folder);
    FbDriver::registerDriver();
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    ExchangeFolder() = folder + QStringLiteral("DB");
    QDir().mkpath(ExchangeFolder());
    QString mainDatabase;
    if (auto *sd = qobject_cast<TSDSession *>(MainSession()))
        mainDatabase = sd->ConnectParam(QStringLiteral("REMOTE DATABASE"));
    s->ConnectParams
        = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
            QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + keys.LocalPassword,
            QStringLiteral("REMOTE DATABASE=") + LocalDatabaseFor(mainDatabase, folder)};
    if (ExchangeSession() && ExchangeSession() != s)
        ReleaseSession(ExchangeSession());
    ExchangeSession() = s;
    return s;
}

TDMSession *TZelmarInit::ConnectMS(
    const QString &user, const QString &password, const QString &caption, const QString &database)
{
    if (msSqlSession())
        ReleaseSession(msSqlSession());
    TDMSession *s = TSDMSObjectFactory::Instance()->CreateSession();
    msSqlSession() = s;
    QStringList params {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
        QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
    if (!database.isEmpty())
        params << QStringLiteral("REMOTE DATABASE=") + database;
    if (!qobject_cast<TSDMSSession *>(s))
        throw EFWError(QStringLiteral("TZelmarInit.Connect. Session id not TSDMSSession"));
    try {
        s->Disconnect();
        s->ConnectParams = params;
        s->Connect();
    } catch (const EFWError &e) {
        ShowTrayHint(QStringLiteral("Подключение к серверу"),
            QStringLiteral("Ошибка подключения к ") + caption + QStringLiteral(" : ") + e.message(),
            TBalloonIcon::Error);
    }
    return s;
}
