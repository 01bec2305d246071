// The procedure rows of business processes: one registered procedure of one kind each.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TPickObject;
class TpdFlowAddress;
class TpdProcessIn;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<flow/flow_pd_address.h>)

// Its kind (TypeObject) says which list of the process it belongs to: 0 export (also no kind
// stored), 3 open, 4 close, 8 print, 9 check, 10 update; the other kinds name values the
// process row holds itself.
class TpdProcessOut : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(TPickObject *TypeCheck READ TypeCheck)
    Q_PROPERTY(TObjectID ProcessInID READ ProcessInID WRITE SetProcessInID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ProcExport READ ProcExport WRITE SetProcExport)
    Q_PROPERTY(QString KodNextProcess READ KodNextProcess WRITE SetKodNextProcess)
    Q_PROPERTY(TObjectID PDAddressID READ PDAddressID WRITE SetPDAddressID)
    Q_PROPERTY(TpdFlowAddress *PDAddress READ PDAddress)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(int InExt READ InExt WRITE SetInExt)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(int NotStartAntiExport READ NotStartAntiExport WRITE SetNotStartAntiExport)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int Disable READ Disable WRITE SetDisable)
    Q_PROPERTY(int CloseDoc READ CloseDoc WRITE SetCloseDoc)
    Q_PROPERTY(QString OrgKod READ OrgKod WRITE SetOrgKod)
    Q_PROPERTY(TObjectID CheckProcID READ CheckProcID WRITE SetCheckProcID)
    Q_PROPERTY(TpdProcessOut *CheckProc READ CheckProc)
public:
    enum Kind {
        KindExport = 0,
        KindDialog = 1,
        KindPDClass = 2,
        KindOpen = 3,
        KindClose = 4,
        KindImport = 5,
        KindForm = 6,
        KindCreate = 7,
        KindPrint = 8,
        KindCheck = 9,
        KindUpdate = 10
    };

    Q_INVOKABLE explicit TpdProcessOut(TFWObject *owner = nullptr);

    TPickObject *TypeObject();
    TPickObject *TypeCheck();
    // The id of the owning process when the row sits under one, else the stored id.
    TObjectID ProcessInID();
    void SetProcessInID(TObjectID v);
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ProcExport() const { return m_procExport; }
    void SetProcExport(const QString &v) { SetStringField(m_procExport, v); }
    QString KodNextProcess() const { return m_kodNextProcess; }
    void SetKodNextProcess(const QString &v) { SetStringField(m_kodNextProcess, v); }
    TObjectID PDAddressID();
    void SetPDAddressID(TObjectID v);
    TpdFlowAddress *PDAddress();
    // The address text; empty when the row has none.
    QString Address();
    // Takes the address whose text equals the text (letters compared without regard to
    // case); an empty text clears it; a text that no address carries aborts silently and
    // keeps the address the row had.
    void SetAddress(const QString &text);
    int InExt() const { return m_inExt; }
    void SetInExt(int v) { SetIntegerField(m_inExt, v); }
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString &v) { SetStringField(m_filePath, v); }
    int NotStartAntiExport() const { return m_notStartAntiExport; }
    void SetNotStartAntiExport(int v) { SetIntegerField(m_notStartAntiExport, v); }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &v) { SetStringField(m_fileName, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int Disable() const { return m_disable; }
    void SetDisable(int v) { SetIntegerField(m_disable, v); }
    int CloseDoc() const { return m_closeDoc; }
    void SetCloseDoc(int v) { SetIntegerField(m_closeDoc, v); }
    QString OrgKod() const { return m_orgKod; }
    void SetOrgKod(const QString &v) { SetStringField(m_orgKod, v); }
    TObjectID CheckProcID();
    void SetCheckProcID(TObjectID v);
    TpdProcessOut *CheckProc();

    // The owning process: the owner, the owner's owner (a row in a process's list), else
    // the process loaded by the stored id.
    TpdProcessIn *GetProcessIn();

    // A loaded address with an id is saved first.
    void Save() override;

private:
    TPickObject *m_typeObject = nullptr;
    TPickObject *m_typeCheck = nullptr;
    TObjectID m_processInId;
    TpdProcessIn *m_processIn = nullptr;
    QString m_name;
    QString m_procExport;
    QString m_kodNextProcess;
    TObjectID m_pdAddressId;
    TpdFlowAddress *m_pdAddress = nullptr;
    int m_inExt = 0;
    QString m_filePath;
    int m_notStartAntiExport = 0;
    QString m_fileName;
    QString m_info;
    int m_disable = 0;
    int m_closeDoc = 0;
    QString m_orgKod;
    TObjectID m_checkProcId;
    TpdProcessOut *m_checkProc = nullptr;
};

class TpdProcessOutList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdProcessOutList(TFWObject *owner = nullptr);

    // The rows of the process in id order: kind -1 every kind, 0 kind 0 or none, any other
    // exactly that kind; onlyEnabled keeps the rows whose Disable is 0 or empty.
    static TpdProcessOutList *CreateByProcessIn(TFWObject *owner, int kind, bool onlyEnabled, TObjectID processInId);

    TpdProcessOut *ItemAt(int index) const { return static_cast<TpdProcessOut *>(Item(index)); }
    TpdProcessOut *CurrentItem() const { return static_cast<TpdProcessOut *>(GetCurrent()); }
};

// flow_process_out, id column id.
class TSQLpdProcessOut : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdProcessOut(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_process_out"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }

    void OpenByProcessIn(int kind, bool onlyEnabled, TObjectID processInId);
};
