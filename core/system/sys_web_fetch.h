// The one synchronous web request of the client: a connect and a total time-out, a cap on the
// body read, and, where asked, no redirect to another host.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The address as it is opened: "http://" is put in front only when it names no scheme, so
// an https address stays https.
QString UrlWithScheme(const QString &address);
// The address as texts show it: without any user name or password it may carry.
QString ShownUrl(const QString &url);

// Seconds a web request may wait for its connection (30) and for the whole answer (120), and
// the largest body it reads (64 MB), unless a request says otherwise.
int &WebConnectTimeoutSeconds();
int &WebTotalTimeoutSeconds();
qint64 &WebBodyLimitBytes();

// What one request may take; zeros take the settings above.
struct TWebLimits
{
    int TotalSeconds = 0;
    qint64 MaxBody = 0;
    // a redirect to another host (or scheme) ends the request unanswered
    bool SameHost = false;
};

// The outcome of one synchronous request: whether an HTTP answer came at all, its status,
// content type and body, and the reason when none came (a time-out, a body past its cap, a
// refused redirect, the transport's text).
struct TWebReply
{
    bool Answered = false;
    int Status = 0;
    QByteArray ContentType;
    QByteArray Body;
    QString ErrorText;
    bool Ok() const { return Answered && Status >= 200 && Status < 300; }
};

// GET and POST of an address ("http://" put in front when it names no scheme); never raise.
// User input does not reach the window meanwhile.
TWebReply WebGet(const QString &url, const TWebLimits &limits = {});
TWebReply WebPost(const QString &url, const QByteArray &body, const QByteArray &contentType,
    const TWebLimits &limits = {});
// A POST with raw headers of its own (a SOAP action).
TWebReply WebPostWithHeaders(const QString &url, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers, const TWebLimits &limits = {});
