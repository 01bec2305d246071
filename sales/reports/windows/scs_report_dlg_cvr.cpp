// The airline report dialog of spreadsheet sales.
#include "scs_report_dlg_cvr.h"

#include "scs_office_widgets.h"

#include <flow/windows/flow_dlg_registry.h>
#include <forms/base/form_browser.h>
#include <forms/base/form_progress.h>
#include <forms/base/nsi_lists.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/nsi_select.h>
#include <sales/model/scs_pd_sale_excel.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_report_excel_import.h>
#include <refbooks/sprstd_excel_import.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>

namespace {

// The wait window with its progress and cancel while it lives; the session's progress event is
// the window's, and given back however the import ends. The import's last empty report (sent
// while it unwinds) is not passed on, so that a cancel raises only between rows. The window
// steps aside while an information or a question of the import is shown.
class ExcelImportProgress
{
public:
    explicit ExcelImportProgress(TDMSession *session) : m_session(session), m_saved(session->OnProgress)
    {
        ShowWaitForm();
        m_session->OnProgress = [window = ProgressWindowEvent()](QObject *sender, const QString &text, bool &cancel,
                                                                 int percent, int position) {
            if (!text.isEmpty())
                window(sender, text, cancel, percent, position);
        };
        m_info = SetShowInfoHandler({});
        SetShowInfoHandler(m_info ? TShowInfoHandler([info = m_info](const QString &text) {
            TProgressWindowAside aside;
            info(text);
        })
                                  : TShowInfoHandler());
        m_ask = SetAskYesNoHandler({});
        SetAskYesNoHandler(m_ask ? TAskYesNoHandler([ask = m_ask](const QString &text, TQuestionKind kind) {
            TProgressWindowAside aside;
            return ask(text, kind);
        })
                                 : TAskYesNoHandler());
    }
    ~ExcelImportProgress()
    {
        SetAskYesNoHandler(m_ask);
        SetShowInfoHandler(m_info);
        m_session->OnProgress = m_saved;
        HideWaitForm();
    }
    ExcelImportProgress(const ExcelImportProgress &) = delete;
    ExcelImportProgress &operator=(const ExcelImportProgress &) = delete;

private:
    TDMSession *m_session;
    TProgressEvent m_saved;
    TShowInfoHandler m_info;
    TAskYesNoHandler m_ask;
};

} // namespace

TFormScsReportDlgCvr::TFormScsReportDlgCvr(QWidget *owner, const QString &keySuffix)
    : TFormScsReportDlg(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsReportDlgCvr"));
    setWindowTitle(QStringLiteral("Отчёты по продаже"));
    gbDateReport = new QGroupBox(QStringLiteral("Дата предоставления"), PanelHead());
    gbDateReport->setObjectName(QStringLiteral("gbDateReport"));
    // after the head groups of the report dialog, before its note
    gbDateReport->setFixedWidth(130);
    if (auto *row = qobject_cast<QHBoxLayout *>(PanelHead()->layout())) {
        const int note = edInfo ? row->indexOf(edInfo) : -1;
        row->insertWidget(note < 0 ? row->count() : note, gbDateReport);
    } else {
        gbDateReport->setGeometry(900, 2, 130, 118);
    }
    edDateReport = new TbrxDBDateEdit(gbDateReport);
    edDateReport->setObjectName(QStringLiteral("edDateReport"));
    edDateReport->setGeometry(8, 24, 110, 22);
    edDateReport->SetDataSource(DatasetHead());
    edDateReport->SetDataField(QStringLiteral("DatReport"));
    btLoadFromExcel = new QAction(QStringLiteral("Загрузить из Excel"), this);
    btLoadFromExcel->setObjectName(QStringLiteral("btLoadFromExcel"));
    if (QMenu *menu = pmMainMenu())
        menu->addAction(btLoadFromExcel);
    addAction(btLoadFromExcel);
    connect(btLoadFromExcel, &QAction::triggered, this, [this] { RunGuarded([this] { btLoadFromExcelClick(); }); });
}

TFormScsReportDlgCvr::~TFormScsReportDlgCvr() = default;

TpdExcelImport *TFormScsReportDlgCvr::chooseSettings(TPDList *settings)
{
    if (settings->Count() == 0)
        throw EFWError(QStringLiteral("Не заполнен справочник загрузки из Excel ") + QString::number(ScsExcelImportBook));
    if (settings->Count() == 1)
        return static_cast<TpdExcelImport *>(settings->Item(0));
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = ScsExcelImportBook;
    // list type 1 of the book: the settings of the class of the list parameter
    choice.ListType = 1;
    choice.ListParam = QString::fromLatin1(ScsSaleExcelClassName);
    QVariant chosen;
    if (!SelectFromNsi(choice, chosen) || chosen.isNull())
        return nullptr;
    for (int i = 0; i < settings->Count(); ++i)
        if (settings->Item(i)->GetID() == TObjectID::fromDouble(chosen.toDouble()))
            return static_cast<TpdExcelImport *>(settings->Item(i));
    // a setting of another class is not one of this import's
    return nullptr;
}

bool TFormScsReportDlgCvr::storeHead()
{
    if (!SaveHeadBeforeLine())
        return false;
    // a new report was stored when the dialog opened: committed now, so that a failed import
    // takes back only its rows
    GetSession()->Commit();
    return true;
}

void TFormScsReportDlgCvr::offerLog(const QStringList &log)
{
    if (log.isEmpty() || !AskYesNo(QStringLiteral("Сохранить лог загрузки?"), TQuestionKind::Confirmation))
        return;
    QString fileName;
    if (!SaveFileDialog(QStringLiteral("Текстовые файлы (*.txt *.log)"), fileName))
        return;
    // written whole under a temporary name: a failed write leaves the file that was there
    WriteFileWhole(fileName, (log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (AskYesNo(QStringLiteral("Просмотреть файл?"), TQuestionKind::Confirmation))
        OpenSavedFile(fileName);
}

void TFormScsReportDlgCvr::btLoadFromExcelClick()
{
    // 1. the head as the dialog validates it ("Не заполнен код АК" first)
    if (!Report() || !Validate())
        return;
    // 2. the settings
    TDMSession *session = GetSession();
    std::unique_ptr<TPDList> settings = ScsSaleExcelImports(session);
    TpdExcelImport *setting = chooseSettings(settings.get());
    if (!setting)
        return;
    // 3. the workbook
    QString fileName;
    if (!OpenFileDialog(QStringLiteral("Файлы Excel (*.xls *.xlsx)"), QString(), fileName))
        return;
    // 4.-7. read, put into the report, committed; anything that goes wrong takes the rows back
    if (!storeHead())
        return;
    TpdScsReport *report = Report();
    TChooseObject chooser([](const QString &text, int book) { return ScsSprstdChoose(text, book); });
    try {
        QStringList log;
        std::unique_ptr<TPDList> rows;
        {
            ExcelImportProgress progress(session);
            rows = ScsReadSaleExcelRows(setting, fileName, &chooser, &log);
        }
        offerLog(log);
        {
            ExcelImportProgress progress(session);
            ScsPutSaleExcelRowsIntoReport(report, rows.get());
        }
        rows.reset();
        // the report's cached sales are read again with the list
        report->FreeLines();
        RefreshExecute();
        RecountAndLockHead();
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
}

void RegisterScsReportDlgCvrForms()
{
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlgCvr::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlgCvr::staticMetaObject, QStringLiteral("Отчет по продаже"));
}

void UnregisterScsReportDlgCvrForms()
{
    UnregisterFlowDlgForm(&TFormScsReportDlgCvr::staticMetaObject);
}
