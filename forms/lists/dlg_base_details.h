// The detail dialogs of the modules: a property-sheet dialog with OK, Cancel and Apply over the
// default session, and the bases that only give module dialogs a common look.
#pragma once

#include <forms/base/form_base_db.h>
#include "form_base_db_grid_dlg.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// A property-sheet dialog that is not a framework form: its pages load and save the details
// themselves (LoadDetails, SaveDetails); OK and Apply save when something changed, OK without a
// change and Cancel roll the default session back.
class TdlgBaseDetails : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgBaseDetails(QWidget *parent = nullptr);
    ~TdlgBaseDetails() override;

    QTabWidget *pgcMain;
    QWidget *tabMain;
    QLabel *lblMain;
    QLabel *imgMain;
    QFrame *PanelForBtn;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;

    bool Modified = false;
    bool CommitOnSave = false;

    // Only on a change: Apply enabled and OK "&OK" when modified, Apply disabled and OK
    // "Закрыть" when not.
    void SetModified(bool modified);

    virtual void LoadDetails() = 0;
    // Whether saving succeeded.
    virtual bool SaveDetails() = 0;

    void btnApplyClick();
    // Enter in another control moves the focus on; on the button itself it saves (when
    // modified) or rolls back, and closes with OK.
    void btnOKClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A button edit's own shortcut presses its button; true when the key was taken.
    bool FormKeyDown(QKeyEvent *event);

private:
    void showModifiedState();
};

// The look of a small edit dialog: "Base Details", 473 by 335, centred.
class TdlgBaseDetails2 : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdlgBaseDetails2(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TdlgBaseDetailsDB : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdlgBaseDetailsDB(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// A document dialog with a head panel over a detail grid, 650 by 469, resizable. The grid may
// show a domain list the descendant hands over (the lines its head object holds): insert, edit
// and delete then act on the rows of that list.
class TFormBaseGridDetails : public TFormBaseDBGridDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseGridDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseGridDetails() override;

    // Binds the detail grid to the list (not owned) and opens it; none unbinds.
    void SetDetailList(TPDList *list);
    TPDList *DetailList() const;
    // With a detail list the grid is opened on it again; without one the list form's loading.
    void LoadList() override;

private:
    QPointer<TPDList> m_detail;
};

class TFormBaseGridDetailsDB : public TFormBaseDBGridDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseGridDetailsDB(QWidget *owner = nullptr, const QString &keySuffix = QString());
};
