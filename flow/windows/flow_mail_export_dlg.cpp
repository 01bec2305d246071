// The edit window of one mail-export setting.
#include "flow_mail_export_dlg.h"

#include <flow/exchange/flow_mail_export.h>

#include <forms/controls/brx_db_controls.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Names a control, binds it to one field of the head dataset and returns it with its own type, so
// that creating, binding and assigning fit in one statement. Being a template, it serves the edit,
// memo and check box alike.
template <typename Edit>
Edit *mailDlgEdit(TPDListDataset *head, Edit *edit, const char *name, const QString &field)
{
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(field);
    return edit;
}

} // namespace

// The first two lines are always present, and each empty argument drops its whole line. A name
// "Sales" with no address and no company gives "---------", "C уважением," and "  Sales", joined
// by line feeds with none at the end.
QString FlowMailSignature(const QString &fromName, const QString &fromMail, const QString &company)
{
    // The greeting begins with the Latin C, as the senders' letters always had it.
    QStringList lines {QStringLiteral("---------"), QStringLiteral("C уважением,")};
    if (!fromName.isEmpty())
        lines << QStringLiteral("  ") + fromName;
    if (!fromMail.isEmpty())
        lines << QStringLiteral("  mailto: ") + fromMail;
    if (!company.isEmpty())
        lines << QStringLiteral("  ") + company;
    return lines.join(QLatin1Char('\n'));
}

TFlowMailExportDlg::TFlowMailExportDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Export to e-mail"));
    // All the bound controls on both pages share this one dataset, so they edit the same record.
    TPDListDataset *head = DatasetHead();
    auto *column = new QVBoxLayout(ClientArea());
    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pages"));
    // Widgets are created here without a parent and get one when they are added to a layout or a
    // tab; from then on Qt deletes them with the window. The public pointers therefore own
    // nothing.
    column->addWidget(pages);

    auto *details = new QWidget;
    auto *detailsColumn = new QVBoxLayout(details);
    auto *message = new QGroupBox(QStringLiteral("Message"));
    auto *messageForm = new QFormLayout(message);
    edAddress = mailDlgEdit(head, new TbrxDBEdit, "edAddress", QStringLiteral("Address"));
    edSubject = mailDlgEdit(head, new TbrxDBEdit, "edSubject", QStringLiteral("Subject"));
    edText = mailDlgEdit(head, new TbrxDBMemo, "edText", QStringLiteral("MessageText"));
    chConfirmReading = mailDlgEdit(head, new TbrxDBCheckEdit, "chConfirmReading", QStringLiteral("ConfirmReading"));
    chConfirmReading->setText(QStringLiteral("Confirmation Reading"));
    messageForm->addRow(QStringLiteral("Address"), edAddress);
    messageForm->addRow(QStringLiteral("Subject"), edSubject);
    messageForm->addRow(QStringLiteral("Text"), edText);
    // The check box carries its own caption, so its row has no separate label.
    messageForm->addRow(chConfirmReading);
    detailsColumn->addWidget(message);
    detailsColumn->addWidget(new QGroupBox(QStringLiteral("Attached export")));
    pages->addTab(details, QStringLiteral("E-mail details"));

    auto *account = new QWidget;
    auto *accountColumn = new QVBoxLayout(account);
    auto *sender = new QGroupBox(QStringLiteral("Message"));
    auto *senderForm = new QFormLayout(sender);
    edFromName = mailDlgEdit(head, new TbrxDBEdit, "edFromName", QStringLiteral("FromName"));
    edFromMail = mailDlgEdit(head, new TbrxDBEdit, "edFromMail", QStringLiteral("FromMail"));
    edCompany = mailDlgEdit(head, new TbrxDBEdit, "edCompany", QStringLiteral("FromCompany"));
    edSignature = mailDlgEdit(head, new TbrxDBMemo, "edSignature", QStringLiteral("Signature"));
    btnBuild = new QPushButton(QStringLiteral("Build"));
    btnBuild->setObjectName(QStringLiteral("btnBuild"));
    connect(btnBuild, &QPushButton::clicked, this, &TFlowMailExportDlg::buildSignature);
    senderForm->addRow(QStringLiteral("From Name"), edFromName);
    senderForm->addRow(QStringLiteral("From Address"), edFromMail);
    senderForm->addRow(QStringLiteral("Organization"), edCompany);
    senderForm->addRow(QStringLiteral("Signature"), edSignature);
    senderForm->addRow(btnBuild);
    accountColumn->addWidget(sender);
    auto *server = new QGroupBox(QStringLiteral("Attached export"));
    auto *serverForm = new QFormLayout(server);
    edLogin = mailDlgEdit(head, new TbrxDBEdit, "edLogin", QStringLiteral("Login"));
    edHost = mailDlgEdit(head, new TbrxDBEdit, "edHost", QStringLiteral("SmtpHost"));
    edPassword = mailDlgEdit(head, new TbrxDBEdit, "edPassword", QStringLiteral("Password"));
    // This only masks what is displayed; text() and the bound field still work with the real
    // characters.
    edPassword->setEchoMode(QLineEdit::Password);
    edPort = mailDlgEdit(head, new TbrxDBEdit, "edPort", QStringLiteral("SmtpPort"));
    // The limits are the range of a 16-bit port number. The edit is the validator's parent and
    // deletes it.
    edPort->setValidator(new QIntValidator(0, 65535, edPort));
    edTimeOut = mailDlgEdit(head, new TbrxDBEdit, "edTimeOut", QStringLiteral("TimeOut"));
    // Without explicit limits the validator accepts any value that fits an int, so only
    // non-numeric input is kept out.
    edTimeOut->setValidator(new QIntValidator(edTimeOut));
    serverForm->addRow(QStringLiteral("Login"), edLogin);
    serverForm->addRow(QStringLiteral("Host"), edHost);
    serverForm->addRow(QStringLiteral("Password"), edPassword);
    serverForm->addRow(QStringLiteral("Port"), edPort);
    serverForm->addRow(QStringLiteral("Time out"), edTimeOut);
    accountColumn->addWidget(server);
    pages->addTab(account, QStringLiteral("Account properties"));
}

void TFlowMailExportDlg::buildSignature()
{
    // Reads the controls rather than the record, so text just typed goes into the signature even
    // if it has not yet reached the fields.
    const QString text = FlowMailSignature(edFromName->text(), edFromMail->text(), edCompany->text());
    // The text is set on the edited object directly, so storing it does not depend on the memo
    // passing on a change made by code. If the working copy is null or of another class, only the
    // memo is filled.
    if (auto *mail = qobject_cast<TpdFlowMailExport *>(WorkingCopy()))
        mail->SetSignature(text);
    // Replaces the whole memo, including anything the user had written there by hand.
    edSignature->setPlainText(text);
}
