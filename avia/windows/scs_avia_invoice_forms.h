// The invoices to agents: their list and the two invoice dialogs.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/base/form_base_db.h>

class QPushButton;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TpdScsAviaInvoiceDoc;

// "Список инвойсов".
class TFormScsAviaInvoiceReport : public TFormFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "13053")
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaInvoiceDoc")
    Q_CLASSINFO("PDListClass", "TpdScsAviaInvoiceDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaInvoiceReport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void LoadList() override;
};

// "Инвойс". A new or copied invoice is stored as soon as the dialog opens; "Проверка документа"
// lists what differs from the agreement and the report and offers to save.
class TFormScsAviaInvoiceDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaInvoiceDoc")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaInvoiceDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsAviaInvoiceDlg() override;

    void LoadDetails() override;
    bool ApplyChanges() override;
    TpdScsAviaInvoiceDoc *Invoice() const;

    // The head read again so that the recounted sum to transfer shows.
    void edtPSumReportExit();
    void edtPsumKomisExit();
    void btnCheckClick();
    // The question the check asks for a mismatch list.
    static QString CheckQuestion(const QString &mismatches);

    TbrxDBEditLabeled *edNum = nullptr;
    TbrxDBDateEditLabeled *edDat = nullptr;
    TbrxDBEditLabeled *edOrg = nullptr;
    TbrxDBEditLabeled *edContract = nullptr;
    TbrxDBEditLabeled *edReport = nullptr;
    TbrxDBEditLabeled *edCurrency = nullptr;
    TbrxDBDateEditLabeled *edFineDat = nullptr;
    TbrxDBCurrencyEditLabeled *edFine = nullptr;
    TbrxDBCurrencyEditLabeled *edFineMax = nullptr;
    TbrxDBCurrencyEditLabeled *edtPSumReport = nullptr;
    TbrxDBCurrencyEditLabeled *edtPsumKomis = nullptr;
    TbrxDBCurrencyEditLabeled *edPSum = nullptr;
    TbrxDBEditLabeled *edInfo = nullptr;
    TbrxDBDateEditLabeled *edDatProv = nullptr;
    QPushButton *btnCheck = nullptr;

protected:
    void FormShow() override;

private:
    void reopenHead();
};

// "Претензии по продаже": the invoice dialog without the check.
class TFormScsAviaInvoiceDlgPretenzie : public TFormScsAviaInvoiceDlg
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaInvoiceDoc")
public:
    Q_INVOKABLE explicit TFormScsAviaInvoiceDlgPretenzie(QWidget *owner = nullptr,
                                                         const QString &keySuffix = QString());

protected:
    void FormShow() override;
};
