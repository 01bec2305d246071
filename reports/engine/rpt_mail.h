// Mailing of a prepared report: the PDF attached to a message, and its small dialog.
#pragma once

#include <QDialog>
#include <functional>

struct TSmtpSettings;
class TRPreparedReport;
class QLineEdit;
class QPlainTextEdit;

// Where the engine takes the mail settings from; the document flow's mailing sets it (tests
// set their own). Without a provider sending fails with a clear message.
using TRSmtpSettingsProvider = std::function<TSmtpSettings()>;
void TRSetSmtpSettingsProvider(TRSmtpSettingsProvider provider);

// Sends the report as "<attachmentName>.pdf" through the system's SMTP sender.
void TRSendReportByMail(const TRPreparedReport &report, const QString &address,
    const QString &subject, const QString &text, const QString &attachmentName);

// Address, subject and text; "Отправить" sends the report and closes the dialog, a failure
// is shown and the dialog stays open.
class TRMailDialog : public QDialog
{
    Q_OBJECT
public:
    TRMailDialog(const TRPreparedReport &report, const QString &reportName, QWidget *parent = nullptr);

    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QPlainTextEdit *textEdit() const { return m_text; }
    // Sends and returns true, or shows the failure and returns false.
    bool send();

private:
    const TRPreparedReport &m_report;
    QString m_name;
    QLineEdit *m_address;
    QLineEdit *m_subject;
    QPlainTextEdit *m_text;
};
