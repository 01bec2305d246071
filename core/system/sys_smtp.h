// The one SMTP sender of the system: a message with attachments as MIME over libcurl.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Where and how mail is sent. The password is handed over by the caller (for instance from
// the secrets store) and never written anywhere by the sender.
struct TSmtpSettings
{
    QString host;
    int port = 25;
    QString user;
    QString password;
    bool ssl = false;      // SMTPS from the first byte ("smtps://")
    bool startTls = false; // STARTTLS required on a plain connection
    // Otherwise a plain connection turns to TLS whenever the server offers it, and a password
    // goes only over TLS unless this allows it to go in the clear.
    bool allowPlainAuth = false;
    QString from;
    int timeoutSeconds = 30;
};

struct TMailAttachment
{
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    QByteArray data;
};

struct TMailMessage
{
    QStringList to;
    QString subject;
    QString body;
    QList<TMailAttachment> attachments;
};

// Sends the message: a plain UTF-8 text part and each attachment as a base64 part. Fails with
// "Ошибка отправки почты: " and libcurl's reason (or the server's answer); a password that
// would go in the clear is not sent, with a reason that says so.
void SmtpSendMail(const TSmtpSettings &settings, const TMailMessage &message);
