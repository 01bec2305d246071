// The change-log viewer of documents.
#include "flow_doc_log_form.h"

#include "flow_doc_dialogs.h"

#include <flow/flow_doc_log.h>
#include <flow/flow_pd_process_status.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/sql_object.h>

#include <QToolBar>

// Shows the change log of documents in a grid that cannot be edited. The constructor lays out the
// columns and only then declares the dataset fields from them. With list type 1, CreateListByType
// sets the list to the log rows of one document, found by the id and table name in the list
// parameter; other types go to the base form. FormShow completes the change type column and locks
// the form once the base show has run. The form can be opened by class name after
// RegisterFlowDocLogForm has been called.
TFormFlowDocLog::TFormFlowDocLog(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Лог изменения документов"));
    TbrxDBGrid *grid = DBGrid();
    auto add = [grid](const char *name, const QString &field, const QString &caption, GridColumnKind kind, int width) {
        GridColumn column;
        column.name = QLatin1String(name);
        column.fieldName = field;
        column.caption = caption;
        column.editor.kind = kind;
        column.width = width;
        return grid->addColumn(column);
    };
    grid->setColumnVisible(add("DBGridID", QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Text, 60), false);
    const int status = add("DBGridStatus", QStringLiteral("Status"), QStringLiteral("Ст."), GridColumnKind::ImagePick, 30);
    // A copy of the column, so the texts set on it reach the grid only through setColumn below.
    // The texts go by position: 0 is blank, 1 is "В работе", 6 is "Проведен"; a new one belongs at
    // the end or the later names shift.
    GridColumn statusColumn = grid->column(status);
    // the image of each status carries its name
    statusColumn.editor.imageTexts = {QString(),
                                      QStringLiteral("В работе"),
                                      QStringLiteral("Обработан"),
                                      QStringLiteral("В очереди на экспорт"),
                                      QStringLiteral("Экспортирован"),
                                      QStringLiteral("Импортирован"),
                                      QStringLiteral("Проведен")};
    grid->setColumn(status, statusColumn);
    add("DBGridCondition", QStringLiteral("Condition"), QStringLiteral("Состояние"), GridColumnKind::Text, 120);
    add("DBGridUserName", QStringLiteral("UserName"), QStringLiteral("Пользователь"), GridColumnKind::Text, 110);
    const int dat = add("DBGridDat", QStringLiteral("Dat"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 130);
    add("DBGridChangeTypeName", QStringLiteral("ChangeType.Name"), QStringLiteral("Тип изменения"),
        GridColumnKind::PickList, 110);
    add("DBGridInfo", QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 300);
    grid->sortBy(dat, Qt::AscendingOrder);
    // Stays after the last add, since the fields are taken from the grid's columns, including the
    // path "ChangeType.Name".
    DeclareGridPathFields(Dataset(), &TpdFlowDocLog::staticMetaObject, grid);
}

void TFormFlowDocLog::CreateListByType()
{
    if (ListType != 1) {
        TFormBaseDBGrid::CreateListByType();
        return;
    }
    // A parameter that is not a list converts to an empty one and so ends in the error below;
    // elements after the second are ignored.
    const QVariantList param = GetListParam().toList();
    if (param.size() < 2)
        throw EFWError(QStringLiteral("TFormFlowDocLog: нужен параметр [документ, таблица]"));
    // both values are bound, the table name compared as the document writes it (upper case)
    const QVariantList values {QVariant::fromValue(VariantToObjectID(param.at(0))), param.at(1).toString().toUpper()};
    // Values and field names pair up by position. For the parameter [15, "docs"] the rows have
    // DocId 15 and TableName "DOCS".
    SetList(TPDList::CreateByFilter(GetSession(), values, {QStringLiteral("DocId"), QStringLiteral("TableName")},
                                    &TpdFlowDocLog::staticMetaObject, &TpdFlowDocLogList::staticMetaObject));
}

void TFormFlowDocLog::FormShow()
{
    TFormBaseDBGrid::FormShow();
    TbrxDBGrid *grid = DBGrid();
    const int kinds = grid->columnByName(QStringLiteral("DBGridChangeTypeName"));
    if (kinds >= 0) {
        GridColumn column = grid->column(kinds);
        column.editor.items = TpdFlowDocLog::ChangeTypeNames();
        grid->setColumn(kinds, column);
    }
    // The panel is hidden and both read-only flags are set after the base show, so they apply over
    // whatever it set up.
    ToolButtonsPanel()->hide();
    SetListReadOnly(true);
    SetReadOnly(true);
}

void RegisterFlowDocLogForm()
{
    // A class already registered is left alone, so a second call changes nothing.
    if (!LookupFormClass(QStringLiteral("TFormFlowDocLog")))
        RegisterFormClass(&TFormFlowDocLog::staticMetaObject, QStringLiteral("Лог изменения документов"));
}
