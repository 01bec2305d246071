// Business processes: one document kind of the flow engine with its procedures.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <functional>

class TpdFlowProcessUpdateList;
class TpdFlowType;
class TpdProcessOut;
class TpdProcessOutList;
class TpdSequences;
class TpdTask;
class TpdTree;
struct _xmlNode;
Q_MOC_INCLUDE(<flow/flow_pd_process_out.h>)
Q_MOC_INCLUDE(<flow/flow_pd_task.h>)
Q_MOC_INCLUDE(<flow/flow_pd_type.h>)
Q_MOC_INCLUDE(<flow/scheduled/flow_pd_process_update.h>)
Q_MOC_INCLUDE(<core/system/sys_pd_tree.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_pd_sequences.h>)

// What the form registry knows of a form class: whether it is registered and a dialog over a
// domain object, the name of that domain class and the caption registered for the form.
// The window layer installs it; without it every form is unknown.
using TProcessFormLookup = std::function<bool(const QString &formName, QString &pdClassName, QString &caption)>;
TProcessFormLookup &ProcessFormLookup();

// A process names its documents' domain class and dialog, its task-tree node, numerator,
// task and type, and the procedures run on its documents. Keyed by its code (letters
// compared without regard to case).
class TpdProcessIn : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Бизнес-процессы")
    Q_CLASSINFO("TreeNum", "6032")
    Q_PROPERTY(QString Form READ Form WRITE SetForm)
    Q_PROPERTY(TObjectID SequenceID READ SequenceID WRITE SetSequenceID)
    Q_PROPERTY(TObjectID TaskID READ TaskID WRITE SetTaskID)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ProcCreate READ ProcCreate WRITE SetProcCreate)
    Q_PROPERTY(QString ProcImport READ ProcImport WRITE SetProcImport)
    Q_PROPERTY(QString PDSClass READ PDSClass WRITE SetPDSClass)
    Q_PROPERTY(TObjectID FlowTypeId READ FlowTypeId WRITE SetFlowTypeId)
    Q_PROPERTY(int IsLoged READ IsLoged WRITE SetIsLoged)
    Q_PROPERTY(int NotClose READ NotClose WRITE SetNotClose)
    Q_PROPERTY(int IsMarkDelete READ IsMarkDelete WRITE SetIsMarkDelete)
    Q_PROPERTY(int IsAuto READ IsAuto WRITE SetIsAuto)
    Q_PROPERTY(TObjectID TreeID READ TreeID WRITE SetTreeID)
    Q_PROPERTY(int TreeNum READ TreeNum WRITE SetTreeNum)
    Q_PROPERTY(TpdTree *Tree READ Tree)
    Q_PROPERTY(TpdTask *Task READ Task)
    Q_PROPERTY(QString TaskKod READ TaskKod)
    Q_PROPERTY(QString TaskName READ TaskName)
    Q_PROPERTY(QString TaskShortName READ TaskShortName)
    Q_PROPERTY(TpdFlowType *FlowType READ FlowType WRITE SetFlowType)
    Q_PROPERTY(QString FlowTypeName READ FlowTypeName)
    Q_PROPERTY(QString FlowTypeShortName READ FlowTypeShortName)
    Q_PROPERTY(TpdSequences *Sequence READ Sequence WRITE SetSequence)
    Q_PROPERTY(QString SequenceName READ SequenceName)
    Q_PROPERTY(TpdProcessOutList *ProcessList READ ProcessList)
    Q_PROPERTY(TpdProcessOutList *ProcessOutList READ ProcessOutList)
    Q_PROPERTY(TpdProcessOutList *ProcessOpenList READ ProcessOpenList)
    Q_PROPERTY(TpdProcessOutList *ProcessCloseList READ ProcessCloseList)
    Q_PROPERTY(TpdProcessOutList *ProcessPrintList READ ProcessPrintList)
    Q_PROPERTY(TpdProcessOutList *ProcessCheckList READ ProcessCheckList)
    Q_PROPERTY(TpdProcessOutList *ProcessUpdateList READ ProcessUpdateList)
    Q_PROPERTY(TpdFlowProcessUpdateList *FlowProcessUpdateList READ FlowProcessUpdateList)
public:
    static constexpr int RefBookNumber = 6032;

    Q_INVOKABLE explicit TpdProcessIn(TFWObject *owner = nullptr);

    // The process of that code (letters compared without regard to case); id 0 when none.
    static TpdProcessIn *CreateByKod(TFWObject *owner, const QString &kod);
    // The first process a sale setting binds to the type of operation with that code and
    // blank form; id 0 when none.
    static TpdProcessIn *CreateByOperationCode(TFWObject *owner, TObjectID bsoFormId, int operationCode);

    QString Form() const { return m_form; }
    void SetForm(const QString &v) { SetStringField(m_form, v); }
    TObjectID SequenceID();
    void SetSequenceID(TObjectID v);
    TObjectID TaskID();
    void SetTaskID(TObjectID v);
    QString Kod() const { return m_kod; }
    virtual void SetKod(const QString &v);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ProcCreate() const { return m_procCreate; }
    void SetProcCreate(const QString &v) { SetStringField(m_procCreate, v); }
    QString ProcImport() const { return m_procImport; }
    void SetProcImport(const QString &v) { SetStringField(m_procImport, v); }
    QString PDSClass() const { return m_pdsClass; }
    void SetPDSClass(const QString &v) { SetStringField(m_pdsClass, v); }
    TObjectID FlowTypeId();
    void SetFlowTypeId(TObjectID v);
    int IsLoged() const { return m_isLoged; }
    void SetIsLoged(int v) { SetIntegerField(m_isLoged, v); }
    int NotClose() const { return m_notClose; }
    void SetNotClose(int v) { SetIntegerField(m_notClose, v); }
    int IsMarkDelete() const { return m_isMarkDelete; }
    void SetIsMarkDelete(int v) { SetIntegerField(m_isMarkDelete, v); }
    int IsAuto() const { return m_isAuto; }
    void SetIsAuto(int v) { SetIntegerField(m_isAuto, v); }
    TObjectID TreeID();
    // On an idle process a new node id takes the node's number (SetTreeNum); when class,
    // name and code are all still empty they come from the node's form, the code being the
    // node's number.
    virtual void SetTreeID(TObjectID v);
    int TreeNum() const { return m_treeNum; }
    // On an idle process a new number binds the process to that node: its form gives
    // PDSClass and Name. Fails with "Узел дерева <n>не найден" without such a node and with
    // "Форма <name>не найдена" when the node's form is no registered dialog form.
    virtual void SetTreeNum(int v);

    TpdTree *Tree();
    TpdTask *Task();
    QString TaskKod();
    QString TaskName();
    QString TaskShortName();
    TpdFlowType *FlowType();
    void SetFlowType(TpdFlowType *type);
    QString FlowTypeName();
    QString FlowTypeShortName();
    TpdSequences *Sequence();
    void SetSequence(TpdSequences *sequence);
    QString SequenceName();

    // The procedure lists, made on first use with the id the process has then, in id order,
    // switched-off rows included.
    TpdProcessOutList *ProcessList();
    TpdProcessOutList *ProcessOutList();
    TpdProcessOutList *ProcessOpenList();
    TpdProcessOutList *ProcessCloseList();
    TpdProcessOutList *ProcessPrintList();
    TpdProcessOutList *ProcessCheckList();
    TpdProcessOutList *ProcessUpdateList();
    // The bindings of scheduled procedures to the process.
    TpdFlowProcessUpdateList *FlowProcessUpdateList();

    // Whether another process has the same code (letters compared without regard to case).
    bool KodExists();

    // The text form of the process: the header lines, the lines of SaveExtraText, then the
    // open, close, export and print rows, every line ending with CR LF; addEmptyLine ends it
    // with one more CR LF.
    QString SaveToText(bool addEmptyLine);
    // Reads one process from the lines starting at index and moves index past what it read.
    // treeId 0 is a file import: the process of the same code (any letter case) is updated,
    // its node found by number and name, and a line that is no row key fails with
    // "Некорректный файл для импорта. \r\n<line>". Any other treeId binds a new process to
    // that node and stops at the first line that is no row key, index on it. The open,
    // close, export and print rows are replaced; check and update rows stay.
    void LoadFromText(const QStringList &lines, int &index, TObjectID treeId);
    // Appends the "process" element (header, then open, close, check, export and print rows).
    void SaveToXml(_xmlNode *parent);
    // Reads a "process" element as LoadFromText reads the text form; the "CheckProc" of an
    // export row links it to the check row of this process with that note (none: no link).
    void LoadFromXml(_xmlNode *element, TObjectID treeId);

    // Extra header lines of a derived process class, after "ProcImport=": whole lines, each
    // ending with CR LF.
    virtual QString SaveExtraText() { return QString(); }
    // Reads those lines from index (the line after "ProcImport=") and leaves index on the
    // first line after them.
    virtual void LoadExtraText(const QStringList &lines, int &index)
    {
        Q_UNUSED(lines);
        Q_UNUSED(index);
    }

    QVariant GetKodValue() const override { return m_kod; }
    void AssignKod(const QVariant &key) override { SetKod(key.toString()); }
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;
    // Loaded task, numerator and type with ids first, then the procedure rows, then the process.
    void Save() override;
    // The bindings and the procedure rows go first, then the process row.
    void Delete() override;

private:
    // The header of both transfer forms, from the values in their fixed order; the process
    // is saved.
    void loadHeader(const QStringList &values, TObjectID treeId);
    // Empties the open, close, export and print rows in the database.
    void clearTransferredRows();
    // A new stored row of the kind in the list.
    TpdProcessOut *newRow(TpdProcessOutList *list, int kind, const QString &procExport, const QString &name);
    TpdProcessOutList *&listSlot(int kind);
    TpdProcessOutList *processList(int kind);
    // PDSClass and caption of the node's form; fails with "Форма <name>не найдена".
    static void formOfNode(TpdTree *node, QString &pdClass, QString &caption);

    QString m_form;
    TObjectID m_sequenceId;
    TpdSequences *m_sequence = nullptr;
    TObjectID m_taskId;
    TpdTask *m_task = nullptr;
    QString m_kod;
    QString m_name;
    QString m_procCreate;
    QString m_procImport;
    QString m_pdsClass;
    TObjectID m_flowTypeId;
    TpdFlowType *m_flowType = nullptr;
    int m_isLoged = 0;
    int m_notClose = 0;
    int m_isMarkDelete = 0;
    int m_isAuto = 0;
    TObjectID m_treeId;
    TpdTree *m_tree = nullptr;
    int m_treeNum = 0;
    TpdProcessOutList *m_lists[7] = {};
    TpdFlowProcessUpdateList *m_bindings = nullptr;
};

class TpdProcessInList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdProcessInList(TFWObject *owner = nullptr);

    // Every constructor runs one query of the process mapper, values bound; an item class of
    // none means TpdProcessIn.
    static TpdProcessInList *CreateByTreeNum(TFWObject *owner, int treeNum, TPDClass itemClass = nullptr);
    static TpdProcessInList *CreateByTaskKod(TFWObject *owner, int taskKod);
    // The filter is a condition text of the calling code, added when not blank.
    static TpdProcessInList *CreateByTreeNumPDClassForm(TFWObject *owner, const QString &pdClass, int treeNum,
                                                        const QString &form, TPDClass itemClass = nullptr,
                                                        const QString &filter = QString());
    static TpdProcessInList *CreateByPDClassAndForm(TFWObject *owner, const QString &pdClass, const QString &form,
                                                    TPDClass itemClass = nullptr);
    // names: class names in single quotes separated by commas ('A','B'), each bound on its own.
    static TpdProcessInList *CreateByPDClassList(TFWObject *owner, const QString &names, const QString &treeNum);
    static TpdProcessInList *CreateByPDClass(TFWObject *owner, const QString &pdClass);
    static TpdProcessInList *CreateForSale(TFWObject *owner, TObjectID bsoFormId, int kind,
                                           TObjectID typeOperationOutId, TObjectID typeOperationId,
                                           TPDClass itemClass = nullptr);

    TpdProcessIn *ItemAt(int index) const { return static_cast<TpdProcessIn *>(Item(index)); }
};

// The query operations of the process mapper besides the common mapper contract.
class IDMProcessIn
{
public:
    virtual ~IDMProcessIn() = default;
    virtual void OpenByTreeNum(int treeNum) = 0;
    virtual void OpenByTaskKod(int kod) = 0;
    virtual bool KodExists(const QString &kod, TObjectID exceptId) = 0;
    virtual void OpenByKod(const QString &kod) = 0;
    // Answers whether a query was opened (kinds other than 0 and 1 open none).
    virtual bool OpenForSale(int kind, TObjectID bsoFormId, TObjectID typeOperationOutId,
                             TObjectID typeOperationId) = 0;
    virtual void OpenByOperationCode(int operationCode, TObjectID bsoFormId) = 0;
    virtual void OpenByTreeNumPDClassForm(const QString &pdClass, const QString &form, const QString &filter,
                                          int treeNum) = 0;
    virtual void OpenByPDClassAndForm(const QString &pdClass, const QString &form) = 0;
    virtual void OpenByPDClassList(const QStringList &names, const QString &treeNum) = 0;
    virtual void OpenByPDClass(const QString &pdClass) = 0;
};
Q_DECLARE_INTERFACE(IDMProcessIn, "{5B0A7C61-3E0F-4C0C-9B71-2A9A8E1F4D21}")

// flow_process_in, id column id. A derived process class's mapper derives from it.
class TSQLpdProcessIn : public TSQLObject3, public IDMProcessIn
{
    Q_OBJECT
    Q_INTERFACES(IDMProcessIn)
public:
    Q_INVOKABLE explicit TSQLpdProcessIn(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_process_in"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }

    void OpenByTreeNum(int treeNum) override;
    void OpenByTaskKod(int kod) override;
    bool KodExists(const QString &kod, TObjectID exceptId) override;
    void OpenByKod(const QString &kod) override;
    bool OpenForSale(int kind, TObjectID bsoFormId, TObjectID typeOperationOutId, TObjectID typeOperationId) override;
    void OpenByOperationCode(int operationCode, TObjectID bsoFormId) override;
    void OpenByTreeNumPDClassForm(const QString &pdClass, const QString &form, const QString &filter,
                                  int treeNum) override;
    void OpenByPDClassAndForm(const QString &pdClass, const QString &form) override;
    void OpenByPDClassList(const QStringList &names, const QString &treeNum) override;
    void OpenByPDClass(const QString &pdClass) override;

private:
    void openWhere(const QString &where, const TSQLParams &params);
};

// The names of a quoted list "'A','B'" ('' inside a name stands for one quote).
QStringList SplitQuotedNames(const QString &text);
