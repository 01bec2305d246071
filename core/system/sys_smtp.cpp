// The one SMTP sender of the system: a message with attachments as MIME over libcurl.
#include "sys_smtp.h"

#include <core/base/fw_exceptions.h>

#include <curl/curl.h>

#include <memory>

namespace {

// Sends one message per call in a single blocking transfer. SmtpSendMail checks its input, then
// gives a new libcurl handle the server, login and TLS level, the envelope addresses, the visible
// headers and the MIME parts, and performs it. Envelope and headers are set separately from the
// same addresses. Errors leave through fail as EFWError, and the unique_ptr owners release the
// libcurl objects on that path too.
[[noreturn]] void fail(const QString &reason)
{
    throw EFWError(QStringLiteral("Ошибка отправки почты: ") + reason);
}

// A header value in RFC 2047 form when it is not plain ASCII.
QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32)
            ascii = false;
    }
    if (ascii)
        return text.toLatin1();
    // For example, "Да" is the bytes D0 94 D0 B0 and becomes =?UTF-8?B?0JTQsA==?=, while "Report
    // 5" goes out unchanged.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Header lines must not carry line breaks of their own (no header injection).
QString oneLine(const QString &text)
{
    QString t = text;
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

struct CurlFree
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct MimeFree
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
struct ListFree
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

void SmtpSendMail(const TSmtpSettings &s, const TMailMessage &m)
{
    if (s.host.trimmed().isEmpty())
        fail(QStringLiteral("не указан почтовый сервер"));
    if (m.to.isEmpty())
        fail(QStringLiteral("не указан адрес получателя"));
    // Runs once per process, on the first call that gets here; the result is kept, so a failed
    // start is not tried again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        fail(QStringLiteral("не удалось запустить libcurl"));
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        fail(QStringLiteral("не удалось запустить libcurl"));
    CURL *c = curl.get();
    const QByteArray url = (s.ssl ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
        + s.host.trimmed().toUtf8() + ':' + QByteArray::number(s.port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    // Without a user name no credentials are set, and the mail is sent without a login.
    if (!s.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // TLS whenever the server offers it; demanded when a password would otherwise go in the clear
    const bool tlsRequired = s.startTls || (!s.ssl && !s.user.isEmpty() && !s.allowPlainAuth);
    // With neither ssl nor startTls, a user name alone demands TLS unless allowPlainAuth is set;
    // without a user name TLS is only tried.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(s.timeoutSeconds));
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const QByteArray from = '<' + oneLine(s.from).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, ListFree> recipients;
    for (const QString &to : m.to) {
        const QByteArray r = '<' + oneLine(to).trimmed().toUtf8() + '>';
        recipients.reset(curl_slist_append(recipients.release(), r.constData()));
    }
    // libcurl keeps the pointer and does not copy the list, so recipients must live until the
    // transfer ends; the same holds for headers.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    std::unique_ptr<curl_slist, ListFree> headers;
    const QByteArray subject = "Subject: " + encodedWord(oneLine(m.subject));
    const QByteArray toHeader = "To: " + oneLine(m.to.join(QStringLiteral(", "))).toUtf8();
    const QByteArray fromHeader = "From: " + oneLine(s.from).toUtf8();
    for (const QByteArray *h : {&subject, &toHeader, &fromHeader})
        headers.reset(curl_slist_append(headers.release(), h->constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    // Declared after curl and so destroyed before it, as the MIME structure belongs to that
    // handle.
    std::unique_ptr<curl_mime, MimeFree> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = m.body.toUtf8();
    // The data is copied, and the explicit size lets zero bytes through, which binary attachments
    // below need as well.
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const TMailAttachment &a : m.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
        curl_mime_type(part, a.mimeType.toLatin1().constData());
        curl_mime_filename(part, encodedWord(oneLine(a.fileName)).constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    // Starts empty, so that an untouched buffer is recognised below and the general text for the
    // code is used instead.
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(c);
    // When startTls was not asked for, the demand for TLS came from the password rule, so the
    // message explains that rule.
    if (rc == CURLE_USE_SSL_FAILED && !s.startTls)
        fail(QStringLiteral("сервер не предлагает TLS, а пароль по открытому соединению не отправляется"));
    if (rc != CURLE_OK)
        fail(QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc)));
}
