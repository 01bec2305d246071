// The central exchange web service: a thin SOAP 1.1 client on Qt Network and the routines
// that send and fetch exchange files through it.
#include "flow_service_xml.h"

#include "flow_exchange_queue.h"
#include "flow_exchange_xml.h"
#include "flow_mail_export.h"
#include "flow_std_procs.h"
#include "../scheduled/flow_update_procs.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_web_fetch.h>
#include <refbooks/sprstd_constants.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const SoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// Each operation is one request through call(). Transport errors and SOAP faults raise, but a
// result text in which the service reports its own error is returned like any other, and the
// callers have to test it for "error".
class TServiceXmlClient final : public ServiceXmlData
{
public:
    // The reply limit is fixed when the client is made, while the namespace and the timeout are
    // read anew for each request.
    TServiceXmlClient(const QString &url, qint64 replyLimit)
        : m_url(UrlWithScheme(url.trimmed()))
        , m_replyLimit(replyLimit)
    {
    }

    void GetData(const QString &login, const QString &password, const QString &dataType, QString &getDataResult,
        QString &transactNum) override
    {
        const QMap<QString, QString> out = call(QStringLiteral("GetData"),
            {{QStringLiteral("login"), login}, {QStringLiteral("password"), password},
                {QStringLiteral("dataType"), dataType}});
        // An element missing from the reply gives an empty string, so the caller cannot tell it
        // from an empty result. LoadObjectFromXml takes empty data as nothing more to fetch.
        getDataResult = out.value(QStringLiteral("GetDataResult"));
        transactNum = out.value(QStringLiteral("transactNum"));
    }

    QString SetData(const QString &login, const QString &password, const QString &data, const QString &recipient,
        const QString &transactNum, const QString &dataType) override
    {
        return call(QStringLiteral("SetData"),
            {{QStringLiteral("login"), login}, {QStringLiteral("password"), password}, {QStringLiteral("data"), data},
                {QStringLiteral("recipient"), recipient}, {QStringLiteral("transactNum"), transactNum},
                {QStringLiteral("dataType"), dataType}})
            .value(QStringLiteral("SetDataResult"));
    }

    QString ConfirmGetData(const QString &login, const QString &password, const QString &data,
        const QString &dataType) override
    {
        return call(QStringLiteral("ConfirmGetData"),
            {{QStringLiteral("login"), login}, {QStringLiteral("password"), password}, {QStringLiteral("data"), data},
                {QStringLiteral("dataType"), dataType}})
            .value(QStringLiteral("ConfirmGetDataResult"));
    }

private:
    // The address for texts: without any user information it may carry.
    QString shownUrl() const { return QUrl(m_url).toDisplayString(QUrl::RemoveUserInfo); }

    // Writes the envelope, posts it and returns the child elements of "<operation>Response" by
    // name. If a name comes twice, the later value replaces the earlier one.
    QMap<QString, QString> call(const QString &operation, const QList<QPair<QString, QString>> &parameters)
    {
        const QString ns = ServiceXmlNamespace();
        QByteArray envelope;
        {
            QXmlStreamWriter w(&envelope);
            w.writeStartDocument();
            // Declared before the first element, the prefix "soap" lands on Envelope and also
            // serves Body.
            w.writeNamespace(QLatin1String(SoapEnvelopeNs), QStringLiteral("soap"));
            w.writeStartElement(QLatin1String(SoapEnvelopeNs), QStringLiteral("Envelope"));
            w.writeStartElement(QLatin1String(SoapEnvelopeNs), QStringLiteral("Body"));
            w.writeStartElement(operation);
            // This has to follow writeStartElement while the tag is still open: the default
            // namespace then belongs to the operation element, and the parameters inside it
            // inherit it.
            w.writeDefaultNamespace(ns);
            for (const auto &[name, value] : parameters)
                w.writeTextElement(name, value);
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndDocument();
        }
        TWebLimits limits;
        // A setting of zero or less still gives the request one second.
        limits.TotalSeconds = qMax(1, ServiceXmlTimeoutSeconds());
        limits.MaxBody = m_replyLimit;
        // SOAP 1.1 expects the action in quotes. For GetData it is the namespace, "/" and
        // "GetData", the whole enclosed in double quotes.
        const TWebReply reply = WebPostWithHeaders(m_url, envelope,
            {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                {QByteArrayLiteral("SOAPAction"), '"' + (ns + QLatin1Char('/') + operation).toUtf8() + '"'}},
            limits);
        const QByteArray &body = reply.Body;
        QMap<QString, QString> out;
        QString fault;
        bool answered = false;
        // The body is parsed before the HTTP status is looked at, because SOAP 1.1 sends its
        // faults with status 500. Testing the status first would hide the service's own
        // explanation behind a bare number.
        QXmlStreamReader r(body);
        const QString responseName = operation + QStringLiteral("Response");
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            // name() is the local name without its prefix, so the reply may use any prefix for the
            // SOAP namespace.
            if (r.name() == QLatin1String("Fault")) {
                while (!r.atEnd() && !(r.isEndElement() && r.name() == QLatin1String("Fault"))) {
                    r.readNext();
                    if (r.isStartElement() && r.name() == QLatin1String("faultstring"))
                        fault = r.readElementText(QXmlStreamReader::IncludeChildElements);
                }
                // The test after the loop recognises a fault by its text, so a fault without a
                // faultstring needs a substitute or it would pass unnoticed.
                if (fault.isEmpty())
                    fault = QStringLiteral("SOAP Fault");
                break;
            }
            if (r.name() == responseName) {
                answered = true;
                while (!r.atEnd()) {
                    r.readNext();
                    if (r.isEndElement() && r.name() == responseName)
                        break;
                    // readElementText consumes the element up to its end tag, so only direct
                    // children of the response become keys. Text of nested elements is joined into
                    // the value of their parent.
                    if (r.isStartElement())
                        out.insert(r.name().toString(), r.readElementText(QXmlStreamReader::IncludeChildElements));
                }
                break;
            }
        }
        if (!fault.isEmpty())
            throw EFWError(QStringLiteral("Ошибка Web-сервиса ") + shownUrl() + QStringLiteral(": ") + fault);
        // The three tests go from the most to the least specific: the service's fault, then the
        // HTTP or connection error, then a successful reply without the expected element, such as
        // an ordinary web page.
        if (!reply.Ok())
            throw EFWError(QStringLiteral("Ошибка обращения к Web-сервису ") + shownUrl() + QStringLiteral(": ")
                + (reply.Answered ? QStringLiteral("HTTP ") + QString::number(reply.Status) : reply.ErrorText));
        if (!answered)
            throw EFWError(QStringLiteral("Ошибка Web-сервиса ") + shownUrl() + QStringLiteral(": нет ответа ")
                + responseName);
        return out;
    }

    QString m_url;
    qint64 m_replyLimit;
};

TDMSession *serviceXmlSession()
{
    // The routines below do their database work on the second session, so their commits and
    // rollbacks do not touch work open on the main one.
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return session;
}

QString serviceFolderWithSlash(const QString &folder)
{
    // Both kinds of slash are accepted at the end, since the folders come from settings typed by
    // people. File names are then simply appended to the result.
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

[[noreturn]] void serviceMissingConst(const char *caption)
{
    throw EFWError(QStringLiteral("Не установлена константа \"") + QString::fromUtf8(caption) + QLatin1Char('"'));
}

// Fails for a missing path and also for a path that names a file.
void serviceRequireFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw EFWError(QStringLiteral("Директория ") + folder + QStringLiteral(" не существует"));
}

QString serviceUnavailableText(const QString &url)
{
    return QStringLiteral("Ошибка.") + url + QStringLiteral("\r\nWeb-сервис в настоящий момент не доступен.\r\n")
        + QStringLiteral("Повторите попытку позже.");
}

QStringList serviceXmlFiles(const QString &folder)
{
    // Gives bare names in name order, without subfolders. SendXml builds the archive's name from
    // the first and the last of them, so the order matters there.
    return QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

} // namespace

TServiceCredentials ServiceCredentialsOfUser(TDMSession *session)
{
    std::unique_ptr<TpdUserGroup> user(new TpdUserGroup(session));
    // With no current user the object is not loaded, and the credentials are those of a new,
    // unsaved user.
    if (!ConstantsCurrentUserID().isNull())
        user->Load(ConstantsCurrentUserID());
    return {user->ServerLogin(), user->ServerPass()};
}

QString &ServiceXmlNamespace()
{
    // The accessors return references to static values, so an assignment to the call changes the
    // setting for the whole program. They are not locked.
    static QString ns = QStringLiteral("urn:zelmar3:ServiceXmlData");
    return ns;
}

int &ServiceXmlTimeoutSeconds()
{
    static int seconds = 60;
    return seconds;
}

qint64 &ServiceXmlReplyLimitBytes()
{
    static qint64 bytes = 256 * 1024 * 1024;
    return bytes;
}

qint64 &ServiceXmlUnpackLimitBytes()
{
    static qint64 bytes = ZipDefaultUnpackLimit;
    return bytes;
}

qint64 ServiceXmlLimitSetting(TDMSession *session, const QString &key, qint64 fallback)
{
    if (!session || !session->Connected())
        return fallback;
    bool number = false;
    // The setting is in megabytes, the result and the fallback in bytes: "64" gives 67108864. Text
    // that is no number, zero and negative values give the fallback.
    const qint64 megabytes = GetConstValue(session, key).trimmed().toLongLong(&number);
    // The upper bound keeps the product in range: 2^40 megabytes times 2^20 is 2^60, which still
    // fits a signed 64-bit number.
    return number && megabytes > 0 && megabytes <= (qint64(1) << 40) ? megabytes * 1024 * 1024 : fallback;
}

qint64 OutsideArchiveLimitBytes(TDMSession *session)
{
    return ServiceXmlLimitSetting(session, QStringLiteral("XML_SERVICE_UNPACK_MB"), ServiceXmlUnpackLimitBytes());
}

std::unique_ptr<ServiceXmlData> GetServiceXmlData(const QString &url)
{
    // The limit is read from the main session each time a client is made, so a changed setting
    // applies from the next client on.
    return std::make_unique<TServiceXmlClient>(
        url, ServiceXmlLimitSetting(MainSession(), QStringLiteral("XML_SERVICE_REPLY_MB"), ServiceXmlReplyLimitBytes()));
}

namespace {

// The "message" element of an error reply; none when the reply is no such document.
QPair<QString, QString> serviceErrorMessageAttributes(const QString &reply, bool &found)
{
    found = false;
    QXmlStreamReader r(reply);
    // Moves to the root element. Only a root named "error" makes the reply an error document, and
    // found tells that apart from an error document without a message.
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    if (r.hasError() || !r.isStartElement() || r.name() != QLatin1String("error"))
        return {};
    found = true;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("message"))
                return {r.attributes().value(QLatin1String("text")).toString(),
                    r.attributes().value(QLatin1String("code")).toString()};
            // Skipping the whole element keeps the search to direct children of the root. A
            // "message" nested deeper is not taken.
            r.skipCurrentElement();
        }
    }
    return {};
}

} // namespace

QString GetXmlErrorText(const QString &reply)
{
    bool found = false;
    const QString text = serviceErrorMessageAttributes(reply, found).first;
    // A reply that is no error document, or one whose message has no text, is returned whole, so
    // the caller still has something to show.
    return found && !text.isEmpty() ? text : reply;
}

int GetXmlErrorCode(const QString &reply)
{
    bool found = false;
    const QString code = serviceErrorMessageAttributes(reply, found).second;
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    // 0 stands for no error document, no code, or a code that is no number.
    return found && ok ? value : 0;
}

// Collects four characters of 6 bits into 24 bits and writes them as three bytes. Line breaks and
// other characters outside the alphabet are skipped, and the first "=" ends the reading.
QByteArray Base64DecodeStr(const QString &text)
{
    QByteArray out;
    quint32 bits = 0;
    int count = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        int v = -1;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9')
            v = c - u'0' + 52;
        else if (c == u'+')
            v = 62;
        else if (c == u'/')
            v = 63;
        else if (c == u'=')
            break;
        if (v < 0)
            continue;
        bits = (bits << 6) | quint32(v);
        // After a full group both the bits and the count start again from zero, so count is only
        // ever 0 to 3 when the loop ends.
        if (++count == 4) {
            out.append(char(bits >> 16));
            out.append(char(bits >> 8));
            out.append(char(bits));
            bits = 0;
            count = 0;
        }
    }
    // A group that "=" ends gives the bytes its characters hold.
    if (count >= 2 && text.contains(QLatin1Char('='))) {
        // The missing characters are filled with zero bits to bring the group to its usual place.
        // "QUI=" holds 16, 20 and 8, which shifted give 0x414200, and with count 3 the bytes 0x41
        // and 0x42 are written: "AB". Two characters give one byte.
        bits <<= 6 * (4 - count);
        out.append(char(bits >> 16));
        if (count == 3)
            out.append(char(bits >> 8));
    }
    return out;
}

// Packs the folder's XML files into one archive, sends it in a single SetData call and keeps a
// copy in the archive folder. Returns true only when everything was sent and logged, and false
// when there was nothing to send, the service was unavailable or an error was reported. Only a
// missing second session or a plain abort raises.
int SendXml(const QString &url, const QString &path, const QString &, TObjectID userId, TObjectID, int)
{
    TDMSession *session = serviceXmlSession();
    const QString title = QStringLiteral("Отправка документов на Web-сервис");
    QString zip;
    try {
        // The settings are tested inside the try, so a missing constant or folder reaches the user
        // as a notice and does not raise to the caller.
        serviceRequireFolder(path);
        QString archiveFolder = GetConstValue(session, QStringLiteral("XML_ARHIV"));
        if (archiveFolder.isEmpty())
            serviceMissingConst("Архив XML");
        serviceRequireFolder(archiveFolder);
        archiveFolder = serviceFolderWithSlash(archiveFolder);
        const QString work = serviceFolderWithSlash(path);
        const QString key = GetUserOrGlobalConstValue(session, QStringLiteral("KG5"));
        if (key.isEmpty())
            serviceMissingConst("Ключ1");
        if (!IsUrlAvailable(url, 5)) {
            ShowTrayHint(QStringLiteral("Экспорт данных"), serviceUnavailableText(url), TBalloonIcon::Error);
            return false;
        }
        const QStringList names = serviceXmlFiles(work);
        if (names.isEmpty())
            return false;
        QStringList numbers;
        QStringList paths;
        QString recipient;
        for (const QString &name : names) {
            // A name has three parts: "a_12_B.xml" gives the number 12 and the recipient B. The
            // archive goes out with one recipient, so a file for another one stops the run before
            // anything is sent.
            const QStringList parts = name.left(name.size() - 4).split(QLatin1Char('_'));
            if (parts.size() != 3 || (!recipient.isNull() && parts.at(2) != recipient))
                throw EFWError(QStringLiteral("Неверное имя файла ") + work + name);
            numbers << parts.at(1);
            recipient = parts.at(2);
            paths << work + name;
        }
        const QString first = names.first().left(names.first().size() - 4);
        const QString last = names.last().left(names.last().size() - 4);
        // The kept archive is named after its contents: "a_12_B.zip" for one file,
        // "a_12_B__a_15_B.zip" for several, from the first and last name in order.
        const QString kept = archiveFolder + first + (names.size() > 1 ? QStringLiteral("__") + last : QString())
            + QStringLiteral(".zip");
        zip = work + QStringLiteral("xml.zip");
        // An archive left by an interrupted run is removed before the new one is made under the
        // same name.
        QFile::remove(zip);
        ZipFileList(zip, paths, key);
        QFile zipFile(zip);
        if (!zipFile.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Ошибка чтения файла ") + zip);
        const QString data = Base64EncodeStr(zipFile.readAll());
        // Closed here because the archive is deleted further down, and Windows does not delete a
        // file that is still open.
        zipFile.close();
        const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
        // All transfer numbers go in one text separated by spaces, such as "12 15".
        const QString reply = GetServiceXmlData(url)->SetData(credentials.login, credentials.password, data, recipient,
            numbers.join(QLatin1Char(' ')), QStringLiteral("SetRprts"));
        // SetData returns a refusal as ordinary text, so it has to be turned into an exception
        // here, before the source files are deleted.
        if (reply.contains(QLatin1String("error")))
            throw EFWError(reply);
        // The service has accepted the documents, so they must leave the folder, or the next run
        // would send them again.
        for (const QString &p : paths)
            QFile::remove(p);
        // QFile::copy does not overwrite, so an older archive of the same name has to go first.
        QFile::remove(kept);
        if (!QFile::copy(zip, kept))
            throw EFWError(QStringLiteral("Ошибка копирования архива в ") + kept);
        QFile::remove(zip);
        NotifyRoutineOutcome(userId, title,
            userId.isNull() ? QStringLiteral("Документы успешно отправлены")
                            : QStringLiteral("Документы успешно отправлены."),
            true, GetDateWork(session));
        std::unique_ptr<TpdExportLog> log(new TpdExportLog(session));
        log->SetFilePath(kept);
        log->SetDescription(QStringLiteral("Отправка документов на Web-сервис.Документы успешно отправлены."));
        log->Save();
        session->Commit();
        return true;
    } catch (const std::exception &e) {
        // The rollback comes before the notice, so that unfinished work is not written by the
        // commit that follows it. A plain abort is passed on after the rollback without any
        // notice.
        session->Rollback();
        if (IsPlainAbort(e))
            throw;
        // The files stay for the next run; the archive made of them goes.
        if (!zip.isEmpty())
            QFile::remove(zip);
        NotifyRoutineOutcome(userId, title, QStringLiteral("Ошибка отправления документов. ") + RoutineErrorText(e),
            false, GetDateWork(session));
        session->Commit();
        return false;
    }
}

namespace {

struct TServiceImportHeader
{
    // Filled from the sender elements of each imported file, so a mail shows the sender of the
    // last one. Until a file has been imported the four texts are empty.
    QString org, pdr, address, mol;
};

QString serviceMailTail(const TServiceImportHeader &h)
{
    return QStringLiteral("\r\nВремя: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
        + QStringLiteral("\r\nОрганизация: ") + h.org + QStringLiteral("\r\nОфис: ") + h.pdr
        + QStringLiteral("\r\nАдрес: ") + h.address + QStringLiteral("\r\nСотрудник: ") + h.mol;
}

void serviceSendMail(TDMSession *session, TObjectID mailId, const QString &text)
{
    std::unique_ptr<TpdFlowMailExport> mail(new TpdFlowMailExport(session));
    mail->Load(mailId);
    // The result is dropped and no error is shown: a mail that cannot be sent does not change the
    // outcome of the import.
    mail->SendMail(text, QString(), false);
}

} // namespace

namespace {

// A received archive that cannot be unpacked (refused by the caps, damaged, or under another
// password) is kept aside as ".bad", unconfirmed, and the import log says why.
void setAsideReceivedArchive(TDMSession *session, const QString &archive, const QString &reason)
{
    // The last four characters are the ".zip" that LoadObjectFromXml gave the name. An older
    // ".bad" file is removed first because rename does not overwrite.
    const QString bad = archive.left(archive.size() - 4) + QStringLiteral(".bad");
    QFile::remove(bad);
    // If the renaming fails, the log gets the old name, so its path points to where the archive
    // really is.
    const QString kept = QFile::rename(archive, bad) ? bad : archive;
    std::unique_ptr<TpdImportLog> log(new TpdImportLog(session));
    const QString description = QStringLiteral("Получение XML-документов от Web-сервиса. Архив не принят: ") + reason;
    log->SetDescription(description.left(2000));
    log->SetFilePath(kept);
    // The record is only saved here. The caller has to commit the session afterwards, and must not
    // roll it back.
    log->Save();
}

} // namespace

// Works in rounds: fetch an archive, unpack it, confirm it, import the XML files of the folder,
// log the outcome. Rounds go on while the service delivers data, and an error ends the run with
// false, although earlier rounds stay committed. The settings are tested before the try, so unlike
// in SendXml a missing one raises to the caller.
int LoadObjectFromXml(const QString &url, const QString &path, const QString &, TObjectID userId, TObjectID mailId,
    int onlyErrors)
{
    TDMSession *session = serviceXmlSession();
    if (path.isEmpty())
        throw EFWError(QStringLiteral("Не указана директория."));
    serviceRequireFolder(path);
    QString archiveFolder = GetConstValue(session, QStringLiteral("XML_ARHIV"));
    if (archiveFolder.isEmpty())
        serviceMissingConst("Архив XML");
    serviceRequireFolder(archiveFolder);
    archiveFolder = serviceFolderWithSlash(archiveFolder);
    const QString work = serviceFolderWithSlash(path);
    const QString key = GetUserOrGlobalConstValue(session, QStringLiteral("XV9"));
    if (key.isEmpty())
        serviceMissingConst("Ключ2");
    if (url.isEmpty())
        return false;
    const QString title = QStringLiteral("Импорт данных");
    if (!IsUrlAvailable(url, 5)) {
        ShowTrayHint(title, serviceUnavailableText(url), TBalloonIcon::Error);
        return false;
    }
    const std::unique_ptr<ServiceXmlData> service = GetServiceXmlData(url);
    const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
    // Becomes true with the first completed round and stays so, which lets a last round that finds
    // nothing still end in success.
    bool done = false;
    bool received = true;
    while (received) {
        // Set again only when the service delivers data. A round without data still imports the
        // XML files already lying in the folder, and is then the last.
        received = false;
        // Names the file being imported, so that the handler below knows which one to set aside.
        // It is empty outside the import of a file.
        QString current;
        // the received archive while it is unpacked: one that cannot be is moved aside
        QString unpacking;
        TServiceImportHeader header;
        try {
            QString data;
            QString number;
            service->GetData(credentials.login, credentials.password, QStringLiteral("GetRprts"), data, number);
            if (data.contains(QLatin1String("error")))
                throw EFWError(data);
            QString roundArchive;
            if (!data.isEmpty()) {
                received = true;
                // the number names the archive's file: letters and digits only
                static const QRegularExpression plainNumber(QStringLiteral("^[A-Za-z0-9]+$"));
                // The number comes from the service and becomes part of a path. A separator or a
                // dot in it would change the folder or the extension, so such a number stops the
                // round before anything is written.
                if (!plainNumber.match(number).hasMatch())
                    throw EFWError(QStringLiteral("Недопустимый номер передачи \"") + number + QLatin1Char('"'));
                roundArchive = archiveFolder + QStringLiteral("xml_") + number + QStringLiteral(".zip");
                const QByteArray bytes = Base64DecodeStr(data);
                // QSaveFile writes under a temporary name and puts the file in place at commit, so
                // a failed write leaves no half archive.
                QSaveFile out(roundArchive);
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                    throw EFWError(QStringLiteral("Ошибка записи файла ") + roundArchive + QStringLiteral(": ")
                        + out.errorString());
                unpacking = roundArchive;
                UnzipFiles(roundArchive, work, QStringLiteral("*.xml"), key, OutsideArchiveLimitBytes(session));
                // From here on a failure no longer concerns the archive itself, so the handler
                // must not set it aside.
                unpacking.clear();
                const QString moment = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
                const QStringList unpacked = serviceXmlFiles(work);
                for (int i = 0; i < unpacked.size(); ++i) {
                    const QString &name = unpacked.at(i);
                    // The moment and the index are added to keep files of later archives from
                    // meeting equal names: "a.xml" becomes "a_<moment>_0.xml". Files that were
                    // already in the folder are renamed along with the new ones.
                    QFile::rename(work + name, work + name.left(name.size() - 4) + QLatin1Char('_') + moment
                            + QLatin1Char('_') + QString::number(i) + QStringLiteral(".xml"));
                }
                // Confirmed only after the files are unpacked and renamed. The import comes later,
                // and files it does not reach stay in the folder, where the next run finds them.
                const QString confirm = service->ConfirmGetData(
                    credentials.login, credentials.password, number, QStringLiteral("ConfGetRprts"));
                if (confirm.contains(QLatin1String("error")))
                    throw EFWError(confirm);
            }
            const QStringList names = serviceXmlFiles(work);
            // Leaves the loop without a log entry or a message, and done keeps the value of the
            // earlier rounds.
            if (names.isEmpty())
                break;
            TExchangeImportCount total;
            QStringList copies;
            for (const QString &name : names) {
                current = work + name;
                ShowWaitForm();
                XmlDocumentPtr doc;
                TExchangeImportCount count;
                // The wait form must be closed on both ways out, so any exception is caught, the
                // form hidden and the exception passed on to the outer handler.
                try {
                    doc = XmlLoadFromFile(current);
                    // This call commits nothing and writes each record's status into the document
                    // in memory, which is why the document is saved below and not simply copied.
                    count = ImportExchangeFile(doc.get());
                } catch (...) {
                    HideWaitForm();
                    throw;
                }
                HideWaitForm();
                const xmlNodePtr root = xmlDocGetRootElement(doc.get());
                header = {XmlGetChildText(root, QStringLiteral("senderorg")),
                    XmlGetChildText(root, QStringLiteral("senderpdr")),
                    XmlGetChildText(root, QStringLiteral("senderadress")),
                    XmlGetChildText(root, QStringLiteral("sendermolname"))};
                // The last 23 characters of a name made above, with a one-digit index, are the
                // moment from the two-digit year on, the index and ".xml". The original name is
                // left out.
                const QString copy = archiveFolder + name.right(23);
                XmlSaveToFile(doc.get(), copy);
                copies << copy;
                QFile::remove(current);
                // Each file is committed by itself, so a later bad file does not undo the ones
                // before it.
                session->Commit();
                current.clear();
                total.nsi += count.nsi;
                total.docs += count.docs;
            }
            if (!roundArchive.isEmpty() && QFileInfo::exists(roundArchive)) {
                // The archive as received gives way to one with the annotated copies, packed under
                // the same name and with the same key.
                QFile::remove(roundArchive);
                ZipFileList(roundArchive, copies, key);
            }
            for (const QString &copy : copies)
                QFile::remove(copy);
            std::unique_ptr<TpdImportLog> log(new TpdImportLog(session));
            log->SetDescription(QStringLiteral("Получение XML-документов от Web-сервиса."));
            // The path is empty when the round had no archive and only imported files found in the
            // folder.
            log->SetFilePath(roundArchive);
            log->Save();
            const QString counts = QStringLiteral("Всего импортировано НСИ: ") + QString::number(total.nsi)
                + QStringLiteral(" Документов: ") + QString::number(total.docs)
                + QStringLiteral("\r\nПодробная информация содержиться в логе импорта");
            // A nonzero onlyErrors suppresses the mail about success. The mail about a failure
            // below does not look at it.
            if (!mailId.isNull() && !onlyErrors)
                serviceSendMail(session,
                    mailId, QStringLiteral("Импорт документов\r\nПроцедура завершена успешно.\r\n") + counts
                        + serviceMailTail(header));
            const QString text = QStringLiteral("Процедура завершена успешно.\r\n") + counts;
            // Without a user, or when nothing was imported, a tray hint is enough. Otherwise the
            // user gets a message.
            if (userId.isNull() || total.nsi + total.docs == 0)
                ShowTrayHint(title, text, TBalloonIcon::Info);
            else
                SendUserMessage(title, text, 0, GetDateWork(session), userId);
            session->Commit();
            done = true;
        } catch (const std::exception &e) {
            if (IsPlainAbort(e)) {
                session->Rollback();
                throw;
            }
            // With the extension ".bad" the file no longer matches "*.xml", so the next run does
            // not stop at it again.
            if (!current.isEmpty() && QFileInfo::exists(current)) {
                const QString bad = current.left(current.size() - 4) + QStringLiteral(".bad");
                QFile::remove(bad);
                QFile::rename(current, bad);
            }
            // Undoes the unfinished file only, as the earlier ones are committed. It has to come
            // before the log entry and the notice, or it would take them away too.
            session->Rollback();
            const QString message = RoutineErrorText(e);
            if (!unpacking.isEmpty())
                setAsideReceivedArchive(session, unpacking, message);
            NotifyRoutineOutcome(
                userId, title, QStringLiteral("Ошибка импорта их XML.\r\n") + message, false, GetDateWork(session));
            if (!mailId.isNull())
                serviceSendMail(session, mailId,
                    QStringLiteral("Импорт документов\r\nПроизошла ошибка:\r\n") + message + serviceMailTail(header));
            session->Commit();
            return false;
        }
    }
    return done;
}

int GetCountObjectFromXml(const QString &url, const QString &, const QString &, TObjectID userId, TObjectID, int)
{
    // An empty address means there is no service to ask and ends quietly with false.
    if (url.isEmpty())
        return false;
    TDMSession *session = serviceXmlSession();
    const QString title = QStringLiteral("Импорт данных");
    // Declared outside the try because the failure notice puts whatever was received in front of
    // the error text.
    QString count;
    try {
        const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
        QString number;
        // The call has to be given a place for the transfer number, but a count is not confirmed,
        // so the number is not used.
        GetServiceXmlData(url)->GetData(
            credentials.login, credentials.password, QStringLiteral("GetRprtsCount"), count, number);
        if (count.contains(QLatin1String("error")))
            throw EFWError(count);
        // An empty answer counts as failure without a notice, while "0" is a valid answer that
        // returns true and only spares the user the message.
        if (count.isEmpty())
            return false;
        if (count != QLatin1String("0"))
            NotifyRoutineOutcome(userId, title, count, true, GetDateWork(session));
        return true;
    } catch (const std::exception &e) {
        if (IsPlainAbort(e))
            throw;
        NotifyRoutineOutcome(
            userId, title, count + QStringLiteral("\r\n") + RoutineErrorText(e), false, GetDateWork(session));
        return false;
    }
}
