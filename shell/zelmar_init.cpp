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

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace {

// Takes the client from its program folder to a logged-in main session, and keeps the further
// sessions it works with. File names are appended directly to the folder held in FilePath().
// OpenSession returns a connected session, and Login checks the user on it before the previous
// main session is given up. The second, exchange and MS sessions each have a shared slot, whose
// old session is released when a new one takes its place. Password statements run on short
// connections of their own, and a demo database can be built from the schema scripts with icons
// drawn in code.
const char *const WrongLogin = "Имя пользователя или пароль введены неправильно. Повторите еще раз";
const char *const AdminName = "ADMINISTRATOR";

QPointer<TDMSession> &msSqlSession()
{
    // A QPointer turns null when the session is deleted elsewhere, so neither MsSqlSession() nor
    // ConnectMS meets a freed session.
    static QPointer<TDMSession> session;
    return session;
}

// Unpacks an archive of the program folder over its files, then deletes it.
void unpackBeside(const QString &folder, const QString &name)
{
    const QString archive = folder + name;
    if (!QFileInfo::exists(archive))
        return;
    // If unpacking throws, the archive is still there and the next call tries it again.
    UnzipFiles(archive, folder, QStringLiteral("*"), QString());
    QFile::remove(archive);
}

// Runs one statement with bound values on a connection of its own, committed at once.
QVariant runBound(TDMSession *session, const QString &sql, const QVariantList &values)
{
    // Only a TSDSession has the connect parameters needed below; any other session, or null, ends
    // here with an error.
    auto *sd = qobject_cast<TSDSession *>(session);
    if (!sd)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    // Connection names are shared by the whole process and adding a used name replaces that
    // connection, so each call takes a fresh one.
    const QString name
        = QStringLiteral("shell-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant answer;
    // Errors are only noted inside the block and thrown after the connection has been removed, so
    // a failed call leaves no connection name behind.
    QString failure;
    {
        // The block ends the life of the database and query objects before removeDatabase(), which
        // Qt requires: a connection still in use must not be removed.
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
            // Values are bound by position, so the list must follow the order of the question
            // marks.
            for (const QVariant &v : values)
                q.addBindValue(v);
            // A select answers with the first column of its first row. An update, or a select
            // without rows, leaves the answer an invalid QVariant.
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

// Mends names in which a path was written with backslashes: a file called "DB\demo.fdb" becomes
// demo.fdb in the subfolder DB. Returns how many files were moved; a file that cannot be moved
// stays under its old name and is not counted.
int MoveBackslashNamedFiles(const QString &folder)
{
    const QDir dir(folder);
    // An empty path would make QDir mean the current directory, so it is refused before anything
    // is listed.
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int moved = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!name.contains(u'\\'))
            continue;
        QStringList levels = name.split(u'\\');
        // a leading separator names the folder itself
        if (!levels.isEmpty() && levels.first().isEmpty())
            levels.removeFirst();
        // Each level must be a real name. "..\a.txt" could lead out of the folder, and "a\\b" or a
        // trailing backslash has an empty level, so such files are left alone.
        const bool plain = !levels.isEmpty() && std::all_of(levels.cbegin(), levels.cend(), [](const QString &level) {
            return !level.isEmpty() && level != QLatin1String(".") && level != QLatin1String("..")
                && !level.contains(u'/');
        });
        if (!plain)
            continue;
        const QString target = dir.filePath(levels.join(u'/'));
        // An existing target is never replaced, and missing subfolders are made before the rename.
        if (QFileInfo::exists(target) || !QDir().mkpath(QFileInfo(target).absolutePath()))
            continue;
        if (QFile::rename(dir.filePath(name), target))
            ++moved;
    }
    return moved;
}

TpdUserGroup *LoggedUser()
{
    return ActiveUser().data();
}

void SetLoggedUser(TpdUserGroup *user)
{
    ActiveUser() = user;
}

// Returned by reference so that Login can assign it; null until the first successful login.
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

// Shared and writable, empty until a caller assigns it. Login and InitLocalDB append file names to
// it directly, so the value must end with a slash, as ResolveFilePath returns it.
QString &TZelmarInit::FilePath()
{
    static QString path;
    return path;
}

// The given folder wins, then the ZELMAR_HOME variable, then the folder of the program.
QString TZelmarInit::ResolveFilePath(const QString &home)
{
    QString folder = home;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("ZELMAR_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    // absolutePath() drops a trailing slash except for the root: "/opt/zelmar" becomes
    // "/opt/zelmar/", while "/" must not become "//".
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
    // Checked beforehand so that the user reads which file is missing; a directory of that name
    // does not pass either.
    if (!QFileInfo(path).isFile())
        throw EFWError(QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!"));
    ZelmarBin().LoadFromFile(path);
}

QString TZelmarInit::DemoDatabasePath(const QString &folder)
{
    return folder + QStringLiteral("DB/demo.fdb");
}

// A schema folder beside the program goes before the one known at build time. The second path is
// returned without a check, so the caller finds out whether that file exists.
QString TZelmarInit::SchemaFile(const QString &folder, const QString &name)
{
    const QString staged = folder + QStringLiteral("schema/") + name;
    if (QFileInfo::exists(staged))
        return staged;
    return QStringLiteral(ZELMAR_BUILD_SCHEMA_DIR "/") + name;
}

// The order is fixed: CreateDemoDatabase stores the pictures under ids 1 to 6 by position, and its
// update statement names those ids. A new picture belongs at the end.
QList<QImage> TZelmarInit::DemoTreeIcons()
{
    // Drawn, not read from files: each a 16 x 16 picture of plain shapes.
    const auto draw = [](const std::function<void(QPainter &)> &paint) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        paint(p);
        // Painting must end before the image is handed out, because an image should not be copied
        // while a painter is still active on it.
        p.end();
        return image;
    };
    const auto page = [](QPainter &p, const QColor &fill) {
        p.setBrush(fill);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
    };
    const auto lines = [](QPainter &p, const QColor &color, int from, int to) {
        p.setPen(QPen(color, 1));
        // Every second pixel row gets a line: 4 to 12 gives five lines, 6 to 12 gives four. The
        // half pixel centres the one-pixel pen, so antialiasing does not blur it over two rows.
        for (int y = from; y <= to; y += 2)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
    };
    return {
        // folder
        draw([](QPainter &p) {
            p.setBrush(QColor(0xF2, 0xC1, 0x4E));
            QPolygonF shape;
            shape << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(8, 5.5) << QPointF(14.5, 5.5)
                  << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
            p.drawPolygon(shape);
        }),
        // reference book: a list of rows
        draw([&](QPainter &p) {
            page(p, Qt::white);
            lines(p, QColor(0x2E, 0x6F, 0xB7), 4, 12);
        }),
        // report: a page with bars
        draw([&](QPainter &p) {
            page(p, Qt::white);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x3C, 0x9A, 0x4B));
            p.drawRect(QRectF(4.5, 8.5, 2, 5));
            p.drawRect(QRectF(7.5, 5.5, 2, 8));
            p.drawRect(QRectF(10.5, 10.5, 2, 3));
        }),
        // document: a page with a folded corner
        draw([&](QPainter &p) {
            p.setBrush(QColor(0xFF, 0xFB, 0xE6));
            QPolygonF shape;
            shape << QPointF(2.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5)
                  << QPointF(2.5, 14.5);
            p.drawPolygon(shape);
            lines(p, QColor(0x80, 0x80, 0x80), 6, 12);
        }),
        // administration: a wheel
        draw([](QPainter &p) {
            p.setBrush(QColor(0x8A, 0x8F, 0x98));
            // Eight teeth, 45 degrees apart, each drawn above the centre (8, 8). save() and
            // restore() keep the turns from adding up and give the disc its plain coordinates
            // back.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45.0 * i);
                p.drawRect(QRectF(-1.5, -7, 3, 3));
                p.restore();
            }
            // Drawn after the teeth: the disc of radius 5 covers their inner ends, which begin 4
            // from the centre.
            p.drawEllipse(QPointF(8, 8), 5, 5);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 8), 2, 2);
        }),
        // web page: a globe
        draw([](QPainter &p) {
            p.setBrush(QColor(0x6F, 0xB7, 0xE8));
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(8, 8), 3, 6.5);
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        }),
    };
}

// Builds the database from the scripts and then runs the finish step, which adds the icons. An
// empty progress function is allowed. The callbacks are used within this call only, so capturing
// progress by reference is enough.
void TZelmarInit::CreateDemoDatabase(const QString &database, const QString &folder, const TZelmarKeys &keys,
    const std::function<void(const QString &step, int position, int count)> &progress)
{
    QDir().mkpath(QFileInfo(database).absolutePath());
    TSchemaBuild build;
    build.scripts = SchemaScripts(SchemaFile(folder, QStringLiteral("ib.list")));
    // The two data scripts are put after the scripts named in ib.list.
    build.scripts << SchemaFile(folder, QStringLiteral("sysdata.ib.sql"))
                  << SchemaFile(folder, QStringLiteral("demo.ib.sql"));
    build.finish = [](QSqlDatabase &db) {
        // The pictures of the tree, and each node that has none of them its kind's.
        const QList<QImage> icons = DemoTreeIcons();
        // The pictures and the nodes that point to them are committed together.
        if (!db.transaction())
            throw EFWError(db.lastError().text());
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into icon (icon_id, icon, description) values (?, ?, ?)"));
        for (qsizetype i = 0; i < icons.size(); ++i) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            icons.at(i).save(&buffer, "PNG");
            // The id is the position plus one. After each exec() binding starts again at the first
            // placeholder, so the three values must be added in this order every round.
            insert.addBindValue(qint64(i + 1));
            insert.addBindValue(png);
            insert.addBindValue(QStringLiteral("Демонстрационный значок"));
            if (!insert.exec())
                throw EFWError(insert.lastError().text());
        }
        QSqlQuery assign(db);
        // The first matching branch wins: a negative num gives the report picture whatever its
        // form, 'TFormZelmarPdInfo' gives 5, and 'TFormDictionaryNum' matches nothing and gets 2.
        // Only nodes without an icon, or with an id outside 1 to 6, are changed.
        if (!assign.exec(QStringLiteral(
                "update tree set icon_id = case"
                " when num < 0 then 3"
                " when form is null or form = '' then 1"
                " when form starting with 'TFormBrowser' or form = 'TFormFormBrowser' then 6"
                " when form containing 'Report' then 3"
                " when form containing 'Doc' or form starting with 'TFormFlow' then 4"
                " when form starting with 'TFormZelmar' or form starting with 'TFormUserGroup'"
                "   or form containing 'Constants' then 5"
                " else 2 end"
                " where icon_id is null or icon_id < 1 or icon_id > ")
                + QString::number(icons.size())))
            throw EFWError(assign.lastError().text());
        insert.finish();
        assign.finish();
        if (!db.commit())
            throw EFWError(db.lastError().text());
    };
    build.progress = [&progress](const QString &script, int position, int count) {
        // An empty script name is reported as the icon step; otherwise the file name is shown
        // without its path.
        if (progress)
            progress(script.isEmpty() ? QStringLiteral("значки дерева задач") : QFileInfo(script).fileName(),
                position, count);
    };
    CreateDatabaseFromSchema(database, build, keys.IBUserName, keys.IBPassword);
}

// Returns a connected session that the caller owns, or throws; Login takes the session over.
TDMSession *TZelmarInit::OpenSession(const QString &database, const TZelmarKeys &keys)
{
    // The driver has to be registered before a session can connect through it.
    FbDriver::registerDriver();
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    s->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"),
        QStringLiteral("LOCAL CHARSET=WIN1251"), QStringLiteral("USER NAME=") + keys.IBUserName,
        QStringLiteral("PASSWORD=") + keys.IBPassword,
        QStringLiteral("REMOTE DATABASE=") + database};
    try {
        s->Connect();
    } catch (const EFWError &e) {
        // The session never reaches the caller on failure, so it is freed here; the new error adds
        // the database name to the message.
        delete s;
        throw EFWError(QStringLiteral("Нет доступа к базе данных ") + database
            + QStringLiteral("\n") + e.message());
    }
    return s;
}

// A null value, an empty text and a missing row all come out as an empty string and count as no
// password.
bool TZelmarInit::AdminHasPassword(TDMSession *session)
{
    const QVariant stored
        = runBound(session, QStringLiteral("select fpassword from user_groups where group_id = ?"),
            {QVariant(qint64(-3))});
    return !stored.toString().isEmpty();
}

void TZelmarInit::SetAdminPassword(TDMSession *session, const QString &password)
{
    SetUserPassword(session, -3, QLatin1String(AdminName), password);
}

// Returns the id of a demo user who has yet to get a password, or 0 when there is none. The query
// accepts ids below 0 only, so 0 cannot be mistaken for a user.
qint64 TZelmarInit::DemoUserWithoutPassword(TDMSession *session, const QString &name)
{
    // the demo rows have ids below 0 (the built-in ADMINISTRATOR -3 has the first start)
    const QVariant id = runBound(session,
        QStringLiteral("select group_id from user_groups where upper(name) = ? and ftype = '0' and group_id < 0 "
                       "and group_id <> -3 and coalesce(fpassword, '') = ''"),
        {name.trimmed().toUpper()});
    return id.isValid() && !id.isNull() ? id.toLongLong() : 0;
}

void TZelmarInit::SetUserPassword(TDMSession *session, qint64 id, const QString &name, const QString &password)
{
    // FindLoginUser refuses an empty password, so a user given one could not log in.
    if (password.isEmpty())
        throw EFWError(QStringLiteral("Пароль не может быть пустым"));
    // The name is part of the encoded text: for " ivan " and "Abc" it is "IVAN Abc". A stored
    // password therefore belongs to that name, and after renaming a user it has to be set anew.
    runBound(session, QStringLiteral("update user_groups set fpassword = ? where group_id = ?"),
        {EncodePassword(name.trimmed().toUpper() + u' ' + password), QVariant(id)});
}

QString TZelmarInit::GeneratePassword()
{
    // Letters and digits that are easily confused are left out: I, O, l, o, 0 and 1.
    static const QString alphabet
        = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString answer;
    // Twelve characters from the system's random source; bounded() excludes its upper limit, so
    // the index stays inside the alphabet.
    for (int i = 0; i < 12; ++i)
        answer += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return answer;
}

// Returns a user whom the caller must delete or hand on, or throws. An unknown name, a wrong
// password and a group all give the same message.
TpdUserGroup *TZelmarInit::FindLoginUser(
    TDMSession *session, const QString &name, const QString &password)
{
    // An empty password would find a row without a stored one: such a user never logs in.
    if (name.trimmed().isEmpty() || password.isEmpty())
        throw EFWError(QString::fromUtf8(WrongLogin));
    TpdUserGroup *user
        = TpdUserGroup::FindForLogin(session, name.trimmed(), name.trimmed() + u' ' + password);
    // No match shows as an object with a null id, which still has to be deleted.
    if (user->GetID().isNull() || user->IsGroup() || user->Password().isEmpty()) {
        delete user;
        throw EFWError(QString::fromUtf8(WrongLogin));
    }
    // Tested after the login itself has matched, so only someone who gave the right password
    // learns that the user is blocked.
    if (user->IsDeleted()) {
        delete user;
        throw EFWError(QStringLiteral("Пользователь заблокирован. Вход невозможен!"));
    }
    return user;
}

// Open work is rolled back and not saved, so whatever must be kept has to be committed before.
// Null is accepted; the pointer is invalid afterwards, so shared slots are best cleared first.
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

// Takes over the session in both outcomes: on success it becomes the main session, on failure it
// is freed, and the caller must not use it after an exception. Steps that may refuse the login
// come first, so a wrong password leaves the previous login in place.
void TZelmarInit::Login(
    TDMSession *session, const QString &name, TDMObjectFactory *factory, const QString &password)
{
    TpdUserGroup *user = nullptr;
    // A trial copy: a damaged bundle shows itself here by an exception, while ZelmarBin() still
    // holds the data in use.
    TZelmarBin checked;
    const QString folder = FilePath();
    try {
        user = FindLoginUser(session, name, password);
        // The bundle is made sure of before the previous login goes.
        if (BundleMode()) {
            // Unpacked before the check below, because the archive may be what brings zelmar.bin.
            unpackBeside(folder, QStringLiteral("zelmar.zip"));
            const QString bin = folder + QStringLiteral("zelmar.bin");
            if (!QFileInfo(bin).isFile())
                throw EFWError(
                    QStringLiteral("Файл ") + folder + QStringLiteral("zelmar.bin не найден!"));
            checked.LoadFromFile(bin);
        }
    } catch (...) {
        // The user is still null when the lookup itself threw, and deleting null does nothing.
        delete user;
        ReleaseSession(session);
        throw;
    }
    TDMSession *previous = MainSession();
    FreeSysState();
    // Logging in again on the same session must not free it. Otherwise the shared pointer is
    // cleared before the old session goes, so that nothing can reach a freed one.
    if (previous != session) {
        SetMainSession(nullptr);
        ReleaseSession(previous);
    }
    SetMainSession(session);
    SessionFactory() = factory;
    // Set after FreeSysState(), which has ended the state of the previous login.
    ActiveUser() = user;
    session->UserName = user->Name();
    if (BundleMode()) {
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(folder + QStringLiteral("zelmar.bin"));
        // tickets.bin is optional and is loaded after zelmar.bin without a Clear() between them.
        unpackBeside(folder, QStringLiteral("tickets.zip"));
        if (QFileInfo(folder + QStringLiteral("tickets.bin")).isFile())
            ZelmarBin().LoadFromFile(folder + QStringLiteral("tickets.bin"));
    }
}

// Replaces the second session and frees the old one; null just removes it. Passing the present one
// again keeps it.
void TZelmarInit::SetSession2(TDMSession *session)
{
    TDMSession *previous = SecondSession();
    if (previous != session) {
        SetSecondSession(nullptr);
        ReleaseSession(previous);
    }
    SetSecondSession(session);
    // The name comes from the logged user, so Login should run first; otherwise the session keeps
    // the name it has.
    if (session && LoggedUser())
        session->UserName = LoggedUser()->Name();
}

// Chooses the exchange database by the form of the main one: "srv:main" gives "localhost:empty",
// while "srv:/data/main.fdb", "C:\data\main.fdb" and an empty name give the file in the DB folder.
QString TZelmarInit::LocalDatabaseFor(const QString &mainDatabase, const QString &folder)
{
    // A server alias has a colon and no path after it; a file path or "host:/path" (or a
    // Windows "host:C:\path") keeps the exchange file beside the program.
    const int colon = mainDatabase.indexOf(u':');
    // A colon in first place has no host before it, so such a name is treated as a file.
    if (colon > 0) {
        const QString rest = mainDatabase.mid(colon + 1);
        if (!rest.contains(u'/') && !rest.contains(u'\\'))
            return QStringLiteral("localhost:empty");
    }
    return folder + QStringLiteral("DB/") + ExchangeDatabaseName();
}

// Prepares the exchange session and puts it into its slot but does not connect it; that is left to
// the caller. FilePath() must be set, and the main session should be there already, since its
// database decides the address.
TDMSession *TZelmarInit::InitLocalDB()
{
    const QString folder = FilePath();
    const TZelmarKeys keys = ReadKeys(folder);
    FbDriver::registerDriver();
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    ExchangeFolder() = folder + QStringLiteral("DB");
    QDir().mkpath(ExchangeFolder());
    QString mainDatabase;
    // Without a main session of this kind the name stays empty, which leads to the file beside the
    // program.
    if (auto *sd = qobject_cast<TSDSession *>(MainSession()))
        mainDatabase = sd->ConnectParam(QStringLiteral("REMOTE DATABASE"));
    s->ConnectParams
        = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
            QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + keys.LocalPassword,
            QStringLiteral("REMOTE DATABASE=") + LocalDatabaseFor(mainDatabase, folder)};
    // The old exchange session is released only after the new one has its parameters.
    if (ExchangeSession() && ExchangeSession() != s)
        ReleaseSession(ExchangeSession());
    ExchangeSession() = s;
    return s;
}

// Returns the session even when connecting fails: the failure is shown as a tray hint, so the
// caller must test Connected() before using it.
TDMSession *TZelmarInit::ConnectMS(
    const QString &user, const QString &password, const QString &caption, const QString &database)
{
    if (msSqlSession())
        ReleaseSession(msSqlSession());
    TDMSession *s = TSDMSObjectFactory::Instance()->CreateSession();
    // Stored before the type check, so a session refused there remains in the slot and is released
    // by the next call.
    msSqlSession() = s;
    QStringList params {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
        QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
    // An empty name adds no database parameter at all, rather than an empty one.
    if (!database.isEmpty())
        params << QStringLiteral("REMOTE DATABASE=") + database;
    if (!qobject_cast<TSDMSSession *>(s))
        throw EFWError(QStringLiteral("TZelmarInit.Connect. Session id not TSDMSSession"));
    try {
        // Any connection is closed before the parameters change, so that Connect() starts with the
        // new ones.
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
