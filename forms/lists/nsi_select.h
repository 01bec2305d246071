// Choosing records of reference books addressed by the number of their navigation-tree node:
// open the book's list form modally as a chooser and answer the chosen key values, write the
// choice into a field of an edited dataset, find a record by a typed name, open one record.
#pragma once

#include <QString>
#include <QVariant>

#include <core/base/fw_types.h>

#include <functional>

class QObject;
class TDMSession;
class TFilterObject;
class TPDListDataset;
class TPDObject;
class TpdTree;
struct QMetaObject;

// One call of SelectFromNsi, as the replaceable handler sees it.
struct TNsiChoice
{
    // One field name or several separated by ";" ("ID", "ID;Name").
    QString KeyFields;
    int NodeNum = 0;
    QString FilterName;
    QString Condition;
    TFilterObject *Filter = nullptr;
    bool Transaction = false;
    QString Caption;
    bool MultiChoice = false;
    bool ReadOnly = false;
    QVariant ListParam;
    // -100 keeps the form's own list type.
    int ListType = -100;
    // Field values ("A;B" and one value each) a record added in the chooser gets.
    QString DefaultField;
    QVariant DefaultValue;
};

// Answers true with the choice in value: for one key field the chosen record's value, for
// several an array with one element per key field, with multi-choice an array of the chosen
// records' keys. On entry value is the record to put the cursor on.
using TSelectFromNsiHandler = std::function<bool(const TNsiChoice &choice, QVariant &value)>;
// Replaces the chooser program-wide (tests answer choosers without a modal window); an empty
// handler restores the list-form chooser. Answers the handler it replaced.
TSelectFromNsiHandler SetSelectFromNsiHandler(TSelectFromNsiHandler handler);

// Finds the node by number and filter name ("Не доступен справочник № " + number when there is
// none) and opens its list form as a chooser.
bool SelectFromNsi(const QString &keyFields, QVariant &value, int nodeNum, const QString &filterName = QString(),
                   const QString &condition = QString(), TFilterObject *filter = nullptr, bool transaction = false,
                   const QString &caption = QString(), bool multiChoice = false, bool readOnly = false,
                   const QVariant &listParam = QVariant(), int listType = -100);
bool SelectFromNsi(const TNsiChoice &choice, QVariant &value);

// The node's form class opened as a chooser (no session); false when the node names no form.
bool SelectFromTreeNode(const QString &keyFields, QVariant &value, TpdTree *node, const QString &condition = QString(),
                        TFilterObject *filter = nullptr, bool transaction = false, const QString &caption = QString(),
                        bool multiChoice = false, bool readOnly = false, const QVariant &listParam = QVariant(),
                        int listType = -100, const QString &defaultField = QString(),
                        const QVariant &defaultValue = QVariant());

// The list form of a class opened modally as a chooser with every argument: the first family
// (TFormBaseDBGrid) directly, another family through its registered chooser; any other class
// answers false. Several key fields answer one array element per field.
bool SelectFromListForm(const QMetaObject *formClass, const QString &keyFields, QVariant &value,
                        TFilterObject *filter = nullptr, bool transaction = false, TDMSession *session = nullptr,
                        const QString &condition = QString(), bool multiChoice = false, bool readOnly = false,
                        const QString &caption = QString(), const QVariant &listParam = QVariant(),
                        int listType = -100, TpdTree *node = nullptr, const QString &defaultField = QString(),
                        const QVariant &defaultValue = QVariant());

// A further family of list forms (the second grid family registers itself here): whether a
// form class is one of its lists, and its chooser with the arguments of SelectFromListForm.
struct TListFormFamily
{
    std::function<bool(const QMetaObject *formClass)> owns;
    std::function<bool(const QMetaObject *formClass, const TNsiChoice &choice, TDMSession *session, TpdTree *node,
                       QVariant &value)>
        select;
};
TListFormFamily &SecondListFormFamily();
// Whether a form class is the generic reference-book list (its nodes share a number and differ
// by filter name); answers false until that list registers itself.
std::function<bool(const QMetaObject *formClass)> &BaseNsiFormPredicate();

// Chooses one record of the book of a node and writes its ID into a field of the edited
// dataset; nothing for node 0. "Недоступен справочник №" + number for a missing node or one
// without a form, "Некорректная форма справочника " + class for a form that is no edit dialog.
// The list parameter is the value of listValueField (empty text without one). After a choice the
// refresh field "1" reopens the dataset in edit state; another name re-assigns that field.
void SelectNsiIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField, bool readOnly = false,
                        const QString &caption = QString(), const QString &listValueField = QString(),
                        int listType = -100, const QString &refreshField = QString());
// The same for the generic book: its node is sought again by the filter name, which is also the
// list parameter ("Недоступен справочник №" + number + " Фильтр " + name when none).
void SelectBaseNsiIntoField(TPDListDataset *dataset, int nodeNum, const QString &idField, bool readOnly,
                            const QString &caption, const QVariant &filterName, int listType = -100,
                            const QString &refreshField = QString());
// With free key fields: the answer goes whole into the ID field; the refresh "1" returns to the
// current record's ID after the reopen. True when a record was chosen.
bool SelectNsiIntoFieldByKey(TPDListDataset *dataset, int nodeNum, const QString &keyFields, bool readOnly,
                             const QString &caption, const QString &listValueField, int listType,
                             const QString &refreshField, const QString &idField);
bool SelectNsiIntoFieldWithCondition(TPDListDataset *dataset, int nodeNum, const QString &keyFields, bool readOnly,
                                     const QString &condition, const QString &caption, const QString &listParam,
                                     int listType, const QString &refreshField, const QString &idField);

// The record a typed name stands for: 0 for an empty text; the one record the book's list finds
// for it; with several the user chooses; with none a new record from the text and the extra
// value when adding is allowed. Otherwise, or when nothing came of it, the current ID.
TObjectID FindNsiID(int nodeNum, int listType, const QVariant &typedValue, bool addWhenMissing,
                    const QString &typedText, const QVariant &extraValue, TObjectID currentId);

// Asked by an import when the record an imported record refers to is not found: open the book
// (the class's exchange code names its node) or create the record automatically. The chosen
// ID, or 0.
TObjectID AskNsiForMissing(TPDObject *target, TPDObject *imported);

// Opens one record of the book of a node for editing through its list form's edit command.
void ShowNsiRecord(TDMSession *session, int nodeNum, TObjectID id);
// Opens one record of the book of a node in the named edit dialog (edit mode).
void EditNsiRecordDlg(TDMSession *session, int nodeNum, const QString &dialogFormName, TObjectID id,
                      const QVariant &value = QVariant());

// Reads into the object the first row of its table whose column equals the value (bound as a
// parameter), under the condition when one is given; no row aborts silently. The owner of an
// owned object is marked modified. True when read.
bool LoadNsiByField(TPDObject *object, const QString &fieldName, const QString &condition, const QVariant &value);
