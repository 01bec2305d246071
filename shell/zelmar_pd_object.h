// The registry entries of the running program as transient domain objects: forms, document
// dialogs, print forms, domain classes and named procedures, for the registry browsers.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

#include <QString>


// One registry entry: built in memory from a registry and never saved; its id is its index in
// the registry it came from (the combined list renumbers them).
class TpdZelmarObject : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString PDClass READ PDClass WRITE SetPDClass)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(QString LibraryName READ LibraryName WRITE SetLibraryName)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_PROPERTY(QString Table READ Table WRITE SetTable)
    Q_PROPERTY(int TreeNum READ TreeNum WRITE SetTreeNum)
public:
    // The kinds of entries, numbered as the object types of out-procedures.
    enum Kind {
        ExportProc = 0, DialogForm = 1, PDClassKind = 2, OpenProc = 3, CloseProc = 4, ImportProc = 5,
        Form = 6, CreateProc = 7, PrintForm = 8, CheckProc = 9, UpdateProc = 10
    };

    Q_INVOKABLE explicit TpdZelmarObject(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString PDClass() const { return m_pdClass; }
    void SetPDClass(const QString &v) { SetStringField(m_pdClass, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TPickObject *TypeObject();
    QString LibraryName() const { return m_libraryName; }
    void SetLibraryName(const QString &v) { SetStringField(m_libraryName, v); }
    QString Version() const { return m_version; }
    void SetVersion(const QString &v) { SetStringField(m_version, v); }
    QString Table() const { return m_table; }
    void SetTable(const QString &v) { SetStringField(m_table, v); }
    int TreeNum() const { return m_treeNum; }
    void SetTreeNum(int v) { SetIntegerField(m_treeNum, v); }

    // The registered class the entry describes (none for a procedure).
    const QMetaObject *ObjectClass = nullptr;

    // Entries are never stored.
    void Save() override {}

private:
    QString m_name;
    QString m_pdClass;
    QString m_info;
    TPickObject *m_typeObject = nullptr;
    QString m_libraryName;
    QString m_version;
    QString m_table;
    int m_treeNum = 0;
};

// Each maker answers a new list under the owner (the session holder) that the caller frees.
// A domain class filter keeps the entries whose class descends from it or is an ancestor of it.
class TpdZelmarObjectList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarObjectList(TFWObject *owner = nullptr);

    // The forms of the form registry; only the document lists with a tree node; only those no
    // tree node names.
    static TpdZelmarObjectList *CreateFormObjects(TFWObject *owner, bool onlyDocLists, bool onlyNotUsed);
    // The document dialogs; only not used: no business process names them as its Form.
    static TpdZelmarObjectList *CreateDialogObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed);
    // The domain classes; only not used: the document classes no business process names.
    static TpdZelmarObjectList *CreatePDClassObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed);
    // The procedures of one kind (-1: every factory); only not used: no out-procedure of the
    // kind names them.
    static TpdZelmarObjectList *CreateProcObjects(TFWObject *owner, int kind, bool onlyNotUsed, TPDClass filter);
    // The print forms of the report-form registry; only not used as for procedures (kind 8).
    static TpdZelmarObjectList *CreateReportObjects(TFWObject *owner, TPDClass filter, bool onlyNotUsed);
    // Everything in that order, renumbered 0, 1, 2, ...
    static TpdZelmarObjectList *CreateAllObjects(TFWObject *owner, bool onlyNotUsed);

    TpdZelmarObject *ItemAt(int index) const;
};

// The caption of the registered form class of exactly that name; empty when none is.
QString GetFormCaption(const QString &className);
// The description of a registered class from its registry's lines, or the caption fetched
// before by a listing (the registries keep no description for such a class).
QString FormClassDescription(const QString &className);

// Registers the entry class in the domain-class registry.
void RegisterZelmarObjectClasses();
