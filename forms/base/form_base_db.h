// The edit dialog over one object: it works on a copy of the caller's object shown through a
// one-row dataset view and copies it back on OK; saving is the caller's business.
#pragma once

#include "form_base.h"

#include <core/base/fw_ids.h>

#include <functional>

class QFrame;
class QPushButton;
class TbrxDBCurrencyEdit;
class TDMSession;
class TParamsBase;
class TParamsEdit;
class TPDList;
class TPDListDataset;
class TPDObject;

class TFormBaseDB : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseDB(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseDB() override;

    // --- opening (each answers the modal result) -------------------------------------------
    static int Execute(TFormClass cls, TPDObject *object, int mode, TDMSession *session = nullptr,
                       const QVariant &value = QVariant(), int tag = 0, TpdTree *treeNode = nullptr);
    static int ExecuteInSession(TFormClass cls, TPDObject *object, int mode, TDMSession *session,
                                const QVariant &value, TPDObject *masterObject);
    // 2 at once without parameters or object; else the dialog of the class is made, loaded,
    // shown modally and freed.
    static int ExecuteParams(TFormClass cls, TParamsEdit *params);
    // The steps of ExecuteParams after the dialog is made (by the maker of its kind): loaded,
    // shown modally and freed; takes the dialog over.
    static int ExecuteMade(TFormBaseDB *made, TParamsEdit *params);
    // The constructor of dialogs and list forms: the form under the main window, then its
    // parameters (a working copy of their object, unless the suffix is "temp_for_caption").
    static TFormBaseDB *CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix);
    // The second step of CreateWithParams on a form made already.
    void InitParams(TParamsBase *params);

    // --- state -------------------------------------------------------------------------------
    TParamsBase *Params() const;
    TParamsEdit *EditParams() const;
    TPDObject *WorkingCopy() const;
    TPDListDataset *DatasetHead() const;
    // The data source of the head: the dataset itself, to which the controls bind.
    TPDListDataset *DataSourceHead() const { return DatasetHead(); }
    QWidget *ClientArea() const;
    QFrame *BottomPanel() const;
    QFrame *ButtonPanel() const;
    QPushButton *btnOk() const;
    QPushButton *btnCancel() const;
    bool IsReadOnly() const;

    TDMSession *GetSession() const;
    int GetEditMode() const;
    void SetEditMode(int mode);
    QVariant GetExtraValue() const;
    void SetExtraValue(const QVariant &value);
    TPDObject *GetMasterObject() const;
    void SetSession(TDMSession *session);

    // Every control read-only or editable; nothing when the flag is the current state.
    void SetReadOnly(bool readOnly);
    // One control and its children (brx edits, plain edits, combo boxes, embedded grids);
    // controls with a Tag (the dynamic property "Tag") or kept editable follow the rule of
    // the dialog's mode.
    void SetControlReadOnly(bool readOnly, QWidget *control);
    static void SetDecimalPlaces(TbrxDBCurrencyEdit *edit, int count);
    // Lock state 0 allows changes; 1, 2 and 3 show their refusal (titled "Предупреждение") and
    // answer false; other states answer false silently.
    static bool CheckObjectState(int state);
    static bool IsObjectEditable(int state) { return CheckObjectState(state); }

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual void BeforeExit();
    virtual bool IsModified();
    virtual void ShowModified();
    virtual bool Validate();
    virtual bool ApplyChanges();
    virtual bool CheckClose();
    virtual bool KeepEditable(const QString &controlName);
    virtual bool NoCtrlEnter();
    virtual bool SkipSaveQuestion();
    virtual bool KeepModified();
    virtual void LoadDetails();
    virtual void AfterLoadDetails();
    virtual TPDList *NewList();
    virtual TObjectID CreateByName(const QString &name);

    void Localize() override;
    void done(int result) override;

    // The OK button.
    void btnOkClick();
    // The administration double click of the bottom panel.
    void BottomPanelDblClick();

protected:
    void FormShow() override;
    void InitMDI(TpdTree *node) override;
    bool FormKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The closing rules; false refuses to close. `result` may become 2.
    virtual bool FormCloseQuery(int &result);
    // Writes what the edits hold and have not written yet, every edit keeping its typed text.
    void commitPendingEdits();
    // Before a save: the edits written, then every grid of lines writes its open cell editor and
    // posts the row being typed or edited, so that a typed line is saved with the document or
    // the save is refused with the row's message (the dialog stays open).
    void commitPendingLines();
    // Whether the user changed a new document (or copy) since its dialog was first shown: the
    // object's fields, the lines of its grids, a cell editor open or a row being typed. Always
    // true for a dialog that is not opened on a new object, or whose state could not be read.
    bool ChangedSinceShown();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Opened by the administration double click with the dialog and its current object (the
// chooser of reference book 6113, set by the choosers); empty by default.
std::function<void(TFormBaseDB *dialog, TPDObject *object)> &FormBaseDBAdminChooser();
