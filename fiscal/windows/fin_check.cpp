// The list of payment checks.
#include "fin_check.h"

#include <fiscal/fin_check_xml.h>

#include <finance/model/fin_check.h>

#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <memory>

TFormFinCheck::TFormFinCheck(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCur(owner, keySuffix)
    , m_load(new QToolButton(ToolButtonsPanel()))
{
    setWindowTitle(QStringLiteral("Чеки"));
    m_load->setObjectName(QStringLiteral("btLoad"));
    // One action serves the tool button, which takes it as its default action, so a click on the
    // button ends in LoadFiles.
    auto *load = new QAction(QStringLiteral("Загрузить"), this);
    load->setObjectName(QStringLiteral("actLoad"));
    m_load->setDefaultAction(load);
    ToolButtonsPanel()->addWidget(m_load);
    SetupListToolButton(m_load, load, QStringLiteral("Загрузить"));
    connect(load, &QAction::triggered, this, &TFormFinCheck::LoadFiles);
    m_addToReport = pmMainMenu()->addAction(QStringLiteral("Включить в отчет"));
    m_addToReport->setObjectName(QStringLiteral("pmAddToReport"));
    connect(m_addToReport, &QAction::triggered, this, &TFormFinCheck::AddToReport);
}

// The import gets two callbacks, one to refresh the list and one to show a text. An exception ends
// it with a message, and the list is still read again, as files taken before the failure may have
// added checks.
void TFormFinCheck::LoadFiles()
{
    try {
        LoadCheckFolder(GetSession(), [this] { RefreshExecute(); }, [](const QString &text) { ShowMessage(text); });
    } catch (const EFWError &e) {
        ShowMessage(e.message());
    }
    // read the rows again: the plain refresh reopens only the rows the list already holds
    RefreshExecute();
}

void TFormFinCheck::AddToReport()
{
    // An empty list has no current check to put into a report.
    if (RowCount() == 0)
        return;
    const TObjectID checkId = StrToID(CurrentFieldValue(QStringLiteral("ID")).toString());
    QVariant value;
    // The book offers just the reports with an empty fr_dat; leaving it without a choice changes
    // nothing.
    if (!SelectFromNsi(QStringLiteral("ID"), value, 12017, QString(), QStringLiteral("fr_dat is null")))
        return;
    TDMSession *session = GetSession();
    try {
        // The check is loaded afresh by its id and saved through its own object, not through the
        // list row. Commit follows the save at once, and an error in any of the steps rolls back.
        TpdFinCheck check(session);
        check.Load(checkId);
        check.SetFinCheckReportId(StrToID(value.toString()));
        check.Save();
        session->Commit();
    } catch (const EFWError &e) {
        session->Rollback();
        ShowMessage(e.message());
    }
    RefreshList();
}
