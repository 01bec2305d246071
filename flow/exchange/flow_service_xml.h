// The central exchange web service: its SOAP client, the readers of its error replies, and
// the scheduled routines that send and fetch exchange files through it.
#pragma once

#include <core/base/fw_types.h>

#include <QByteArray>
#include <QString>

#include <memory>

class TDMSession;

// The interface of the web service; every call is synchronous. Transport failures and SOAP
// faults raise EFWError; its texts never carry the login or the password.
class ServiceXmlData
{
public:
    virtual ~ServiceXmlData() = default;
    virtual void GetData(const QString &login, const QString &password, const QString &dataType,
        QString &getDataResult, QString &transactNum) = 0;
    virtual QString SetData(const QString &login, const QString &password, const QString &data,
        const QString &recipient, const QString &transactNum, const QString &dataType) = 0;
    virtual QString ConfirmGetData(const QString &login, const QString &password, const QString &data,
        const QString &dataType) = 0;
};

// ServerLogin and ServerPass of the current user on the session; they go into the service's
// envelopes only.
struct TServiceCredentials
{
    QString login;
    QString password;
};
TServiceCredentials ServiceCredentialsOfUser(TDMSession *session);

// The service's XML namespace; the SOAP action of an operation is namespace + "/" + name.
QString &ServiceXmlNamespace();
// Seconds a call may wait for the service (60 unless changed).
int &ServiceXmlTimeoutSeconds();
// The largest reply body a call reads, by default (256 MB unless changed): a larger one fails
// the call. The setting XML_SERVICE_REPLY_MB, in megabytes, takes its place.
qint64 &ServiceXmlReplyLimitBytes();
// The most a received archive may unpack to, per file and in total, by default (64 MB unless
// changed): a larger one, or one with a file packed denser than the archives' ratio, is refused,
// moved aside as ".bad" and not confirmed to the service, and the import log says why. The
// setting XML_SERVICE_UNPACK_MB, in megabytes, takes its place.
qint64 &ServiceXmlUnpackLimitBytes();
// A cap in megabytes from the setting of the key on the session, in bytes; the fallback when
// there is no session, the setting is empty or it is no positive whole number.
qint64 ServiceXmlLimitSetting(TDMSession *session, const QString &key, qint64 fallback);
// The cap of an archive from outside, received or picked by the user (settings, exchange logs):
// the setting XML_SERVICE_UNPACK_MB of the session, else ServiceXmlUnpackLimitBytes.
qint64 OutsideArchiveLimitBytes(TDMSession *session);

// A SOAP 1.1 client (document style, UTF-8) of the service at the address.
std::unique_ptr<ServiceXmlData> GetServiceXmlData(const QString &url);

// The text of an error reply "<error><message text=".." code=".."/></error>", else the reply.
QString GetXmlErrorText(const QString &reply);
// Its code; 0 when there is no "error" root or the code is no number.
int GetXmlErrorCode(const QString &reply);
// Base64 decoding: characters outside the alphabet are skipped, "=" ends the data (a group it
// pads gives its bytes), an unpadded incomplete last group is dropped.
QByteArray Base64DecodeStr(const QString &text);

// The scheduled routines of the exchange over the service (update-factory contract).
int SendXml(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int LoadObjectFromXml(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int GetCountObjectFromXml(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
