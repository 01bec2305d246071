// The one synchronous web request of the client.
#include "sys_web_fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

TWebReply webRequest(const QByteArray &verb, const QString &address, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers, const TWebLimits &limits)
{
    TWebReply out;
    const QUrl url(UrlWithScheme(address.trimmed()));
    if (!url.isValid() || url.host().isEmpty()) {
        out.ErrorText = QStringLiteral("Неверный адрес ") + ShownUrl(address);
        return out;
    }
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(limits.SameHost ? QNetworkRequest::UserVerifiedRedirectPolicy
                                              : QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // HTTP/2's flow control lets a peer push far more than the reader takes before the body
    // is counted; HTTP/1.1 stops at the read buffer
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(verb == "POST" ? manager.post(request, body) : manager.get(request));
    // The reply holds at most this much unread, so the peer sends no further than the cap and
    // about this much before the request is ended. A POST's reply gets its buffer size once
    // its upload is set up, after this call: it is set again on the next turn of the loop and
    // when the answer's head comes.
    constexpr qint64 readBufferBytes = 64 * 1024;
    reply->setReadBufferSize(readBufferBytes);
    QTimer::singleShot(0, reply.get(), [&reply] { reply->setReadBufferSize(readBufferBytes); });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Why the request was ended here, for its message.
    QString stopped;
    auto stop = [&reply, &stopped](const QString &reason) {
        if (stopped.isEmpty())
            stopped = reason;
        reply->abort();
    };
    // The connection must be made and the request sent within the connect time-out; the
    // whole answer within the total one.
    bool sent = false;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &loop, [&sent] { sent = true; });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, [&sent](qint64 bytes, qint64) {
        if (bytes > 0)
            sent = true;
    });
    const qint64 maxBody = limits.MaxBody > 0 ? limits.MaxBody : WebBodyLimitBytes();
    const QString tooLarge = QStringLiteral("ответ сервера больше %1 байт").arg(maxBody);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        sent = true;
        reply->setReadBufferSize(readBufferBytes);
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > maxBody)
            stop(tooLarge);
    });
    // The body is taken as it comes and counted at once: a body without a length (or longer
    // than it said) ends the request as soon as it passes the cap.
    QByteArray received;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!stopped.isEmpty())
            return;
        // no more than is there: read(n) makes room for n bytes first
        const QByteArray chunk = reply->read(qMin(reply->bytesAvailable(), maxBody + 1 - received.size()));
        // the body grows by doubling, but never past the cap (appending alone would leave
        // room for up to twice the cap)
        if (received.size() + chunk.size() > received.capacity())
            received.reserve(qMin(maxBody + 1, qMax(received.size() + chunk.size(), 2 * received.capacity())));
        received += chunk;
        if (received.size() > maxBody) {
            received.clear();
            stop(tooLarge);
        }
    });
    if (limits.SameHost) {
        QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
            const QUrl next = url.resolved(target);
            if (next.host().compare(url.host(), Qt::CaseInsensitive) == 0 && next.scheme() == url.scheme()
                && next.port() == url.port())
                Q_EMIT reply->redirectAllowed();
            else
                stop(QStringLiteral("переадресация на другой сервер ") + ShownUrl(next.toString())
                    + QStringLiteral(" отклонена"));
        });
    }
    const int connectSeconds = qMax(1, WebConnectTimeoutSeconds());
    const int totalSeconds = qMax(1, limits.TotalSeconds > 0 ? limits.TotalSeconds : WebTotalTimeoutSeconds());
    QTimer connectGuard;
    connectGuard.setSingleShot(true);
    QObject::connect(&connectGuard, &QTimer::timeout, reply.get(), [&, connectSeconds] {
        if (!sent)
            stop(QStringLiteral("Время ожидания истекло: нет соединения с сервером за %1 с").arg(connectSeconds));
    });
    connectGuard.start(qMin(connectSeconds, totalSeconds) * 1000);
    QTimer totalGuard;
    totalGuard.setSingleShot(true);
    QObject::connect(&totalGuard, &QTimer::timeout, reply.get(), [&, totalSeconds] {
        stop(QStringLiteral("Время ожидания истекло: сервер не ответил за %1 с").arg(totalSeconds));
    });
    totalGuard.start(totalSeconds * 1000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An answer cut off by a guard is no answer.
    out.Answered = status.isValid() && stopped.isEmpty();
    out.Status = status.toInt();
    if (out.Answered) {
        out.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        out.Body = received;
        if (reply->isOpen())
            out.Body += reply->read(qMin(reply->bytesAvailable(), maxBody + 1 - out.Body.size()));
        if (out.Body.size() > maxBody) {
            out = TWebReply();
            stopped = tooLarge;
        }
    }
    if (!stopped.isEmpty())
        out.ErrorText = stopped;
    else if (!out.Answered)
        out.ErrorText = reply->errorString();
    return out;
}

} // namespace

QString UrlWithScheme(const QString &address)
{
    if (address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

QString ShownUrl(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

int &WebConnectTimeoutSeconds()
{
    static int seconds = 30;
    return seconds;
}

int &WebTotalTimeoutSeconds()
{
    static int seconds = 120;
    return seconds;
}

qint64 &WebBodyLimitBytes()
{
    static qint64 bytes = 64 * 1024 * 1024;
    return bytes;
}

TWebReply WebGet(const QString &url, const TWebLimits &limits)
{
    return webRequest("GET", url, QByteArray(), {}, limits);
}

TWebReply WebPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
    const TWebLimits &limits)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!contentType.isEmpty())
        headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return webRequest("POST", url, body, headers, limits);
}

TWebReply WebPostWithHeaders(const QString &url, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers, const TWebLimits &limits)
{
    return webRequest("POST", url, body, headers, limits);
}
