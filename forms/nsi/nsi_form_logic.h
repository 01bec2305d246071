// What the coded reference-book list forms of both grid families share: the code rule, the
// hidden deleted records, the states of new, copied and selected records, the refusals by
// state, the link column, the merge run and the list of linked records.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QPlainTextEdit;
class TDMSession;
class TFormBaseDBGrid;
class TFWObject;
class TPDList;
class TPDObject;
class TpdBaseNsi;
class TpdCondition;
struct QMetaObject;

// The merge command of the outside merge program: the connection values are looked up by key
// ("USER NAME=", "PASSWORD=", "REMOTE DATABASE="), so the line order of a database kind does
// not matter; the database path keeps its case. The password is part of the line because the
// program expects "-PASSWORD=": the line is never logged or shown.
struct TNsiMergeCommand
{
    QString Program;
    QString Arguments;
};
// The merge program in the folder: "ic.exe" for an InterBase session, "oc.exe" for any other.
QString NsiMergeProgram(const QString &folder, bool interBase);
// ` -"database=<db>" -USERNAME=<user> -PASSWORD=<pw> -TABLES=<TABLE>`.
QString NsiMergeArguments(const QStringList &connectParams, const QString &tableName);
// The merge program's folder: the setting "LinkerPath" (the user's or the global value), else the
// program folder. Fails with "Файл <path> не найден!" when the program is missing.
TNsiMergeCommand NsiMergeCommandFor(TDMSession *session, const QMetaObject *domainClass);

// The where condition that hides records in a deleted reference-book state.
QString NsiVisibleStatesFilter();

// The records linked to the main record: the named list "CreateForLink" of the class's table
// when it has one, else the shared one of the coded books (parameter "MainId").
TPDList *CreateNsiLinkList(TDMSession *session, const QMetaObject *domainClass, const QMetaObject *listClass,
                           const QVariant &mainId);
// The states of the node's records shown as icons (named list "CreateForNsiIcons"), owned by owner.
TPDList *CreateNsiIconStates(TFWObject *owner, int treeNum);

class TNsiFormLogic
{
public:
    enum class Family { First, Second };
    // The refused actions of the second family, with their balloon titles and texts.
    enum class StateAction { Edit, Delete, Copy, StateChange };

    TNsiFormLogic(TFormBaseDBGrid *form, Family family);
    ~TNsiFormLogic();
    TNsiFormLogic(const TNsiFormLogic &) = delete;
    TNsiFormLogic &operator=(const TNsiFormLogic &) = delete;

    // --- components (made by the constructor) -----------------------------------------------
    QAction *ShowAllRecords() const;   // "Показать все", checkable, starts unchecked
    QAction *ExecuteLink() const;      // "Запустить объединение"
    QAction *ConditionChange() const;  // the tool button's "Состояние"
    QPlainTextEdit *LinkResult() const; // mLinkRes
    // The list grid columns of the first family or the second; the link column's button chooses
    // the main record.
    void AddDesignedColumns();

    // --- the list form's steps --------------------------------------------------------------
    // Appended to the list form's where text.
    void AppendFilter(QString &text) const;
    // After a posted row: an empty code becomes the id, saved and shown.
    void AfterPost();
    // After the form's show: the code column, the link and state columns by the user's rights,
    // the memo hidden.
    void AfterShow();
    // Whether the state of the object forbids the action; a refusal shows its balloon.
    static bool Refused(TPDObject *object, StateAction action);
    // The object of the current row (loaded by id into owned in column-file mode); none without
    // a row.
    TPDObject *CurrentObject(std::unique_ptr<TPDObject> &owned) const;

    // --- actions --------------------------------------------------------------------------------
    // Wrap the form's insert and copy handlers (and, in the second family, edit and delete).
    void ChainActions();
    // "Состояние": a state chosen from its book given to every selected record; committed.
    void ChangeState();
    // "Запустить объединение": the merge program's answer goes to the memo's first line.
    void RunMerge();
    // The link column's button: a record of the same book as the current row's main record.
    void ChooseLink();
    // The detail level's "Добавить" and "Исключить".
    void AddLink();
    void DeleteLink(TObjectID linkedId);

private:
    void afterInsert(bool copy);
    struct Private;
    std::unique_ptr<Private> d;
};
