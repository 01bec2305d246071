// Lookup lists from reference-book tables, and small helpers of the forms.
#include "nsi_lists.h"

#include <forms/controls/brx_db_controls.h>
#include "form_base_db.h"
#include "form_base_mdi.h"
#include <forms/controls/lookup_edit.h>
#include "params_edit.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/lookup_editor.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <forms/controls/db_binding.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_path.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTextBrowser>

#include <memory>

namespace {

// The mapper of a registered domain class in the session: its table and id column.
TDMObject *mapperOf(TDMSession *session, const QString &className)
{
    // An unknown class name stops here with an error naming the class, so callers can use the
    // mapper's table and id column at once.
    const TPDClass cls = FindPDClass(className);
    if (!cls)
        throw EFWError(QStringLiteral("Класс %1 не зарегистрирован").arg(className));
    return GetDMObject(session, cls, false);
}

// A new query of the session with the statement run into it through the mapper.
std::unique_ptr<TSDQuery> openList(TDMSession *session, TDMObject *mapper, const QString &sql)
{
    // NewQuery is called on TSQLSession, so a session of another kind, or a null one, ends in the
    // error below.
    auto *sqlSession = dynamic_cast<TSQLSession *>(session);
    if (!sqlSession)
        throw EFWError(QStringLiteral("Нет доступа к базе!"));
    // The unique_ptr owns the query from the start, so it is freed even when running the statement
    // throws.
    std::unique_ptr<TSDQuery> query(sqlSession->NewQuery());
    mapper->OpenSQLInto(query.get(), sql, QString());
    return query;
}

QString whereClause(const QString &condition)
{
    // The leading blank lets the result be appended straight after a table name or alias; an empty
    // condition adds nothing, so the statement stays valid without a filter.
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

// The rows of a query as the list model of a lookup: one column per name, the field name of
// each column kept for the editor's look-ups.
void fillModel(QStandardItemModel *model, TSDQuery *query, const QStringList &columns)
{
    // clear() drops the old rows, columns and headers. The column count must be set before the
    // headers, because the model refuses header data for a column it does not have.
    model->clear();
    model->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, columns.at(c), Qt::DisplayRole);
        model->setHeaderData(c, Qt::Horizontal, columns.at(c), GridRole::FieldName);
    }
    // Values are taken by position, so `columns` must name the fields in the order of the select
    // list. A null query leaves a model with headers and no rows.
    for (; query && !query->Eof(); query->Next()) {
        QList<QStandardItem *> row;
        for (int c = 0; c < columns.size(); ++c) {
            auto *item = new QStandardItem;
            item->setData(query->FieldValue(c), Qt::EditRole);
            row << item;
        }
        model->appendRow(row);
    }
}

QStringList splitList(const QString &text, QChar separator)
{
    QStringList parts;
    // split() would turn an empty text into one empty part; here it gives an empty list, which
    // callers read as "nothing given". Empty parts inside a text are kept: "a; b;" gives "a", "b"
    // and "".
    if (text.isEmpty())
        return parts;
    for (const QString &p : text.split(separator))
        parts << p.trimmed();
    return parts;
}

// Three parallel lists: at one position stand the source expression in the table, the name it gets
// in the list and the caption shown above it.
struct LookupColumns
{
    QStringList sources, fields, captions;
};

// Steps 1 to 4 of the lookup rows and columns: the lists split and checked, the statement run
// into the list model.
LookupColumns loadLookupList(TDMSession *session, const QString &className, QStandardItemModel *listModel,
                             const QString &condition, const QString &captions, const QString &fieldNames,
                             const QString &sourceColumns)
{
    // The order of the initialisers is that of the struct's members (sources, fields, captions),
    // the reverse of the function's parameters.
    LookupColumns cols{splitList(sourceColumns, QLatin1Char(';')), splitList(fieldNames, QLatin1Char(';')),
                       splitList(captions, QLatin1Char(';'))};
    // Checked before the statement is built and the model touched, so on a mismatch the model
    // keeps its earlier rows.
    if (cols.sources.size() != cols.fields.size() || cols.fields.size() != cols.captions.size())
        throw EFWError(QStringLiteral("Количество полей не совпадает"));
    TDMObject *mapper = mapperOf(session, className);
    // The inner select gives each source its field name, so the outer one can use plain names.
    // With id column X_ID, table T, sources "a.NAME;a.CODE" and fields "N;C" the text is, blanks
    // aside, "select ID, N, C from ( select X_ID ID, a.NAME N, a.CODE C from T a ) order by 2".
    // Sources and condition may use the alias a, and the rows are sorted by the first field, so at
    // least one field is needed.
    QString sql = QStringLiteral("select ID ");
    for (const QString &f : std::as_const(cols.fields))
        sql += QStringLiteral(", ") + f;
    sql += QStringLiteral(" from ( select ") + DMIdFieldName(mapper) + QStringLiteral(" ID ");
    for (int i = 0; i < cols.sources.size(); ++i)
        sql += QStringLiteral(", ") + cols.sources.at(i) + QLatin1Char(' ') + cols.fields.at(i);
    sql += QStringLiteral(" from ") + DMTableName(mapper) + QStringLiteral(" a ") + whereClause(condition)
        + QStringLiteral(" ) order by 2 ");
    auto query = openList(session, mapper, sql);
    // The id comes first and the fields follow, just as in the outer select, since fillModel pairs
    // names and values by position.
    fillModel(listModel, query.get(), QStringList{QStringLiteral("ID")} + cols.fields);
    return cols;
}

// The lookup editor of a list model registered under a name of its own in a registry.
QString registerLookup(GridEditorRegistry &registry, const QString &name, QStandardItemModel *model,
                       const QString &keyField, const LookupColumns &cols, const QList<int> &widths)
{
    // The model is passed as a bare pointer and stays the caller's, while the editor itself is
    // held by a shared pointer handed to the registry.
    auto editor = std::make_shared<GridLookupListEditor>(model, keyField, cols.fields);
    editor->setColumnLayout(cols.captions, widths, 200);
    registry.add(name, editor);
    return name;
}

// Every list column 50 wide (the least width), or the given widths when they are as many.
QList<int> lookupWidths(const QStringList &widthTexts, int count)
{
    QList<int> widths;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // For two columns "30;120" gives 50 and 120; for three columns the same text is ignored
        // and each gets 50. A part that is not a number also gives 50.
        const int w = widthTexts.size() == count ? widthTexts.at(i).toInt(&ok) : 0;
        widths << (ok ? std::max(w, 50) : 50);
    }
    return widths;
}

// The nearest edit dialog around a control.
TFormBaseDB *dialogOf(QWidget *w)
{
    // The search starts at the control itself and climbs through its parents; a null control or
    // one outside such a dialog gives null.
    for (; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TFormBaseDB *>(w))
            return form;
    return nullptr;
}

} // namespace

// Clears the edit's text, then runs a grouped statement built from its design properties and hands
// the rows to the edit. An edit without a class, name field or id field is left cleared and no
// query runs.
void LoadNsiEditList(TDMSession *session, TbrxDBNsiEdit *edit, TPDListDataset *dataSource)
{
    edit->setCurrentText(QString());
    if (edit->SelectPDClass.isEmpty() || edit->SelectFieldName.isEmpty() || edit->SelectFieldID().isEmpty())
        return;
    TDMObject *mapper = mapperOf(session, edit->SelectPDClass);
    // The sort columns must pass through the inner select, the outer select and the grouping
    // before "order by" can use them. The text is therefore a plain column list, without a
    // direction such as "desc". Names alike but with different sort values stay separate rows.
    const QString order = edit->SelectFilterOrder;
    const QString extra = order.isEmpty() ? QString() : QStringLiteral(", ") + order;
    // MAX(ID) picks one record per group: ids 5 and 9, both named "Box" with equal sort values,
    // give a single row with id 9. Without sort columns the rows are ordered by name.
    QString sql = QStringLiteral("select MAX(ID) ID, name") + extra + QStringLiteral(" from ( select ")
        + DMIdFieldName(mapper) + QStringLiteral(" ID, ") + edit->SelectFieldName + QStringLiteral(" Name ") + extra
        + QStringLiteral(" from ") + DMTableName(mapper) + QStringLiteral(" a ") + whereClause(edit->SelectFilter)
        + QStringLiteral(" ) group by name") + extra
        + (order.isEmpty() ? QStringLiteral(" order by name") : QStringLiteral(" order by ") + order);
    auto query = openList(session, mapper, sql);
    // The query is destroyed when this function returns, so the edit must not keep the pointer.
    edit->LoadItems(query.get(), dataSource);
}

void LoadNsiEditListCx(TDMSession *session, TbrxcxDBNsiEdit *edit, TPDListDataset *dataSource)
{
    // The edit is passed on as a TbrxDBNsiEdit, so both kinds are filled by the same statement.
    LoadNsiEditList(session, edit, dataSource);
}

// Groups the records by name, as for the edits but without sort columns, and splits the rows into
// two lists in which a name and its id share a position.
void LoadNsiNameItems(TDMSession *session, QStringList &items, QStringList &ids, const QString &className,
                      const QString &condition, const QString &nameColumn)
{
    TDMObject *mapper = mapperOf(session, className);
    const QString sql = QStringLiteral("select MAX(ID) ID, name from ( select ") + DMIdFieldName(mapper)
        + QStringLiteral(" ID, ") + nameColumn + QStringLiteral(" Name ") + QStringLiteral(" from ")
        + DMTableName(mapper) + QStringLiteral(" a ") + whereClause(condition)
        + QStringLiteral(" ) group by name order by name ");
    auto query = openList(session, mapper, sql);
    // Cleared only after the statement has run, so when it throws the caller keeps both old lists.
    items.clear();
    ids.clear();
    const int nameColumnIndex = query->FieldIndex(QStringLiteral("Name"));
    const int idColumn = query->FieldIndex(QStringLiteral("ID"));
    for (; !query->Eof(); query->Next()) {
        const QVariant name = query->FieldValue(nameColumnIndex);
        // A row without a name is left out of both lists, which keeps their positions in step.
        if (name.isNull())
            continue;
        items << name.toString();
        ids << IdText(query->FieldValue(idColumn));
    }
}

void LoadNsiNameItems(TDMSession *session, QComboBox *combo, QStringList &ids, const QString &className,
                      const QString &condition, const QString &nameColumn)
{
    // The selection goes before the query runs, so even when loading fails no old choice stays
    // selected; the old items are replaced only after success.
    combo->setCurrentIndex(-1);
    QStringList items;
    LoadNsiNameItems(session, items, ids, className, condition, nameColumn);
    combo->clear();
    combo->addItems(items);
    // Adding items to an empty combo box can select the first one, so the selection is removed
    // again.
    combo->setCurrentIndex(-1);
}

// Fills the model first, then registers a lookup editor over it and points the row at that editor
// by name; an error while loading leaves the row's editor as it was.
void LoadLookupRowList(TDMSession *session, VerticalGrid *grid, int row, const QString &className,
                       QStandardItemModel *listModel, const QString &condition, const QString &keyFieldNames,
                       const QString &widths, const QString &captions, const QString &fieldNames,
                       const QString &sourceColumns)
{
    const LookupColumns cols =
        loadLookupList(session, className, listModel, condition, captions, fieldNames, sourceColumns);
    // the row keeps one key: the first key field given, else the id
    const QStringList keys = splitList(keyFieldNames, QLatin1Char(';'));
    const QString key = keys.isEmpty() ? QStringLiteral("ID") : keys.first();
    // The row number makes the name distinct within the grid: row 3 gets "LookupRow3".
    const QString name = QStringLiteral("LookupRow%1").arg(row);
    registerLookup(grid->editorRegistry(), name, listModel, key, cols,
                   lookupWidths(splitList(widths, QLatin1Char(';')), int(cols.fields.size())));
    // The row's settings are read, changed in one member and written back, so its other editor
    // settings survive.
    GridEditorSpec spec = grid->rowEditor(row);
    spec.editorKind = name;
    grid->setRowEditor(row, spec);
}

void LoadColumnLookupList(TDMSession *session, QStandardItemModel *listModel, const QString &condition,
                          const QString &captions, const QString &fieldNames, const QString &sourceColumns,
                          const QString &boundFieldName, const QString &className, DataGrid *grid, int column)
{
    const LookupColumns cols =
        loadLookupList(session, className, listModel, condition, captions, fieldNames, sourceColumns);
    // This is a copy: nothing changes in the grid until setColumn below writes it back.
    GridColumn definition = grid->column(column);
    // The column number keeps two columns of the same name apart: "Unit" at column 4 gives
    // "LookupColumn_Unit_4".
    const QString name = QStringLiteral("LookupColumn_%1_%2").arg(definition.name, QString::number(column));
    // The key is always the id here, and the empty width list makes each column 50 wide.
    registerLookup(GridEditorRegistry::of(grid->view()), name, listModel, QStringLiteral("ID"), cols,
                   lookupWidths({}, int(cols.fields.size())));
    definition.editor.editorKind = name;
    definition.fieldName = boundFieldName;
    grid->setColumn(column, definition);
}

// Fills the edit with names only, without ids. Nothing is grouped, so a name held by two records
// appears twice.
void LoadPickEditItems(TDMSession *session, TbrxDBPickEdit *edit, const QString &nameColumn,
                       const QString &condition, const QString &className)
{
    // The name column is prefixed with the alias "a." in the statement, so it must be a plain
    // column of the table, not an expression.
    TDMObject *mapper = mapperOf(session, className);
    // the condition as given: literals keep their letter case
    const QString sql = QStringLiteral(" select a.") + nameColumn + QStringLiteral(" name from ") + DMTableName(mapper)
        + QStringLiteral(" a") + whereClause(condition) + QStringLiteral(" order by a.") + nameColumn;
    auto query = openList(session, mapper, sql);
    QStringList items;
    // A null name is not skipped here; it becomes an empty item.
    for (; !query->Eof(); query->Next())
        items << query->FieldValue(0).toString();
    edit->SetItems(items);
}

// --- the lookup edit's hooks -----------------------------------------------------------------------

void PrepareLookupEditList(TbrxDBLookupEdit *edit)
{
    // Puts a single row with the current id and name into the list, so the edit has its value to
    // show without a query. LoadLookupEditList later replaces that row with the full list.
    const QStringList fields = edit->ListFields();
    QStandardItemModel *model = edit->ListModel();
    // value(0) gives an empty name when the edit has no list fields, where at(0) would be out of
    // range.
    const QStringList columns{QStringLiteral("ID"), fields.value(0)};
    model->clear();
    model->setColumnCount(2);
    for (int c = 0; c < 2; ++c) {
        model->setHeaderData(c, Qt::Horizontal, columns.at(c), Qt::DisplayRole);
        model->setHeaderData(c, Qt::Horizontal, columns.at(c), GridRole::FieldName);
    }
    // Marks the list as provisional; only a completed LoadLookupEditList takes the mark off. It is
    // set before the dataset is checked, so it also holds for an empty list.
    edit->SetPlaceholder(true);
    TPDListDataset *ds = edit->DataSource();
    if (!ds || !ds->Active())
        return;
    auto *id = new QStandardItem;
    id->setData(ds->FieldValue(edit->DataField()), Qt::EditRole);
    auto *name = new QStandardItem;
    // The name is read from a property of the current object, not from the book's table. Without
    // an object or a property name the cell stays empty.
    TPDObject *current = ds->GetCurrentObject();
    name->setData(current && !edit->DataFieldName.isEmpty() ? GetPDPropValue(current, edit->DataFieldName) : QVariant(),
                  Qt::EditRole);
    model->appendRow({id, name});
}

// Replaces the provisional row with all records that pass the edit's filter, using the main
// session. The table has no alias here, unlike in the other lists, so the field list and filter
// must not use "a.".
void LoadLookupEditList(TbrxDBLookupEdit *edit)
{
    TDMSession *session = MainSession();
    TDMObject *mapper = mapperOf(session, edit->SelectPDClass);
    const QString sql = QStringLiteral("select ") + DMIdFieldName(mapper) + QStringLiteral(" ID, ") + edit->SelectFieldList
        + QStringLiteral(" from ") + DMTableName(mapper) + whereClause(edit->SelectFilter) + QStringLiteral(" order by 2 ");
    auto query = openList(session, mapper, sql);
    // ListFields must match SelectFieldList in order, as the names are laid over the values by
    // position.
    fillModel(edit->ListModel(), query.get(), QStringList{QStringLiteral("ID")} + edit->ListFields());
    // Reached only when the query and filling succeeded; after an error the mark stays as it was.
    // The layout comes last because fillModel has rebuilt the columns.
    edit->SetPlaceholder(false);
    edit->ApplyListLayout();
}

// Button 1 edits the record the field points to, or adds one when there is none; button 2 always
// adds. Other buttons, or an edit without a dataset, do nothing, and each action is confirmed by a
// question first.
void LookupEditButtonClick(TbrxDBLookupEdit *edit, int button)
{
    TPDListDataset *ds = edit->DataSource();
    if (!ds || button < 1 || button > 2)
        return;
    const TPDClass cls = FindPDClass(edit->SelectPDClass);
    if (!cls)
        throw EFWError(QStringLiteral("Класс %1 не зарегистрирован").arg(edit->SelectPDClass));
    const QVariant current = ds->FieldValue(edit->DataField());
    bool adding = button == 2;
    if (button == 1) {
        // A null id converts to 0, so an empty field and a stored 0 both count as "no record" and
        // turn editing into adding.
        if (current.toDouble() != 0) {
            if (!AskYesNo(QStringLiteral("Изменить данные?"), TQuestionKind::Confirmation))
                return;
        } else {
            adding = true;
        }
    }
    if (adding && !AskYesNo(QStringLiteral("Добавить новую запись?"), TQuestionKind::Confirmation))
        return;
    const TFormClass dialog = FindDialogFormClass(edit->SelectDlgFormName, false);
    TDMSession *session = MainSession();
    if (!adding) {
        // The record belongs to this block and the params only point to it, so it must be declared
        // before them and outlive the dialog.
        std::unique_ptr<TPDObject> record(TPDObject::CreateById(cls, session, StrToID(IdText(current))));
        TParamsEdit params(record.get(), TParamsEdit::mdEdit, session);
        TFormBaseDB::ExecuteParams(dialog, &params);
    } else {
        std::unique_ptr<TPDObject> record(TPDObject::Create(cls, session));
        record->SetModified(true);
        // Saved before the dialog opens, so the dialog works on a record that is already stored.
        // That is why any result other than mrOk must delete it again below.
        record->Save();
        TParamsEdit params(record.get(), TParamsEdit::mdInsert, session, edit->ExtraValue);
        if (TFormBaseDB::ExecuteParams(dialog, &params) == TFormBase::mrOk) {
            // The dataset is put into an editing state, if it is not in one yet, before the new id
            // is written to the field.
            if (!IsEditingState(ds))
                ds->Edit();
            ds->SetFieldValue(edit->DataField(), QVariant(record->GetID().toDouble()));
            // The list is read again so that it includes the record just added.
            LoadLookupEditList(edit);
            ds->ReopenForEdit();
        } else {
            record->Delete();
        }
    }
    // The surrounding dialog's working copy is marked as changed, because the record or the
    // reference to it was edited outside that dialog's own controls. Answering no to a question
    // returns earlier and skips this.
    if (TFormBaseDB *form = dialogOf(edit); form && form->WorkingCopy())
        form->WorkingCopy()->SetModified(true);
}

void RegisterNsiLists()
{
    // Taken by reference: the assignments must reach the shared hooks, not a copy.
    TLookupEditHooks &hooks = LookupEditHooks();
    hooks.Prepare = PrepareLookupEditList;
    hooks.LoadList = LoadLookupEditList;
    hooks.ButtonClick = LookupEditButtonClick;
}

// --- small helpers ----------------------------------------------------------------------------------

QString CurrencyDisplayFormat(TPDObject *currency)
{
    // The sign of RoundTo is dropped: -2 gives ",0.00" and 0 gives ",0.". Without a currency the
    // result is ",0.000000".
    const int places = currency ? std::abs(currency->property("RoundTo").toInt()) : 6;
    return QStringLiteral(",0.") + QString(places, QLatin1Char('0'));
}

void SetCurrencyColumnFormat(GridColumn &column, TPDObject *currency)
{
    column.displayFormat = CurrencyDisplayFormat(currency);
    // The 3 is the length of the fixed part ",0.", so the rest counts the zeros: ",0.00" has 5
    // characters and gives 2 decimals. Changing the fixed part of the format means changing this
    // number.
    column.editor.decimals = int(column.displayFormat.size()) - 3;
}

void SetCurrencyColumnFormatCx(GridColumn &column, TPDObject *currency)
{
    // A column with another kind of editor keeps its format and decimals.
    if (column.editor.kind == GridColumnKind::Currency)
        SetCurrencyColumnFormat(column, currency);
}

void SetRussianCharset(QWidget *)
{
}

bool OpenFileDialog(const QString &filter, const QString &, QString &fileName)
{
    // When no open handler is set, the name becomes empty and the result is the same as after a
    // cancel. The caller's earlier file name is overwritten in both cases.
    fileName = FileDialogs().open ? FileDialogs().open(filter) : QString();
    return !fileName.isEmpty();
}

bool SaveFileDialog(const QString &filter, QString &fileName)
{
    // Works like the open dialog: without a save handler the answer is false and the name is
    // emptied.
    fileName = FileDialogs().save ? FileDialogs().save(QString(), QString(), filter, QString()) : QString();
    return !fileName.isEmpty();
}

bool ShowResourcePage(const QString &resourceName, QTextBrowser *browser)
{
    // "help.html" becomes ":/help.html", while a name that already begins with ":" is used as it
    // stands.
    const QString path = resourceName.startsWith(QLatin1Char(':')) ? resourceName : QStringLiteral(":/") + resourceName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Returns before the browser is touched, so the page shown earlier stays. Pages must be stored
    // as UTF-8, the encoding they are decoded with below.
    if (bytes.isEmpty())
        return false;
    browser->setHtml(QString::fromUtf8(bytes));
    return true;
}

QString LineBreaksToBlanks(const QString &text)
{
    // Characters are replaced one for one, so the length stays the same and a "\r\n" pair becomes
    // two blanks.
    QString result = text;
    for (QChar &c : result)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return result;
}

QString RemoveSpaces(const QString &text)
{
    QString result = text;
    // Removes the ordinary blank only; tabs, line breaks and no-break spaces stay.
    result.remove(QLatin1Char(' '));
    return result;
}
