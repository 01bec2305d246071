// The standard routines of the update factory.
#include "flow_update_procs.h"

#include "flow_currency_import.h"
#include "flow_web_nsi.h"
#include "../exchange/flow_web_xml.h"

#include "../exchange/flow_exchange_queue.h"
#include "../exchange/flow_exchange_xml.h"
#include "../exchange/flow_service_xml.h"
#include "../exchange/flow_std_procs.h"
#include "../flow_doc_log.h"
#include "../flow_factory.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_user_group.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Raises instead of returning null, so the routines here use the result unchecked. RunScriptUpdate
// calls it before its try block, so a session that is not open raises straight to the caller, with
// no rollback and no notice.
TDMSession *updateProcsSession()
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return session;
}

// Starts the file detached; 33 on success, else the code of the shell's failure table.
int startDetachedWithCode(const QString &path, const QString &params)
{
    // The checks go from the missing file to the missing folder, so the code is as exact as
    // possible: for an absent /opt/jobs/a.sh the result is 2 when /opt/jobs is a folder and 3 when
    // it is not.
    const QFileInfo file(path);
    if (!file.exists())
        return QFileInfo(file.absolutePath()).isDir() ? 2 : 3;
    // A folder given as the path also ends here, since it exists but is no regular file.
    if (!file.isFile() || !file.isReadable())
        return 5;
    if (file.isExecutable()) {
        // splitCommand parts the text at spaces and keeps double-quoted pieces whole, so -f "my
        // file" becomes the two arguments -f and my file. Success means only that the process
        // started; its exit code is never seen here.
        if (!QProcess::startDetached(file.absoluteFilePath(), QProcess::splitCommand(params)))
            return 5;
        return 33;
    }
    // A document: the desktop's opener decides which application shows it.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return 31;
    // The params are not passed on for a document; the opener gets just the absolute path.
    return QProcess::startDetached(opener, {file.absoluteFilePath()}) ? 33 : 31;
}

} // namespace

QString Base64EncodeStr(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

bool IsUrlAvailable(const QString &address, int timeoutSeconds)
{
    // QUrl reads a bare host name as a path and leaves the host empty, so the text goes through
    // UrlWithScheme first. What still has no host is refused without a request.
    const QUrl url(UrlWithScheme(address.trimmed()));
    if (!url.isValid() || url.host().isEmpty())
        return false;
    QNetworkAccessManager manager;
    // If redirects were followed, the status read at the end would be the target's, and the 302
    // accepted there could not be seen.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("InetURL:/1.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt takes a transfer time-out of 0 as none at all, so at least one second is used: 0 gives
    // 1000 ms, 5 gives 5000 ms.
    request.setTransferTimeout(qMax(1, timeoutSeconds) * 1000);
    // The manager is the reply's parent. Declared after it, the reply is destroyed first and is
    // not deleted twice.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A guard beside the transfer time-out, which counts only idle time.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    // Half a second later than the transfer time-out, so 5 seconds give 5500 ms. The abort makes
    // the reply emit finished, which ends the loop below even when data keeps trickling in.
    guard.start(qMax(1, timeoutSeconds) * 1000 + 500);
    // A reply that has already finished emits no second signal, so entering the loop then would
    // wait for nothing. User input is held back during the wait, so no click can start other work
    // in the middle of a routine.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is an invalid variant and toInt gives 0, so a refused
    // connection, an unknown host and an abort all end as false.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 200 || status == 302;
}

void NotifyRoutineOutcome(TObjectID recipientId, const QString &title, const QString &text, bool success,
    TDateTime receiveDate)
{
    if (recipientId.isNull()) {
        ShowTrayHint(title, text, success ? TBalloonIcon::Info : TBalloonIcon::Error);
        return;
    }
    SendUserMessage(title, text, success ? 0 : 1, receiveDate, recipientId);
    // The commit covers everything pending on the second session, not just the message. A routine
    // that reports a failure must roll back first, or its half-done work is stored along with the
    // notice.
    updateProcsSession()->Commit();
}

QString RoutineErrorText(const std::exception &e)
{
    const auto *fw = dynamic_cast<const EFWError *>(&e);
    return fw ? fw->message() : QString::fromUtf8(e.what());
}

bool IsPlainAbort(const std::exception &e)
{
    // The type alone does not decide: an EAbort can carry an error text, as the one
    // RunScriptUpdate ends with. Only the text of a default-constructed EAbort marks the plain
    // kind.
    return dynamic_cast<const EAbort *>(&e) && RoutineErrorText(e) == QLatin1String(EAbort().what());
}

QString BatchStartErrorText(int code)
{
    // Of these codes startDetachedWithCode returns 2, 3, 5 and 31.
    switch (code) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown error.");
    }
}

int RunDocExport(const QString &, const QString &, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *session = updateProcsSession();
    std::unique_ptr<TPDList> queue(TPDList::CreateAll(session, &TpdExport::staticMetaObject));
    if (queue->Count() == 0)
        return false;
    RunExportQueue(queue.get());
    session->Commit();
    return true;
}

int RunBatchFile(const QString &, const QString &path, const QString &params, TObjectID userId, TObjectID, int)
{
    const QString title = QStringLiteral("Запуск приложений");
    const int code = startDetachedWithCode(path, params);
    // Start codes above 32 mean success, here 33; each failure code lies below.
    if (code > 32) {
        NotifyRoutineOutcome(userId, title, QStringLiteral("Файл ") + path + QStringLiteral(" успешно запущен"), true,
            TDateTime::now());
        return true;
    }
    NotifyRoutineOutcome(userId, title,
        QStringLiteral("Ошибка запуска ") + path + QStringLiteral("\r\n") + BatchStartErrorText(code), false,
        TDateTime::now());
    return false;
}

int RunScriptUpdate(const QString &, const QString &path, const QString &, TObjectID userId, TObjectID, int)
{
    // A missing bundle is no error: the routine ends without a notice, which is also the normal
    // case after a successful run has deleted the file.
    if (!QFileInfo(path).isFile())
        return false;
    TDMSession *session = updateProcsSession();
    const QString title = QStringLiteral("Обновления БД");
    try {
        TZelmarBin bundle;
        bundle.LoadFromFile(path);
        NotifySQLMonitor(session, QString(), path);
        TDMObject *mapper = GetDMObject(session, &TpdUserGroup::staticMetaObject, false);
        // The mapper of TpdUserGroup serves only as a way to run SQL on this session; the scripts
        // are not tied to its table. A null mapper also fails the cast, and the error then takes
        // the rollback path below.
        auto *runner = dynamic_cast<TSQLObjectBase *>(mapper);
        if (!runner)
            throw EFWError(QStringLiteral("TpdUserGroup: no SQL mapper"));
        for (int i = 0; i < bundle.Count(); ++i) {
            // The match is case-sensitive and looks anywhere in the name: 01.SQL runs, 01.sql is
            // passed over.
            if (!bundle.Name(i).contains(QLatin1String(".SQL")))
                continue;
            QString sql;
            OpenSQLTemplateText(session, &TpdUserGroup::staticMetaObject, true, {}, QVariant(), QVariant(),
                bundle.Text(i), &sql);
            runner->ExecSQL(sql, nullptr, path + QLatin1Char('|') + bundle.Name(i));
        }
        // One commit after the last entry keeps the bundle together: if the third of five scripts
        // fails, the work of the first two is rolled back with it.
        session->Commit();
    } catch (const std::exception &e) {
        // Must stay ahead of NotifyRoutineOutcome, whose commit would otherwise store the scripts
        // that ran before the failure.
        session->Rollback();
        const QString message = RoutineErrorText(e);
        NotifySQLMonitor(session, message, path);
        NotifyRoutineOutcome(userId, title,
            QStringLiteral("Ошибка запуска скриптов обновлений. ") + QStringLiteral("\r\n") + message, false,
            TDateTime::now());
        Abort(message);
    }
    // Reached only after the commit, because Abort leaves the function by an exception. Deleting
    // any earlier could lose scripts that never took effect.
    QFile file(path);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    file.remove();
    NotifyRoutineOutcome(userId, title, QStringLiteral("Скрипты обновлений успешно запущены"), true, TDateTime::now());
    return true;
}

void RegisterFlowUpdateProcs()
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    const auto add = [factory](const char *name, TFlowUpdateProc proc, const char *caption) {
        const QString n = QString::fromLatin1(name);
        // The name is the key: one that is already registered keeps its present routine and
        // caption.
        if (!factory->FindItem(n))
            factory->RegisterProc(n, std::move(proc), QString::fromUtf8(caption), &TPDObject::staticMetaObject,
                QStringLiteral("$Revision:1.0$"));
    };
    add("LoadObjectFromXml", LoadObjectFromXml, "Получение XML-документов от Web-сервиса");
    add("GetCountObjectFromXml", GetCountObjectFromXml, "Получение кол-ва XML-документов от Web-сервиса");
    add("SendXml", SendXml, "Отправка XML");
    add("RunDocExport", RunDocExport, "Выполнение процедур экспорта");
    add("RunCurrencyRatesImportDailyWorkDat", RunCurrencyRatesImportDailyWorkDat,
        "Импорт курсов валют устан. ежедневно (на рабочую дату)");
    add("RunCurrencyRatesImportDailySystemDat", RunCurrencyRatesImportDailySystemDat,
        "Импорт курсов валют устан. ежедневно (на системную дату)");
    add("RunCurrencyRatesImportMonthly", RunCurrencyRatesImportMonthly, "Импорт курсов валют устан. ежемесячно");
    add("RunBatchFile", RunBatchFile, "Запуск приложений");
    add("RunScriptUpdate", RunScriptUpdate, "Обновление БД");
    add("RunCurrencyImport", RunCurrencyImport, "Загрузка справочника валют");
    add("CreateXMLFileFromWeb", CreateXMLFileFromWeb, "Создание XML файлов из web");
    add("SendHtml", SendHtml, "Отправка по протоколу HTML(метод POST)");
    add("GetWebMessages", GetWebMessages, "Получение Web-сообщений");
    add("GetSprStdNsi", GetSprStdNsi, "Обновление справочников");
}
