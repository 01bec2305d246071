// The list of the reports to airlines and its commands.
#include "scs_report_list.h"

#include "scs_bsp_forms.h"
#include "scs_check_report.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/xml/ticket_xml_export.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <functional>

QString ScsReportXmlFileName(TpdScsReport *report)
{
    // Underscores inside the dates leave the hyphen as the only separator between the two ends of
    // the period. The result is only the name suggested in the save dialog.
    const QString format = QStringLiteral("yyyy_MM_dd");
    return report->KodAvia() + QLatin1Char('_') + report->DatBegin().toDate().toString(format) + QLatin1Char('-')
        + report->DatEnd().toDate().toString(format) + QStringLiteral(".xml");
}

namespace {

// A long run over the sales of a report under the wait window. The session's progress callback
// is lent, for the run, to what the work on each sale reports through (the same session), and
// put back when the run ends in any way; a cancel pressed there is kept for the next step.
class TSalesRun
{
public:
    // The callback is copied before the constructor body replaces it, so m_saved holds the
    // caller's progress handler, which may be empty.
    explicit TSalesRun(TDMSession *session) : m_session(session), m_saved(session->OnProgress)
    {
        ShowWaitForm();
        // Forwards to the original handler and notes a cancel. Without the note, a cancel given
        // while a sale is being worked on would be lost if that work ignored its own flag. The
        // lambda holds this, so the object must stay where it is for as long as the callback is
        // installed.
        m_session->OnProgress = [this](QObject *sender, const QString &text, bool &cancel, int percent, int position) {
            if (m_saved)
                m_saved(sender, text, cancel, percent, position);
            if (cancel)
                m_cancelled = true;
        };
    }
    ~TSalesRun()
    {
        // The original handler goes back first, since the installed lambda refers to this object
        // and must not outlive it. The call with an empty text then closes the progress window.
        m_session->OnProgress = m_saved;
        if (m_saved) {
            try {
                bool cancel = false;
                m_saved(nullptr, QString(), cancel, 0, 0);
            } catch (...) {
                // Closing the progress must not end the way out.
            }
        }
        HideWaitForm();
    }
    // A copy would leave the session's callback pointing at the first object and would restore the
    // handler and hide the wait window twice.
    TSalesRun(const TSalesRun &) = delete;
    TSalesRun &operator=(const TSalesRun &) = delete;

    // Runs the work on each sale in order, each committed at once. The progress shows the text
    // and the count before each sale; a cancel (its flag, or the progress window's exception)
    // ends the run with the sales done committed. A failure rolls back the sale it stopped in
    // and goes on.
    void Run(const QList<TpdSale *> &sales, const QString &text, const std::function<void(TpdSale *)> &work)
    {
        const int count = int(sales.size());
        for (int i = 0; i < count; ++i) {
            // With ten sales and a cancel seen before index 4, the sales at 0 to 3 are already
            // committed and the rest are untouched.
            try {
                if (!step(text, i, count))
                    return;
                work(sales.at(i));
                m_session->Commit();
            } catch (const TIgnorExportException &) {
                // A cancel that arrives as an exception may come in the middle of a sale, so the
                // unfinished part is rolled back before the run ends quietly.
                rollback();
                return;
            } catch (...) {
                // Rethrowing ends the loop as well: later sales are not tried, and the caller's
                // steps after Run are skipped.
                rollback();
                throw;
            }
        }
    }

private:
    bool step(const QString &text, int position, int count)
    {
        // Picks up a cancel noted during the previous sale, before the next one is started.
        if (m_cancelled)
            return false;
        bool cancel = false;
        // Calls the saved handler directly, not through the session. The percentage counts the
        // sales already done: with four sales it shows 0, 25, 50 and 75, so it never reaches 100
        // here.
        if (m_saved)
            m_saved(nullptr, text, cancel, count > 0 ? position * 100 / count : 0, position);
        return !cancel;
    }
    void rollback()
    {
        // Cached rows could still hold values the rollback has just taken back, so the caches are
        // emptied with it.
        m_session->Rollback();
        m_session->ClearCaches();
    }

    TDMSession *m_session;
    TProgressEvent m_saved;
    bool m_cancelled = false;
};

QList<TpdSale *> salesOf(TpdScsReport *report)
{
    // The pointers are borrowed from the report's lines, so the report must outlive the list. The
    // cast is unchecked and relies on the lines holding only sales.
    QList<TpdSale *> sales;
    TpdSaleList *lines = report->GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        sales << static_cast<TpdSale *>(lines->Item(i));
    return sales;
}

// Whether the XT details of the sale give its taxes, rounded in its payment currency.
bool xtDetailsMatch(TpdSale *sale)
{
    // The difference is rounded, not each sum, so a remainder too small for the currency counts as
    // a match: 0.004 disappears when rounding to two decimals. Without a currency the raw
    // difference has to be exactly zero.
    const double diff = sale->GetTaxList()->GetSumPSumFare() - sale->GetTaxDetailList()->GetSumPSumFare();
    TpdCurrency *currency = sale->CurFare();
    return (currency ? currency->RoundSum(diff) : diff) == 0;
}

} // namespace

TFormScsReport::TFormScsReport(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчёты по продаже для А/К"));
    DataGrid *grid = cxGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Num", "№", GridColumnKind::Number, 60},
                   {"KodAvia", "Код А/К", GridColumnKind::Text, 100},
                   {"OrgName", "Организация", GridColumnKind::Text, 180},
                   {"Pdr.Name", "Подразделение", GridColumnKind::Text, 140},
                   {"DatBegin", "Период с", GridColumnKind::Date, 90},
                   {"DatEnd", "Период по", GridColumnKind::Date, 90},
                   {"KolBso", "Кол-во", GridColumnKind::Number, 70},
                   {"DatReport", "Дата предоставления", GridColumnKind::Date, 110},
                   {"Contract.ContractEnclosureName", "Договор", GridColumnKind::Text, 160},
                   {"Owner", "Владелец", GridColumnKind::Text, 90},
                   {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 130}};
    // All columns are read-only, as the list only shows the reports; changes go through the
    // commands.
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnReadOnly(column, true);
    }

    QMenu *menu = pmMainMenu();
    // Every command goes through RunGuarded, because an exception must not leave a Qt slot. The
    // handler is a member pointer, so it can be a private method of this class.
    const auto item = [this](QMenu *into, const char *name, const char *caption, void (TFormScsReport::*handler)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        into->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    pmSaveBSP = item(menu, "pmSaveBSP", "Сохранить в формате BSP", &TFormScsReport::pmSaveBSPClick);
    pmLoadBSP = item(menu, "pmLoadBSP", "Загрузить из файла BSP-формата", &TFormScsReport::pmLoadBSPClick);
    pmLoadBSP->setToolTip(QStringLiteral("Импортировать из файла в BSP-формате"));
    pmLoadBSP->setStatusTip(pmLoadBSP->toolTip());
    pmSaveXML = item(menu, "pmSaveXML", "Сохранить в формате XML", &TFormScsReport::pmSaveXMLClick);
    menu->addSeparator();
    // An administration submenu that is already there is reused, so the menu does not get a second
    // one. The pointer is kept in a member because derived lists add their own items to it.
    btTreeAdmin = menu->findChild<QMenu *>(QStringLiteral("miAdministrator"));
    if (!btTreeAdmin) {
        btTreeAdmin = menu->addMenu(QStringLiteral("Администрирование"));
        btTreeAdmin->setObjectName(QStringLiteral("btTreeAdmin"));
    }
    pmCheckReport = item(btTreeAdmin, "pmCheckReport", "Проверка отчета", &TFormScsReport::pmCheckReportClick);
    pmCalcFareBasis = item(btTreeAdmin, "pmCalcFareBasis", "Пересчитать маршрут", &TFormScsReport::pmCalcFareBasisClick);
    pmXT = item(btTreeAdmin, "pmXT", "Пересчитать XT", &TFormScsReport::pmXTClick);

    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteReport(); });
    // the base list's posting item runs this list's posting
    if (QAction *wire = Commands()->Item(QStringLiteral("pmRunWire"))) {
        // Drops the connections from this action to this form before adding the new one; otherwise
        // one click would run both the base posting and PostReports. Connections to other
        // receivers stay.
        disconnect(wire, &QAction::triggered, this, nullptr);
        connect(wire, &QAction::triggered, this, [this] { RunGuarded([this] { PostReports(); }); });
    }
}

TFormScsReport::~TFormScsReport() = default;

void TFormScsReport::CreateListByFilter()
{
    loadByMode();
}

void TFormScsReport::CreateListByType()
{
    // Only type 2 changes the mode. For other types LoadMode keeps the value it already had, and
    // loadByMode decides whether that is usable.
    if (ListType == 2)
        LoadMode = 2;
    loadByMode();
}

void TFormScsReport::loadByMode()
{
    TDMSession *session = GetSession();
    // Trimming comes first so that the leading "and" is recognised: " and a = 1" becomes "0=0 and
    // a = 1", a valid condition on its own. An empty filter stays empty, and without a node a
    // default id is passed.
    if (LoadMode == 1) {
        QString where = FilterStr().trimmed();
        // the node's conditions come as " and ..." parts
        if (where.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
            where.prepend(QStringLiteral("0=0 "));
        TpdTree *node = TreeNode();
        SetList(TpdScsReportList::CreateByTree(session, where, GetPDClass(), node ? node->GetID() : TObjectID()));
    } else if (LoadMode == 2) {
        // In this mode the list parameter must hold the organisation's id itself, not a list of
        // values.
        SetList(TpdScsReportList::CreateByOrg(session, GetPDClass(), GetListParam().value<TObjectID>()));
    } else {
        // An unknown mode is reported with its number instead of leaving an old or empty list on
        // the screen.
        throw EFWError(QStringLiteral("Для формы TFormScsReport конструктор с номером ") + QString::number(LoadMode)
                       + QStringLiteral(" не найден."));
    }
}

QVariant TFormScsReport::GetDialogValue()
{
    // The number of the tree node, or the form's own number when there is no node. The BSP import
    // uses it to offer only the processes of this list.
    TpdTree *node = TreeNode();
    return node ? node->Num() : GetTreeNum();
}

std::unique_ptr<TpdScsReport> TFormScsReport::LoadCurrentReport()
{
    if (RowCount() == 0)
        return nullptr;
    // Reads the report from its id in the current row, so the commands work on an object of their
    // own and not on the list's.
    const TObjectID id = CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>();
    std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), GetSession(), id));
    auto *report = qobject_cast<TpdScsReport *>(object.get());
    if (!report)
        return nullptr;
    // Ownership moves only after the cast has succeeded: an object of another class is freed by
    // its first owner. Without the release both pointers would delete the same object.
    object.release();
    return std::unique_ptr<TpdScsReport>(report);
}

void TFormScsReport::DeleteReport()
{
    if (RowCount() == 0)
        return;
    // The question has "no" as its default answer, so pressing Enter by habit deletes nothing.
    if (!AskYesNo(QString::fromUtf8(ScsReportDeleteQuestion), TQuestionKind::QuestionNoDefault))
        return;
    RunOperation(FlowOp::Delete, true);
}

void TFormScsReport::showBspExport(TpdScsReport *report)
{
    // The form only borrows the report. That works because exec returns after the dialog is
    // closed, while the caller still owns the report.
    TFormBspExport form(this);
    form.Report = report;
    form.IsAsia = GetScsIsAsiaSaveBsp(GetSession());
    form.InspectorList = false;
    form.InspectorOrder = false;
    form.exec();
}

void TFormScsReport::pmSaveBSPClick()
{
    // The list is read again before the current report is taken, so the export does not start from
    // an outdated row, and once more afterwards to show what the dialog changed.
    RefreshExecute();
    std::unique_ptr<TpdScsReport> report = LoadCurrentReport();
    if (!report)
        return;
    showBspExport(report.get());
    RefreshExecute();
}

void TFormScsReport::pmLoadBSPClick()
{
    TDMSession *session = GetSession();
    // The session's transaction holds everything the import does: a cancel takes it all back.
    QVariant chosen;
    // The choice is limited to the processes of this node; for number 11004 the condition reads "
    // tree_num = 11004 ". Giving up the choice leaves before anything is created.
    const int treeNum = GetDialogValue().toInt();
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, 6032, QString(), QStringLiteral(" tree_num = %1 ").arg(treeNum)))
        return;
    // Both live outside the try because the document is freed at its end, while the id is still
    // needed to find the new row after the refresh.
    bool done = false;
    TObjectID reportId;
    try {
        std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(session));
        process->Load(chosen.value<TObjectID>());
        TPDObject *made = nullptr;
        CreateDocByProcess(made, process.get(), false, TObjectID());
        // The created document is taken into ownership at once, so it is freed whether the import
        // form finishes, is cancelled or throws.
        std::unique_ptr<TPDObject> document(made);
        reportId = document->GetID();
        // Only a result of 1 counts as a finished import; every other result takes the cancel path
        // below.
        done = TFormBaseDB::Execute(&TFormBspImport::staticMetaObject, document.get(), TParamsEdit::mdInsert, session,
                                    QVariantList {BspImportExtra1(), BspImportExtra2()}, 0, TreeNode())
            == 1;
    } catch (...) {
        if (UseTransactions()) {
            session->Rollback();
            session->ClearCaches();
        }
        throw;
    }
    // A cancelled form has already left a created document in the transaction, so leaving without
    // the rollback would keep it pending for the session's next commit.
    if (!done) {
        if (UseTransactions()) {
            session->Rollback();
            session->ClearCaches();
        }
        return;
    }
    if (UseTransactions())
        session->Commit();
    // The new report gets a row only when the list is read again, so the refresh has to come
    // before the search for its id.
    RefreshExecute();
    LocateValue(QStringLiteral("ID"), QVariant::fromValue(reportId));
}

void TFormScsReport::pmSaveXMLClick()
{
    std::unique_ptr<TpdScsReport> report = LoadCurrentReport();
    if (!report)
        return;
    // With no save dialog installed the name stays empty, which ends the command in the same way
    // as a cancelled dialog.
    const QString fileName = FileDialogs().save ? FileDialogs().save(QString(), QStringLiteral("xml"), QStringLiteral("xml (*.xml)"),
                                                                    ScsReportXmlFileName(report.get()))
                                                : QString();
    if (fileName.isEmpty())
        return;
    WriteTicketsXml(report->GetLines(), fileName);
}

void TFormScsReport::pmCheckReportClick()
{
    std::unique_ptr<TpdScsReport> report = LoadCurrentReport();
    if (!report)
        return;
    TFormScsCheckReport form(this);
    form.Report = report.get();
    // Suggests a log name made from the report's id: id 123 gives "123.log". The form borrows the
    // report, which stays alive until exec returns.
    form.edpFileName->setText(IDToStr(report->GetID()) + QStringLiteral(".log"));
    form.exec();
}

void TFormScsReport::pmCalcFareBasisClick()
{
    std::unique_ptr<TpdScsReport> report = LoadCurrentReport();
    if (!report)
        return;
    const QList<TpdSale *> sales = salesOf(report.get());
    {
        // The block ends the run before the refresh, so the progress handler is back in place and
        // the wait window is closed by the time the list is read again.
        TSalesRun run(GetSession());
        run.Run(sales, QStringLiteral("Пересчет маршрута. Всего ") + QString::number(sales.size()), [](TpdSale *sale) {
            // The new fare level is set before the taxes are recalculated, and the save comes last
            // so that it stores both. Run commits after each sale.
            sale->SetTarifLevelGr(sale->GetFareBasisSummary());
            sale->RecalcTaxSums();
            sale->Save();
        });
    }
    RefreshExecute();
}

void TFormScsReport::pmXTClick()
{
    TDMSession *session = GetSession();
    // Created before the report is loaded, so the wait window also covers the loading and the
    // comparison of the taxes. The early return below still cleans up through the destructor.
    TSalesRun run(session);
    std::unique_ptr<TpdScsReport> report = LoadCurrentReport();
    if (!report)
        return;
    QList<TpdSale *> sales = salesOf(report.get());
    // Goes from the end, since removing an item shifts those after it: going forward, removing
    // index 2 would move the next sale into its place and skip it. Only sales whose details differ
    // remain, and the total shown counts just these.
    for (qsizetype i = sales.size() - 1; i >= 0; --i)
        if (xtDetailsMatch(sales.at(i)))
            sales.removeAt(i);
    run.Run(sales, QStringLiteral("Обработка таксы XT. Всего ") + QString::number(sales.size()),
            [session](TpdSale *sale) { BuildTaxDetails(session, sale, false); });
}

void TFormScsReport::PostReports()
{
    if (RowCount() == 0)
        return;
    TDMSession *session = GetSession();
    QList<TObjectID> ids;
    // Only the ids are collected here. The posting loop commits, rolls back and clears caches, so
    // it loads each report anew and does not hold on to the list's objects.
    ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) { ids << object->GetID(); });
    // what the session held before is not part of any report's posting
    session->Commit();
    const auto undo = [session] {
        session->Rollback();
        session->ClearCaches();
    };
    for (const TObjectID &id : std::as_const(ids)) {
        std::unique_ptr<TPDObject> object(TPDObject::CreateById(GetPDClass(), session, id));
        auto *report = qobject_cast<TpdScsReport *>(object.get());
        if (!report)
            continue;
        const int status = report->Status();
        // A report in another status gets a message and is passed over; the remaining selected
        // reports are still posted.
        if (status != FlowStatus::Closed && status != FlowStatus::Queued && status != FlowStatus::Exported
            && status != FlowStatus::Posted) {
            ShowInfo(QString::fromUtf8(ScsReportPostInWork));
            continue;
        }
        // each report in a transaction of its own: a failure takes back its open as well
        try {
            // Opening and closing share one flag: a cancel in the opening procedure skips the
            // closing one, and a cancel in either reaches the check below.
            bool cancel = false;
            TFlowOpenFactory::Instance()->Execute(QLatin1String(ScsReportPostOpenProc), report, report->FlowProcessInID(),
                                                  cancel);
            if (!cancel)
                TFlowCloseFactory::Instance()->Execute(QLatin1String(ScsReportPostCloseProc), report,
                                                       report->FlowProcessInID(), cancel);
            if (cancel) {
                // Takes back this report alone and ends the whole run. With five selected and a
                // cancel in the third, the first two stay posted and the last two are not started.
                undo();
                break;
            }
            // what the procedures wrote, not the mapper's cached row
            if (auto *mapper = dynamic_cast<TDMObject *>(report->GetDMObject()))
                mapper->ClearCache();
            // The report is loaded again before its status is set, because saving the object as it
            // was before the procedures could overwrite what they changed.
            report->Load(id);
            report->SetStatus(FlowStatus::Posted);
            report->Save();
            session->Commit();
        } catch (...) {
            // The failed report is undone first, then the refresh shows those already posted, and
            // the rethrow ends the loop for the rest.
            undo();
            RefreshExecute();
            throw;
        }
    }
    RefreshExecute();
}

void RegisterScsReportForms()
{
    // Registers the class only when its name is not known yet, so a second call changes nothing.
    if (!LookupFormClass(QLatin1String(TFormScsReport::staticMetaObject.className())))
        RegisterFormClass(&TFormScsReport::staticMetaObject, QStringLiteral("Отчёты по продаже для А/К"));
}

void UnregisterScsReportForms()
{
    UnregisterFormClass(&TFormScsReport::staticMetaObject);
}
