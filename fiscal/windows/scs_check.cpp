// The ticket office's lists of payment checks.
#include "scs_check.h"

#include <sales/office/scs_office_check_folder.h>
#include <sales/office/scs_office_checks.h>

#include <fiscal/fin_check_cash.h>
#include <fiscal/fin_check_xml.h>

#include <finance/model/fin_check.h>
#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>

#include <QAction>
#include <QTimer>
#include <QToolButton>

#include <exception>

// Adds to the check list the loading of check files from a folder, by button or by a one-second
// timer, and the printing of the selected checks. FormShow reads two session settings: one starts
// the timer, the other becomes m_autoPrint, which is handed to the folder load and makes
// PrintChecks write answer files. TFormScsCheckNotFiscal keeps the loading but turns the print
// command into payment without the registrar.
TFormScsCheck::TFormScsCheck(QWidget *owner, const QString &keySuffix)
    : TFormFinCheck(owner, keySuffix)
    , m_poll(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Квитанции на оплату"));
    m_poll->setObjectName(QStringLiteral("tmLoad"));
    m_poll->setInterval(1000);
    connect(m_poll, &QTimer::timeout, this, &TFormScsCheck::LoadCheckFiles);
    QAction *load = LoadButton()->defaultAction();
    // The base class's handler on this object is removed first, or one click would run both loads.
    disconnect(load, &QAction::triggered, this, nullptr);
    connect(load, &QAction::triggered, this, &TFormScsCheck::LoadCheckFiles);
}

void TFormScsCheck::FormShow()
{
    TFormFinCheck::FormShow();
    TDMSession *session = GetSession();
    m_autoPrint = GetAutoLoadPrintCheck(session);
    if (GetLoadFileXmlCheck(session))
        m_poll->start();
}

void TFormScsCheck::LoadCheckFiles()
{
    // A message box shown during a load runs its own event loop, so another click could arrive
    // before the load ends; the flag turns it away.
    if (m_loading)
        return;
    m_loading = true;
    // The timer is restarted at the end only if it was running at the start, so a load by button
    // does not switch polling on.
    bool polling = m_poll->isActive();
    m_poll->stop();
    TScsCheckFolderRun run;
    run.autoPrint = m_autoPrint;
    run.refresh = [this] { RefreshExecute(); };
    run.showError = [](const QString &text) { ShowMessage(text); };
    try {
        LoadScsCheckFolder(GetSession(), run);
    } catch (const std::exception &e) {
        // The folder itself is refused: polling it again would repeat the message every second.
        polling = false;
        ShowMessage(ExceptionMessage(e));
    }
    RefreshExecute();
    m_loading = false;
    if (polling)
        m_poll->start();
}

QList<TObjectID> TFormScsCheck::targetChecks()
{
    QList<TObjectID> ids;
    if (RowCount() == 0)
        return ids;
    ForEachSelected(QVariant(), false, false, [&](TPDObject *object, const QVariant &) {
        if (object)
            ids << object->GetID();
    });
    return ids;
}

void TFormScsCheck::printExecute()
{
    PrintChecks();
}

void TFormScsCheck::PrintChecks()
{
    TDMSession *session = GetSession();
    QList<TObjectID> printed;
    try {
        for (TObjectID id : targetChecks()) {
            TpdFinCheck check(session);
            check.Load(id);
            TpdProcessIn *process = check.FlowProcessIn();
            // Checks whose process form has "Short" in its name are printed as cash in or cash
            // out; the others, including those without a process, go to PrintFinCheck.
            if (process && process->Form().contains(QLatin1String("Short")))
                PrintCashInOutCheck(session, this, &check, QString());
            else
                PrintFinCheck(session, this, false, id);
            printed << id;
        }
    } catch (const std::exception &e) {
        ShowMessage(ExceptionMessage(e));
    }
    // Only checks printed without an exception are in the list. If the second of three fails, the
    // third is not tried and only the first gets an answer file. Each file has its own try, so one
    // failure does not hold up the rest.
    if (m_autoPrint) {
        for (TObjectID id : printed) {
            try {
                TpdFinCheck check(session);
                check.Load(id);
                WriteCheckAnswerFile(session, &check);
            } catch (const std::exception &e) {
                ShowMessage(ExceptionMessage(e) + QStringLiteral("\r\nЧек не выгружен в 1С."));
            }
        }
    }
    RefreshExecute();
}

TFormScsCheckNotFiscal::TFormScsCheckNotFiscal(QWidget *owner, const QString &keySuffix)
    : TFormScsCheck(owner, keySuffix)
{
}

void TFormScsCheckNotFiscal::printExecute()
{
    PayChecks();
}

// The first failure ends the loop and leaves the remaining checks unpaid; the list is refreshed
// either way.
void TFormScsCheckNotFiscal::PayChecks()
{
    TDMSession *session = GetSession();
    try {
        for (TObjectID id : targetChecks())
            PayFinCheckWithoutRegistrar(session, id);
    } catch (const std::exception &e) {
        ShowMessage(ExceptionMessage(e));
    }
    RefreshExecute();
}
