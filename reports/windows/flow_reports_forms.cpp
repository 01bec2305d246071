// The archive of prepared reports, its naming dialog and the print form of a dated document.
#include "flow_reports_forms.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>

#include <flow/flow_doc_datnum.h>
#include <flow/flow_reports.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_object.h>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Shows and edits stored prepared reports and builds the print form of a dated document. The
// archive grid turns its current row into a file path, loads that file and shows it in one preview
// window, kept here, that is reused for later rows. The naming dialog binds its edits to the
// fields of one record. The print form keeps a second dataset for the lines of the current
// document, which must be let go before the document's list is replaced.
struct TFormFlowReports::Private
{
    QPointer<QDialog> preview;
};

TFormFlowReports::TFormFlowReports(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Архив печатных форм"));
    TbrxDBGrid *grid = DBGrid();
    auto add = [grid](const char *name, const QString &field, const QString &caption, int width,
                   GridColumnKind kind = GridColumnKind::Text) {
        GridColumn column;
        column.name = QLatin1String(name);
        column.fieldName = field;
        column.caption = caption;
        column.editor.kind = kind;
        column.width = width;
        return grid->addColumn(column);
    };
    // The base grid may already have its row number column, so it is added only when missing.
    if (grid->columnByName(QStringLiteral("DBGridNum")) < 0)
        grid->addRowNumberColumn(QStringLiteral("№пп"));
    add("DBGridName", QStringLiteral("Name"), QStringLiteral("Название"), 200);
    add("DBGridOper", QStringLiteral("Oper"), QStringLiteral("Операция"), 100);
    add("DBGridInfo1", QStringLiteral("Info1"), QStringLiteral("Описание 1"), 120);
    add("DBGridInfo2", QStringLiteral("Info2"), QStringLiteral("Описание 2"), 120);
    add("DBGridInfo3", QStringLiteral("Info3"), QStringLiteral("Описание 3"), 120);
    add("DBGridOwner", QStringLiteral("Owner"), QStringLiteral("Создатель"), 90);
    add("DBGridChangeTime", QStringLiteral("ChangeTime"), QStringLiteral("Время создания"), 120,
        GridColumnKind::DateTime);
    add("DBGridFilters", QStringLiteral("Filters"), QStringLiteral("Фильтр (для отчетов)"), 200);
    add("DBGridReportDir", QStringLiteral("ReportDir"), QStringLiteral("Папка"), 150);
    // The index is kept for the click handler, which ignores buttons of other columns.
    const int file = add("DBGridFileName", QStringLiteral("FileName"), QStringLiteral("Файл"), 150,
        GridColumnKind::Button);
    add("DBGridID", QStringLiteral("ID"), QStringLiteral("ID"), 60);
    connect(grid, &DataGrid::buttonClicked, this, [this, file](int column, int, int) {
        if (column == file)
            RunGuarded([this] { ChooseFileExecute(); });
    });
}

TFormFlowReports::~TFormFlowReports()
{
    // The pointer is a QPointer, so a window that is already gone reads as null and the delete
    // does nothing.
    delete d->preview;
}

void TFormFlowReports::DBGridDblClick()
{
    ShowPreparedReport();
}

// Empty when there is no current row or the row is not a TpdReports.
QString TFormFlowReports::PreparedReportPath() const
{
    auto *report = qobject_cast<TpdReports *>(Dataset() ? Dataset()->GetCurrentObject() : nullptr);
    if (!report)
        return QString();
    return NamedTextLocalPath(report->ReportDir() + QLatin1Char('\\') + report->FileName());
}

void TFormFlowReports::ShowPreparedReport()
{
    if (!Dataset() || !Dataset()->GetCurrentObject())
        return;
    const QString path = PreparedReportPath();
    if (!QFile::exists(path))
        throw EFWError(QStringLiteral("Не найден файл подготовленного отчета: ") + path);
    // Loaded before the window is touched, so a file that fails to load leaves the earlier preview
    // as it was.
    const TRPreparedReport prepared = TRPreparedReport::loadFile(path);
    // Built on first use; closing the dialog only hides it, so the next call fills and shows the
    // same window.
    if (!d->preview) {
        d->preview = new QDialog(this);
        d->preview->setObjectName(QStringLiteral("PreparedReportPreview"));
        d->preview->setWindowTitle(QStringLiteral("Просмотр"));
        auto *layout = new QVBoxLayout(d->preview);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *preview = new TRPreview(d->preview);
        preview->setObjectName(QStringLiteral("frPreview"));
        layout->addWidget(preview);
        d->preview->resize(800, 600);
    }
    d->preview->findChild<TRPreview *>()->setReport(prepared);
    d->preview->show();
    d->preview->raise();
}

void TFormFlowReports::ChooseFileExecute()
{
    QFileDialog dialog(this, QStringLiteral("Файл"), QString(), QStringLiteral("Отчеты (*.fp3)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SetFileFromPath(dialog.selectedFiles().constFirst());
}

void TFormFlowReports::SetFileFromPath(const QString &path)
{
    TPDListDataset *dataset = Dataset();
    if (!dataset || !dataset->GetCurrentObject())
        return;
    // Takes the last separator of either kind. For "C:\rep\a.fp3" cut is 6, giving the folder
    // "C:\rep\" and the name "a.fp3"; without a separator cut is -1, the folder is empty and the
    // whole text is the name.
    const int cut
        = int(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))));
    // A row already being edited stays in that state, and the Post below stores its other pending
    // changes too.
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    dataset->SetFieldValue(QStringLiteral("ReportDir"), path.left(cut + 1));
    dataset->SetFieldValue(QStringLiteral("FileName"), path.mid(cut + 1));
    dataset->Post();
}

QDialog *TFormFlowReports::PreviewWindow() const
{
    return d->preview;
}

TFormFlowReportsDlg::TFormFlowReportsDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет"));
    auto *grid = new QGridLayout(ClientArea());
    const struct
    {
        // The address of the public member, so that the loop can fill it with the edit it creates.
        TbrxDBEdit **edit;
        const char *name;
        const char *field;
        const char *caption;
    } edits[] = {
        {&EdName, "EdName", "Name", "Название"},
        {&EdInfo1, "EdInfo1", "Info1", "Описание 1"},
        {&EdInfo2, "EdInfo2", "Info2", "Описание 2"},
        {&EdInfo3, "EdInfo3", "Info3", "Описание 3"},
        {&EdFileName, "EdFileName", "FileName", "Файл"},
        {&EdFilters, "EdFilters", "Filters", "Фильтр"},
    };
    int row = 0;
    for (const auto &e : edits) {
        auto *edit = new TbrxDBEdit;
        edit->setObjectName(QLatin1String(e.name));
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(QLatin1String(e.field));
        *e.edit = edit;
        auto *label = new QLabel(QString::fromUtf8(e.caption));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    // row is now one past the last edit; this empty row takes the spare height and keeps the edits
    // together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnMinimumWidth(1, 320);
}

void TFormFlowReportsDlg::AfterLoadDetails()
{
    // The base goes first; the mark is set on the working copy once it is loaded.
    TFormBaseDB::AfterLoadDetails();
    if (TPDObject *copy = WorkingCopy())
        copy->SetModified(true);
}

bool TFormFlowReportsDlg::KeepModified()
{
    return true;
}

// The detail dataset is given to the engine once, here; afterwards followDocument only changes the
// list behind it whenever the current document changes.
TFormFlowReportNumDat::TFormFlowReportNumDat(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    m_detail = new TPDListDataset(this);
    Engine()->setDataset(QStringLiteral("DetailDataSet"), m_detail);
    connect(Dataset(), &TPDListDataset::currentRowChanged, this,
        [this] { RunGuarded([this] { followDocument(); }); });
}

TFormFlowReportNumDat::~TFormFlowReportNumDat()
{
    // The engine lets go of the dataset before it is closed and emptied.
    Engine()->setDataset(QStringLiteral("DetailDataSet"), nullptr);
    m_detail->Close();
    m_detail->SetPDList(nullptr);
}

int TFormFlowReportNumDat::GetPageFlags() const
{
    // With this flag alone InitReport hides the grid and chart tabs.
    return FlagTemplate;
}

void TFormFlowReportNumDat::BuildReportData()
{
    // In any other mode no list is set, and the base BuildData then opens an empty one.
    if (ReportMode != 1)
        return;
    const TPDClass listClass = GetPDListClass();
    auto *list = qobject_cast<TPDList *>(TFWObject::CreateInstance(
        listClass ? listClass : &TPDList::staticMetaObject, GetSession()));
    list->SetPDClass(GetPDClass());
    TPDObject *doc = TPDObject::Create(GetPDClass(), list);
    // Only the first id of a list is printed; a single value is taken as it is.
    const QVariant id
        = DocIds.metaType().id() == QMetaType::QVariantList ? DocIds.toList().value(0) : DocIds;
    doc->Load(VariantToObjectID(id));
    // Hands the list to the base form, which deletes it at the next build.
    SetDataList(list);
}

void TFormFlowReportNumDat::BuildData()
{
    // The lines must be let go before the base build deletes the old list with its document.
    m_detail->Close();
    m_detail->SetPDList(nullptr);
    TFormBaseReport::BuildData();
    followDocument();
}

void TFormFlowReportNumDat::followDocument()
{
    // Emptied first, so that without a current document the template sees no lines instead of
    // those of the previous one.
    m_detail->Close();
    m_detail->SetPDList(nullptr);
    auto *doc = qobject_cast<TpdFlowDocDatNum *>(
        Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr);
    if (!doc)
        return;
    m_detail->SetPDList(doc->GetLines());
    m_detail->Open();
}

TPDListDataset *TFormFlowReportNumDat::DetailDataset() const
{
    return m_detail;
}
