// The registry browsers: list windows over the registries of the running program (forms,
// document dialogs, print forms, domain classes, procedures and all of them together).
#pragma once

#include <forms/lists/form_base_db_grid.h>

class DataGrid;
class TpdZelmarObject;
class TpdZelmarObjectList;

// A read-only column of the administrator's lists, named and captioned; answers its index.
int AddAdminColumn(DataGrid *grid, const char *name, const QString &field, const QString &caption, int width,
                   bool visible = true);
// The list's edit, insert and delete commands do nothing.
void DisableRecordCommands(TFormBaseDBGrid *form);

// "Справочник диалоговых форм Зелмар": the common base of the browsers. Its rows are transient
// registry entries; edit, insert and delete do nothing. "Только неиспользуемые" (btNotUsed)
// limits every list to the entries nothing uses yet.
class TFormZelmarObjectBase : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("PDClass", "TpdZelmarObject")
    Q_CLASSINFO("PDListClass", "TpdZelmarObjectList")
public:
    Q_INVOKABLE explicit TFormZelmarObjectBase(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    bool OnlyNotUsed() const;
    QAction *NotUsedItem() const { return m_notUsed; }
    // The entry of the current row (none without rows).
    TpdZelmarObject *CurrentEntry() const;

protected:
    void FormShow() override;
    // The list of the browser's kind for the list type (the base lists nothing).
    virtual TpdZelmarObjectList *MakeList();
    // The domain class named by the list parameter (list type 2); "ПД объект X не найден." when
    // the domain-class registry does not know it.
    TPDClass ListParamClass(const QString &name) const;
    void addColumn(const char *name, const QString &field, const QString &caption, int width, bool visible = true);

private:
    QAction *m_notUsed = nullptr;
};

// "Зелмар3 - диалоговые формы": the document dialogs; the row command shows the dialog bare.
class TFormZelmarFormDlg : public TFormZelmarObjectBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6103")
public:
    Q_INVOKABLE explicit TFormZelmarFormDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ShowDialog();

protected:
    TpdZelmarObjectList *MakeList() override;
};

// "Зелмар3 - MDI формы": the forms of the form registry; the row command opens the form.
class TFormZelmarMdi : public TFormZelmarObjectBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6100")
public:
    Q_INVOKABLE explicit TFormZelmarMdi(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Through the task tree when the row's node exists; a form with a node the tree lacks
    // fails with "Данной формы нет в дереве."; one without a node opens modally.
    void OpenForm();

protected:
    TpdZelmarObjectList *MakeList() override;
};

// "Зелмар3 - печатные формы": the print forms of the report-form registry.
class TFormZelmarReport : public TFormZelmarObjectBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6111")
public:
    Q_INVOKABLE explicit TFormZelmarReport(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    TpdZelmarObjectList *MakeList() override;
};

// "Зелмар3 - ПД-классы": the domain classes; the row command opens the class description.
class TFormZelmarPDs : public TFormZelmarObjectBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6101")
public:
    Q_INVOKABLE explicit TFormZelmarPDs(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void ShowDescription();

protected:
    TpdZelmarObjectList *MakeList() override;
};

// "Зелмар3 - процедуры": the named procedures of the procedure factories; list type 2 takes
// the array (kind, class name).
class TFormZelmarProcs : public TFormZelmarObjectBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6102")
public:
    Q_INVOKABLE explicit TFormZelmarProcs(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    TpdZelmarObjectList *MakeList() override;
};

// "Зелмар3 - объекты": every entry of every registry; rows without a domain class or
// description are drawn red.
class TFormZelmarObject : public TFormZelmarMdi
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6104")
public:
    Q_INVOKABLE explicit TFormZelmarObject(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Whether a row is drawn red: no domain class (or TPDObject) or no description.
    static bool IsIncomplete(const QString &pdClass, const QString &info);

protected:
    TpdZelmarObjectList *MakeList() override;
};

// Registers the six browsers in the form registry.
void RegisterZelmarObjectBrowsers();
