// The list of cashier reports: the airline report list with the list modes of the choosers, the
// recount of the cash rests from the current report on, and the registrar number of reports.
#pragma once

#include "scs_report_list.h"

class QAction;

inline const char *const ScsKassirExternalListText = "ф-ия не доступна на внешнем списке";

// "Отчёт кассира". Mode (the list type the opener passes; 1 otherwise) and the opener's values
// (the list parameter, a list):
//   2: the node's reports by the where text, sub-division = value 3, period = values 1 … 2;
//   3: all reports of the processes of this list's node number;
//   4: all reports of the node whose id is value 1;
//   5: "CreateForScsReport" with DatBeg, DatEnd, Pdr, KodAvia = values 1 … 4 (no bookmarks);
//   any other: as the airline report list.
class TFormScsReportKassir : public TFormScsReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11004")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReportKassir")
    Q_CLASSINFO("PDListClass", "TpdScsReportList")
public:
    Q_INVOKABLE explicit TFormScsReportKassir(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportKassir() override;

    QAction *pmRecalcMoneyRest;
    QAction *pmFrNum;
    // Kept between runs with "Множественный выбор"; hidden in this list.
    QAction *pmRefreshOnActivate;

    void CreateListByFilter() override;
    void CreateListByType() override;
    bool HasBookmarks() override;

    // "Пересчитать остатки": the rests of the cashier's reports from the current one on, each
    // committed; the progress window's cancel stops between reports.
    void RecalcMoneyRest();
    // "Номер ФР": the registrar number chosen from the known ones goes into every selected
    // report (the current one without a selection).
    void SetFrNumExecute();

protected:
    void FormShow() override;
    bool event(QEvent *event) override;

private:
    void loadKassirList();
    // Whether the list's filter frame holds a condition.
    bool filterApplied() const;
    void hideColumns();
    // The opener's value at the index (the list parameter as a list).
    QVariant openerValue(int index) const;
    int m_mode = 1;
    bool m_filterApplied = false;
    bool m_leftFiltered = false;
};

void RegisterScsReportKassirListForms();
void UnregisterScsReportKassirListForms();
