// Mailing settings and their sending through the system's SMTP sender.
#include "flow_mail_export.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_secrets.h>
#include <core/system/sys_smtp.h>
#include <refbooks/sprstd_constants.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Recipients as the address list of a mail client takes them: separated by "," or ";".
QStringList mailRecipients(const QString &address)
{
    // The text is cut at each "," or ";" and every piece is reduced to its bare address: "Name
    // <box>; other" gives "box" and "other".
    QStringList list;
    for (const QString &part : address.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        QString one = part.trimmed();
        const int open = int(one.indexOf(QLatin1Char('<')));
        const int close = int(one.indexOf(QLatin1Char('>')));
        // indexOf gives -1 for a missing bracket, so a piece without both brackets in this order
        // is kept whole. "<>" leaves an empty text, which the next test drops.
        if (open >= 0 && close > open)
            one = one.mid(open + 1, close - open - 1).trimmed();
        if (!one.isEmpty())
            list << one;
    }
    return list;
}

// The older settings-value encoding, when the stored text is one; otherwise the text as it is.
QString mailPasswordFromStored(const QString &stored)
{
    if (stored.isEmpty() || IsEncryptedSecret(stored))
        return DecryptSecret(stored);
    // DecodeText raises on text that is not in its encoding. The failure is taken as the sign of a
    // password stored in the clear.
    try {
        return DecodeText(stored);
    } catch (const EFWError &) {
        return stored;
    }
}

} // namespace

TpdFlowMailExport::TpdFlowMailExport(TFWObject *owner)
    : TPDObject(owner)
{
}

TSmtpSettings FlowMailSmtpSettings(const TpdFlowMailExport &mail)
{
    TSmtpSettings s;
    s.host = mail.SmtpHost();
    // Zero, the initial value of SmtpPort, and negative numbers mean the default mail port 25.
    s.port = mail.SmtpPort() > 0 ? mail.SmtpPort() : 25;
    s.password = mail.Password();
    // A user name is given only together with a password. With a password but no Login, the
    // sender's address serves as the user name.
    s.user = mail.Password().isEmpty() ? QString() : (mail.Login().isEmpty() ? mail.FromMail() : mail.Login());
    s.from = mail.FromMail();
    // the global setting MAIL_PLAIN_AUTH = 1 lets the password go over a server without TLS
    if (TDMSession *session = mail.GetSession())
        s.allowPlainAuth = GetConstValue(session, QStringLiteral("MAIL_PLAIN_AUTH")).trimmed() == QLatin1String("1");
    // Zero or less leaves the timeout that TSmtpSettings starts with.
    if (mail.TimeOut() > 0)
        s.timeoutSeconds = mail.TimeOut();
    return s;
}

bool TpdFlowMailExport::SendMail(const QString &text, const QString &attachmentPath, bool logErrors)
{
    try {
        TMailMessage message;
        message.to = mailRecipients(Address());
        message.subject = Subject();
        message.body = MessageText() + QStringLiteral("\r\n") + text + QStringLiteral("\r\n") + Signature();
        // A path whose file does not exist sends the mail without an attachment. A file that
        // exists but cannot be opened fails the whole mail, so nobody receives it incomplete.
        if (!attachmentPath.isEmpty() && QFile::exists(attachmentPath)) {
            QFile f(attachmentPath);
            if (!f.open(QIODevice::ReadOnly))
                throw EFWError(QStringLiteral("Не удалось прочитать файл ") + attachmentPath);
            TMailAttachment attachment;
            attachment.fileName = QFileInfo(attachmentPath).fileName();
            attachment.data = f.readAll();
            message.attachments << attachment;
        }
        SmtpSendMail(FlowMailSmtpSettings(*this), message);
        return true;
    } catch (const std::exception &e) {
        if (logErrors)
            ShowInfo(QStringLiteral("ERROR: ") + ExceptionMessage(e));
        return false;
    }
}

// Each field joins a property of the object to a column. The two names can differ, as in Password
// and FPassword, so SaveFields looks its parameter up by the property name.
TdmFlowMailExport::TdmFlowMailExport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowMailExport::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
    AddField(c, QStringLiteral("Address"), QStringLiteral("address"), QString(), 250);
    AddField(c, QStringLiteral("SmtpHost"), QStringLiteral("smtphost"), QString(), 50);
    AddField(c, QStringLiteral("SmtpPort"), QStringLiteral("SmtpPort"));
    AddField(c, QStringLiteral("Subject"), QStringLiteral("Subject"), QString(), 250);
    AddField(c, QStringLiteral("MessageText"), QStringLiteral("messagetext"), QString(), 2000);
    AddField(c, QStringLiteral("ShowExportDialog"), QStringLiteral("ShowExportDialog"));
    AddField(c, QStringLiteral("FromName"), QStringLiteral("FromName"), QString(), 250);
    AddField(c, QStringLiteral("FromMail"), QStringLiteral("FromMail"), QString(), 250);
    AddField(c, QStringLiteral("FromCompany"), QStringLiteral("FromCompany"), QString(), 250);
    AddField(c, QStringLiteral("Signature"), QStringLiteral("Signature"), QString(), 2000);
    AddField(c, QStringLiteral("Login"), QStringLiteral("Login"), QString(), 250);
    AddField(c, QStringLiteral("Password"), QStringLiteral("FPassword"), QString(), 250)->Secret = true;
    AddField(c, QStringLiteral("UseIniFile"), QStringLiteral("UseIniFile"));
    AddField(c, QStringLiteral("LogFile"), QStringLiteral("FLogFile"), QString(), 250);
    AddField(c, QStringLiteral("TimeOut"), QStringLiteral("FTimeOut"));
    AddField(c, QStringLiteral("ConfirmReading"), QStringLiteral("ConfirmReading"));
}

void TdmFlowMailExport::SaveFields(TPDObject *object)
{
    // The inherited method runs first because it fills the parameters from the object. Only the
    // parameter is then encrypted, and the object in memory keeps the readable password.
    TSQLObject3::SaveFields(object);
    TSQLParam *p = FindParamByProperty(QStringLiteral("Password"));
    p->Value = EncryptSecret(p->Value.toString());
    // The length is tested after encryption, since the encrypted text is what the column of 250
    // characters has to hold. A cut value could not be decrypted again.
    if (p->Value.toString().size() > p->Size)
        throw EFWError(QStringLiteral("Пароль почтового сервера слишком длинный: настройка не сохранена."));
}

void TdmFlowMailExport::LoadFields(TPDObject *object)
{
    TSQLObject3::LoadFields(object);
    if (auto *mail = qobject_cast<TpdFlowMailExport *>(object)) {
        // SetPassword goes through the same setter as a user's edit. The Modified flag is
        // therefore read before it and put back after it, so that loading a record does not count
        // as changing it.
        const bool modified = mail->Modified();
        mail->SetPassword(mailPasswordFromStored(mail->Password()));
        mail->SetModified(modified);
    }
}
