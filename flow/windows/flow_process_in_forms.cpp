// The administrator's windows of business processes.
#include "flow_process_in_forms.h"

#include "flow_process_select.h"
#include "flow_task_forms.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_process_transfer.h>
#include <flow/scheduled/flow_pd_process_update.h>
#include <flow/scheduled/flow_pd_update.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A Delphi-style filter ("Text|*.a;*.b|Other|*.c") as a Qt one; a text without "|" stays.
QString qtFilter(const QString &filter)
{
    // The parts alternate between caption and patterns: "Text|*.a;*.b|Other|*.c" becomes "Text
    // (*.a *.b);;Other (*.c)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A text with no bar gives a single part and is returned as it is, such as the "sql (*.sql*)"
    // of ChooseFileName, which already has the Qt form.
    if (parts.size() < 2)
        return filter;
    QStringList out;
    // Moves by pairs; the test on i + 1 drops a last caption that has no patterns after it.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// The chosen element of a chooser's answer for several key fields.
QVariant answerPart(const QVariant &answer, int index)
{
    // An index past the end gives an invalid variant, whose toString() is empty, so a short answer
    // leads to empty texts and not to a read out of range.
    if (answer.metaType().id() == QMetaType::QVariantList || answer.metaType().id() == QMetaType::QStringList)
        return answer.toList().value(index);
    // A single value counts as element 0, so callers can use the same call whether the chooser
    // returned a list or one key.
    return index == 0 ? answer : QVariant();
}

// Whether the form registry holds the class as a dialog over a domain object.
TFormClass dialogFormClass(const QString &name)
{
    TFormClass cls = name.isEmpty() ? nullptr : LookupFormClass(name);
    // A registered form that does not derive from TFormBaseDB is treated like an unknown one, so
    // callers have only null to test for.
    return cls && cls->inherits(&TFormBaseDB::staticMetaObject) ? cls : nullptr;
}

// Finds the domain class and the caption of a dialog by its form name. On false the two output
// texts are left untouched; on true both are set, though either may be empty.
bool lookupProcessForm(const QString &formName, QString &pdClassName, QString &caption)
{
    TFormClass cls = dialogFormClass(formName);
    if (!cls)
        return false;
    TPDClass pd = TFormBase::GetFormPDClass(cls);
    pdClassName = pd ? QString::fromLatin1(pd->className()) : QString();
    caption.clear();
    // The equals sign belongs to the prefix, so a form name that is merely the beginning of
    // another does not match; the line "TFormX=Text" gives the caption "Text".
    const QString prefix = formName + QLatin1Char('=');
    for (const QString &line : FormClassDescriptions()) {
        if (line.startsWith(prefix)) {
            caption = line.mid(prefix.size());
            break;
        }
    }
    return true;
}

// Declares the dataset's default fields (one per published property) and the path fields,
// which the defaults do not hold; they take effect at the next open.
void declarePathFields(TPDListDataset *ds, const QList<TPDField> &paths,
                       const QHash<QString, QString> &labels = {})
{
    // Fields declared by an earlier call are dropped first, so the opening below produces the
    // plain defaults; otherwise a second call would collect the path fields again and add them
    // twice.
    ds->Close();
    ds->ClearFields();
    ds->Open();
    QList<TPDField> fields;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        fields << ds->Field(i);
        // A field without an entry in labels keeps the label it already has.
        fields.last().DisplayLabel = labels.value(fields.last().FieldName, fields.last().DisplayLabel);
    }
    // Closed again before the fields are declared, and left closed at the end: the caller must see
    // to the opening.
    ds->Close();
    for (const TPDField &field : std::as_const(fields) + paths)
        ds->AddField(field);
}

// Describes a field reached through a path. It is read-only unless asked otherwise, and Tag
// repeats the editable flag as 1 or 0.
TPDField pathField(const QString &path, TPDField::Type type = TPDField::ftString, bool editable = false)
{
    TPDField field;
    field.FieldName = path;
    field.DataType = type;
    field.ReadOnly = !editable;
    field.Tag = editable ? 1 : 0;
    return field;
}

// A column whose buttons open a chooser or a file dialog.
GridColumn buttonColumn(const QString &field, const QString &caption, int width, bool textReadOnly)
{
    GridColumn column;
    column.fieldName = field;
    column.caption = caption;
    column.editor.kind = GridColumnKind::Button;
    // Left to the caller: procedure names come from a chooser, while the template path of a report
    // row may also be typed.
    column.editor.textReadOnly = textReadOnly;
    column.width = width;
    return column;
}

// A plain function without parameters, the form qAddPostRoutine requires.
void unregisterProcessInForm()
{
    UnregisterFormClass(&TFormProcessIn::staticMetaObject);
}

} // namespace

// Gives access to one shared function object, created at the first call. The reference is
// writable, so another file dialog can be put in its place for all the windows here; an empty
// result means a cancel.
TProcessFileDialog &ProcessFileDialog()
{
    static TProcessFileDialog dialog = [](QWidget *parent, bool save, const QString &folder, const QString &filter,
                                          const QString &extension) {
        QFileDialog dlg(parent, QString(), folder, qtFilter(filter));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving may name a file that does not exist yet, while opening insists on an existing
        // one.
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Added to a name typed without a suffix: with "txt", the name "list" becomes "list.txt".
        // An empty extension adds nothing.
        dlg.setDefaultSuffix(extension);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };
    return dialog;
}

// Joins the reports folder with a subfolder for the file dialogs and creates both when asked.
// Without create the path is returned whether or not it exists.
QString ProcessDialogFolder(TDMSession *session, const QString &subFolder, bool create)
{
    QString root = GetReportsFolder(session);
    // With "C:/Reports" and "SQL" the result is "C:/Reports/SQL". An empty root gets no slash, as
    // that would turn the relative subfolder into a path from the root of the file system.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    const QString folder = root + subFolder;
    if (create) {
        // The root comes first, so the error names the folder that could not be made. mkpath also
        // succeeds for a folder that already exists; an empty root is skipped.
        for (const QString &path : {root, folder}) {
            if (!path.isEmpty() && !QDir().mkpath(path))
                throw EFWError(QStringLiteral("Невозможно создать директорию ") + path);
        }
    }
    return folder;
}

// --- the process list ----------------------------------------------------------------------------

TFormProcessIn::TFormProcessIn(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
    , DialogClass(&TFormFlowProcessInDlg::staticMetaObject)
{
    setWindowTitle(QStringLiteral("Бизнес процессы"));
    // the row number column comes with the list
    TbrxDBGrid *grid = DBGrid();
    // The code and the name are always shown; of the table below only SequenceName is visible from
    // the start, the other columns are added hidden.
    grid->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 70);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 250);
    const struct
    {
        const char *field;
        const char *caption;
        bool shown;
    } columns[] = {{"TreeNum", "Узел дерева", false}, {"ProcCreate", "Процедура создания", false},
        {"ProcImport", "Процедура импорта", false}, {"TaskShortName", "Задача", false}, {"Owner", "Владелец", false},
        {"Form", "Форма", false}, {"PDSClass", "PD класс", false}, {"SequenceName", "Нумератор", true},
        {"FlowTypeShortName", "Тип процесса", false}, {"ID", "Идентификатор", false}};
    for (const auto &c : columns)
        grid->setColumnVisible(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption)), c.shown);

    // Insert, edit, copy and view all go through runDialog, so they share the dialog class, the
    // transaction setting and the extra value.
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertProcess(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditProcess(); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { CopyProcess(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { ViewProcess(); });

    QMenu *menu = pmMainMenu();
    menu->addSeparator();
    const struct
    {
        const char *name;
        const char *caption;
        void (TFormProcessIn::*run)();
    } items[] = {{"N2", "Удалить все", &TFormProcessIn::DeleteAllExecute},
        {"pmExportToFile", "Экспортировать в файл", &TFormProcessIn::ExportToFileExecute},
        {"btLoadFromFile", "Импортировать из файла", &TFormProcessIn::ImportFromFileExecute}};
    for (const auto &item : items) {
        QAction *a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        // The member pointer is copied, because the items array ends with the constructor while
        // the lambda runs at a later click.
        auto run = item.run;
        connect(a, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
    }
}

bool TFormProcessIn::SelectProcess(TFormClass formClass, TObjectID &processId, const QVariant &listParam,
                                   int listType, TDMSession *session, TpdTree *node, const QString &condition)
{
    // The leading :: selects the free function; without it the name would resolve to this method,
    // which would call itself without end.
    return ::SelectProcess(formClass, processId, listParam, listType, session, node, condition);
}

// Turns the list type and its parameter into a query. A type with no case of its own uses the
// filter list.
void TFormProcessIn::CreateListByType()
{
    TDMSession *s = GetSession();
    const QVariant param = GetListParam();
    // Types 1, 14, 15 and 17 read their parameter by position from this list; types 13, 16, 18, 19
    // and 20 take a single value from param itself.
    const QVariantList values = param.toList();
    // Both helpers use value(), so an element missing from the parameter is read as an invalid
    // variant and not past the end.
    auto text = [&values](int i) { return values.value(i).toString(); };
    auto id = [&values](int i) { return VariantToObjectID(values.value(i)); };
    TPDList *list = nullptr;
    switch (ListType) {
    case 1:
        list = TpdProcessInList::CreateForSale(s, id(0), values.value(1).toInt(), id(2), id(3));
        break;
    case 13:
        list = TpdProcessInList::CreateByTreeNum(s, param.toInt());
        break;
    case 14:
        // The parameter is ordered [tree number, class, form], but the call takes the class first.
        // Of the numbered types only this one passes on the window's FilterStr().
        list = TpdProcessInList::CreateByTreeNumPDClassForm(s, text(1), values.value(0).toInt(), text(2), nullptr,
            FilterStr());
        break;
    case 15:
        list = TpdProcessInList::CreateByPDClassAndForm(s, text(0), text(1));
        break;
    case 16:
        // The parameter passes through VariantToObjectID and IDToStr, so it is the text of an id
        // that enters the SQL, not the parameter as it was given.
        list = TPDList::CreateWhere(s, QStringLiteral("tree_id = ") + IDToStr(VariantToObjectID(param)),
            &TpdProcessIn::staticMetaObject, &TpdProcessInList::staticMetaObject);
        break;
    case 17:
        list = TpdProcessInList::CreateByPDClassList(s, text(0), text(1));
        break;
    case 18:
        // Compares the PDSClass property with the name through the general filter, whereas type 19
        // leaves the selection to CreateByPDClass.
        list = TPDList::CreateByFilter(s, {param.toString()}, {QStringLiteral("PDSClass")},
            &TpdProcessIn::staticMetaObject, &TpdProcessInList::staticMetaObject);
        break;
    case 19:
        list = TpdProcessInList::CreateByPDClass(s, param.toString());
        break;
    case 20: {
        // Only the numbers of the text go into the condition.
        QStringList ids;
        // Empty parts are skipped and blanks trimmed, so "12, 15," gives "id in (12,15)".
        for (const QString &part : param.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const TObjectID value = StrToID(part.trimmed());
            if (!value.isNull())
                ids << IDToStr(value);
        }
        // "id in ()" is not valid SQL, so when no id is left a condition that is never true gives
        // an empty list.
        list = TPDList::CreateWhere(s,
            ids.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
            &TpdProcessIn::staticMetaObject, &TpdProcessInList::staticMetaObject);
        break;
    }
    // Returns before SetList, because list is still null on this path.
    default:
        CreateListByFilter();
        return;
    }
    SetList(list);
}

// Starts TOperationsDlg on the current dataset for one operation. Everything is set before the
// switch, as the operation works from these settings.
void TFormProcessIn::runDialog(int operation)
{
    TOperationsDlg ops;
    ops.Dataset = Dataset();
    // The member, not a fixed class, decides which dialog opens; the constructor sets it to
    // TFormFlowProcessInDlg.
    ops.DialogClass = DialogClass;
    ops.SetGrid(this);
    ops.UseTransactions = UseTransactions();
    ops.TreeNode = TreeNode();
    // For a new process the dialog reads element 0 of a list given here as the id of its tree
    // node. A list opened by tree node (type 16) passes its own parameter; otherwise element 0 is
    // 0, which stands for no node.
    ops.ExtraValue = ListType == 16 ? GetListParam() : QVariant(QVariantList {0, QString()});
    switch (operation) {
    case TParamsEdit::mdInsert:
        ops.Insert();
        break;
    case TParamsEdit::mdEdit:
        ops.Edit();
        break;
    case TParamsEdit::mdCopy:
        ops.Copy();
        break;
    default:
        ops.View();
        break;
    }
}

void TFormProcessIn::InsertProcess()
{
    runDialog(TParamsEdit::mdInsert);
}

void TFormProcessIn::EditProcess()
{
    runDialog(TParamsEdit::mdEdit);
}

void TFormProcessIn::CopyProcess()
{
    runDialog(TParamsEdit::mdCopy);
}

void TFormProcessIn::ViewProcess()
{
    runDialog(TParamsEdit::mdView);
}

void TFormProcessIn::DeleteAllExecute()
{
    TPDList *list = List();
    if (!list)
        return;
    if (AskYesNo(QStringLiteral("Удалить все бизнес-процессы?"), TQuestionKind::Confirmation)) {
        // Runs from the end, so deleting element i does not shift those still to come: with three
        // rows the order is 2, 1, 0.
        for (int i = list->Count() - 1; i >= 0; --i) {
            try {
                list->DeleteAt(i);
            } catch (const EFWError &) {
                // a process that cannot be taken stays; the next one is tried
            }
        }
    }
    list->SaveAll();
    if (UseTransactions())
        GetSession()->Commit();
    RefreshList();
}

void TFormProcessIn::ExportToFileExecute()
{
    TPDList *list = List();
    if (!list)
        return;
    // The filter reaches the dialog as "*.txt (*.txt)", and a name typed without a suffix gets
    // ".txt".
    const QString file = ProcessFileDialog()(this, true, QString(), QStringLiteral("*.txt|*.txt"), QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    // Takes the window's whole list, as its type and filter produced it, and not just the current
    // row.
    SaveProcessesToFile(list, file);
    RefreshList();
}

void TFormProcessIn::ImportFromFileExecute()
{
    const QString file = ProcessFileDialog()(this, false, QString(), QStringLiteral("*.txt|*.txt"), QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    TPDClass cls = GetPDClass();
    // A window that declares a domain class of its own loads the processes as that class;
    // TpdProcessIn is used when none is declared.
    LoadProcessesFromFile(GetSession(), file, cls ? cls : &TpdProcessIn::staticMetaObject);
    // Committed only when this window works with transactions, and before the refresh that shows
    // the imported rows.
    if (UseTransactions())
        GetSession()->Commit();
    RefreshList();
}

// --- frames ---------------------------------------------------------------------------------------

TFrameFlowProc::TFrameFlowProc(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    // These three columns are common to the procedure pages. The derived frames find them by field
    // name to remove, move or rename them, so a field name changed here must be changed there too.
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(buttonColumn(QStringLiteral("ProcExport"), QStringLiteral("Процедура"), 180, true));
    const int note = grid->addColumn(QStringLiteral("Name"), QStringLiteral("Примечание"), GridColumnKind::Text, 200);
    grid->setColumnColor(note, GridInfoColor());
    grid->addColumn(QStringLiteral("Disable"), QStringLiteral("Выкл."), GridColumnKind::Check, 50);
    // The order matters: newRowStored works on the current row, which InsertExecute has to create
    // first, and gives it the id of its process.
    SetActionHandler(QStringLiteral("aInsert"), [this] {
        InsertExecute(false);
        newRowStored();
    });
    SetActionHandler(QStringLiteral("aCopy"), {});
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int button) {
        const QString field = DBGrid()->column(column).fieldName;
        RunGuarded([this, field, button] {
            // The second button of the procedure column gets a name of its own, so columnButton
            // can decide by one text. TFrameFlowReport gives the column two buttons and handles
            // this name; the base columnButton ignores it.
            if (field == QLatin1String("ProcExport") && button == 1)
                columnButton(QStringLiteral("ProcExport#2"));
            else
                columnButton(field);
        });
    });
    // OnRowsChanged is tested at each signal and not when connecting, because the dialog assigns
    // it only after the frame has been constructed.
    connect(FDataset(), &TPDListDataset::afterPost, this, [this] {
        if (OnRowsChanged)
            OnRowsChanged();
    });
    connect(FDataset(), &TPDListDataset::afterDelete, this, [this] {
        if (OnRowsChanged)
            OnRowsChanged();
    });
}

void TFrameFlowProc::SetProcCaption(const QString &caption)
{
    DBGrid()->setColumnCaption(DBGrid()->columnByField(QStringLiteral("ProcExport")), caption);
}

// Binds the frame to one process, one of its lists and the procedure kind of the page. The process
// is kept as a plain pointer; with a null process the choosers and newRowStored do nothing.
void TFrameFlowProc::SetProcess(TpdProcessIn *process, TPDList *list, int kind)
{
    m_process = process;
    m_kind = kind;
    TPDListDataset *ds = FDataset();
    // The dataset is closed before its list is exchanged, and it stays closed when the new list is
    // null.
    ds->Close();
    ds->SetPDList(list);
    if (list)
        openWithPathFields();
}

// PathFields and FieldLabels must be filled by the derived constructor before SetProcess leads
// here, since they are read at this moment.
void TFrameFlowProc::openWithPathFields()
{
    TPDListDataset *ds = FDataset();
    QList<TPDField> paths;
    // the check kind is chosen by its name; the others are shown only
    for (const QString &path : std::as_const(PathFields))
        paths << pathField(path, TPDField::ftString, path == QLatin1String("TypeCheck.Name"));
    // Leaves the dataset closed, hence the opening that follows.
    declarePathFields(ds, paths, FieldLabels);
    ds->Open();
}

// Null when there is no current object or it is of another class; the choosers test for this
// before they open a window.
TpdProcessOut *TFrameFlowProc::CurrentRow() const
{
    return qobject_cast<TpdProcessOut *>(FDataset()->GetCurrentObject());
}

void TFrameFlowProc::newRowStored()
{
    TPDListDataset *ds = FDataset();
    auto *row = CurrentRow();
    if (!row || !m_process)
        return;
    // Ties the new row to the process. ChooseCheckProc later uses this id from the row to ask for
    // its list.
    row->SetProcessInID(m_process->GetID());
    ds->Post();
}

// Common end of the choosers that write to the row object directly: marks it changed, posts it,
// reopens the dataset and returns to the same row.
void TFrameFlowProc::postRow(TpdProcessOut *row)
{
    TPDListDataset *ds = FDataset();
    row->SetModified(true);
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->Post();
    // The id is taken before the reopening, after which the current row may be another one; Locate
    // then finds the row again by its key.
    const TObjectID id = row->GetID();
    ReopenDataSet(ds);
    ds->Locate(QStringLiteral("ID"), QVariant::fromValue(id));
}

// Lets the user pick a procedure of this page's kind for the process's class and takes its name
// and note into the row.
void TFrameFlowProc::ChooseProcedure()
{
    TpdProcessOut *row = CurrentRow();
    if (!row || !m_process)
        return;
    QVariant value = row->ProcExport();
    // Two key fields are asked for, so element 0 of the answer is the procedure name and element 1
    // its note. The list parameter is the pair of kind and class.
    if (!SelectFromNsi(QStringLiteral("Name;Info"), value, 6102, QString(), QString(), nullptr, false, QString(), false,
                       false, QVariantList {m_kind, m_process->PDSClass()}))
        return;
    row->SetProcExport(answerPart(value, 0).toString());
    // The note is replaced at each choice, including one the user had typed in.
    row->SetName(answerPart(value, 1).toString());
    // Gives the row the kind of the page it stands on, so a procedure chosen on the closing page
    // is stored as a closing one.
    row->TypeObject()->SetValueIndex(m_kind);
    postRow(row);
}

void TFrameFlowProc::FillCheckKinds()
{
    TbrxDBGrid *grid = DBGrid();
    // Only the check and update pages have this column; for another frame the call has no effect.
    const int column = grid->columnByField(QStringLiteral("TypeCheck.Name"));
    if (column < 0)
        return;
    GridColumn def = grid->column(column);
    // A temporary object serves only to supply the names of the check kinds; it is not put into a
    // list or saved.
    TpdProcessOut probe;
    def.editor.items = probe.TypeCheck()->Names();
    grid->setColumn(column, def);
}

// Asks for an existing file, starting in a subfolder of the reports folder, and puts its path into
// the given field.
void TFrameFlowProc::chooseFile(const QString &field, const QString &subFolder, bool create, const QString &filter,
                                const QString &extension)
{
    TPDListDataset *ds = FDataset();
    if (!ds->GetCurrentObject() || !m_process)
        return;
    const QString folder = ProcessDialogFolder(m_process->GetSession(), subFolder, create);
    const QString file = ProcessFileDialog()(this, false, folder, filter, extension);
    if (file.isEmpty())
        return;
    // The value is written through the dataset and not posted here, unlike the choosers that end
    // in postRow: the row stays in its edit state until it is posted.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(field, file);
}

void TFrameFlowProc::ChooseFileName()
{
    // The folder is not created when missing, and the empty extension means that no suffix is
    // added.
    chooseFile(QStringLiteral("FileName"), QStringLiteral("SQL"), false, QStringLiteral("sql (*.sql*)"), QString());
}

// The derived export frame passes on the fields it does not handle itself; a field unknown here
// too is ignored.
void TFrameFlowProc::columnButton(const QString &field)
{
    if (field == QLatin1String("ProcExport"))
        ChooseProcedure();
    else if (field == QLatin1String("FileName"))
        ChooseFileName();
}

// The grid columns of a procedure frame beyond the three of every page.
static void addColumns(TbrxDBGrid *grid, const QList<std::pair<const char *, const char *>> &columns,
                       GridColumnKind kind)
{
    // Columns are appended in the given order and share one editor kind, which is why the callers
    // split their columns into several calls to keep the order on the screen.
    for (const auto &c : columns) {
        GridColumn def;
        def.fieldName = QLatin1String(c.first);
        def.caption = QString::fromUtf8(c.second);
        def.editor.kind = kind;
        def.width = kind == GridColumnKind::Check ? 60 : 140;
        grid->addColumn(def);
    }
}

TFrameFlowProcOut::TFrameFlowProcOut(QWidget *owner, const QString &name)
    : TFrameFlowProc(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    // Removed here and added again further down, because addColumns can only append and the column
    // belongs after OrgKod.
    grid->removeColumn(grid->columnByField(QStringLiteral("Disable")));
    GridColumn name0 = grid->column(grid->columnByField(QStringLiteral("Name")));
    // A default QColor is invalid, which takes away the colour the base constructor gave to the
    // note column.
    name0.color = QColor();
    name0.caption.clear();
    grid->setColumn(grid->columnByField(QStringLiteral("Name")), name0);
    addColumns(grid, {{"InExt", "Влючить"}}, GridColumnKind::Check);
    addColumns(grid, {{"KodNextProcess", "Код сл. б/о"}, {"Address", "Адрес"}}, GridColumnKind::Button);
    addColumns(grid, {{"FileName", "Имя файла"}, {"OrgKod", "Код"}}, GridColumnKind::Text);
    addColumns(grid, {{"Disable", "Выкл."}}, GridColumnKind::Check);
    addColumns(grid, {{"Info", "Выражение"}}, GridColumnKind::Text);
    addColumns(grid, {{"CheckProc.Name", "Проц-ра проверки"}, {"FilePath", "SQL"}}, GridColumnKind::Button);
    addColumns(grid, {{"NotStartAntiExport", "Выкл. откат"}, {"CloseDoc", "Закрыть"}}, GridColumnKind::Check);
    // The fields stand in the order in which the columns were added, and each column of the frame
    // belongs to one band. A new column should get its place here as well.
    const struct
    {
        const char *band;
        QStringList fields;
    } bands[] = {{"Описание", {QStringLiteral("ProcExport"), QStringLiteral("Name")}},
        {"Внутренняя", {QStringLiteral("InExt"), QStringLiteral("KodNextProcess")}},
        {"Направление", {QStringLiteral("Address"), QStringLiteral("FileName")}},
        {"Адресат", {QStringLiteral("OrgKod"), QStringLiteral("Disable")}},
        {"Условие", {QStringLiteral("Info"), QStringLiteral("CheckProc.Name"), QStringLiteral("FilePath")}},
        {"Ключи", {QStringLiteral("NotStartAntiExport"), QStringLiteral("CloseDoc")}}};
    for (const auto &b : bands) {
        const int band = grid->addBand(QString::fromUtf8(b.band));
        for (const QString &field : b.fields)
            grid->setColumnBand(grid->columnByField(field), band);
    }
    grid->setBandsVisible(true);
    // Only this column reads through another object; the other columns use the row's own
    // properties, which the default fields hold.
    PathFields = {QStringLiteral("CheckProc.Name")};
    // These are dataset labels, separate from the grid captions, and they may differ from them;
    // declarePathFields applies them by field name.
    const struct
    {
        const char *field;
        const char *label;
    } labels[] = {{"KodNextProcess", "Код след. б/о"}, {"InExt", "Внутренний"}, {"Address", "Адрес"},
        {"NotStartAntiExport", "Не удалять при возобновлении"}, {"FileName", "Имя файла"}, {"Info", "Условие"},
        {"CloseDoc", "Закрыть"}, {"FilePath", "SQL"}, {"OrgKod", "Код организации"}};
    for (const auto &l : labels)
        FieldLabels.insert(QLatin1String(l.field), QString::fromUtf8(l.label));
}

void TFrameFlowProcOut::ChooseNextProcess()
{
    TpdProcessOut *row = CurrentRow();
    if (!row)
        return;
    // The next process is stored by its code and not by its id, so the chooser is asked for the
    // Kod key.
    QVariant value = row->KodNextProcess();
    if (!SelectFromNsi(QStringLiteral("Kod"), value, 6032))
        return;
    row->SetKodNextProcess(answerPart(value, 0).toString());
    postRow(row);
}

void TFrameFlowProcOut::ChooseAddress()
{
    // ChooseFlowBookIntoField writes the chosen id into the dataset field itself; what remains is
    // to post and reopen, and only if a choice was made and a row is current.
    if (ChooseFlowBookIntoField(FDataset(), 1005, QStringLiteral("PDAddressID")) && CurrentRow())
        postRow(CurrentRow());
}

void TFrameFlowProcOut::ChooseCheckProc()
{
    TpdProcessOut *row = CurrentRow();
    if (!row)
        return;
    QVariant value = QVariant::fromValue(row->CheckProcID());
    // The list parameter holds the row's process id and the check kind, so the row must already
    // belong to a process for the choice to be meaningful.
    if (!SelectFromNsi(QStringLiteral("ID"), value, 6110, QString(), QString(), nullptr, false, QString(), false, false,
                       QVariantList {QVariant::fromValue(row->ProcessInID()), TpdProcessOut::KindCheck}, 1))
        return;
    row->SetCheckProcID(VariantToObjectID(answerPart(value, 0)));
    postRow(row);
}

void TFrameFlowProcOut::ChooseFilePath()
{
    // Here the folder is created when missing. The filter becomes "*.sql (*.sql *.sqlib
    // *.sqlora)".
    chooseFile(QStringLiteral("FilePath"), QStringLiteral("DocReports"), true,
        QStringLiteral("*.sql|*.sql;*.sqlib;*.sqlora"), QStringLiteral("sql"));
}

// Handles the buttons this frame adds; the rest, above all the procedure column, goes to the
// inherited method.
void TFrameFlowProcOut::columnButton(const QString &field)
{
    if (field == QLatin1String("KodNextProcess"))
        ChooseNextProcess();
    else if (field == QLatin1String("Address"))
        ChooseAddress();
    else if (field == QLatin1String("CheckProc.Name"))
        ChooseCheckProc();
    else if (field == QLatin1String("FilePath"))
        ChooseFilePath();
    else
        TFrameFlowProc::columnButton(field);
}

// The file and check-kind columns of the check and update pages.
static void addCheckColumns(TbrxDBGrid *grid, bool check)
{
    // Taken out and appended again at the end, so the switch stays the last column after the ones
    // added here.
    const int disable = grid->columnByField(QStringLiteral("Disable"));
    grid->removeColumn(disable);
    addColumns(grid, {{"FileName", "Файл"}}, GridColumnKind::Button);
    addColumns(grid, {{"TypeCheck.Name", "Тип"}}, GridColumnKind::PickList);
    // The check page shows InExt and NotStartAntiExport as error and quiet mode, while the export
    // page shows the same two properties as inclusion and no rollback: what a stored flag means
    // depends on the kind of the row.
    if (check)
        addColumns(grid, {{"InExt", "Ошибка"}, {"NotStartAntiExport", "Тихий режим"}}, GridColumnKind::Check);
    addColumns(grid, {{"Disable", "Выкл."}}, GridColumnKind::Check);
}

TFrameFlowProcCheck::TFrameFlowProcCheck(QWidget *owner, const QString &name)
    : TFrameFlowProc(owner, name)
{
    addCheckColumns(DBGrid(), true);
    // openWithPathFields makes just this path editable. The pick list gets its items later, when
    // the dialog calls FillCheckKinds.
    PathFields = {QStringLiteral("TypeCheck.Name")};
}


TFrameFlowProcUpdate::TFrameFlowProcUpdate(QWidget *owner, const QString &name)
    : TFrameFlowProc(owner, name)
{
    // Without the two flag columns of the check page; otherwise the columns are the same.
    addCheckColumns(DBGrid(), false);
    PathFields = {QStringLiteral("TypeCheck.Name")};
}


TFrameFlowReport::TFrameFlowReport(QWidget *owner, const QString &name)
    : TFrameFlowProc(owner, name)
    , TemplateFilter(QStringLiteral("*.frf|*.frf"))
{
    TbrxDBGrid *grid = DBGrid();
    const int proc = grid->columnByField(QStringLiteral("ProcExport"));
    GridColumn def = grid->column(proc);
    def.caption = QStringLiteral("Печатная форма");
    // Button 0 opens the chooser of report forms and button 1 that of report definitions, whose
    // result is stored with the same "-" in front.
    def.editor.buttons = {QStringLiteral("…"), QStringLiteral("-")};
    grid->setColumn(proc, def);
    grid->addColumn(buttonColumn(QStringLiteral("FilePath"), QStringLiteral("Путь"), 160, false));
    // The column was appended at the end and is moved to stand directly after the report's name.
    grid->moveColumn(grid->columnByField(QStringLiteral("FilePath")), 1);
    addColumns(grid, {{"Info", "Фильтр"}}, GridColumnKind::Text);
}

// Common end of both report choosers: marks the row as a print procedure and stores it.
void TFrameFlowReport::chosen(TpdProcessOut *row)
{
    row->TypeObject()->SetValueIndex(TpdProcessOut::KindPrint);
    postRow(row);
}

void TFrameFlowReport::ChooseReportForm()
{
    TpdProcessOut *row = CurrentRow();
    if (!row || !m_process)
        return;
    QVariant value = row->ProcExport();
    // The list parameter is the class name alone, not the pair with a kind that ChooseProcedure
    // passes.
    if (!SelectFromNsi(QStringLiteral("Name;Info"), value, 6111, QString(), QString(), nullptr, false, QString(), false,
                       false, m_process->PDSClass()))
        return;
    row->SetProcExport(answerPart(value, 0).toString());
    row->SetName(answerPart(value, 1).toString());
    chosen(row);
}

// Takes a report definition in place of a form. The stored name starts with a minus, which tells
// it from the plain names ChooseReportForm stores.
void TFrameFlowReport::ChooseReportDefinition()
{
    TpdProcessOut *row = CurrentRow();
    if (!row || !m_process)
        return;
    // Starts empty, so no current choice is offered: the stored text carries the minus and may
    // hold either a code or a form name.
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("FormName;Name;Kod"), value, 6114, QString(), QString(), nullptr, false,
                       QString(), false, false, m_process->PDSClass()))
        return;
    const QString code = answerPart(value, 2).toString();
    // The code is preferred to the form name: code "15" gives "-15", while an empty code with the
    // form name "Act" gives "-Act".
    row->SetProcExport(QLatin1Char('-') + (code.isEmpty() ? answerPart(value, 0).toString() : code));
    row->SetName(answerPart(value, 1).toString());
    chosen(row);
}

void TFrameFlowReport::ChooseFilePath()
{
    chooseFile(QStringLiteral("FilePath"), QStringLiteral("DocReports"), true, TemplateFilter, QStringLiteral("frf"));
}

// Does not fall back to the inherited method: the only other field handled there is FileName, for
// which this frame has no column.
void TFrameFlowReport::columnButton(const QString &field)
{
    if (field == QLatin1String("ProcExport"))
        ChooseReportForm();
    else if (field == QLatin1String("ProcExport#2"))
        ChooseReportDefinition();
    else if (field == QLatin1String("FilePath"))
        ChooseFilePath();
}

TFrameFlowUpdate::TFrameFlowUpdate(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    // Both columns read through the binding to the update it refers to, so their text changes only
    // when another update is chosen.
    grid->addColumn(buttonColumn(QStringLiteral("ZelmarUpdate.Info"), QStringLiteral("Инфо"), 200, true));
    grid->setColumnReadOnly(grid->addColumn(QStringLiteral("ZelmarUpdate.NameRus"), QStringLiteral("Название"),
                                GridColumnKind::Text, 250),
        true);
    SetActionHandler(QStringLiteral("aCopy"), {});
    // There is only one button column, so the column and button numbers are not needed.
    connect(grid, &DataGrid::buttonClicked, this, [this](int, int, int) { RunGuarded([this] { ChooseUpdate(); }); });
    // A new binding belongs to the process from the start, so that no binding is stored without it.
    connect(FDataset(), &TPDListDataset::newRecord, this, [this] {
        auto *binding = qobject_cast<TpdFlowProcessUpdate *>(FDataset()->GetCurrentObject());
        if (binding && m_process)
            binding->SetFlowProcessInId(m_process->GetID());
    });
    // Both signals take the same handler. A stored or deleted binding marks the process itself as
    // modified, besides telling the dialog through OnRowsChanged.
    for (auto signal : {&TPDListDataset::afterPost, &TPDListDataset::afterDelete}) {
        connect(FDataset(), signal, this, [this] {
            if (m_process)
                m_process->SetModified(true);
            if (OnRowsChanged)
                OnRowsChanged();
        });
    }
}

// The bindings come from the process's own list, so no list is passed in. A null process leaves
// the frame closed and without a list.
void TFrameFlowUpdate::SetProcess(TpdProcessIn *process)
{
    m_process = process;
    TPDListDataset *ds = FDataset();
    ds->Close();
    ds->SetPDList(process ? process->FlowProcessUpdateList() : nullptr);
    if (process)
        reopen();
}

// Declares the two path columns and then opens the dataset, which declarePathFields leaves closed.
void TFrameFlowUpdate::reopen()
{
    TPDListDataset *ds = FDataset();
    declarePathFields(ds, {pathField(QStringLiteral("ZelmarUpdate.Info")), pathField(QStringLiteral("ZelmarUpdate.NameRus"))});
    ds->Open();
}

void TFrameFlowUpdate::ChooseUpdate()
{
    TPDListDataset *ds = FDataset();
    auto *binding = qobject_cast<TpdFlowProcessUpdate *>(ds->GetCurrentObject());
    if (!binding || !m_process)
        return;
    QVariant value = QVariant::fromValue(binding->ZelmarUpdateId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, 6112))
        return;
    // The row enters its edit state before the setters change the binding, so that Post finds a
    // row being edited.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    binding->SetZelmarUpdateId(VariantToObjectID(answerPart(value, 0)));
    // Set again here although newRecord does it for new rows, so a binding posted by this method
    // refers to the process in every case.
    binding->SetFlowProcessInId(m_process->GetID());
    ds->Post();
    // Both visible columns are derived from the update's id, so the row has to be announced for
    // them to show the new update.
    ds->RowChanged(ds->CurrentRow());
    m_process->SetModified(true);
}

// --- the process dialog ------------------------------------------------------------------------------

namespace {

// A template, so the caller gets back the exact type of the control. With an empty field the
// control is named but not bound to the head dataset.
template <typename Edit>
Edit *headEdit(TFormBaseDB *form, Edit *edit, const char *name, const QString &field)
{
    edit->setObjectName(QLatin1String(name));
    if (!field.isEmpty()) {
        edit->SetDataSource(form->DatasetHead());
        edit->SetDataField(field);
    }
    return edit;
}

TbrxDBButtonEdit *chooserEdit(TFormBaseDB *form, const char *name, const QString &field,
                              const std::function<void()> &choose)
{
    auto *edit = headEdit(form, new TbrxDBButtonEdit, name, field);
    // A button is added only when the control comes without one, so there is no second one beside
    // it.
    if (edit->buttonCount() == 0)
        edit->addButton(QStringLiteral("…"));
    // The text cannot be typed: it often shows a name, while the chooser writes the id behind it,
    // as with TaskName and TaskID.
    edit->lineEdit()->setReadOnly(true);
    edit->OnButtonClick = [choose](TbrxDBButtonEdit *) { choose(); };
    return edit;
}

} // namespace

TFormFlowProcessInDlg::TFormFlowProcessInDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Бизнес операция"));
    resize(860, 600);
    auto *column = new QVBoxLayout(ClientArea());
    gbMain = new QGroupBox(QStringLiteral("Общее"));
    gbMain->setObjectName(QStringLiteral("gbMain"));
    column->addWidget(gbMain);
    auto *grid = new QGridLayout(gbMain);

    edKod = headEdit(this, new TbrxDBEdit, "edKod", QStringLiteral("Kod"));
    edName = headEdit(this, new TbrxDBEdit, "edName", QStringLiteral("Name"));
    // Shows the node's number through a path field that LoadDetails declares; the chooser writes
    // TreeID.
    edpTree = chooserEdit(this, "edpTree", QStringLiteral("Tree.Num"), [this] { ChooseTree(); });
    // Lets the form see the key presses of this edit, which eventFilter needs to clear the node.
    edpTree->lineEdit()->installEventFilter(this);
    edpTaskName = chooserEdit(this, "edpTaskName", QStringLiteral("TaskName"), [this] { ChooseTask(); });
    edpType = chooserEdit(this, "edpType", QStringLiteral("FlowTypeName"), [this] { ChooseType(); });
    edpSequence = chooserEdit(this, "edpSequence", QStringLiteral("SequenceName"), [this] { ChooseSequence(); });
    edpPD = chooserEdit(this, "edpPD", QStringLiteral("PDSClass"), [this] { ChoosePDClass(); });
    edpForm = chooserEdit(this, "edpForm", QStringLiteral("Form"), [this] { ChooseForm(); });
    edpProcCreate = chooserEdit(this, "edpProcCreate", QStringLiteral("ProcCreate"), [this] { ChooseProcCreate(); });
    edpProcImport = chooserEdit(this, "edpProcImport", QStringLiteral("ProcImport"), [this] { ChooseProcImport(); });
    // Both edits are created and bound like the others but hidden, which is why they stand in the
    // grid below without labels.
    edpProcCreate->hide();
    edpProcImport->hide();
    cbIsLoged = headEdit(this, new TbrxDBCheckEdit, "cbIsLoged", QStringLiteral("IsLoged"));
    cbIsLoged->setText(QStringLiteral("Вести лог"));
    cbNotClose = headEdit(this, new TbrxDBCheckEdit, "cbNotClose", QStringLiteral("NotClose"));
    cbNotClose->setText(QStringLiteral("Не закрывать документ"));
    edIsMarkDelete = headEdit(this, new TbrxDBCheckEdit, "edIsMarkDelete", QStringLiteral("IsMarkDelete"));
    edIsMarkDelete->setText(QStringLiteral("Помечать на удаление"));
    edIsAuto = headEdit(this, new TbrxDBCheckEdit, "edIsAuto", QStringLiteral("IsAuto"));
    edIsAuto->setText(QStringLiteral("Авто"));

    // The column given is that of the label; the edit goes one to the right, so the pairs start at
    // 0 and 2, and columns 1 and 3 are the ones that stretch.
    const struct
    {
        QWidget *edit;
        const char *caption;
        int row, col;
    } placed[] = {{edKod, "Код", 0, 0}, {edName, "Название", 0, 2}, {edpTree, "Узел дерева", 1, 0},
        {edpTaskName, "Задача", 1, 2}, {edpType, "Тип процесса", 2, 0}, {edpSequence, "Нумератор", 2, 2},
        {edpPD, "PD класс", 3, 0}, {edpForm, "Форма", 3, 2}};
    for (const auto &p : placed) {
        auto *label = new QLabel(QString::fromUtf8(p.caption));
        label->setBuddy(p.edit);
        grid->addWidget(label, p.row, p.col);
        grid->addWidget(p.edit, p.row, p.col + 1);
    }
    auto *checks = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(cbIsLoged), static_cast<QWidget *>(cbNotClose),
             static_cast<QWidget *>(edIsMarkDelete), static_cast<QWidget *>(edIsAuto)})
        checks->addWidget(w);
    checks->addStretch();
    grid->addLayout(checks, 4, 0, 1, 4);
    grid->addWidget(edpProcCreate, 5, 1);
    grid->addWidget(edpProcImport, 5, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    pcProc = new QTabWidget;
    pcProc->setObjectName(QStringLiteral("pcProc"));
    column->addWidget(pcProc, 1);
    frOpen = new TFrameFlowProc(this, QStringLiteral("frOpen"));
    frOpen->SetProcCaption(QStringLiteral("Процедура открытия"));
    frClose = new TFrameFlowProc(this, QStringLiteral("frClose"));
    frClose->SetProcCaption(QStringLiteral("Процедура закрытия"));
    frExport = new TFrameFlowProcOut(this, QStringLiteral("frExport"));
    frExport->SetProcCaption(QStringLiteral("Процедура экспорта"));
    {
        TbrxDBGrid *g = frExport->DBGrid();
        // Replaces the caption the frame's own constructor gave to this column.
        g->setColumnCaption(g->columnByField(QStringLiteral("InExt")), QStringLiteral("Включить"));
    }
    frCheck = new TFrameFlowProcCheck(this, QStringLiteral("frCheck"));
    frPrint = new TFrameFlowReport(this, QStringLiteral("frPrint"));
    // Widens the frame's default filter by a second template type; the dialog gets "*.frf
    // (*.frf);;*.fr3 (*.fr3)".
    frPrint->TemplateFilter = QStringLiteral("*.frf|*.frf|*.fr3|*.fr3");
    frTimer = new TFrameFlowUpdate(this, QStringLiteral("frTimer"));
    frUpdate = new TFrameFlowProcUpdate(this, QStringLiteral("frUpdate"));
    // The order here is the order of the tabs; FormShow relies on it when it selects tab 0, the
    // opening procedures.
    const struct
    {
        QWidget *frame;
        const char *name;
        const char *caption;
    } pages[] = {{frOpen, "tabOpen", "Процедуры открытия"}, {frClose, "tabClose", "Закрытия"},
        {frExport, "tabExport", "Экспорта"}, {frCheck, "tabCheck", "Проверки"}, {frPrint, "tabPrint", "Печатные формы"},
        {frTimer, "tbTimer", "Процедуры таймера"}, {frUpdate, "tbUpdateProc", "Поцедуры изменения"}};
    for (const auto &p : pages) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(p.name));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(p.frame);
        pcProc->addTab(page, QString::fromUtf8(p.caption));
    }
    // The casts give the list one element type. Every page sets the same flag, which IsModified
    // reads; frTimer is no TFrameFlowProc and is therefore connected separately.
    for (TFrameFlowProc *f : {frOpen, frClose, static_cast<TFrameFlowProc *>(frExport),
             static_cast<TFrameFlowProc *>(frCheck), static_cast<TFrameFlowProc *>(frPrint),
             static_cast<TFrameFlowProc *>(frUpdate)})
        f->OnRowsChanged = [this] { m_rowsChanged = true; };
    frTimer->OnRowsChanged = [this] { m_rowsChanged = true; };
}

// The object being edited is the working copy, so the choosers and pages change that one. Null
// when there is none or it is of another class.
TpdProcessIn *TFormFlowProcessInDlg::Process() const
{
    return qobject_cast<TpdProcessIn *>(WorkingCopy());
}

void TFormFlowProcessInDlg::LoadDetails()
{
    // The node's number is a path field, which the head's default fields do not hold.
    if (DatasetHead()->PDList())
        declarePathFields(DatasetHead(), {pathField(QStringLiteral("Tree.Num"), TPDField::ftInteger)});
    // Called after the declaration above, which leaves the head dataset closed, and before the
    // working copy is used.
    TFormBaseDB::LoadDetails();
    TpdProcessIn *p = Process();
    if (!p)
        return;
    const QVariant extra = GetExtraValue();
    // Only a new process takes its node from the list it was opened from; in the other modes the
    // stored node stays.
    if (GetEditMode() == TParamsEdit::mdInsert && IsVarArray(extra)) {
        const TObjectID treeId = VariantToObjectID(extra.toList().value(0));
        if (!treeId.isNull())
            setHeadField(QStringLiteral("TreeID"), QVariant::fromValue(treeId));
    }
    // Each page gets the list of its own kind together with that kind, which the frame uses both
    // to ask its chooser and to mark the chosen row. List and kind must therefore match.
    frOpen->SetProcess(p, p->ProcessOpenList(), TpdProcessOut::KindOpen);
    frClose->SetProcess(p, p->ProcessCloseList(), TpdProcessOut::KindClose);
    frExport->SetProcess(p, p->ProcessOutList(), TpdProcessOut::KindExport);
    frCheck->SetProcess(p, p->ProcessCheckList(), TpdProcessOut::KindCheck);
    frUpdate->SetProcess(p, p->ProcessUpdateList(), TpdProcessOut::KindUpdate);
    frPrint->SetProcess(p, p->ProcessPrintList(), TpdProcessOut::KindPrint);
    // Only these two pages have the check-kind column whose pick list is filled here.
    frCheck->FillCheckKinds();
    frUpdate->FillCheckKinds();
    frTimer->SetProcess(p);
}

void TFormFlowProcessInDlg::FormShow()
{
    TFormBaseDB::FormShow();
    pcProc->setCurrentIndex(0);
}

// Refuses a process whose code is already taken, before the inherited checks run; they are not
// reached in that case.
bool TFormFlowProcessInDlg::Validate()
{
    TpdProcessIn *p = Process();
    if (p && p->KodExists()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Такой код уже существует."),
            QMessageBox::Ok);
        return false;
    }
    return TFormBaseDB::Validate();
}

bool TFormFlowProcessInDlg::ApplyChanges()
{
    // If the inherited step refuses, the process is not saved and the dialog is told so.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    TParamsEdit *params = EditParams();
    // In view mode nothing is saved, yet the result is still true.
    if (params && params->PDObject && GetEditMode() != TParamsEdit::mdView) {
        // Marked explicitly, since a change made only to the rows of a page need not have touched
        // the process's own fields.
        params->PDObject->SetModified(true);
        params->PDObject->Save();
    }
    return true;
}

// The pages work on datasets of their own, so their changes are reported through m_rowsChanged. It
// is set when a row is posted or deleted, so a row still being edited does not count by this flag.
bool TFormFlowProcessInDlg::IsModified()
{
    return m_rowsChanged || TFormBaseDB::IsModified();
}

// Catches Ctrl+Del in the tree node edit. The modifiers are compared for equality, so
// Ctrl+Shift+Del is not taken, and with a read-only node the key goes on to the inherited filter.
bool TFormFlowProcessInDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (edpTree && watched == edpTree->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Del clears the node, as the button edits' clearing keystroke does.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && !edpTree->ReadOnly()) {
            RunGuarded([this] { ClearTree(); });
            // Stops the key here, so the line edit does not handle it as well.
            return true;
        }
    }
    return TFormBaseDB::eventFilter(watched, event);
}

// Common way for the choosers to change the head: enters the edit state if needed and writes
// through the dataset. It does not post, so the change is still pending afterwards.
void TFormFlowProcessInDlg::setHeadField(const QString &field, const QVariant &value)
{
    TPDListDataset *ds = DatasetHead();
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(field, value);
    // A change of an id also changes the text shown for it, such as TaskName after TaskID, so the
    // whole row is announced and not just the one field.
    ds->RowChanged(ds->CurrentRow());
}

// Offers the current id from the book and writes the chosen one back; a cancel leaves the field
// and the dataset's state unchanged.
void TFormFlowProcessInDlg::chooseInto(int book, const QString &idField)
{
    TPDListDataset *ds = DatasetHead();
    QVariant value = ds->FieldValue(idField);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return;
    setHeadField(idField, QVariant::fromValue(VariantToObjectID(answerPart(value, 0))));
}

void TFormFlowProcessInDlg::ChooseTree()
{
    chooseInto(1002, QStringLiteral("TreeID"));
}

void TFormFlowProcessInDlg::ClearTree()
{
    // A null id means no node; ChoosePDClass then refuses until a node is chosen again.
    setHeadField(QStringLiteral("TreeID"), QVariant::fromValue(TObjectID()));
}

void TFormFlowProcessInDlg::ChooseTask()
{
    chooseInto(19003, QStringLiteral("TaskID"));
}

void TFormFlowProcessInDlg::ChooseType()
{
    chooseInto(1001, QStringLiteral("FlowTypeId"));
}

void TFormFlowProcessInDlg::ChooseSequence()
{
    chooseInto(6040, QStringLiteral("SequenceID"));
}

// Second step of a fixed order: the tree node leads to a form, the form to its domain class, and
// that class is given to the chooser as its parameter. ChooseForm in turn needs the class chosen
// here.
void TFormFlowProcessInDlg::ChoosePDClass()
{
    TpdProcessIn *p = Process();
    if (!p)
        return;
    if (p->TreeID().isNull())
        throw EFWError(QStringLiteral("Не заполнен узел дерева."));
    // The node is loaded only for this call and freed at its end. The static_cast relies on the
    // class passed to CreateById.
    std::unique_ptr<TpdTree> node(
        static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, GetSession(), p->TreeID())));
    // A node that was not found has no id and gives an empty form name, for which dialogFormClass
    // returns null, so it ends in the same error as an unregistered form.
    const QString formName = node->HasID() ? node->Form() : QString();
    TFormClass cls = dialogFormClass(formName);
    if (!cls)
        throw EFWError(QStringLiteral("Форма ") + formName + QStringLiteral("не найдена"));
    TPDClass pd = TFormBase::GetFormPDClass(cls);
    QVariant value = p->PDSClass();
    // The list parameter is the domain class of the node's form, or an empty text when the form
    // declares none.
    if (!SelectFromNsi(QStringLiteral("Name"), value, 6101, QString(), QString(), nullptr, false, QString(), false,
                       false, pd ? QString::fromLatin1(pd->className()) : QString()))
        return;
    setHeadField(QStringLiteral("PDSClass"), answerPart(value, 0).toString());
}

void TFormFlowProcessInDlg::ChooseForm()
{
    TpdProcessIn *p = Process();
    if (!p)
        return;
    // The class is the chooser's parameter, so it must be filled first; otherwise the method
    // throws before a window opens.
    if (p->PDSClass().isEmpty())
        throw EFWError(QStringLiteral("Не заполнен PD - класс."));
    QVariant value = p->Form();
    if (!SelectFromNsi(QStringLiteral("Name"), value, 6103, QString(), QString(), nullptr, false, QString(), false,
                       false, p->PDSClass()))
        return;
    setHeadField(QStringLiteral("Form"), answerPart(value, 0).toString());
}

// Shared by the creation and import procedures: the kind and the process's class limit the choice,
// and field names both the offered value and the target.
void TFormFlowProcessInDlg::chooseProcName(int kind, const QString &field)
{
    TpdProcessIn *p = Process();
    if (!p)
        return;
    QVariant value = DatasetHead()->FieldValue(field);
    if (!SelectFromNsi(QStringLiteral("Name"), value, 6102, QString(), QString(), nullptr, false, QString(), false,
                       false, QVariantList {kind, p->PDSClass()}))
        return;
    setHeadField(field, answerPart(value, 0).toString());
}

void TFormFlowProcessInDlg::ChooseProcCreate()
{
    chooseProcName(TpdProcessOut::KindCreate, QStringLiteral("ProcCreate"));
}

void TFormFlowProcessInDlg::ChooseProcImport()
{
    chooseProcName(TpdProcessOut::KindImport, QStringLiteral("ProcImport"));
}

void RegisterFlowProcessInForms()
{
    // A lookup that has already been set is kept; only an empty hook is filled.
    if (!ProcessFormLookup())
        ProcessFormLookup() = lookupProcessForm;
    // The registered form marks the work as done, so a repeated call ends here.
    if (LookupFormClass(QStringLiteral("TFormProcessIn")))
        return;
    RegisterFormClass(&TFormProcessIn::staticMetaObject, QString());
    // The flag outlives the call, so if the form is unregistered and registered again the clean-up
    // is not queued a second time. Without an application object it is not queued at all.
    static bool routineAdded = false;
    if (!routineAdded && QCoreApplication::instance()) {
        // Qt runs such routines when the application object is destroyed, so the form class leaves
        // the registry at that point.
        qAddPostRoutine(unregisterProcessInForm);
        routineAdded = true;
    }
}
