// The inspector's report list: the airline report list on inspector's reports, with the
// numbering of the positions of their sales in the registers and the BSP file of the processed
// sales in register order.
#pragma once

#include "scs_report_list.h"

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
