// The modal dialog of a document with lines: the document's fields in a head panel, its lines
// in the list grid below, OK and Cancel at the bottom.
#pragma once

#include "form_base_db_grid.h"

class QAction;
class QFrame;

// A list form opened with edit-dialog parameters: the head edits one object (the working copy)
// while the grid lists its lines. Document dialogs of the modules derive from it.
class TFormBaseDBGridDlg : public TFormBaseDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseDBGridDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseDBGridDlg() override;

    // Opens the dialog of the class modally over the object (mode as the edit dialog's) and
    // answers the modal result; 2 without an object.
    static int Execute(TFormClass cls, TPDObject *object, int mode, TPDObject *masterObject = nullptr,
                       TDMSession *session = nullptr);
    // The list form's constructor; the sheet tabs are hidden.
    static TFormBaseDBGridDlg *CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix);

    // The head fields of the document (top, 145 high).
    QFrame *PanelHead() const;
    bool HeadReadOnly() const;
    // Ctrl+D: between the grid and the head.
    QAction *aFocusToGrid() const;
    // Ctrl+S: the document is saved and committed, the dialog stays open.
    QAction *aSave() const;

    // Stores the flag and applies it to every control of the head, when it differs from the
    // current state.
    virtual void SetHeadReadOnly(bool readOnly);

    void FocusToGridExecute();
    void SaveExecute();
    // Runs aForm when it has a handler and there is a current line.
    void DBGridDblClick() override;
    // Bound by descendants to their cancel button: the line being edited is cancelled.
    void btnCancelClick();
    // For descendants' administrator button: the descriptions of the line's class (book 6113).
    void btShowPDClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    // The current line of the grid; none without one.
    TPDObject *currentLine() const;
    struct Private;
    std::unique_ptr<Private> d;
};
