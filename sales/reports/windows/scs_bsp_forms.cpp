// The BSP export form and the BSP import dialog.
#include "scs_bsp_forms.h"

#include <sales/importers/bsp/bsp_import.h>
#include <sales/importers/bsp/bsp_writer.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_prov.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/nsi_lists.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/db_binding.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_session.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Two windows move the sales of an airline report to and from a BSP file. The export form picks a
// list of sales, hands it to the importers' writer and shows the log lines it collects. The import
// dialog edits a working copy of a report through a head dataset and reads the file into that copy
// inside a savepoint, so a failed read puts back both database and object. The commit comes only
// when the dialog applies its changes, and a close with another result rolls the transaction back.
// Both classes are opened by name through the form registry, filled at the end.
constexpr int OrgBook = 6001;
constexpr int PdrBook = 6002;
constexpr int ContractBook = 12003;
// Used when the session's own limit is zero or negative.
constexpr qint64 DefaultMaxFileMb = 64;
// The SAVEPOINT, ROLLBACK TO and RELEASE statements of one import must all carry this same name.
const QString ImportSavepoint = QStringLiteral("BSP_IMPORT_DIALOG");
// The keys under which the import dialog keeps its two file names; they are read in the
// constructor and written both by a load that passes its checks and on closing.
const QString StoredImportFile = QStringLiteral("Files/Import");
const QString StoredLogFile = QStringLiteral("Files/Log");

// The edit gets its button here but no reaction to it: each form connects buttonClicked itself, as
// the fields open different dialogs.
TbrxButtonEdit *fileEdit(const char *name, QWidget *parent)
{
    auto *edit = new TbrxButtonEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->addButton(QStringLiteral("…"));
    return edit;
}

// A null date becomes an invalid QDate, which callers can test with isValid(), instead of a real
// calendar day.
QDate dateOf(TDateTime value)
{
    return value.isNull() ? QDate() : value.toDate();
}

// The memo shows the log lines, one per line.
void showLog(QPlainTextEdit *memo, const QStringList &lines)
{
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// The canonical path resolves links and "..", so two spellings of one file compare equal. Qt gives
// an empty canonical path for a file that does not exist, as a log often does not before its first
// run, hence the fallback to the absolute path.
QString fullPath(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// A child widget does not fill its own background by default, so the palette colour would stay
// unseen without autoFillBackground.
void paintPanel(QWidget *panel)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, GlobalFormColor());
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

} // namespace

QString BspExportLogName(TpdScsReport *report)
{
    // A report without an end date still gets a name, with the date part left out: "bs_log.628"
    // for the airline code 628.
    const QDate end = dateOf(report->DatEnd());
    return ProgramFolder() + QStringLiteral("/bs") + (end.isValid() ? end.toString(QStringLiteral("yyMMdd")) : QString())
        + QStringLiteral("_log.") + report->KodAvia().trimmed();
}

QString BspImportLogName(const QString &importFile)
{
    // The search starts at the second character, so a leading "." does not count.
    // "C:/in/may.01.txt" is cut at its first dot and gives "C:/in/may_log.txt"; "C:/in/may" has
    // none and gives "C:/in/may_log.txt" as well.
    const int point = importFile.indexOf(QLatin1Char('.'), 1);
    return (point < 0 ? importFile : importFile.left(point)) + QStringLiteral("_log.txt");
}

// --- export --------------------------------------------------------------------------------------------

TFormBspExport::TFormBspExport(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormBspExport"));
    setWindowTitle(QStringLiteral("Сохранение в формате BSP"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    // FormShow finds this panel and pnBottom by object name to colour them, so a renamed panel
    // would silently keep the default background.
    top->setObjectName(QStringLiteral("pnTop"));
    auto *grid = new QGridLayout(top);
    edtLogFile = fileEdit("edtLogFile", top);
    grid->addWidget(new QLabel(QStringLiteral("Сохранить в лог файл"), top), 0, 0);
    grid->addWidget(edtLogFile, 0, 1);
    gbPeriod = new QGroupBox(QStringLiteral("Период"), top);
    gbPeriod->setObjectName(QStringLiteral("gbPeriod"));
    gbPeriod->setToolTip(QStringLiteral("Сохранять билеты из отчета с датой продажи"));
    auto *period = new QGridLayout(gbPeriod);
    cbPeriod = new QCheckBox(QStringLiteral("Использовать фильтр по периоду"), gbPeriod);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    edpDatBegin = new TbrxDateEdit(gbPeriod);
    edpDatBegin->setObjectName(QStringLiteral("edpDatBegin"));
    edpDatEnd = new TbrxDateEdit(gbPeriod);
    edpDatEnd->setObjectName(QStringLiteral("edpDatEnd"));
    for (QDateEdit *d : {edpDatBegin, edpDatEnd}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    period->addWidget(cbPeriod, 0, 0, 1, 4);
    period->addWidget(new QLabel(QStringLiteral("С"), gbPeriod), 1, 0);
    period->addWidget(edpDatBegin, 1, 1);
    period->addWidget(new QLabel(QStringLiteral("по"), gbPeriod), 1, 2);
    period->addWidget(edpDatEnd, 1, 3);
    grid->addWidget(gbPeriod, 1, 0, 1, 2);
    layout->addWidget(top);
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmLog, 1);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    auto *buttons = new QHBoxLayout(bottom);
    bCreateBSP = new QPushButton(QStringLiteral("Сформировать"), bottom);
    bCreateBSP->setObjectName(QStringLiteral("bCreateBSP"));
    btnOK = new QPushButton(QStringLiteral("OK"), bottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(bCreateBSP);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(bottom);
    resize(560, 420);

    // A cancelled file dialog leaves the name in the field as it was.
    connect(edtLogFile, &GridButtonEdit::buttonClicked, this, [this](int) {
        QString file;
        if (OpenFileDialog(QString(), QString(), file))
            edtLogFile->setText(file);
    });
    connect(bCreateBSP, &QPushButton::clicked, this, [this] { RunGuarded([this] { CreateBsp(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormBspExport::FormShow()
{
    TFormBase::FormShow();
    for (const char *name : {"pnTop", "pnBottom"})
        if (auto *panel = findChild<QWidget *>(QLatin1String(name)))
            paintPanel(panel);
    // The opener sets Report after construction, so what depends on it is filled here and not in
    // the constructor.
    if (!Report)
        return;
    edpDatBegin->setDate(dateOf(Report->DatBegin()));
    edpDatEnd->setDate(dateOf(Report->DatEnd()));
    // The inspector's list is taken whole and CreateBsp does not look at the period in that mode,
    // so the filter is hidden.
    gbPeriod->setVisible(!InspectorList);
    // Only a blank field gets the proposed name; a name already entered survives another showing
    // of the form.
    if (edtLogFile->text().trimmed().isEmpty())
        edtLogFile->setText(BspExportLogName(Report));
}

// Picks one source of sales, runs the writer over it, then shows the log and drops the list,
// whether the writer succeeded or threw. The report itself stays with the opener.
void TFormBspExport::CreateBsp()
{
    mmLog->clear();
    if (!Report)
        return;
    // The user may have cleared the field since the form was shown, so the default is proposed
    // again before the writer gets the name.
    if (edtLogFile->text().trimmed().isEmpty())
        edtLogFile->setText(BspExportLogName(Report));
    // the writer sorts the list and frees the additions it drops: the lists it gets are read
    // for it and dropped afterwards
    TpdSaleList *sales = nullptr;
    // Owns the list only in the period case; the other lists are released through the report that
    // handed them out. It stays empty otherwise, and the release step below uses that to tell the
    // cases apart.
    std::unique_ptr<TpdSaleList> periodSales;
    // Null for a report of another class; InspectorList then falls back to the report's ordinary
    // lines.
    auto *inspector = qobject_cast<TpdScsReportProv *>(Report);
    if (InspectorList && inspector) {
        sales = inspector->GetCheckedSales();
    } else if (InspectorList) {
        sales = Report->GetLines();
    } else if (cbPeriod->isChecked()) {
        // The period comes from the two date fields, which start as the report's own dates but can
        // be changed by the user. These sales come from the session by date, not from the report's
        // lines.
        periodSales.reset(TpdSaleList::CreateNotWrittenOff(Report->GetSession(),
                                                           TDateTime::fromDate(edpDatBegin->date()),
                                                           TDateTime::fromDate(edpDatEnd->date())));
        sales = periodSales.get();
    } else {
        sales = Report->GetLines();
    }
    QStringList lines;
    // Must mirror the choice of the list above: checked sales go back to the inspector's report,
    // ordinary lines to the report, and a period list is left to its unique_ptr. A new source of
    // sales needs its branch here too.
    const auto release = [&] {
        showLog(mmLog, lines);
        if (inspector && InspectorList)
            inspector->FreeCheckedSales();
        else if (!periodSales)
            Report->FreeLines();
    };
    // The lines gathered before a failure are shown as well, and the exception then goes on to the
    // caller.
    try {
        ExportReportToBsp(Report, sales, edtLogFile->text().trimmed(), &lines, InspectorOrder, IsAsia);
    } catch (...) {
        release();
        throw;
    }
    release();
}

// --- import --------------------------------------------------------------------------------------------

TFormBspImport::TFormBspImport(QWidget *owner, const QString &keySuffix)
    : TdlgBaseDetailsDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormBspImport"));
    setWindowTitle(QStringLiteral("Импорт отчета в BSP-формате"));
    TPDListDataset *head = DatasetHead();
    // Binds one edit to a field of the head dataset. The parameter is generic so that the concrete
    // edit type comes back and can be stored in its member. The edits are made without a parent;
    // adding them to a layout of the client area gives them one.
    const auto bound = [head](auto *edit, const char *name, const char *field) {
        edit->setObjectName(QLatin1String(name));
        edit->SetDataSource(head);
        edit->SetDataField(QLatin1String(field));
        return edit;
    };
    edOrgName = bound(new TbrxDBButtonEdit, "edOrgName", "OrgName");
    edOrgName->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseOrg(); }); };
    edKodAvia = bound(new TbrxDBEdit, "edKodAvia", "KodAvia");
    edPdr = bound(new TbrxDBButtonEdit, "edPdr", "Pdr.Name");
    edPdr->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChoosePdr(); }); };
    // The dotted names reach through the report to a linked object, so these fields show a name
    // while the choosers below set the ID behind it.
    edContract = bound(new TbrxDBButtonEdit, "edContract", "Contract.ContractEnclosureName");
    edContract->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseContract(); }); };
    edDatReport = bound(new TbrxDBDateEdit, "edDatReport", "DatReport");
    edDatBegin = bound(new TbrxDBDateEdit, "edDatBegin", "DatBegin");
    edDatEnd = bound(new TbrxDBDateEdit, "edDatEnd", "DatEnd");

    QWidget *client = ClientArea();
    auto *layout = new QGridLayout(client);
    int row = 0;
    // Puts a caption and its edit on the next grid row and moves the shared row counter on; the
    // order of the calls is therefore the order on the screen.
    const auto line = [&](const QString &caption, QWidget *edit) {
        auto *label = new QLabel(caption, client);
        label->setBuddy(edit);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row++, 1, 1, 3);
    };
    line(QStringLiteral("Организация"), edOrgName);
    line(QStringLiteral("Код А\\к"), edKodAvia);
    line(QStringLiteral("Подразделение"), edPdr);
    line(QStringLiteral("Договор"), edContract);
    line(QStringLiteral("Дата предоставления отчета"), edDatReport);
    auto *period = new QGroupBox(QStringLiteral("Период"), client);
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(new QLabel(QStringLiteral("С"), period));
    periodLayout->addWidget(edDatBegin);
    periodLayout->addWidget(new QLabel(QStringLiteral("по"), period));
    periodLayout->addWidget(edDatEnd);
    layout->addWidget(period, row++, 0, 1, 4);
    dxImport = fileEdit("dxImport", client);
    edtLogFile = fileEdit("edtLogFile", client);
    line(QStringLiteral("Импорт из"), dxImport);
    line(QStringLiteral("Сохранить в лог файл"), edtLogFile);
    cbStill = new QCheckBox(QStringLiteral("Тихий режим"), client);
    cbStill->setObjectName(QStringLiteral("cbStill"));
    btLoad = new QPushButton(QStringLiteral("Загрузить"), client);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    // The check box and the load button share a row, so the counter moves on only after the
    // second.
    layout->addWidget(cbStill, row, 0);
    layout->addWidget(btLoad, row++, 3);
    mmLog = new QPlainTextEdit(client);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    layout->addWidget(mmLog, row, 0, 1, 4);
    layout->setRowStretch(row, 1);
    resize(560, 520);

    connect(dxImport, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseImportFile(); }); });
    connect(edtLogFile, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseLogFile(); }); });
    // A change of the import file's name is what turns the load button on again after a run.
    // Setting the stored name just below fires this too, and FormShow then settles the state from
    // the text.
    connect(dxImport->lineEdit(), &QLineEdit::textChanged, this, [this] { btLoad->setEnabled(true); });
    connect(btLoad, &QPushButton::clicked, this, [this] { RunGuarded([this] { Load(); }); });
    // the file names of the last run
    dxImport->setText(StoredValue(StoredImportFile).toString());
    edtLogFile->setText(StoredValue(StoredLogFile).toString());
}

TFormBspImport::~TFormBspImport() = default;

// The report being edited is the dialog's working copy. The result is null when there is none or
// it is of another class, so callers test it before use.
TpdScsReport *TFormBspImport::Report() const
{
    return qobject_cast<TpdScsReport *>(WorkingCopy());
}

void TFormBspImport::FormShow()
{
    TdlgBaseDetailsDB::FormShow();
    // Nothing can be loaded until a file is named; a name remembered from the last run is enough.
    btLoad->setEnabled(!dxImport->text().isEmpty());
}

void TFormBspImport::ChooseImportFile()
{
    mmLog->clear();
    QString file;
    if (!OpenFileDialog(QStringLiteral("BSP (*.*)"), QString(), file))
        return;
    dxImport->setText(file);
    // Each newly chosen import file replaces the log name, even one typed by hand, so that the log
    // follows its file.
    edtLogFile->setText(BspImportLogName(file));
}

void TFormBspImport::ChooseLogFile()
{
    QString file;
    if (OpenFileDialog(QString(), QString(), file))
        edtLogFile->setText(file);
}

// A positive limit from the session wins over the default: 10 gives 10485760 bytes, 0 gives 64 MB,
// or 67108864 bytes. The arithmetic is done in qint64 because 2048 MB would already overflow a
// 32-bit int.
qint64 TFormBspImport::maxFileSize() const
{
    const int mb = GetScsBspImportMaxMb(GetSession());
    return (mb > 0 ? qint64(mb) : DefaultMaxFileMb) * 1024 * 1024;
}

// Checks the files first, then flushes the editors, remembers the report's state and imports
// inside a savepoint. A success leaves the data in the dialog's open transaction, still
// uncommitted.
void TFormBspImport::Load()
{
    const QString importFile = dxImport->text().trimmed();
    if (importFile.isEmpty())
        return;
    // The button goes off before the checks, and a change of the import file's text turns it on
    // again.
    btLoad->setEnabled(false);
    const QString logFile = edtLogFile->text().trimmed();
    if (logFile.isEmpty())
        throw EFWError(QStringLiteral("Не выбран файл для лога."));
    // Writing the log over the file being read would destroy the import's source. The plain
    // comparison catches equal names at once, the full paths catch a relative and an absolute name
    // of the same file.
    if (logFile == importFile || fullPath(logFile) == fullPath(importFile))
        throw EFWError(QStringLiteral("Файлы не могут совпадать."));
    if (QFileInfo(logFile).isDir())
        throw EFWError(QStringLiteral("Файл для лога ") + logFile + QStringLiteral(" является папкой."));
    const QFileInfo info(importFile);
    if (!info.isFile())
        throw EFWError(QStringLiteral("Файл ") + importFile + QStringLiteral(" не найден!"));
    const qint64 cap = maxFileSize();
    // The size is tested before anything is read; a file of exactly the limit is still accepted.
    if (info.size() > cap)
        throw EFWError(QStringLiteral("Файл ") + importFile + QStringLiteral(" больше допустимых ")
                       + QString::number(cap / (1024 * 1024)) + QStringLiteral(" МБ."));
    // The names are remembered only once they have passed all the checks.
    SetStoredValue(StoredImportFile, importFile);
    SetStoredValue(StoredLogFile, logFile);

    TpdScsReport *report = Report();
    if (!report)
        return;
    // Values still in the editors or in an open dataset row must reach the report first; otherwise
    // the copy taken below would lack them and a failed import would lose what the user typed.
    commitPendingEdits();
    if (DatasetHead()->State() == TPDListDataset::dsEdit || DatasetHead()->State() == TPDListDataset::dsInsert)
        DatasetHead()->Post();
    // the head as it stands, to be put back when the import fails
    TDMSession *session = GetSession();
    // Created from the report's own metaobject, so the copy has the same runtime class as the
    // report and not just the base class.
    std::unique_ptr<TpdScsReport> before(static_cast<TpdScsReport *>(TPDObject::Create(report->metaObject(), session)));
    before->Assign(report);
    // The ID and the modified flag are kept apart from the copy, so that they can be restored
    // explicitly after a failure.
    const TObjectID idBefore = report->GetID();
    const bool modifiedBefore = report->GetModified();
    QStringList lines;
    // Limits a failure to the import itself: earlier work in the same transaction outlives the
    // rollback.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT ") + ImportSavepoint);
    // Undoes the database first, then the object, then the screen. The modified flag is set after
    // the assignment and the ID, so that these cannot leave it changed, and the dataset is
    // reopened before the edits refresh from it.
    const auto rollBack = [&](const QString &error) {
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + ImportSavepoint);
        report->Assign(before.get());
        if (report->GetID() != idBefore)
            report->GetDMObject()->SetObjectID(report, idBefore);
        // Lines read during the import no longer match the database after the rollback.
        report->FreeLines();
        report->SetModified(modifiedBefore);
        DatasetHead()->ReopenForEdit();
        for (TbrxDBSupport *edit : findChildren<TbrxDBSupport *>())
            edit->Binding()->Refresh();
        if (!error.isEmpty())
            lines << error;
        showLog(mmLog, lines);
    };
    try {
        ImportReportFromBsp(session, importFile, false, cbStill->isChecked(), report, &lines, logFile);
    } catch (const std::exception &e) {
        // The message joins the log in the memo, and the exception is still passed on after the
        // restore.
        rollBack(ExceptionMessage(e));
        throw;
    } catch (...) {
        // An exception of another type carries no message to log, but needs the same restore.
        rollBack(QString());
        throw;
    }
    // Releasing the savepoint keeps the imported rows in the transaction; ApplyChanges commits
    // them later.
    ExecInTransaction(session, QStringLiteral("RELEASE SAVEPOINT ") + ImportSavepoint);
    report->FreeLines();
    showLog(mmLog, lines);
    // The import changed the report behind the dataset's back, so the dataset is reopened to show
    // the new values.
    DatasetHead()->ReopenForEdit();
}

void TFormBspImport::ChooseOrg()
{
    // In view mode the button does nothing, as in the other two choosers.
    if (GetEditMode() != TParamsEdit::mdView)
        SelectNsiIntoField(DatasetHead(), OrgBook, QStringLiteral("OrgID"), false, QString(), QString(), -100,
                           QStringLiteral("OrgName"));
}

void TFormBspImport::ChoosePdr()
{
    if (GetEditMode() != TParamsEdit::mdView)
        SelectNsiIntoField(DatasetHead(), PdrBook, QStringLiteral("PdrID"), false, QString(), QString(), -100,
                           QStringLiteral("Pdr.Name"));
}

// Sets the contract on the report directly and not through the dataset, so pending edits are
// posted before the change and the dataset is reopened after it.
void TFormBspImport::ChooseContract()
{
    TpdScsReport *report = Report();
    if (!report || GetEditMode() == TParamsEdit::mdView)
        return;
    // the contracts of the report's organisation only
    QVariant value = zelmar::operations::IdValue(report->ContractID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ContractBook, QString(),
                       QStringLiteral(" org_id = ") + IDToStr(report->OrgID()) + QLatin1Char(' ')))
        return;
    commitPendingEdits();
    TPDListDataset *head = DatasetHead();
    if (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert)
        head->Post();
    // The selection may come back as a list or as a single value; of a list the first entry is
    // taken.
    const QVariant first = value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty() ? value.toList().first() : value;
    report->SetContractID(StrToID(first.toString()));
    head->ReopenForEdit();
}

bool TFormBspImport::Validate()
{
    TpdScsReport *report = Report();
    if (!report)
        return false;
    const QVariantList extra = GetExtraValue().toList();
    // A true second element of the extra value makes the contract and the report date optional.
    // With fewer than two elements both stay required, along with the airline code, the period and
    // the organisation.
    const bool optional = extra.size() > 1 && extra[1].toBool();
    bool filled = !report->KodAvia().trimmed().isEmpty() && !report->DatBegin().isNull() && !report->DatEnd().isNull()
        && !report->OrgID().isNull();
    if (!optional)
        filled = filled && !report->ContractID().isNull() && !report->DatReport().isNull();
    if (!filled)
        throw EFWError(QStringLiteral("Не все поля заполнены."));
    return true;
}

bool TFormBspImport::ApplyChanges()
{
    TpdScsReport *report = Report();
    DatasetHead()->Post();
    // Only a report that already has an ID can have sales tied to it, so a report without one
    // skips this step.
    if (report && report->HasID()) {
        TpdSaleList sales(GetSession());
        sales.SetOrgOfReport(report->OrgID(), report->GetID());
    }
    if (!TdlgBaseDetailsDB::ApplyChanges())
        return false;
    // The base class has accepted the changes by now, so the edited object is saved and the whole
    // transaction committed, the import included.
    if (TParamsEdit *params = EditParams(); params && params->PDObject) {
        params->PDObject->Save();
        GetSession()->Commit();
    }
    return true;
}

void TFormBspImport::done(int result)
{
    TdlgBaseDetailsDB::done(result);
    // The base class may refuse to close, for example when the input is not valid. The dialog is
    // then still visible, and neither the names are stored nor the transaction rolled back.
    if (isVisible())
        return;
    SetStoredValue(StoredImportFile, dxImport->text().trimmed());
    SetStoredValue(StoredLogFile, edtLogFile->text().trimmed());
    // a cancelled import stores nothing
    if (this->result() != mrOk)
        GetSession()->Rollback();
}

void RegisterScsBspForms()
{
    // A class already in the registry is skipped, so a repeated call does not register it twice.
    for (const auto &[cls, caption] : {std::pair {&TFormBspExport::staticMetaObject, "Сохранение в формате BSP"},
                                       std::pair {&TFormBspImport::staticMetaObject, "Импорт отчета в BSP-формате"}})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString::fromUtf8(caption));
}

void UnregisterScsBspForms()
{
    UnregisterFormClass(&TFormBspExport::staticMetaObject);
    UnregisterFormClass(&TFormBspImport::staticMetaObject);
}
