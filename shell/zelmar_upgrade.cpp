// The update checks of the main window: descriptors and files fetched through the flow web
// layer under the proxy of upgrade.ini, database scripts run on the main session.
#include "zelmar_upgrade.h"

#include "shell_tray.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_txt.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/exchange/flow_web_xml.h>
#include <flow/scheduled/flow_update_procs.h>
#include <forms/base/slot_edge.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Kept as UTF-8 bytes, so each use goes through QString::fromUtf8.
const char *const UpgradeFailedText = "Внимание! Произошла ошибка при обновлении структуры базы данных.";
// How many lines of each script the administrator's question shows.
constexpr int UpgradeQuestionLines = 3;

bool upgradeBypassed(const QString &bypass, const QString &host)
{
    const QStringList entries = bypass.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (entry.compare(QLatin1String("<local>"), Qt::CaseInsensitive) == 0) {
            // "<local>" stands for host names without a dot: "server" matches, "server.lan" does
            // not.
            if (!host.contains(u'.'))
                return true;
            continue;
        }
        // The wildcard must cover the whole host name, so "*.lan" matches "server.lan" but not
        // "lan".
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(entry),
            QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(host).hasMatch())
            return true;
    }
    return false;
}

// The application proxy for one request of the updater, put back when the request is done;
// the designed setting (an unknown type in upgrade.ini) leaves the application's proxy alone.
class TUpgradeProxyScope
{
public:
    // The current proxy is saved before anything changes. The application proxy belongs to the
    // whole process, so other requests that use it are affected while this object lives; keep the
    // scope as short as the request.
    TUpgradeProxyScope(const TProxySettings &settings, const QString &address)
        : m_previous(QNetworkProxy::applicationProxy())
    {
        const QUrl url(UrlWithScheme(address.trimmed()));
        switch (settings.access) {
        case TProxyAccess::Designed:
            // Returns before m_set becomes true, so the destructor restores nothing either.
            return;
        case TProxyAccess::Direct:
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            break;
        case TProxyAccess::Proxy:
            // Without a server, or for a bypassed host, the request goes out directly.
            if (settings.server.isEmpty() || upgradeBypassed(settings.bypass, url.host()))
                QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
            else
                QNetworkProxy::setApplicationProxy(
                    QNetworkProxy(QNetworkProxy::HttpProxy, settings.server, quint16(settings.port)));
            break;
        case TProxyAccess::Preconfig: {
            // The system may offer several proxies in order of preference; only the first is used,
            // and there is no retry with the next.
            const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
            QNetworkProxy::setApplicationProxy(system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first());
            break;
        }
        }
        m_set = true;
    }
    // Runs on an exception as well, so a failed request cannot leave its proxy in place.
    ~TUpgradeProxyScope()
    {
        if (m_set)
            QNetworkProxy::setApplicationProxy(m_previous);
    }
    // A copy would restore the saved proxy a second time, possibly over a newer setting, so
    // copying is ruled out.
    TUpgradeProxyScope(const TUpgradeProxyScope &) = delete;
    TUpgradeProxyScope &operator=(const TUpgradeProxyScope &) = delete;

private:
    QNetworkProxy m_previous;
    bool m_set = false;
};

// Whether the bytes match the "#sha<n>" line of the item (true when the descriptor has none).
bool upgradeChecksumMatches(const TUpgradeDescriptor &descriptor, qint64 n, const QByteArray &bytes)
{
    const QString name = QStringLiteral("#sha") + QString::number(n);
    if (!descriptor.Has(name))
        return true;
    // The digest is SHA-256 written as hex and compared without regard to letter case. A "#sha"
    // line that is present but empty never matches.
    const QByteArray actual = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return descriptor.Value(name).trimmed().compare(QString::fromLatin1(actual), Qt::CaseInsensitive) == 0;
}

// The balloon while the scripts run: 60 seconds with the warning icon, on top.
void showUpgradeBalloon()
{
    const QString title = QStringLiteral("Внимание!");
    const QString text = QStringLiteral("Идет обновление структуры базы данных. Подождите.");
    // Without an active tray object the text goes out as a tray hint, which hideUpgradeBalloon
    // does not take back.
    if (TMainTray *tray = TMainTray::Active())
        tray->ShowBalloon(title, text, TMainTray::KindWarning, 60000);
    else
        ShowTrayHint(title, text, TBalloonIcon::Warning);
}

void hideUpgradeBalloon()
{
    if (TMainTray *tray = TMainTray::Active())
        tray->BalloonPanel()->hide();
}

// One downloaded database script.
struct TUpgradeScript
{
    qint64 number = 0;
    QString name;
    QByteArray bytes;
    // A mismatch is remembered here instead of dropping the script: CheckDatabase still lists it
    // in the question and then counts it as a failure.
    bool checksumOk = true;
};

QString upgradeScriptHead(const TUpgradeScript &script)
{
    QStringList lines;
    // The same decoding as in runUpgradeScript, so the lines shown come from the text that will be
    // executed.
    const QStringList all = DecodeTextFile(script.bytes).split(u'\n');
    for (QString line : all) {
        line = line.trimmed();
        // Blank lines do not count towards the limit, so the three lines shown all have content.
        if (line.isEmpty())
            continue;
        lines << QStringLiteral("    ") + line;
        if (lines.size() == UpgradeQuestionLines)
            break;
    }
    return lines.join(u'\n');
}

// Runs one script statement by statement on the session; a failing statement is shown, rolls
// the session back and ends the script. Answers whether every statement ran.
bool runUpgradeScript(TSQLSession *session, TSDQuery &query, const TUpgradeScript &script)
{
    QString rest = DecodeTextFile(script.bytes);
    while (!rest.trimmed().isEmpty()) {
        QString statement;
        // Each pass takes one statement off the front and keeps the remainder; the loop ends when
        // only white space is left.
        rest = SplitSQLScript(rest, statement);
        if (statement.trimmed().isEmpty())
            continue;
        // Reported before execution, so the monitor also shows the statement that then fails.
        NotifySQLMonitor(session, statement, script.name);
        try {
            session->BeforeExecute();
            query.SetSQL(statement);
            query.ExecSQL();
        } catch (const EFWError &e) {
            // Only EFWError is handled here. Any other exception reaches the catch in
            // CheckDatabase, which rolls back and passes it on.
            NotifySQLMonitor(session, e.message(), script.name);
            ShowMessage(QString::fromUtf8(UpgradeFailedText));
            // Earlier scripts have not been committed by CheckDatabase at this point, so the
            // rollback covers their open work too, not just this script's.
            session->Rollback();
            return false;
        }
    }
    return true;
}

// A report file's name as given, checked to stay under the reports folder: relative, no "..",
// no drive; back slashes read as separators. Empty when it is not acceptable.
QString upgradeReportFileName(const QString &given)
{
    QString name = given.trimmed();
    // Done before the tests, so that "..\x" is caught in the same way as "../x".
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u':'))
        return QString();
    // Empty parts vanish, so "a//b" becomes "a/b"; a name made only of separators has already been
    // refused for its leading slash.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString &part : parts) {
        // Whole parts are compared, so a name like "a..b" is still accepted.
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return QString();
    }
    return parts.join(u'/');
}

QString upgradeReportsFolder(TDMSession *session)
{
    QString folder = GetReportsFolder(session);
    if (folder.isEmpty())
        folder = TZelmarInit::FilePath() + QStringLiteral("Reports/");
    // Outside Windows, QDir does not take back slashes as separators, so they are converted before
    // the path is cleaned.
    folder.replace(u'\\', u'/');
    return QDir::cleanPath(folder);
}

QAction *upgradeCommand(QMainWindow *window, const char *name)
{
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

TUpgradeDescriptor TUpgradeDescriptor::Parse(const QByteArray &text)
{
    TUpgradeDescriptor out;
    const QStringList lines = DecodeTextFile(text).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        // Names are stored in upper case, and Value, Has and Numbers raise their argument in the
        // same way; a lookup that skipped this would miss.
        const QString name = line.left(eq).trimmed().toUpper();
        // The first of several lines with the same name wins. The split is at the first "=", so
        // "#url5=a?x=1" keeps "a?x=1" as its value.
        if (!out.m_values.contains(name))
            out.m_values.insert(name, line.mid(eq + 1).trimmed());
    }
    return out;
}

// A missing name and an empty value both give an empty string; Has tells them apart.
QString TUpgradeDescriptor::Value(const QString &name) const
{
    return m_values.value(name.toUpper());
}

bool TUpgradeDescriptor::Has(const QString &name) const
{
    return m_values.contains(name.toUpper());
}

// Collects the numbers that follow a prefix: for "#url" the name "#URL310" gives 310. "#URL007" is
// left out because 7 would rebuild to "#url7", a name that is not there. Digits too long for 64
// bits are left out as well.
QList<qint64> TUpgradeDescriptor::Numbers(const QString &prefix) const
{
    const QString head = prefix.toUpper();
    QList<qint64> out;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (!it.key().startsWith(head))
            continue;
        const QString digits = it.key().mid(head.size());
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // Only the plain spelling of a number, so that the name can be built again from it.
        if (ok && n >= 0 && digits == QString::number(n))
            out << n;
    }
    // Callers run or list the items in this order. Sorting as numbers puts 9 before 10, which text
    // order would not.
    std::sort(out.begin(), out.end());
    return out;
}

// Drops the dots and reads the rest as one number: "3.1.2" becomes 312. An empty text or one with
// other characters gives 0, so a missing version ranks below any positive one.
qint64 UpgradeVersionNumber(const QString &version)
{
    QString digits = version.trimmed();
    digits.remove(u'.');
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? n : 0;
}

// Version and Build stay separate because the checks use them differently: CheckDatabase compares
// the version alone, CheckProgram the version with the build appended.
TZelmarUpgrade::TZelmarUpgrade(const TUpgradeSettings &settings)
    : Version(TZelmarInit::GetVersion())
    , Build(TZelmarInit::GetBuild())
    , m_settings(settings)
{
}

QString TZelmarUpgrade::DescriptorName(const TDMSession *session)
{
    if (!session)
        return QString();
    // The class name comes from the Qt meta-object, so this is the run-time class and not the
    // declared pointer type. A session of any other class gets an empty name, which makes
    // CheckDatabase stop before it fetches anything.
    const QString kind = QString::fromLatin1(session->metaObject()->className()).toUpper();
    if (kind == QLatin1String("TSDORASESSION"))
        return QStringLiteral("upgrade_ora.inf");
    if (kind == QLatin1String("TSDIBSESSION"))
        return QStringLiteral("upgrade_ib.inf");
    return QString();
}

QByteArray TZelmarUpgrade::fetch(const QString &url, bool descriptor) const
{
    if (url.trimmed().isEmpty())
        throw EFWError(QStringLiteral("Не задан адрес обновлений"));
    TWebLimits limits;
    limits.SameHost = true;
    // 65536 bytes for a descriptor and 16777216 for a script or report file.
    limits.MaxBody = descriptor ? 64 * 1024 : 16 * 1024 * 1024;
    // A check nobody asked for gets a limit of ten seconds for the request; manual checks keep the
    // default of TWebLimits.
    if (Automatic)
        limits.TotalSeconds = 10;
    TWebReply reply;
    {
        // The inner block ends the proxy scope right after the request, before the reply is
        // examined; reply is declared outside so that it survives the block.
        const TUpgradeProxyScope proxy(m_settings.proxy, url);
        reply = WebGet(url, limits);
    }
    // No answer at all is reported with the error text, an answer with a bad status with its HTTP
    // code; both end as EFWError.
    if (!reply.Answered)
        throw EFWError(QStringLiteral("Ошибка загрузки ") + ShownUrl(url) + QStringLiteral(": ") + reply.ErrorText);
    if (!reply.Ok())
        throw EFWError(QStringLiteral("Ошибка загрузки ") + ShownUrl(url) + QStringLiteral(": HTTP ")
            + QString::number(reply.Status));
    return reply.Body;
}

bool TZelmarUpgrade::CheckDatabase(TDMSession *session)
{
    const QString base = m_settings.dbUrl;
    const QString descriptorName = DescriptorName(session);
    auto *sql = qobject_cast<TSQLSession *>(session);
    // Tested before the network is touched: without an address, a known session class or an SQL
    // session there is nothing to check.
    if (base.isEmpty() || descriptorName.isEmpty() || !sql)
        return false;
    // Base and name are simply joined, so the configured address must bring its own trailing
    // slash; the script names below depend on it too.
    const QByteArray reply = fetch(base + descriptorName, true);
    // An empty descriptor means no update, not an error.
    if (reply.trimmed().isEmpty())
        return false;
    const TUpgradeDescriptor descriptor = TUpgradeDescriptor::Parse(reply);
    const qint64 target = UpgradeVersionNumber(descriptor.Value(QStringLiteral("#version")));
    const qint64 stored = UpgradeVersionNumber(GetConstValue(session, QStringLiteral("OLD_VER_NUM")));
    const qint64 program = UpgradeVersionNumber(Version);
    // Both must hold: the descriptor offers something newer than the database, and the running
    // program is newer than the database too. With 300 stored, target 310 and program 310 go on;
    // program 300 stops here, as does a descriptor without "#version", which counts as 0.
    if (!(stored < target && stored < program))
        return false;
    // Downloaded SQL runs on the main database only when an administrator has seen it.
    if (!IsAdministrator())
        return false;

    // The scripts of the versions after the stored one up to the descriptor's, in order.
    QList<TUpgradeScript> scripts;
    for (const qint64 n : descriptor.Numbers(QStringLiteral("#url"))) {
        // With 300 stored and target 310, numbers 301 to 310 are taken, while 300 and 311 are not.
        if (n <= stored || n > target)
            continue;
        TUpgradeScript script;
        script.number = n;
        script.name = descriptor.Value(QStringLiteral("#url") + QString::number(n));
        if (script.name.isEmpty())
            continue;
        // All scripts are fetched before the question and before any statement runs, so a failed
        // download throws while the database is still untouched.
        script.bytes = fetch(base + script.name, false);
        // An empty file appears neither in the question nor in the run.
        if (script.bytes.isEmpty())
            continue;
        script.checksumOk = upgradeChecksumMatches(descriptor, n, script.bytes);
        scripts << script;
    }
    // Asked even when no script applies; a yes then only records the new version.
    QString question = QStringLiteral("Для версии ") + Version
        + QStringLiteral(" изменилась структура базы данных. Желаете обновить?");
    if (!scripts.isEmpty()) {
        question += QStringLiteral("\n\nСкрипты обновления:");
        for (const TUpgradeScript &script : scripts)
            question += u'\n' + script.name + u'\n' + upgradeScriptHead(script);
    }
    if (!AskYesNo(question, TQuestionKind::Information))
        return false;

    // Shown only after consent. From here on, both the normal path and the catch must hide it
    // again.
    showUpgradeBalloon();
    bool failed = false;
    try {
        if (!session->Connected())
            session->Connect();
        // One query serves all the scripts, and the unique_ptr frees it on an exception too.
        std::unique_ptr<TSDQuery> query(sql->NewQuery());
        for (const TUpgradeScript &script : scripts) {
            // A mismatching script is not executed. The failed flag is never reset, so even if
            // later scripts succeed the run ends in a rollback.
            if (!script.checksumOk) {
                NotifySQLMonitor(session, QStringLiteral("checksum mismatch"), script.name);
                ShowMessage(QString::fromUtf8(UpgradeFailedText));
                failed = true;
                continue;
            }
            if (!runUpgradeScript(sql, *query, script))
                failed = true;
        }
        if (failed) {
            // The scripts after a failed one ran on a transaction no one would end: what they
            // did is not left for the next unrelated commit.
            session->Rollback();
        } else {
            // Written before the commit and only when every script succeeded. It stores the
            // program's version, not the descriptor's, so the next check finds stored equal to
            // program and stops.
            SetConstValue(session, QStringLiteral("OLD_VER_NUM"), Version);
            session->Commit();
        }
    } catch (...) {
        // Undo and hide first, then pass the exception on, so the caller still learns of the
        // failure.
        session->Rollback();
        hideUpgradeBalloon();
        throw;
    }
    hideUpgradeBalloon();
    if (failed)
        return false;
    ShowMessage(QStringLiteral("База успешно обновлена до версии ") + Version + QStringLiteral(" Сборка ") + Build);
    return true;
}

bool TZelmarUpgrade::CheckProgram(bool quiet)
{
    if (!m_settings.ProgramUpdateEnabled())
        return false;
    const QString url = m_settings.appUrl;
    const TUpgradeDescriptor descriptor = TUpgradeDescriptor::Parse(fetch(url, true));
    const QString newer = descriptor.Value(QStringLiteral("#version"));
    // The build's digits follow the version's: "3.1.0" with build "25" compares as 31025. The
    // descriptor's "#version" must therefore be written with the build as well.
    if (UpgradeVersionNumber(newer) <= UpgradeVersionNumber(Version + Build)) {
        if (!quiet)
            ShowMessage(QStringLiteral("Новых версий программы не найдено."));
        // With quiet set, only this "nothing new" message is suppressed; a found version is always
        // announced.
        return false;
    }
    QStringList places;
    for (const qint64 n : descriptor.Numbers(QStringLiteral("#url"))) {
        const QString value = descriptor.Value(QStringLiteral("#url") + QString::number(n));
        // A relative value is resolved against the descriptor's address: "setup.exe" next to
        // "app/upgrade.inf" becomes "app/setup.exe". An absolute one stays as it is.
        if (!value.isEmpty())
            places << ShownUrl(QUrl(UrlWithScheme(url)).resolved(QUrl(value)).toString());
    }
    // With no usable "#url" line the user is shown the descriptor's own address. Nothing is
    // downloaded in this method.
    if (places.isEmpty())
        places << ShownUrl(url);
    ShowMessage(QStringLiteral("Доступна новая версия программы ") + newer
        + QStringLiteral(". Исправлены некоторые ошибки.\nНовая версия находится по адресу:\n") + places.join(u'\n'));
    return true;
}

bool TZelmarUpgrade::CheckReports(TDMSession *session, bool quiet)
{
    if (!m_settings.ReportUpdateEnabled() || !session)
        return false;
    const QString url = m_settings.repUrl;
    const TObjectID user = ConstantsCurrentUserID();
    // The reports version is kept per user. A value that is empty counts as 0, so any positive
    // version in the descriptor is newer.
    const QString current = GetUserConstValue(session, QStringLiteral("REPORTS_VERSION"), user);
    const TUpgradeDescriptor descriptor = TUpgradeDescriptor::Parse(fetch(url, true));
    const QString newer = descriptor.Value(QStringLiteral("#version"));
    if (descriptor.IsEmpty() || UpgradeVersionNumber(newer) <= UpgradeVersionNumber(current)) {
        if (!quiet)
            ShowMessage(QStringLiteral("Новых версий отчетов не найдено."));
        return false;
    }

    // Every name is checked before anything is fetched or written.
    struct TReportFile
    {
        // Kept so that the "#sha" line with the same number can be found after the download.
        qint64 number;
        QString address;
        QString name;
        QByteArray bytes;
    };
    QList<TReportFile> files;
    const QUrl base(UrlWithScheme(url));
    for (const qint64 n : descriptor.Numbers(QStringLiteral("#url"))) {
        const QString value = descriptor.Value(QStringLiteral("#url") + QString::number(n));
        if (value.isEmpty())
            continue;
        const QString key = QStringLiteral("#file") + QString::number(n);
        const QString address = base.resolved(QUrl(value)).toString();
        // "#file<n>" names the target, possibly with subfolders; without that line the last part
        // of the address is used.
        const QString given = descriptor.Has(key) ? descriptor.Value(key) : QUrl(address).fileName();
        const QString name = upgradeReportFileName(given);
        // One unacceptable name stops the whole update, before the question and before any
        // download.
        if (name.isEmpty())
            throw EFWError(QStringLiteral("Недопустимое имя файла отчета: ") + given);
        files << TReportFile{n, address, name, QByteArray()};
    }
    QString question = QStringLiteral("Доступна новая версия отчетов ") + newer
        + QStringLiteral(". Исправлены некоторые ошибки. Обновить?");
    for (const TReportFile &file : files)
        question += u'\n' + file.name;
    if (!AskYesNo(question, TQuestionKind::Confirmation))
        return false;

    // All files are fetched and compared before the first one is written, so a download error or a
    // wrong checksum leaves the reports folder as it was.
    for (TReportFile &file : files) {
        file.bytes = fetch(file.address, false);
        if (!upgradeChecksumMatches(descriptor, file.number, file.bytes))
            throw EFWError(QStringLiteral("Контрольная сумма файла ") + file.name + QStringLiteral(" не совпадает"));
    }
    const QString folder = upgradeReportsFolder(session);
    const QDir root(folder);
    for (const TReportFile &file : files) {
        // Tests the final, cleaned path against the folder once more, in addition to the test of
        // the name; a relative path starting with ".." lies outside.
        const QString path = QDir::cleanPath(root.filePath(file.name));
        if (root.relativeFilePath(path).startsWith(QLatin1String("..")))
            throw EFWError(QStringLiteral("Недопустимое имя файла отчета: ") + file.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write keeps the old report. Files already committed in this loop stay replaced.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit())
            throw EFWError(QStringLiteral("Не удалось записать файл ") + path);
    }
    // Recorded only after every file is in place; if writing stopped midway, the old version
    // remains and the next check offers the update again.
    SetUserConstValue(session, QStringLiteral("REPORTS_VERSION"), newer, user);
    session->Commit();
    ShowMessage(QStringLiteral("Отчеты обновлены до версии ") + newer);
    return true;
}

// Call it once per window: the help menu is reused if it exists, but the submenu and its commands
// are added anew on each call.
void InstallUpgradeCommands(QMainWindow *window)
{
    QMenu *help = nullptr;
    for (QMenu *menu : window->menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->title() == QStringLiteral("Помощь"))
            help = menu;
    }
    if (!help)
        help = window->menuBar()->addMenu(QStringLiteral("Помощь"));
    QMenu *updates = help->addMenu(QStringLiteral("Обновления"));
    updates->setObjectName(QStringLiteral("UpdatesMenu"));
    // Each entry creates its TZelmarUpgrade when clicked, and the session is likewise looked up
    // then, so a later login is picked up.
    const struct
    {
        const char *caption;
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"Программы", "dxBarCheckUpdatePrg", [] { TZelmarUpgrade().CheckProgram(); }},
        {"Отчетов", "dxBarCheckUpateRep", [] { TZelmarUpgrade().CheckReports(MainSession()); }},
        {"Базы", "dxBarCheckUpdateDB", [] { TZelmarUpgrade().CheckDatabase(MainSession()); }},
    };
    for (const auto &command : commands) {
        QAction *action = updates->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        // Stays disabled until EnableUpgradeCommands finds a connection and a configured address.
        action->setEnabled(false);
        // The function is copied into the handler because the table is local and gone by the time
        // of a click.
        QObject::connect(action, &QAction::triggered, window, SlotEdge([run = command.run](bool) { run(); }));
    }
}

// Sets the state once from the current session and settings and does not follow later changes, so
// it has to be called again after either changes. Without a connection all three commands are
// disabled.
void EnableUpgradeCommands(QMainWindow *window)
{
    const TUpgradeSettings &settings = UpgradeSettings();
    TDMSession *session = MainSession();
    const bool connected = session && session->Connected();
    if (QAction *program = upgradeCommand(window, "dxBarCheckUpdatePrg"))
        program->setEnabled(connected && settings.ProgramUpdateEnabled());
    if (QAction *reports = upgradeCommand(window, "dxBarCheckUpateRep"))
        reports->setEnabled(connected && settings.ReportUpdateEnabled());
    if (QAction *database = upgradeCommand(window, "dxBarCheckUpdateDB"))
        database->setEnabled(connected && settings.DatabaseUpdateEnabled());
}

// One flag for the whole program run; CheckDatabaseUpdateAfterLogin clears it, and assigning true
// through the reference makes the program and report checks due again.
bool &UpgradeAutoChecksPending()
{
    static bool pending = true;
    return pending;
}

void CheckDatabaseUpdateAfterLogin()
{
    // Builds a fresh object for each check with Automatic set, which gives its requests the
    // ten-second limit in fetch.
    auto automatic = [] {
        TZelmarUpgrade upgrade;
        upgrade.Automatic = true;
        return upgrade;
    };
    // The database check runs on every call, since another login may open another database; the
    // two checks below run once while the flag is set.
    RunGuarded([&] { automatic().CheckDatabase(MainSession()); });
    if (!UpgradeAutoChecksPending())
        return;
    // Cleared before the checks start, so a failed or declined one is not repeated at the next
    // login.
    UpgradeAutoChecksPending() = false;
    const TUpgradeSettings &settings = UpgradeSettings();
    if (settings.appAutoCheck)
        RunGuarded([&] { automatic().CheckProgram(true); });
    // Quiet only drops the "nothing new" message; when newer reports exist the user is still asked
    // before anything is downloaded or replaced.
    if (settings.repAutoCheck)
        RunGuarded([&] { automatic().CheckReports(MainSession(), true); });
}
