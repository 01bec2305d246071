// Mailing of a prepared report: the PDF attached to a message, and its small dialog.
#include "rpt_mail.h"

#include "rpt_prepared.h"
#include "rpt_renderer.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_smtp.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

// Turns a prepared report into a PDF attachment and hands it to the SMTP sender, either by a
// direct call or from a dialog. The mail settings come from one process-wide callback, held in a
// function-local static so that it is built on first use, even during static initialization. It
// has to be set before a send; the dialog takes the same path and shows an EFWError as a message
// box.
static TRSmtpSettingsProvider &provider()
{
    static TRSmtpSettingsProvider p;
    return p;
}

void TRSetSmtpSettingsProvider(TRSmtpSettingsProvider p)
{
    provider() = std::move(p);
}

void TRSendReportByMail(const TRPreparedReport &report, const QString &address,
    const QString &subject, const QString &text, const QString &attachmentName)
{
    // Settings and address are checked before the PDF is rendered, so a call refused here costs
    // nothing.
    if (!provider())
        throw EFWError(QStringLiteral("Не заданы настройки почты"));
    QStringList to;
    // "a;b, c" gives a, b and c: the pieces are split first and trimmed afterwards.
    for (const QString &a : address.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        to.append(a.trimmed());
    if (to.isEmpty())
        throw EFWError(QStringLiteral("Не указан адрес получателя"));
    TMailMessage m;
    m.to = to;
    m.subject = subject;
    m.body = text;
    TMailAttachment a;
    a.fileName = (attachmentName.isEmpty() ? QStringLiteral("report") : attachmentName) + QStringLiteral(".pdf");
    a.mimeType = QStringLiteral("application/pdf");
    a.data = TRRenderer::pdfBytes(report);
    m.attachments.append(a);
    // The callback runs anew for each send, so it can return settings changed since the last one.
    SmtpSendMail(provider()(), m);
}

// Keeps a reference to the report, which must outlive the dialog. The name is both the first
// subject and the attachment's name; editing the subject leaves the attachment's name alone.
TRMailDialog::TRMailDialog(const TRPreparedReport &report, const QString &reportName, QWidget *parent)
    : QDialog(parent), m_report(report), m_name(reportName)
{
    setWindowTitle(QStringLiteral("Отправить по почте"));
    auto *form = new QFormLayout(this);
    m_address = new QLineEdit(this);
    m_subject = new QLineEdit(reportName, this);
    m_text = new QPlainTextEdit(this);
    form->addRow(QStringLiteral("Адрес"), m_address);
    form->addRow(QStringLiteral("Тема"), m_subject);
    form->addRow(QStringLiteral("Текст"), m_text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *sendButton = buttons->addButton(QStringLiteral("Отправить"), QDialogButtonBox::AcceptRole);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Tied to the click rather than to the box's accepted signal, so the dialog closes only when
    // send() returns true.
    connect(sendButton, &QPushButton::clicked, this, [this] {
        if (send())
            accept();
    });
}

bool TRMailDialog::send()
{
    try {
        TRSendReportByMail(m_report, m_address->text(), m_subject->text(), m_text->toPlainText(), m_name);
        return true;
    } catch (const EFWError &e) {
        QMessageBox::warning(this, windowTitle(), e.message());
        return false;
    }
}
