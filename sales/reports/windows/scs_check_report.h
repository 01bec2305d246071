// The check window of a report to an airline: its faults listed line by line, and the list
// saved into a log file that the desktop's viewer may open.
#pragma once

#include <forms/base/form_base.h>

#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TpdScsReport;

// The fault lines of a report, in the order of the checks: the head (airline code, period,
// organisation, the closing date of the database, the cashier of a cashier report), the
// divergence check, then per sale its date, the additional information of its exchange
// payments and the invoices of its invoice payments. Empty for a report without faults.
QStringList ScsReportCheckLines(TpdScsReport *report);

// "Проверка отчета".
class TFormScsCheckReport : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormScsCheckReport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The report checked (not owned); set by the opener.
    TpdScsReport *Report = nullptr;

    QGroupBox *gbFile;
    QLineEdit *edpFileName;
    QGroupBox *gbMessages;
    QPlainTextEdit *mMessaged;
    QPushButton *btCheck;
    QPushButton *btSave;
    QPushButton *btCancel;

    // "Запустить": the memo filled anew.
    void CheckClick();
    // "Сохранить": the memo's lines into the file; asked, the file opened in the desktop's viewer.
    void SaveClick();
};
