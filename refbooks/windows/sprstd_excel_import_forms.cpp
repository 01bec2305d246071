// The windows of the import definitions.
#include "sprstd_excel_import_forms.h"

#include "sprstd_grid_columns.h"
#include "sprstd_list_params.h"

#include <refbooks/sprstd_excel_import.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_session.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QFileDialog>
#include <QMenu>

namespace {

// the book of the registered domain classes and that of the class descriptions
constexpr int ClassesBook = 6101;
constexpr int PropertiesBook = 6113;

// The handler lives in a function-local static, so it is built on first use and does not depend on
// the order in which files initialise their globals. The reference lets SetImportFileHandler swap
// it in place.
TImportFileHandler &importFileHandler()
{
    static TImportFileHandler handler;
    return handler;
}

} // namespace

// Answers the handler installed before, so a caller can put it back later. Installing an empty
// function brings back the Qt file dialog, because the load action tests the handler before it
// calls it.
TImportFileHandler SetImportFileHandler(TImportFileHandler handler)
{
    return std::exchange(importFileHandler(), std::move(handler));
}

void InstallImportDialogs()
{
    SetImportQuestionHandler([](const QString &text, bool yesToAll) {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (yesToAll)
            buttons |= QMessageBox::YesToAll;
        // The active window is looked up at each question, since the handlers are installed
        // without any window at hand. With none active the pointer is null and Qt shows the box
        // without a parent.
        switch (QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Подтверждение"), text, buttons)) {
        case QMessageBox::Yes:
            return TImportAnswer::Yes;
        case QMessageBox::YesToAll:
            return TImportAnswer::YesToAll;
        // Everything except the two agreeing buttons counts as No, so a box closed without a
        // choice refuses.
        default:
            return TImportAnswer::No;
        }
    });
    // A cancelled save dialog gives an empty name, which goes back to the import as it is.
    SetImportErrorFileHandler([] { return QFileDialog::getSaveFileName(QApplication::activeWindow()); });
}

// --- the list ------------------------------------------------------------------------------------

struct TFormImportExcel::Private
{
    TOperationsDlg ops;
    // Stays false until the first insert, edit or view; up to then ops has no grid, dataset or
    // dialog class.
    bool opsReady = false;
};

TFormImportExcel::TFormImportExcel(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Загрузка из Excel"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 180, true);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 160, true);
    AddListColumn(grid, QStringLiteral("PdName"), QStringLiteral("ПД класс"), GridColumnKind::Text, 140, true);
    AddListColumn(grid, QStringLiteral("IgnoreFirst"), QStringLiteral("IgnoreFirst"), GridColumnKind::Number, 70, true);
    AddListColumn(grid, QStringLiteral("IgnoreLast"), QStringLiteral("IgnoreLast"), GridColumnKind::Number, 70, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"), GridColumnKind::DateTime, 110, true);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("IsDbf"), QStringLiteral("IsDbf"), GridColumnKind::Number, 50, true);
    // The insert, edit and view actions share this one setup, each holding a copy of the lambda
    // but reaching the same d->ops. It runs on first use and not in the constructor, so a tree
    // node or transaction setting given to the window after construction is still picked up. Later
    // changes of them are not, as opsReady then skips the block.
    auto operations = [this] {
        if (!d->opsReady) {
            d->opsReady = true;
            d->ops.SetGrid(this);
            d->ops.Dataset = Dataset();
            d->ops.DialogClass = &TFormExcelImportDlg::staticMetaObject;
            d->ops.TreeNode = TreeNode();
            d->ops.UseTransactions = UseTransactions();
            // a new definition starts reading at the first row
            d->ops.OnNewObject = [](TPDObject *object) {
                if (auto *def = qobject_cast<TpdExcelImport *>(object))
                    def->SetIgnoreFirst(1);
            };
        }
        return &d->ops;
    };
    // An insert needs only an open dataset, so it works on an empty list. Edit and view below also
    // need a row to stand on.
    SetActionHandler(QStringLiteral("aInsert"), [this, operations] {
        if (Dataset()->Active())
            operations()->Insert();
    });
    SetActionHandler(QStringLiteral("aEdit"), [this, operations] {
        if (Dataset()->Active() && !Dataset()->IsEmpty())
            operations()->Edit();
    });
    SetActionHandler(QStringLiteral("aForm"), [this, operations] {
        if (Dataset()->Active() && !Dataset()->IsEmpty())
            operations()->View();
    });
    aLoadFile = new QAction(QStringLiteral("Загрузить файл"), this);
    aLoadFile->setObjectName(QStringLiteral("aLoadFile"));
    pmMainMenu()->addSeparator();
    pmMainMenu()->addAction(aLoadFile);
    connect(aLoadFile, &QAction::triggered, this, [this] {
        // The row is read at the moment of the click. With no current row, or an object of another
        // class, the action ends before a file is asked for.
        auto *def = qobject_cast<TpdExcelImport *>(Dataset()->GetCurrentObject());
        if (!def)
            return;
        // Exactly 1 means a DBF source, and any other value means a sheet. LoadFile branches on
        // the same test, so the files offered here match the reader that is run on them.
        const QString filter = def->IsDbf() == 1 ? QStringLiteral("*.dbf") : QStringLiteral("*.xls *.xlsx");
        const QString name = importFileHandler() ? importFileHandler()(this, filter)
                                                 : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        if (!name.isEmpty())
            LoadFile(name);
    });
}

// Defined here because unique_ptr can delete Private only where the struct is complete; the header
// merely declares it.
TFormImportExcel::~TFormImportExcel() = default;

void TFormImportExcel::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseEQGrid::CreateListByType();
        return;
    }
    // Values and field names are paired by position: a list parameter of "TpdCity" gives the
    // definitions whose PdName is "TpdCity".
    SetList(TPDList::CreateByFilter(GetSession(), {GetListParam().toString()}, {QStringLiteral("PdName")},
                                    &TpdExcelImport::staticMetaObject, &TpdExcelImportList::staticMetaObject));
}

bool TFormImportExcel::LoadFile(const QString &fileName)
{
    // Leaves before the savepoint is set, so there is nothing to undo when no definition is
    // current.
    auto *def = qobject_cast<TpdExcelImport *>(Dataset()->GetCurrentObject());
    if (!def)
        return false;
    TDMSession *session = GetSession();
    // a failed or stopped run undoes only what it wrote: other windows' pending rows stay
    ExecInTransaction(session, QStringLiteral("SAVEPOINT EXCEL_IMPORT_RUN"));
    // EAbort must be caught ahead of the general handler: a stopped run ends without a message,
    // while a failure is shown. Both go back to the savepoint, which therefore has to be set
    // before the import writes its first row.
    try {
        if (def->IsDbf() == 1)
            def->ImportFromDbf(fileName);
        else
            def->ImportFromExcel(fileName);
    } catch (const EAbort &) {
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT EXCEL_IMPORT_RUN"));
        return false;
    } catch (const std::exception &e) {
        // The rollback comes before the message, so the partly written rows are not held while the
        // box waits for the user.
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT EXCEL_IMPORT_RUN"));
        ShowMessage(ExceptionMessage(e));
        return false;
    }
    // A window that does not run its own transactions leaves the imported rows pending, and the
    // owner of the transaction decides about them.
    if (UseTransactions())
        session->Commit();
    return true;
}

// --- the dialog --------------------------------------------------------------------------------------

namespace {

// The editors of the head share one left edge and width, so only the top differs; the calls below
// step it by 26, from 8 to 86. The head panel becomes the parent and so deletes the editor.
template <typename Edit>
Edit *placeHeadEdit(TFormBaseDBGridDlg *form, const char *name, const QString &caption, const QString &field, int top)
{
    auto *edit = new Edit(form->PanelHead());
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(200, top, 260, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    return edit;
}

// A check box carries its caption itself and two of them share a row, hence the left position as a
// parameter.
TbrxDBCheckEdit *placeHeadCheck(TFormBaseDBGridDlg *form, const char *name, const QString &caption, const QString &field,
                                int left, int top)
{
    auto *check = new TbrxDBCheckEdit(form->PanelHead());
    check->setObjectName(QLatin1String(name));
    check->setText(caption);
    check->setGeometry(left, top, 220, 22);
    check->SetDataSource(form->DatasetHead());
    check->SetDataField(field);
    return check;
}

} // namespace

TFormExcelImportDlg::TFormExcelImportDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGridDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Загрузка Excel файла"));
    edName = placeHeadEdit<TbrxDBEditLabeled>(this, "edName", QStringLiteral("Название"), QStringLiteral("Name"), 8);
    edInfo = placeHeadEdit<TbrxDBEditLabeled>(this, "edInfo", QStringLiteral("Примечание"), QStringLiteral("Info"), 34);
    edPdName = placeHeadEdit<TbrxDBButtonEditLabeled>(this, "edPdName", QStringLiteral("ПД класс"), QStringLiteral("PdName"), 60);
    edPdName->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ChooseClass(); }); };
    edIgnoreFirst = placeHeadEdit<TbrxDBEditLabeled>(this, "edIgnoreFirst", QStringLiteral("Начинать загрузка со строки №"),
                                                     QStringLiteral("IgnoreFirst"), 86);
    cbIgnoreLast = placeHeadCheck(this, "cbIgnoreLast", QStringLiteral("Не учитывать посл. строку"),
                                  QStringLiteral("IgnoreLast"), 200, 112);
    cbIsDbf = placeHeadCheck(this, "cbIsDbf", QStringLiteral("Загрузка из ДБФ"), QStringLiteral("IsDbf"), 430, 112);
    // Qt emits clicked for the user's clicks but not when code sets the box, so LoadList has to
    // call ShowSourceColumns itself after the head is filled.
    connect(cbIsDbf, &QCheckBox::clicked, this, [this] { ShowSourceColumns(); });
    DataGrid *grid = DBGrid();
    // Both source columns are created here and ShowSourceColumns keeps one of them visible, so
    // switching the kind of source loses neither column's setup.
    AddListColumn(grid, QStringLiteral("NumColumn"), QStringLiteral("Номер колонки"), GridColumnKind::Number, 90);
    AddListColumn(grid, QStringLiteral("NameColumn"), QStringLiteral("Поле ДБФ"), GridColumnKind::Text, 110);
    AddListColumn(grid, QStringLiteral("PropName"), QStringLiteral("Свойство"), GridColumnKind::Button, 200);
    AddListColumn(grid, QStringLiteral("MainProp"), QStringLiteral("Ключ"), GridColumnKind::Check, 50);
    // The signal carries a column index, which is turned into a name before the test, so the check
    // holds if columns are added or moved. ListColumn names a column after its field.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        if (DBGrid()->column(column).name == QLatin1String("PropName"))
            RunGuarded([this] { ChooseProperty(); });
    });
    // a new line belongs to the definition
    connect(Dataset(), &TPDListDataset::newRecord, this, [this] {
        auto *line = qobject_cast<TpdExcelImportLine *>(Dataset()->GetCurrentObject());
        // The id exists by now, because LoadDetails stores a new definition before it opens the
        // lines.
        if (line && WorkingCopy())
            line->SetExcelImportId(WorkingCopy()->GetID());
    });
    ClientArea()->setMinimumSize(560, 380);
}

void TFormExcelImportDlg::LoadDetails()
{
    TFormBaseDBGridDlg::LoadDetails();
    // the lines refer to the definition: a new one is stored first (the opener's transaction
    // decides about it)
    if (TPDObject *def = WorkingCopy(); def && !def->HasID()) {
        def->SetModified(true);
        def->SaveKeepModified();
    }
    // Comes after the save, since each new line takes the id of the definition as its reference.
    LoadList();
}

// Closes the dataset, swaps the list and opens it again, so it can be called repeatedly. Without a
// definition the dataset gets no list and stays closed.
void TFormExcelImportDlg::LoadList()
{
    auto *def = qobject_cast<TpdExcelImport *>(WorkingCopy());
    TPDListDataset *lines = Dataset();
    lines->Close();
    lines->SetPDList(def ? def->Lines() : nullptr);
    // The grid is attached on the first pass only; later reloads find the same dataset in place.
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    if (lines->PDList())
        lines->Open();
    ShowSourceColumns();
}

void TFormExcelImportDlg::ShowSourceColumns()
{
    DataGrid *grid = DBGrid();
    // Reads the box and not the stored field, so the columns switch at once on a click. Ticked
    // hides NumColumn and shows NameColumn, unticked does the reverse.
    const bool dbf = cbIsDbf->isChecked();
    grid->setColumnVisible(grid->columnByField(QStringLiteral("NumColumn")), !dbf);
    grid->setColumnVisible(grid->columnByField(QStringLiteral("NameColumn")), dbf);
}

void TFormExcelImportDlg::ChooseClass()
{
    // The variable works both ways: it takes the present class name into the chooser and brings
    // the choice back. When the chooser answers false, nothing in the head is touched.
    QVariant chosen = DatasetHead()->FieldValue(QStringLiteral("PdName"));
    if (!SelectFromNsi(QStringLiteral("Name"), chosen, ClassesBook))
        return;
    // Edit is called from the browse state only, so a head already being edited or inserted keeps
    // its state.
    if (DatasetHead()->State() == TPDListDataset::dsBrowse)
        DatasetHead()->Edit();
    DatasetHead()->SetFieldValue(QStringLiteral("PdName"), ListParamElement(chosen, 0).toString());
}

void TFormExcelImportDlg::ChooseProperty()
{
    auto *line = qobject_cast<TpdExcelImportLine *>(Dataset()->GetCurrentObject());
    auto *def = qobject_cast<TpdExcelImport *>(WorkingCopy());
    if (!line || !def)
        return;
    QVariant chosen = line->PropName();
    // The property book gets two values in this order: the class of the definition and the class
    // name of this dialog, for example "TpdCity" and "TFormExcelImportDlg".
    const QVariantList filter{def->PdName(), QLatin1String(metaObject()->className())};
    if (!SelectFromNsi(QStringLiteral("Name"), chosen, PropertiesBook, QString(), QString(), nullptr, false, QString(), false,
                       false, filter))
        return;
    if (Dataset()->State() == TPDListDataset::dsBrowse)
        Dataset()->Edit();
    line->SetPropName(ListParamElement(chosen, 0).toString());
    // The name was written straight into the line object, past the dataset, so the dataset must be
    // told before the grid can show it.
    Dataset()->RowChanged(Dataset()->CurrentRow());
}
