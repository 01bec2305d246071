// The printed agent invoice "Исполнительный счет".
#pragma once

#include <reports/windows/form_base_report.h>

class TPDListDataset;

// "Исполнительный счет" (report book 10206), template only: the agent invoice of DocIds as the
// one row of "DataSet" and, for the current invoice, its ticket lines ("DetailTickets"), its
// service lines ("DetailServices") and its payment lines ("DetailPayments").
class TFormScsAgentAccount : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "10206")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountAgent")
    Q_CLASSINFO("PDListClass", "TpdScsSpAccountList")
public:
    Q_INVOKABLE explicit TFormScsAgentAccount(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsAgentAccount() override;

    bool CheckParams() override;
    int GetPageFlags() const override;
    // The invoice whose id is the report's parameter, alone in the data list.
    void BuildReportData() override;
    void BuildData() override;

    TPDListDataset *TicketLines() const { return m_tickets; }
    TPDListDataset *ServiceLines() const { return m_services; }
    TPDListDataset *PaymentLines() const { return m_payments; }

private:
    void followInvoice();
    void closeDetails();
    TPDListDataset *m_tickets = nullptr;
    TPDListDataset *m_services = nullptr;
    TPDListDataset *m_payments = nullptr;
};

void RegisterScsAgentAccountReport();
void UnregisterScsAgentAccountReport();
