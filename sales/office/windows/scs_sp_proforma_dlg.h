// The proforma dialog "Счет-фактура": the head with the tariff and payment currencies and the
// cross rate, the client's and the banks' details, and the service lines priced per ticket.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <core/base/fw_types.h>

class QTabWidget;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TpdScsSpProforma;
class TpdScsSpProformaLine;

// The contract chooser's condition for the organisation: its top-level contracts, as the
// organisation or as its counterpart; nothing at all without an organisation.
QString ScsProformaContractFilter(TObjectID orgId);

class TFormScsSpProformaDlg : public TFormFlowCxDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpProforma")
public:
    // The books the choosers open.
    static constexpr int OrgBook = 6001;
    static constexpr int OrgByNameListType = 9;
    static constexpr int CarrierListType = 7;
    static constexpr int CurrencyBook = 6009;
    static constexpr int PeopleBook = 6038;
    static constexpr int BankAccBook = 6046;
    static constexpr int OwnBankAccListType = 2;
    static constexpr int ServiceBook = 11001;
    static constexpr int ContractBook = 12003;
    static constexpr int BankAccCorrBook = 46007;

    Q_INVOKABLE explicit TFormScsSpProformaDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpProformaDlg() override;

    TpdScsSpProforma *Doc() const;
    TpdScsSpProformaLine *CurrentLine() const;
    int LineColumn(const QString &field) const;

    void LoadDetails() override;
    // The save checks in their order, then the rest due; false (with the message) stops the save.
    bool ApplyChanges() override;
    // Raises the first failed check of the head, the dates and the lines.
    void CheckBeforeSave();
    void InitNewLine(TPDObject *line) override;
    // In a read-only dialog the client's fields and the remark stay editable.
    bool KeepEditable(const QString &controlName) override;

    // --- the head ----------------------------------------------------------------------------
    void edOrgButtonClick(bool payer);
    // A typed name: one organisation found is taken, several open the chooser.
    void edOrgTyped(bool payer);
    void edPeopleClientButtonClick();
    void edContractButtonClick();
    void edCurrencyOplButtonClick();
    void edBankAccInButtonClick();
    void edBankAccOutButtonClick();
    void edBankAccCorrButtonClick();
    void edCurrencyLeft();
    // With a cross rate other than the one on entering, every line is priced again.
    void edCrossCourseLeft();
    // The payment-currency figures of every line from its tariffs at the cross rate; each line
    // saved, the lines reopened on the line that was current.
    void RecalcLinesAtCrossRate();

    // --- the lines ----------------------------------------------------------------------------
    // "Не выбрана валюта!" / "Не выбрана валюта оплаты!" when a currency is missing.
    void CheckCurrencies();
    void ChooseService();
    void ChooseCarrier();

    TbrxDBDateEditLabeled *edDatEnd;
    TbrxDBButtonEditLabeled *edCurrencyOpl;
    TbrxDBEditLabeled *edCrossCourse;
    TbrxDBCurrencyEditLabeled *edPsum;
    TbrxDBCurrencyEditLabeled *edSummaNds;
    TbrxDBCurrencyEditLabeled *edSumma;
    TbrxDBButtonEditLabeled *edBankAccIn;
    TbrxDBEditLabeled *edBankInKod;
    TbrxDBEditLabeled *edBankInName;
    TbrxDBEditLabeled *edRem;
    QTabWidget *pcDetails;
    TbrxDBButtonEditLabeled *edOrg;
    TbrxDBButtonEditLabeled *edContract;
    TbrxDBButtonEditLabeled *edPeopleClient;
    TbrxDBButtonEditLabeled *edOrgPlat;
    TbrxDBButtonEditLabeled *edBankAccOut;
    TbrxDBEditLabeled *edBankOutName;
    TbrxDBButtonEditLabeled *edBankAccCorr;
    TbrxDBEditLabeled *edCountryKod;

private:
    // Entering the lines: both currencies needed, an empty grid starts its first line.
    void gridEntered();
    void buildHead();
    void buildPages();
    void buildLines();
    void writeHead(const QString &field, const QVariant &value);
    void showHead();
    void lockBankPages();
    TpdScsSpProformaLine *lineAt(int sourceRow) const;
    double m_enteredCross = 0;
    bool m_checkingGrid = false;
    QObject *m_gridWatch = nullptr;
};
