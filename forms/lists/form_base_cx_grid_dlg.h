// The document dialog on the second grid family: the document's fields in a head panel, its
// lines in the second-family grid below it, Ctrl+S saving without closing.
#pragma once

#include "form_base_cx_grid.h"

class QAction;
class QGroupBox;
class QPushButton;

// Routines both families' document dialogs share on their head panel.
// Every control directly on the head becomes read-only or editable through the dialog.
void SetHeadControlsReadOnly(TFormBaseDB *form, QWidget *head, bool readOnly);
// The focus goes from the grid to the head's first control that takes it by Tab (the head
// itself without one), and from anywhere else to the grid.
void ToggleFocusGridHead(QWidget *form, DataGrid *grid, QWidget *head);
// An action of the dialog with its shortcut, for the dialog and its children.
QAction *AddDocumentAction(QWidget *form, const char *name, const QString &caption, const QKeySequence &key);
// The list a list-form opener made, when it is a document dialog of the kind (its sheet tabs
// then hidden); another form is freed and raises.
TFormBaseDBGrid *DocumentDialogMade(TFormBaseDBGrid *made, const QMetaObject &kind, TFormClass cls);
// Opens a document dialog of the kind over the object and runs it (Cancel without an object).
int ExecuteDocumentDialog(TFormClass cls, const QMetaObject &kind, TPDObject *object, int mode,
                          TPDObject *masterObject, TDMSession *session);

class TFormBaseCxGridDlg : public TFormBaseCxGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseCxGridDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseCxGridDlg() override;

    // Opens the dialog of the class modally over the object (mode as the edit dialog's) and
    // answers the modal result; 2 without an object.
    static int Execute(TFormClass cls, TPDObject *object, int mode, TPDObject *masterObject = nullptr,
                       TDMSession *session = nullptr);
    static TFormBaseCxGridDlg *CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix);

    // The head fields of the document (top, 123 high).
    QGroupBox *PanelHead() const;
    QPushButton *btSave() const;
    bool HeadReadOnly() const;
    // Ctrl+D: between the grid and the head.
    QAction *aFocusToGrid() const;
    // Ctrl+S: the document is saved and committed, the dialog stays open.
    QAction *aSave() const;
    // Stores the flag and applies it to every control of the head, when it differs from the
    // current state.
    virtual void SetHeadReadOnly(bool readOnly);
    void aFocusToGridExecute();
    // Only while the head is edited: validated, applied, saved, committed, the head reopened
    // for edit, and the notice "Документ сохранен".
    void aSaveExecute();
    // Runs the view action when it has a handler and the lines have a current row.
    void DBGridDblClick() override;
    void TableView1DblClick() { DBGridDblClick(); }
    // The line being inserted or edited is cancelled.
    void btnCancelClick();

protected:
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
