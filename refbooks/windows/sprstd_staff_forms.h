// The list windows of the staff books: posts, MOLs, employees, sub-divisions and non-working
// periods, and the filter frames that pick MOLs or sub-divisions for report dialogs.
#pragma once

#include <forms/params/filter_frames.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/nsi/form_base_nsi.h>

#include <memory>

class TOperationsDlg;

// "Должности". List type 2 takes the list parameter as a where text of the calling code, type 3
// the names like the parameter. A deleted row is committed at once and the list refreshed.
class TFormPost : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6023")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdPost")
    Q_CLASSINFO("PDListClass", "TpdPostList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormPost(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    TPDList *NewList() override;
};

// "МОЛы": the employees that are financially responsible. They are not edited here: edit, insert
// and delete open the employees book on the current row, and the list is refreshed afterwards.
// The list type is 10 (every MOL) unless the opener gives another; type 12 takes a where text
// from the calling code, never from a user (an empty one lists nothing).
class TFormMol : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6003")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdMol")
    Q_CLASSINFO("PDListClass", "TpdMolList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormMol(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    TPDList *NewList() override;
    // Opens the employees book (6039) keyed on the row's id; refreshes the list.
    void OpenEmployees();
    // The sub-division and post buttons of the row.
    void ChoosePdr();
    void ChoosePost();
};

// "Сотрудники": employees with their dialog. A tab number another employee has is asked about
// before the row is posted, and the code check still refuses it; an employee posted without a
// tab number gets its id as tab number.
class TFormEmployesq : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6039")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdEmployes")
    Q_CLASSINFO("PDListClass", "TpdEmployesList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormEmployesq(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormEmployesq() override;

    static TFormClass GetDialogClass();
    void CreateListByType() override;
    TPDList *NewList() override;
    void LoadList() override;
    void DoAfterPost() override;
    bool IsInplaceEdit() override { return true; }

protected:
    void FormShow() override;

private:
    void checkBeforePost();
    // Edit, insert, copy and view run through one operations helper with the dialog.
    void runOperation(void (TOperationsDlg::*operation)());
    struct Private;
    std::unique_ptr<Private> d;
};

// "Подразделения": edited in the grid. A number another sub-division has is refused; a row posted
// with number 0 takes its id as number; a new row gets the own organisation. Type 12 as in
// TFormMol.
class TFormPdr : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6002")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdPdr")
    Q_CLASSINFO("PDListClass", "TpdPdrList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    TPDList *NewList() override;
    void LoadList() override;
    void DoAfterPost() override;
    bool IsInplaceEdit() override { return true; }
    void ChooseOrg();

protected:
    void FormShow() override;
};

// "Нерабочие дни". List type 1 lists the periods of the employee whose id is the list parameter,
// and new rows belong to that employee.
class TFormEmployesSalaryFrez : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6062")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdEmployesSalaryFrez")
    Q_CLASSINFO("PDListClass", "TpdEmployesSalaryFrezList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormEmployesSalaryFrez(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;
    bool IsInplaceEdit() override { return true; }
    // The employee button: a MOL chosen into EmployesId.
    void ChooseEmployee();
};

// A filter frame over one staff book: caption, classes, node and key column are fixed by the
// descendant.
class TFrameStaffFilter : public TFrameBaseFilter
{
    Q_OBJECT
public:
    TPDClass ListClass() const override { return m_listClass; }
    TPDClass RecordClass() const override { return m_recordClass; }
    int NodeNum() const override { return m_node; }
    QString IdColumn() const override { return m_idColumn; }

protected:
    TFrameStaffFilter(QWidget *parent, const QString &caption, TPDClass listClass, TPDClass recordClass, int node,
                      const QString &idColumn);

private:
    TPDClass m_listClass;
    TPDClass m_recordClass;
    int m_node;
    QString m_idColumn;
};

// The chosen MOLs of a report dialog (book 6003); the owner compares its "id" column.
class TFrameMolFilter : public TFrameStaffFilter
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFrameMolFilter(QWidget *parent = nullptr);
};

// The chosen sub-divisions of a report dialog (book 6002); the owner compares its "pdr_id" column.
class TFramePdrFilter : public TFrameStaffFilter
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFramePdrFilter(QWidget *parent = nullptr);
};
