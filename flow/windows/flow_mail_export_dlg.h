// The edit window of one mail-export setting ("Export to e-mail").
#pragma once

#include <forms/base/form_base_db.h>

class QPushButton;
class QTabWidget;
class TbrxDBCheckEdit;
class TbrxDBEdit;
class TbrxDBMemo;

// The signature "Build" writes: a rule, the greeting, then the sender's name, address and
// organisation, each only when given.
QString FlowMailSignature(const QString &fromName, const QString &fromMail, const QString &company);

class TFlowMailExportDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowMailExport")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFlowMailExportDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    QTabWidget *pages;
    TbrxDBEdit *edAddress;
    TbrxDBEdit *edSubject;
    TbrxDBMemo *edText;
    TbrxDBCheckEdit *chConfirmReading;
    TbrxDBEdit *edFromName;
    TbrxDBEdit *edFromMail;
    TbrxDBEdit *edCompany;
    TbrxDBMemo *edSignature;
    QPushButton *btnBuild;
    TbrxDBEdit *edLogin;
    TbrxDBEdit *edHost;
    TbrxDBEdit *edPassword;
    TbrxDBEdit *edPort;
    TbrxDBEdit *edTimeOut;

private:
    void buildSignature();
};
