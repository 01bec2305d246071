// The administrator's class windows: the trees of the registered domain classes and form
// classes by inheritance, the numbered task-tree nodes and the description of one domain class.
#pragma once

#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_eqgrid.h>

class QAction;
class QStandardItem;
class QStandardItemModel;
class TreeList;

// The common tree of the two class browsers: one node per registered class under the node of
// its parent class, refreshed from the registry with the focused class kept.
class TFormZelmarClassTree : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
public:
    Q_INVOKABLE explicit TFormZelmarClassTree(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormZelmarClassTree() override;

    TreeList *dxClassTree() const { return m_tree; }
    QAction *pmRefresh() const { return m_refresh; }
    void pmRefreshClick();
    // The class of the focused node (none for the root or without a focus).
    const QMetaObject *FocusedClass() const;
    void FocusClass(const QString &className);
    // The class names of the tree, each with its parent's name ("name<parent"), depth first.
    QStringList TreeLines() const;

protected:
    void FormShow() override;
    // The registered classes, the class of the root and its caption and revision.
    virtual QList<const QMetaObject *> RegisteredClasses() const;
    virtual const QMetaObject *RootClass() const;
    virtual QList<QStandardItem *> RootRow() const;
    virtual QList<QStandardItem *> ClassRow(const QMetaObject *cls) const;
    QStandardItemModel *Model() const { return m_model; }
    QAction *m_refresh = nullptr;

private:
    QStandardItem *place(const QMetaObject *cls, QHash<QString, QStandardItem *> &nodes, QStandardItem *root);
    TreeList *m_tree = nullptr;
    QStandardItemModel *m_model = nullptr;
};

// "Class Browser": the domain classes under TPDObject.
class TFormClassBrowser : public TFormZelmarClassTree
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6106")
public:
    Q_INVOKABLE explicit TFormClassBrowser(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    QList<const QMetaObject *> RegisteredClasses() const override;
    const QMetaObject *RootClass() const override;
    QList<QStandardItem *> RootRow() const override;
    QList<QStandardItem *> ClassRow(const QMetaObject *cls) const override;
};

// "Form Browser": the forms of the form registry and then the document dialogs under TForm;
// "Показать" shows the focused class bare.
class TFormFormBrowser : public TFormZelmarClassTree
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6109")
public:
    Q_INVOKABLE explicit TFormFormBrowser(QWidget *owner = nullptr, const QString &keySuffix = QString());
    QAction *N1() const { return m_show; }
    void FormClassBrowserN1Click();

protected:
    QList<const QMetaObject *> RegisteredClasses() const override;
    const QMetaObject *RootClass() const override;
    QList<QStandardItem *> RootRow() const override;
    QList<QStandardItem *> ClassRow(const QMetaObject *cls) const override;

private:
    QAction *m_show = nullptr;
};

// "Номера справочников": the task-tree nodes with a number (list type 1) or with the number of
// the list parameter (list type 2); nothing is edited here.
class TFormDictionaryNum : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
    Q_CLASSINFO("TreeNum", "1002")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("PDClass", "TpdTree")
    Q_CLASSINFO("PDListClass", "TpdTreeList")
public:
    Q_INVOKABLE explicit TFormDictionaryNum(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
};

// "Зелмар3 - описание пд-объекта": the properties of one domain class; it lists only with list
// type 1 and a list parameter naming the class (or the array class, form, number).
class TFormZelmarPdInfo : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6113")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("PDClass", "TpdZelmarInfo")
    Q_CLASSINFO("PDListClass", "TpdZelmarInfoList")
public:
    Q_INVOKABLE explicit TFormZelmarPdInfo(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;

protected:
    void FormShow() override;
};

// Registers the four windows in the form registry.
void RegisterZelmarClassBrowsers();
