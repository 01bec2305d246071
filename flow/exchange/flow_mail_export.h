// Mailing settings: recipients, server and texts of the mail a procedure sends about its outcome.
#pragma once

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

// One mailing setting. The password lives decrypted in memory only; the mapper stores it
// through the secrets store.
class TpdFlowMailExport : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString SmtpHost READ SmtpHost WRITE SetSmtpHost)
    Q_PROPERTY(int SmtpPort READ SmtpPort WRITE SetSmtpPort)
    Q_PROPERTY(QString Subject READ Subject WRITE SetSubject)
    Q_PROPERTY(QString MessageText READ MessageText WRITE SetMessageText)
    Q_PROPERTY(int ShowExportDialog READ ShowExportDialog WRITE SetShowExportDialog)
    Q_PROPERTY(QString FromName READ FromName WRITE SetFromName)
    Q_PROPERTY(QString FromMail READ FromMail WRITE SetFromMail)
    Q_PROPERTY(QString FromCompany READ FromCompany WRITE SetFromCompany)
    Q_PROPERTY(QString Signature READ Signature WRITE SetSignature)
    Q_PROPERTY(QString Login READ Login WRITE SetLogin)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(int UseIniFile READ UseIniFile WRITE SetUseIniFile)
    Q_PROPERTY(QString LogFile READ LogFile WRITE SetLogFile)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(int ConfirmReading READ ConfirmReading WRITE SetConfirmReading)
public:
    Q_INVOKABLE explicit TpdFlowMailExport(TFWObject *owner = nullptr);

    QString Address() const { return m_address; }
    void SetAddress(const QString &v) { SetStringField(m_address, v); }
    QString SmtpHost() const { return m_smtpHost; }
    void SetSmtpHost(const QString &v) { SetStringField(m_smtpHost, v); }
    int SmtpPort() const { return m_smtpPort; }
    void SetSmtpPort(int v) { SetIntegerField(m_smtpPort, v); }
    QString Subject() const { return m_subject; }
    void SetSubject(const QString &v) { SetStringField(m_subject, v); }
    QString MessageText() const { return m_messageText; }
    void SetMessageText(const QString &v) { SetStringField(m_messageText, v); }
    int ShowExportDialog() const { return m_showExportDialog; }
    void SetShowExportDialog(int v) { SetIntegerField(m_showExportDialog, v); }
    QString FromName() const { return m_fromName; }
    void SetFromName(const QString &v) { SetStringField(m_fromName, v); }
    QString FromMail() const { return m_fromMail; }
    void SetFromMail(const QString &v) { SetStringField(m_fromMail, v); }
    QString FromCompany() const { return m_fromCompany; }
    void SetFromCompany(const QString &v) { SetStringField(m_fromCompany, v); }
    QString Signature() const { return m_signature; }
    void SetSignature(const QString &v) { SetStringField(m_signature, v); }
    QString Login() const { return m_login; }
    void SetLogin(const QString &v) { SetStringField(m_login, v); }
    QString Password() const { return m_password; }
    void SetPassword(const QString &v) { SetStringField(m_password, v); }
    int UseIniFile() const { return m_useIniFile; }
    void SetUseIniFile(int v) { SetIntegerField(m_useIniFile, v); }
    QString LogFile() const { return m_logFile; }
    void SetLogFile(const QString &v) { SetStringField(m_logFile, v); }
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int v) { SetIntegerField(m_timeOut, v); }
    int ConfirmReading() const { return m_confirmReading; }
    void SetConfirmReading(int v) { SetIntegerField(m_confirmReading, v); }

    // Sends one mail: body MessageText + CR LF + text + CR LF + Signature, the attachment when
    // the file exists. Never raises: false on any failure, and with logErrors the notice
    // "ERROR: " + the reason.
    bool SendMail(const QString &text, const QString &attachmentPath, bool logErrors);

private:
    QString m_address;
    QString m_smtpHost;
    int m_smtpPort = 0;
    QString m_subject;
    QString m_messageText;
    int m_showExportDialog = 0;
    QString m_fromName;
    QString m_fromMail;
    QString m_fromCompany;
    QString m_signature;
    QString m_login;
    QString m_password;
    int m_useIniFile = 0;
    QString m_logFile;
    int m_timeOut = 0;
    int m_confirmReading = 0;
};

// The mapper of flow_mail_export: the password column holds the secrets store's form; an older
// value in the settings-value encoding (or in the clear) is read as it was and encrypted by
// the next save. The password never reaches the SQL monitor.
class TdmFlowMailExport : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowMailExport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_mail_export"); }
    QString IdFieldName() const override { return QStringLiteral("flow_mail_exp_id"); }
    void SaveFields(TPDObject *object) override;
    void LoadFields(TPDObject *object) override;
};

// The mail settings of the report engine from a stored mailing setting (the flow fills the
// engine's provider with it).
struct TSmtpSettings;
TSmtpSettings FlowMailSmtpSettings(const TpdFlowMailExport &mail);
