// The cash book of the ticket office: the list of its sheets, the sheet's dialog that builds
// and clears it, and the report of the cash rows of one day and currency.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_lists.h>
#include <reports/windows/form_base_report.h>

#include <core/base/fw_ids.h>

#include <memory>

class QPushButton;
class TbrxButtonEdit;
class TbrxDBButtonEditLabeled;
class TbrxDBEditLabeled;
class TpdCurrency;
class TpdScsMoneyKassaBook;
class TReportDateEdit;

inline const char *const ScsBuckNoParamsText = "Не заполнены дата или валюта";
inline const char *const ScsBuckNoCurrencyBookText = "Не могу найти справочник валют - 6009";

// "Кассовая книга": the sheets, their sums under the bands of the opening rest, inflow,
// outflow and closing rest in the currency and in national money.
class TFormScsSpKassaBook : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12034")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsMoneyKassaBook")
    Q_CLASSINFO("PDListClass", "TpdScsMoneyKassaBookList")
public:
    Q_INVOKABLE explicit TFormScsSpKassaBook(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Кассовая книга": one sheet, its currency and rate above, its cash rows below (read-only; they
// change only through "Сформировать" and "Очистить"). Both buttons work in the dialog's
// transaction: a new sheet is stored first, and Cancel takes the booked rows back with it.
class TFormScsSpKassaBookDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsMoneyKassaBook")
public:
    Q_INVOKABLE explicit TFormScsSpKassaBookDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdScsMoneyKassaBook *Sheet() const;
    // "Сформировать": the day's cash rows of the currency taken in, the sums recomputed.
    void btGenerateClick();
    // "Очистить": every line given back; the sheet is marked modified.
    void btnClearClick();
    // The chooser of book 6009 into CurrencyId.
    void edpCurrencyButtonClick();
    void done(int result) override;

    TbrxDBButtonEditLabeled *edpCurrency = nullptr;
    TbrxDBEditLabeled *edCourse = nullptr;
    QPushButton *btGenerate = nullptr;
    QPushButton *btnClear = nullptr;

private:
    void afterLinesChanged();
    bool m_linesChanged = false;
};

// "Кассовая книга" (report 51096): the cash rows of every cashier report of a day in one
// currency, on the grid page.
class TFormScsSpKassaBuck : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51096")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsMoneyKassir")
    Q_CLASSINFO("PDListClass", "TpdScsMoneyKassirList")
public:
    Q_INVOKABLE explicit TFormScsSpKassaBuck(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpKassaBuck() override;

    // The stored currency and a date, else "Не заполнены дата или валюта".
    bool CheckParams() override;
    int GetPageFlags() const override;
    void BuildReportData() override;
    void GetMacroValue(const QString &name, QString &value) override;

    // The currency made on first use, freed with the form.
    TpdCurrency *Currency();
    // The chooser of book 6009 on the current currency.
    void edpCurrencyButtonClick();
    // A typed code looked up on leaving: false (the focus back in the field) when unknown.
    bool edpCurrencyExit();

    TReportDateEdit *edpDat = nullptr;
    TbrxButtonEdit *edpCurrency = nullptr;

private:
    std::unique_ptr<TpdCurrency> m_currency;
    bool m_ready = false;
};

void RegisterScsKassaBookForms();
void UnregisterScsKassaBookForms();
