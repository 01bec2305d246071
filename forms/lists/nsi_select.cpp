/*
 * Offers reference books, each a tree node found by its number, for choosing a record, and passes
 * the answer to the caller or writes it into a field of an edited dataset. Choices meet in
 * SelectFromListForm, which serves forms derived from TFormBaseDBGrid itself and hands other
 * classes to the second form family. SelectFromNsi may be answered by an installed handler
 * instead; the routines that write into fields go straight to the form and do not consult it.
 * Handler, family and predicate are static objects that stay empty until set. The remaining
 * routines find an ID by typed text, open one record for editing, or load an object by a field.
 */
#include "nsi_select.h"

#include "brx_db_grid.h"
#include "form_base_db_grid.h"
#include <forms/base/form_base_mdi.h>
#include <forms/base/localization_res.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QRegularExpression>

#include <memory>

namespace {

// The message of the field-writing routines for a node that names no book.
EFWError nodeMissing(int nodeNum)
{
    return EFWError(QStringLiteral("Недоступен справочник №") + QString::number(nodeNum));
}

// The form class of a node, "Недоступен справочник №" when there is no node or no form.
TFormClass requireNodeForm(TpdTree *node, int nodeNum)
{
    // A null node is accepted, so callers pass the result of FindTreeNodeByNum unchecked and get
    // one and the same error for a missing node and for a node without a form.
    const TFormClass cls = node ? GetFormClassForTree(node) : nullptr;
    if (!cls)
        throw nodeMissing(nodeNum);
    return cls;
}

// The form class of a node that must be an edit dialog.
TFormClass requireEditForm(TpdTree *node, int nodeNum)
{
    const TFormClass cls = requireNodeForm(node, nodeNum);
    // inherits also accepts TFormBaseDB itself. The error differs from the one above: here the
    // book exists, but its form is of the wrong kind.
    if (!cls->inherits(&TFormBaseDB::staticMetaObject))
        throw EFWError(QStringLiteral("Некорректная форма справочника ") + QLatin1String(cls->className()));
    return cls;
}

bool isVariantList(const QVariant &value)
{
    // Compares the exact type, so a QStringList counts as a single value although QVariant could
    // convert it to a list.
    return value.metaType().id() == QMetaType::QVariantList;
}

// Peels one level only: 5 stays 5, [5, 7] gives 5, [[5, "A"], [7, "B"]] gives [5, "A"]. An empty
// list gives an invalid QVariant.
QVariant firstElement(const QVariant &value)
{
    if (!isVariantList(value))
        return value;
    const QVariantList list = value.toList();
    return list.isEmpty() ? QVariant() : list.first();
}

// The values of several key fields on the chooser's current row, or per selected row.
QVariant keyValues(TFormBaseDBGrid *form, const QStringList &keys, bool multiChoice)
{
    // Reads whatever row is current, in the order of the keys: for "ID;CODE" the answer is [5,
    // "A"].
    auto rowValues = [&] {
        QVariantList values;
        for (const QString &key : keys)
            values << form->CurrentFieldValue(key);
        // Wrapped into one QVariant on purpose: appending a bare QVariantList to another with <<
        // would add its elements one by one and lose the division into rows.
        return QVariant(values);
    };
    if (!multiChoice)
        return rowValues();
    QVariantList rows;
    // The row numbers are taken before the loop, because the loop moves the current row and must
    // not depend on what that does to the selection.
    const QList<int> selected = form->DBGrid()->selectedSourceRows();
    for (int row : selected) {
        // CurrentFieldValue knows only the current row, so each selected row has to become current
        // before it is read. Two rows give [[5, "A"], [7, "B"]], and the last of them stays
        // current.
        form->DBGrid()->setCurrentSourceRow(row);
        rows << rowValues();
    }
    // With nothing selected the current row answers, still in the shape of a list of rows: [[5,
    // "A"]].
    if (rows.isEmpty())
        rows << rowValues();
    return rows;
}

// The chosen value goes into the ID field of the edited dataset; then the refresh: "1" reopens
// the dataset (back on the remembered record when `keepRecord`) in edit state, another name
// re-assigns that field so that its change handling runs.
void writeChoice(TPDListDataset *dataset, const QString &idField, const QVariant &value, const QString &refreshField,
                 bool keepRecord)
{
    // Only a browsing dataset is switched to editing; one already in edit or insert state keeps
    // that state and its other unsaved values.
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    dataset->SetFieldValue(idField, value);
    // Without a refresh field the dataset is left unposted, and saving or cancelling stays with
    // the caller.
    if (refreshField.isEmpty())
        return;
    if (refreshField == QLatin1String("1")) {
        // The ID is copied out before Close, since the object belongs to the open dataset and the
        // pointer must not be used after it.
        const TPDObject *current = dataset->GetCurrentObject();
        const TObjectID id = current ? current->GetID() : TObjectID();
        // Posting comes before the reopen, otherwise the value just written would be lost with the
        // edit buffer.
        if (dataset->State() == TPDListDataset::dsEdit || dataset->State() == TPDListDataset::dsInsert)
            dataset->Post();
        dataset->Close();
        dataset->Open();
        // chooseByKey asks for this return to the record, chooseIntoField does not; without it
        // editing resumes on the record where Open leaves the dataset.
        if (keepRecord && !id.isNull())
            dataset->Locate(QStringLiteral("ID"), QVariant::fromValue(id));
        dataset->Edit();
        return;
    }
    // Runs after the ID field is set, so that whatever reacts to this field already finds the new
    // choice.
    dataset->SetFieldValue(refreshField, dataset->FieldValue(refreshField));
}

// A list form of the first family made with its chooser parameters (not shown).
std::unique_ptr<TFormBaseDB> makeListForm(TFormClass cls, TParamsDBGrid *params)
{
    if (cls->inherits(&TFormBaseDBGrid::staticMetaObject)) {
        // The caller keeps ownership of params; the form belongs to the returned pointer and is
        // destroyed with it.
        std::unique_ptr<TFormBaseDB> form(TFormBaseDBGrid::CreateWithParams(cls, params, QStringLiteral("DEF")));
        auto *grid = static_cast<TFormBaseDBGrid *>(form.get());
        grid->SetTreeNode(params->TreeNode);
        // KeepListType is the mark for "leave the form's own list type"; ShowNsiRecord passes it.
        if (params->ListType != TFormBaseDBGrid::KeepListType)
            grid->ListType = params->ListType;
        return form;
    }
    // Any other edit form gets the node only: the list type is not set on it here.
    std::unique_ptr<TFormBaseDB> form(TFormBaseDB::CreateWithParams(cls, params, QStringLiteral("DEF")));
    form->SetTreeNode(params->TreeNode);
    return form;
}

TDMSession *sessionOr(TDMSession *session)
{
    return session ? session : MainSession();
}

// Answers a reference to the one static handler, so SetSelectFromNsiHandler can replace it in
// place; being local to the function, it exists from the first call on, whatever the order of
// static initialisation.
TSelectFromNsiHandler &nsiHandler()
{
    static TSelectFromNsiHandler handler;
    return handler;
}

} // namespace

// Answers the previous handler, so that a caller can put it back later. Setting an empty one
// returns SelectFromNsi to the real forms.
TSelectFromNsiHandler SetSelectFromNsiHandler(TSelectFromNsiHandler handler)
{
    return std::exchange(nsiHandler(), std::move(handler));
}

bool SelectFromTreeNode(const QString &keyFields, QVariant &value, TpdTree *node, const QString &condition,
                        TFilterObject *filter, bool transaction, const QString &caption, bool multiChoice, bool readOnly,
                        const QVariant &listParam, int listType, const QString &defaultField,
                        const QVariant &defaultValue)
{
    // A missing node or form answers false here, the same as a cancelled choice, while the
    // field-writing routines raise an error for it.
    const TFormClass cls = node ? GetFormClassForTree(node) : nullptr;
    if (!cls)
        return false;
    return SelectFromListForm(cls, keyFields, value, filter, transaction, nullptr, condition, multiChoice, readOnly,
                              caption, listParam, listType, node, defaultField, defaultValue);
}

bool SelectFromNsi(const TNsiChoice &choice, QVariant &value)
{
    // The handler takes the place of everything below, the node search included, so with it even
    // an unknown node number raises nothing here.
    if (const TSelectFromNsiHandler &handler = nsiHandler())
        return handler(choice, value);
    TpdTree *node = FindTreeNodeByNum(choice.NodeNum, choice.FilterName);
    if (!node)
        throw EFWError(FrameworkTexts().sMs_Form_base_Tree_Not_Found_By_Tree + QString::number(choice.NodeNum));
    return SelectFromTreeNode(choice.KeyFields, value, node, choice.Condition, choice.Filter, choice.Transaction,
                              choice.Caption, choice.MultiChoice, choice.ReadOnly, choice.ListParam, choice.ListType,
                              choice.DefaultField, choice.DefaultValue);
}

bool SelectFromNsi(const QString &keyFields, QVariant &value, int nodeNum, const QString &filterName,
                   const QString &condition, TFilterObject *filter, bool transaction, const QString &caption,
                   bool multiChoice, bool readOnly, const QVariant &listParam, int listType)
{
    // DefaultField and DefaultValue have no parameter in this overload and keep the defaults of
    // TNsiChoice.
    TNsiChoice choice;
    choice.KeyFields = keyFields;
    choice.NodeNum = nodeNum;
    choice.FilterName = filterName;
    choice.Condition = condition;
    choice.Filter = filter;
    choice.Transaction = transaction;
    choice.Caption = caption;
    choice.MultiChoice = multiChoice;
    choice.ReadOnly = readOnly;
    choice.ListParam = listParam;
    choice.ListType = listType;
    return SelectFromNsi(choice, value);
}

// The entry point for list forms not derived from TFormBaseDBGrid: owns tells whether a class
// belongs to the family, select runs the choice. Both are assigned through the returned reference,
// and until both are set SelectFromListForm answers false for such classes.
TListFormFamily &SecondListFormFamily()
{
    static TListFormFamily family;
    return family;
}

// Tells SelectBaseNsiIntoField which form classes need their node found by filter name as well.
// While empty, the filter name serves there only as the list parameter.
std::function<bool(const QMetaObject *)> &BaseNsiFormPredicate()
{
    static std::function<bool(const QMetaObject *)> predicate;
    return predicate;
}

// value is input and output: it holds the record to start from and is replaced by the choice. A
// false answer from the several-key branch leaves it untouched.
bool SelectFromListForm(const QMetaObject *cls, const QString &keyFields, QVariant &value, TFilterObject *filter,
                        bool transaction, TDMSession *session, const QString &condition, bool multiChoice,
                        bool readOnly, const QString &caption, const QVariant &listParam, int listType,
                        TpdTree *node, const QString &defaultField, const QVariant &defaultValue)
{
    if (!cls)
        return false;
    if (cls->inherits(&TFormBaseDBGrid::staticMetaObject)) {
        // Empty parts are dropped: "ID;CODE" gives two keys, "ID;" one and an empty text none.
        const QStringList keys = keyFields.split(u';', Qt::SkipEmptyParts);
        if (keys.size() <= 1 && defaultField.isEmpty())
            return TFormBaseDBGrid::SelectFiltered(cls, keyFields, value, filter, transaction, session, condition,
                                                   multiChoice, readOnly, caption, listParam, listType, node);
        // several key fields: the form locates and answers by the first, the answer holds all;
        // defaults go to the records added in the chooser
        TParamsDBGrid params;
        // value(0) gives an empty string when there are no keys, which happens when only a default
        // field was passed; first() would not allow an empty list.
        params.KeyField = keys.value(0);
        // The value may be an earlier answer holding all the keys, [5, "A"]; the form locates by
        // the first key alone, so only 5 goes in.
        params.Value = firstElement(value);
        params.DefaultField = defaultField;
        params.DefaultValue = defaultValue;
        params.Filter = filter;
        params.UseTransactions = transaction;
        params.Session = session;
        params.Condition = condition;
        params.MultiSelect = multiChoice;
        params.ReadOnly = readOnly;
        params.Caption = caption;
        params.ListParam = listParam;
        params.ListType = listType;
        params.TreeNode = node;
        QVariant answer;
        // params.Result carries the first key only, so the other values are read when the dialog
        // is accepted, while the form and its rows still exist. The lambdas refer to answer and
        // keys by reference; both outlive ExecuteChoose.
        params.OnSetup = [&](TFormBaseDBGrid *form) {
            QObject::connect(form, &QDialog::accepted, form,
                             [&answer, form, &keys, multiChoice] { answer = keyValues(form, keys, multiChoice); });
        };
        if (!TFormBaseDBGrid::ExecuteChoose(cls, &params))
            return false;
        // For "ID;CODE" the list collected on acceptance is the answer; for a lone "ID" that came
        // here because of a default field it is the form's own result.
        value = keys.size() > 1 ? answer : params.Result;
        return true;
    }
    const TListFormFamily &family = SecondListFormFamily();
    if (!family.owns || !family.select || !family.owns(cls))
        return false;
    // The node number and filter name stay unset, because the node itself is passed to select.
    TNsiChoice choice;
    choice.KeyFields = keyFields;
    choice.Condition = condition;
    choice.Filter = filter;
    choice.Transaction = transaction;
    choice.Caption = caption;
    choice.MultiChoice = multiChoice;
    choice.ReadOnly = readOnly;
    choice.ListParam = listParam;
    choice.ListType = listType;
    choice.DefaultField = defaultField;
    choice.DefaultValue = defaultValue;
    return family.select(cls, choice, session, node, value);
}

namespace {

// Always chooses by "ID", without condition, filter or transaction, starting from the field's
// present value. A cancelled choice leaves the dataset as it was, not even switched to editing.
void chooseIntoField(TPDListDataset *dataset, TFormClass cls, TpdTree *node, const QString &idField, bool readOnly,
                     const QString &caption, const QVariant &listParam, int listType, const QString &refreshField)
{
    QVariant value = dataset->FieldValue(idField);
    if (!SelectFromListForm(cls, QStringLiteral("ID"), value, nullptr, false, nullptr, QString(), false, readOnly,
                            caption, listParam, listType, node))
        return;
    writeChoice(dataset, idField, firstElement(value), refreshField, false);
}

// Answers false for node 0 and for a cancelled choice, and raises an error when the node has no
// form. Unlike the routines built on requireEditForm, it accepts any form class at this point.
bool chooseByKey(TPDListDataset *dataset, int nodeNum, const QString &keyFields, bool readOnly,
                 const QString &condition, const QString &caption, const QVariant &listParam, int listType,
                 const QString &refreshField, const QString &idField)
{
    if (nodeNum == 0)
        return false;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    const TFormClass cls = requireNodeForm(node, nodeNum);
    QVariant value = dataset->FieldValue(idField);
    if (!SelectFromListForm(cls, keyFields, value, nullptr, false, nullptr, condition, false, readOnly, caption,
                            listParam, listType, node))
        return false;
    writeChoice(dataset, idField, value, refreshField, true);
    return true;
}

} // namespace

void SelectNsiIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField, bool readOnly,
                        const QString &caption, const QString &listValueField, int listType,
                        const QString &refreshField)
{
    if (nodeNum == 0)
        return;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    const TFormClass cls = requireEditForm(node, nodeNum);
    // The list parameter is read from the edited record itself, so the list offered can depend on
    // another field of that record.
    const QVariant listParam = listValueField.isEmpty() ? QVariant(QString()) : dataset->FieldValue(listValueField);
    chooseIntoField(dataset, cls, node, idField, readOnly, caption, listParam, listType, refreshField);
}

void SelectBaseNsiIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField, bool readOnly,
                            const QString &caption, const QVariant &filterName, int listType,
                            const QString &refreshField)
{
    if (nodeNum == 0)
        return;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    TFormClass cls = requireEditForm(node, nodeNum);
    // The first search ignores the filter name and only finds the form class, which decides
    // whether the node must be searched again by filter.
    if (BaseNsiFormPredicate() && BaseNsiFormPredicate()(cls)) {
        const QString filter = filterName.toString();
        node = FindTreeNodeByNum(nodeNum, filter);
        // the search answers the last node of the number when none has the filter name
        if (!node || (!filter.isEmpty() && node->FilterName() != filter))
            throw EFWError(QStringLiteral("Недоступен справочник №") + QString::number(nodeNum)
                           + QStringLiteral(" Фильтр ") + filter);
        // The node may have changed, and its form with it, so the class is determined and checked
        // anew.
        cls = requireEditForm(node, nodeNum);
    }
    chooseIntoField(dataset, cls, node, idField, readOnly, caption, filterName, listType, refreshField);
}

bool SelectNsiIntoFieldByKey(TPDListDataset *dataset, int nodeNum, const QString &keyFields, bool readOnly,
                             const QString &caption, const QString &listValueField, int listType,
                             const QString &refreshField, const QString &idField)
{
    const QVariant listParam = listValueField.isEmpty() ? QVariant(QString()) : dataset->FieldValue(listValueField);
    return chooseByKey(dataset, nodeNum, keyFields, readOnly, QString(), caption, listParam, listType, refreshField,
                       idField);
}

// listParam is the value itself here, whereas SelectNsiIntoFieldByKey takes the name of a dataset
// field to read it from.
bool SelectNsiIntoFieldWithCondition(TPDListDataset *dataset, int nodeNum, const QString &keyFields, bool readOnly,
                                     const QString &condition, const QString &caption, const QString &listParam,
                                     int listType, const QString &refreshField, const QString &idField)
{
    return chooseByKey(dataset, nodeNum, keyFields, readOnly, condition, caption, listParam, listType, refreshField,
                       idField);
}

// Turns typed text into a record ID. One match answers at once, several open the chooser, none
// creates a record if allowed. Wherever no new ID comes out, currentId is answered, except for
// empty text, which gives a null ID and so clears the reference.
TObjectID FindNsiID(int nodeNum, int listType, const QVariant &typedValue, bool addWhenMissing,
                    const QString &typedText, const QVariant &extraValue, TObjectID currentId)
{
    // A list holds parameters for the search and not the text itself, so the text then comes
    // separately in typedText.
    const QString text = isVariantList(typedValue) ? typedText : typedValue.toString();
    if (text.isEmpty())
        return TObjectID();
    if (nodeNum == 0)
        return currentId;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    const TFormClass cls = requireEditForm(node, nodeNum);
    TParamsDBGrid params;
    params.KeyField = QStringLiteral("ID");
    params.TreeNode = node;
    params.ListType = listType;
    params.ListParam = typedValue;
    // list parameters carry no extra value of their own: it goes as the default value
    params.DefaultValue = extraValue;
    // The form is never shown: it supplies the list for the typed value and, further down, creates
    // the record.
    std::unique_ptr<TFormBaseDB> form = makeListForm(cls, &params);
    std::unique_ptr<TPDList> list(form->NewList());
    const int count = list ? list->Count() : 0;
    if (count == 1)
        return list->Item(0)->GetID();
    if (count > 1) {
        QVariant chosen;
        // The same value and list type are passed on, so the chooser is narrowed as the count
        // above was.
        if (SelectFromTreeNode(QStringLiteral("ID"), chosen, node, QString(), nullptr, true, QString(), false, false,
                               typedValue, listType))
            return VariantToObjectID(firstElement(chosen));
        return currentId;
    }
    if (!addWhenMissing)
        return currentId;
    // Set before CreateByName, so that the extra value is in place while the record is being made.
    form->SetExtraValue(extraValue);
    const TObjectID made = form->CreateByName(text);
    return made.isNull() ? currentId : made;
}

// target decides the class and the book, imported only supplies the text shown in the question. A
// null ID means that nothing was chosen; the automatic creation offered for "No" is not done here
// and is left to the caller.
TObjectID AskNsiForMissing(TPDObject *target, TPDObject *imported)
{
    if (!target)
        return TObjectID();
    const QString className = QLatin1String(target->metaObject()->className());
    if (!FindPDClass(className))
        return TObjectID();
    QString display;
    if (imported)
        imported->GetDisplayText(display);
    const QString question = PDClassCaption(className) + u' ' + display
        + QStringLiteral(" не найдена. Выбрать из справочника?\nДа - открыть справочник?\n"
                         "Нет - завести новую запись автоматически");
    if (!AskYesNo(question, TQuestionKind::Confirmation))
        return TObjectID();
    QVariant chosen;
    // The exchange code of the class serves as the node number. The call goes through
    // SelectFromNsi, so an installed handler answers it too.
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, TPDObject::GetExchangeCode(target->metaObject()), QString(),
                       QString(), nullptr, true))
        return TObjectID();
    return VariantToObjectID(firstElement(chosen));
}

void ShowNsiRecord(TDMSession *session, int nodeNum, TObjectID id)
{
    if (id.isNull())
        return;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    const TFormClass cls = requireNodeForm(node, nodeNum);
    if (!cls->inherits(&TFormBaseDBGrid::staticMetaObject))
        throw EFWError(QStringLiteral("Некорректная форма справочника ") + QLatin1String(cls->className()));
    session = sessionOr(session);
    // Loaded only to reach its mapper, which knows the name of the ID column; the form reads its
    // own copy through the condition.
    std::unique_ptr<TPDObject> record(TPDObject::CreateById(TFormBase::GetPDClass(cls), session, id));
    // the list holds that one record: its id column names it by a number, never by outside text
    auto *mapper = dynamic_cast<TDMObject *>(record->GetDMObject());
    TParamsDBGrid params;
    params.KeyField = QStringLiteral("ID");
    params.Value = QVariant::fromValue(id);
    params.TreeNode = node;
    params.Session = session;
    params.ListType = TFormBaseDBGrid::KeepListType;
    params.Condition = (mapper ? mapper->IdFieldName() : QStringLiteral("ID")) + QStringLiteral(" = ") + IDToStr(id);
    std::unique_ptr<TFormBaseDB> form = makeListForm(cls, &params);
    auto *list = static_cast<TFormBaseDBGrid *>(form.get());
    // The list must be loaded before the record can be located, and the record must be current
    // before the edit command runs on it.
    list->LoadList();
    list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(id));
    // the command runs as the menu would run it: its state brought up to date first
    list->UpdateActions();
    // trigger does nothing on a disabled action, hence the update of the states just before.
    list->Action(QStringLiteral("aEdit"))->trigger();
}

void EditNsiRecordDlg(TDMSession *session, int nodeNum, const QString &dialogFormName, TObjectID id,
                      const QVariant &value)
{
    if (id.isNull())
        return;
    TpdTree *node = FindTreeNodeByNum(nodeNum, QString());
    // The node's form only tells the class of the record; the dialog shown is the one named by the
    // caller.
    const TFormClass cls = requireNodeForm(node, nodeNum);
    const TFormClass dialog = FindDialogFormClass(dialogFormName, false);
    session = sessionOr(session);
    // params receives a bare pointer, so the record has to live until ExecuteParams returns.
    std::unique_ptr<TPDObject> record(TPDObject::CreateById(TFormBase::GetPDClass(cls), session, id));
    TParamsEdit params(record.get(), TParamsEdit::mdEdit, session, value);
    TFormBaseDB::ExecuteParams(dialog, &params);
}

// Fills the object from the first row whose field equals the value. The only return is true: an
// unsuitable object or field name raises an error, and a missing row ends in Abort.
bool LoadNsiByField(TPDObject *object, const QString &fieldName, const QString &condition, const QVariant &value)
{
    auto *mapper = dynamic_cast<TSQLObjectBase *>(object->GetDMObject());
    if (!mapper)
        throw EFWError(QLatin1String(object->metaObject()->className()) + QStringLiteral(": нет SQL-отображения"));
    // the column is spliced into the statement: only a plain name is accepted
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // The pattern covers the whole name: "CODE" passes, "a.CODE" and "CODE = 1" are refused.
    if (!plainName.match(fieldName).hasMatch())
        throw EFWError(QStringLiteral("Недопустимое имя поля \"%1\"").arg(fieldName));
    // "0 = 0" lets every further term begin with " and ". For table BOOK and field CODE without a
    // condition this gives: select a.* from BOOK a where 0 = 0 and a.CODE = :NSI_FIELD_VALUE. A
    // condition can name the table's columns through the alias a.
    QString sql = QStringLiteral("select a.* from ") + mapper->TableName() + QStringLiteral(" a where 0 = 0");
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    sql += QStringLiteral(" and a.") + fieldName + QStringLiteral(" = :NSI_FIELD_VALUE");
    TSQLParams params;
    TSQLParam *param = params.Add(QStringLiteral("NSI_FIELD_VALUE"));
    // The value is bound as text whatever its own type: the number 15 goes as "15".
    param->DataType = TFieldType::String;
    param->Value = value.toString();
    mapper->OpenSQLWithParams(sql, QString(), params);
    if (!mapper->FetchNext(object))
        Abort();
    // The owner is marked only after a successful fetch, since the loaded object is part of it; an
    // object without a parent is simply skipped.
    if (auto *owner = qobject_cast<TPDObject *>(object->Parent()))
        owner->SetModified(true);
    return true;
}
