// The inspector's report list: the airline report list on inspector's reports, with the
// numbering of the positions of their sales in the registers and the BSP file of the processed
// sales in register order.
#pragma once

#include "scs_report_list.h"

#include <forms/base/form_base_db.h>

inline const char *const ScsProvNoReestrText = "Не всем билетам присвоен реестр!";
inline const char *const ScsProvRenumberQuestion = "Номера уже сформированы, пересчитать?";

class TFormScsReportProv : public TFormScsReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10110")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReportProv")
    Q_CLASSINFO("PDListClass", "TpdScsReportList")
public:
    Q_INVOKABLE explicit TFormScsReportProv(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportProv() override;

    QAction *pmMakeNums;

    // "Сформировать номера": refused while a sale has no register; asked again when every
    // processed sale has its position; then the positions are numbered and committed.
    void MakeNumsExecute();

protected:
    // The processed sales in register order, without the period box.
    void showBspExport(TpdScsReport *report) override;
};

void RegisterScsReportProvForms();
void UnregisterScsReportProvForms();

class QPushButton;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBDateEditLabeled;
class TbrxDBEdit;
class TFrameGridCommon;
class TPDList;
class TpdSaleProv;
class TpdScsReportProv;

inline const char *const ScsProvRenumberText = "Номера бланков в реестре будут переформированы.";
inline const char *const ScsProvWrongReestrText = "Неправильный реестр";
inline const char *const ScsProvBadKodAviaText = "Неверный код А/К.";

// "Отчет проверяющего": the head of the inspector's report and its sales in three tabs, the
// differences ("Расхождение"), the sales to process ("К обработке") and the processed ones
// ("Обработанные"), each a sale frame of the ticket office.
class TFormScsReportDlgProv : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsReportProv")
public:
    Q_INVOKABLE explicit TFormScsReportDlgProv(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlgProv() override;

    TbrxDBDateEditLabeled *edDatBegin;
    TbrxDBDateEditLabeled *edDatEnd;
    TbrxDBButtonEdit *edpKodAvia;
    TbrxDBEdit *edPdr;
    TbrxDBEdit *edOrg;
    QPushButton *btLoad;
    QPushButton *btSaveDoc;
    QTabWidget *pcSale;
    TFrameGridCommon *FrameScsSaleDiff = nullptr;
    TFrameGridCommon *FrameScsSaleWork = nullptr;
    TFrameGridCommon *FrameScsSaleClosed = nullptr;
    QAction *pmCheckSale;
    QAction *CheckEtkt;
    QAction *pmSelectAll;
    QAction *pmChangeReestr;

    TpdScsReportProv *Report() const;
    // Whether the work and the processed lists are shown in their tabs.
    bool WorkLoaded = false;
    bool ClosedLoaded = false;

    // "Загрузить": the report takes in its sales anew; the shown lists are read again.
    void btLoadClick();
    // "Сохранить": validated, applied and committed, the head left in editing.
    void btSaveDocClick();
    // Delete in each tab.
    void DeleteDiff();
    void DeleteWork();
    void DeleteClosed();
    // "Обработать TKT(CH)" and "Обработать E-TKT" on the selected sales of the work tab.
    void pmCheckSaleClick();
    void CheckEtktClick();
    // "Изменить реестр" on the selected processed sales (multi-selection only).
    void pmChangeReestrClick();
    // Insert (any tab) and edit (work tab): the wizard over the report, then every list anew.
    // Edit starts it on the current sale: its blank number entered (0: none).
    void RunWizard(double saleNum = 0);
    // "Просмотр" in any tab: the current sale's dialog in view mode through the document
    // operations on that tab's rows.
    void ViewSale(TFrameGridCommon *frame);

    // The code of the organisation chosen among the airlines (its parameter KodDigital).
    void edpKodAviaButtonClick();
    // Leaving the code: an unknown one is refused with the focus kept on it.
    void edpKodAviaExit();
    // An unknown airline code fails with its error message.
    bool Validate() override;
    bool ApplyChanges() override;

protected:
    void FormShow() override;

private:
    void showList(TFrameGridCommon *frame, TPDList *sales);
    void tabChanged(int index);
    void reloadActive();
    // The sales of the frame's selected rows (the current one without a selection).
    QList<TpdSaleProv *> selectedSales(TFrameGridCommon *frame) const;
    TpdSaleProv *currentSale(TFrameGridCommon *frame) const;
};
