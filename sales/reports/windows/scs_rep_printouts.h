// The printed sales reports on report templates: the cashier's money printout, the proforma,
// the executive account and the cash-book sheet of one document each, and the two period
// reports of the operations without a blank and of the sales by bank transfer.
#pragma once

#include <reports/windows/flow_reports_forms.h>
#include <reports/windows/form_base_report_period.h>

#include <core/base/fw_ids.h>

class TbrxButtonEdit;
class TPDListDataset;
class TpdCurrency;
class TpdOrg;

inline const char *const ScsNumBsoRequiredText = "Должен быть введен номер БСО";
inline const char *const ScsNoOperationText = "Необходимо выбрать операцию.";
inline const char *const ScsBadPeriodText = "Неверный период!";

// "Отчёт кассира": the printout document of the cashier report DocIds (its five currency titles
// and its rows); the rows of the current document are "DetailDataSet".
class TFormRepMoneyKassir : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51090")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReportKassirBase")
    Q_CLASSINFO("PDListClass", "TpdScsReportList")
public:
    Q_INVOKABLE explicit TFormRepMoneyKassir(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormRepMoneyKassir() override;

    bool CheckParams() override;
    int GetPageFlags() const override;
    // Builds a fresh document for the report; "В настройках должно быть 5 валюты." without five
    // currencies.
    void BuildReportData() override;
    void BuildData() override;
    TPDListDataset *DetailDataset() const { return m_detail; }

private:
    void followDocument();
    TPDListDataset *m_detail = nullptr;
};

// What the proforma and the executive account print alike: the document of DocIds with its
// lines, and the variables "ORGSRC…" (a parameter of the document's organisation) and "ORGTGT…"
// (of its current organisation).
class TFormScsRepOrgDoc : public TFormFlowReportNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0")
public:
    Q_INVOKABLE explicit TFormScsRepOrgDoc(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;

    // The parameter named by the rest of the variable after its first seven characters (the
    // prefix and one separator); empty when the organisation has none.
    static QString OrgParamOf(TpdOrg *org, const QString &variable);

protected:
    bool frReportGetValue(const QString &name, QVariant &value) override;
    TPDObject *CurrentDocument() const;
};

// "Печать проформы".
class TFormScsRepProforma : public TFormScsRepOrgDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11106")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpProforma")
    Q_CLASSINFO("PDListClass", "TpdScsSpProformaList")
public:
    Q_INVOKABLE explicit TFormScsRepProforma(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void BuildData() override;
};

// "Печать исполнительного счета", with the functions "SETBSO" (the blank number the account is
// printed on) and "ToText" (a sum in words in the account's currency).
class TFormRepScsSpAccount : public TFormScsRepOrgDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51091")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
    Q_CLASSINFO("PDListClass", "TpdScsSpAccountList")
public:
    Q_INVOKABLE explicit TFormRepScsSpAccount(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void BuildData() override;

    // The first call in the form's life answers 0 and asks nothing. Later: an account with a
    // number asks whether to print on a new blank (No refuses), then the number dialog opens;
    // anything but OK refuses with "Должен быть введен номер БСО". Answers the number.
    QVariant SetBso();

protected:
    bool frReportUserFunction(const QString &name, const QVariantList &args, QVariant &value) override;

private:
    bool m_bsoAsked = false;
};

// "Кассовая книга": the stored cash-book sheet DocIds with its lines by cashier name.
class TFormScsSpRepMoneyKassir : public TFormFlowReportNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51092")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsMoneyKassaBook")
    Q_CLASSINFO("PDListClass", "TpdScsMoneyKassaBookList")
public:
    Q_INVOKABLE explicit TFormScsSpRepMoneyKassir(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool CheckParams() override;
    void BuildReportData() override;
    void BuildData() override;
};

// "Отчет по операциям без бланка": the sales of the period of a business process, in one
// currency when one is chosen.
class TFormRepSale : public TFormBaseReportPeriodDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51097")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
public:
    Q_INVOKABLE explicit TFormRepSale(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    void BuildData() override;
    void GetMacroValue(const QString &name, QString &value) override;

    // The choosers of books 6009 (keys "id;kod") and 6032 (keys "id;Name", the processes of
    // node 10101).
    void ChooseCurrency();
    void ChooseProcess();
    // The typed code looked up: an unknown or empty one clears the currency.
    void CurrencyExit();

    TbrxButtonEdit *edCurrency = nullptr;
    TbrxButtonEdit *edProcess = nullptr;
    TObjectID CurrencyId;
    TObjectID ProcessId;
};

// "Продажа по безналичному расчёту": executive-account lines of the period by process, currency
// and organisation.
class TFormRepSpInvoice : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51047")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountLine")
    Q_CLASSINFO("PDListClass", "TpdScsSpAccountLineList")
public:
    Q_INVOKABLE explicit TFormRepSpInvoice(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool HasPeriod() const override;
    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;
    // Both dates, the begin not after the end; else "Неверный период!" and the focus on the begin.
    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    void BuildData() override;
    void GetMacroValue(const QString &name, QString &value) override;

    void ChooseOrg();
    void ChooseProcess();
    void ChooseCurrency();
    // A typed currency code must exist; false keeps the focus in the field.
    bool CurrencyExit();

    TReportDateEdit *edDatBeg = nullptr;
    TReportDateEdit *edDatEnd = nullptr;
    TbrxButtonEdit *edOrg = nullptr;
    TbrxButtonEdit *edProcess = nullptr;
    TbrxButtonEdit *edCurrency = nullptr;
    TObjectID OrgId;
    TObjectID ProcessId;
    TObjectID CurrencyId;
};

void RegisterScsRepPrintouts();
void UnregisterScsRepPrintouts();
