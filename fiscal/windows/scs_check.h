// "Квитанции на оплату": the ticket office's list of payment checks. Its import loop also loads
// the tickets the check files name and, with AUTO_LOAD_PRINT_CHECK, prints the imported checks at
// once; with LOAD_FILE_XML_CHECK it polls the import folder every second.
#pragma once

#include "fin_check.h"

class QTimer;

class TFormScsCheck : public TFormFinCheck
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormScsCheck(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // "Загрузить" and the polling timer: the ticket office's import loop. The timer is stopped
    // while the loop runs (its messages are modal and would let the timer start it again) and
    // started again after, unless the loop refused the folder.
    void LoadCheckFiles();
    // The print button: every selected check (else the current one) printed, then, with
    // AUTO_LOAD_PRINT_CHECK, every printed check answered; the list refreshes.
    void PrintChecks();

    QTimer *PollTimer() const { return m_poll; }
    bool AutoPrint() const { return m_autoPrint; }

protected:
    void FormShow() override;
    void printExecute() override;
    // The ids of the selected checks, else of the current one.
    QList<TObjectID> targetChecks();

private:
    QTimer *m_poll;
    bool m_autoPrint = false;
    bool m_loading = false;
};

// The list of a cash desk outside fiscal mode: the print button pays the checks without the
// registrar.
class TFormScsCheckNotFiscal : public TFormScsCheck
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
public:
    Q_INVOKABLE explicit TFormScsCheckNotFiscal(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void PayChecks();

protected:
    void printExecute() override;
};
