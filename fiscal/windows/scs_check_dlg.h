// The ticket office's payment check dialog: any operation type by hand, "Пробить Чек" through
// the ticket office's printing, and the sale behind a line shown on a double click or F3.
#pragma once

#include "fin_check_dlg.h"

class TpdFinCheckLine;

class TFormScsCheckDlg : public TFormFinCheckDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
public:
    Q_INVOKABLE explicit TFormScsCheckDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The operation type chosen, whichever it is.
    void SetOperationType(TObjectID typeId);
    // "Пробить Чек": validated and saved, printed with the receipt window, answered with
    // AUTO_LOAD_PRINT_CHECK, reloaded; the dialog closes with OK.
    void PrintScsCheck();
    // The sale of the current line opened for viewing (nothing for a line of no sale).
    void ShowSale();

    void DBGridDblClick() override;

protected:
    bool FormKeyDown(QKeyEvent *event) override;

private:
    TpdFinCheckLine *currentLine() const;
};
