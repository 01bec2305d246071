// The windows around the organisation dialog: the organisations list, the list of organisation
// groups with the organisations of a group beside it, and the two parameter setup lists.
#pragma once

#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_eqgrid.h>

#include <functional>
#include <memory>

class QAction;
class TCxOperationsDlg;
class TFormFrameAdapterOrg;
class TFormFrameAdapterOrgParam;
class TDMSession;

// "Контрагенты", the chooser of an organisation for every module. The list condition is the
// base's followed by the visibility template "SQL\ORG\FilterByMolId.sql" (given the login name
// as User and the user's organisation group as Tree). List types:
//   1 group id: the organisations of the group;  2: those having sub-divisions (the user's own);
//   3 group id: as 1, every organisation for a group of code 0;  4 [city id, country name];
//   5 group code: as 1 for the group of that code;  6 airlines;  7 carriers;  9 a typed name;
//   10 [typed name, group id];  11 country id;  12 airlines with blank forms.
class TFormOrg : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6001")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOrg")
    Q_CLASSINFO("PDListClass", "TpdOrgList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // The named text of the condition; its folder is looked up without regard to letter case.
    static const QString FilterTemplateName;

    Q_INVOKABLE explicit TFormOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOrg() override;

    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    // A typed name not in the book: asked "Организация … не найдена. Добавить?"; Yes stores the
    // organisation and opens its dialog with the extra value. Its id when the dialog confirms;
    // on any other result the organisation is deleted again and 0.
    TObjectID CreateByName(const QString &name) override;
    TObjectID CreateByName(const QString &name, const QVariant &extra);

    // The condition the template gives for the user and group (empty without the template).
    static QString UserCondition(const QString &userName, TObjectID treeId);

    // "Включить в группу" / "Исключить из группы": a group chosen from book 6004, then a
    // membership of every selected organisation added or deleted, then the session committed.
    QAction *IncludeInGroupAction() const;
    QAction *ExcludeFromGroupAction() const;
    void IncludeInGroup();
    void ExcludeFromGroup();
    // The link menu's "Добавить": the chosen organisation becomes a duplicate of the current
    // one and loses its parameter values.
    void AddLinkedOrg();
    // The link menu's "Редактирование (F4)": the organisation of the current row of the linked
    // level opens in its dialog for editing.
    void EditLinkedOrg();

    // After an operation whose dialog named another organisation (an extra value above 0, the
    // dialog's unique-parameter question answered Yes): that organisation gets a membership of
    // every group the user sees where it has none, the list goes to it and it opens in the
    // dialog for editing. Any other handed-back value is reset to 0.
    void GoToNamedOrg(TCxOperationsDlg &helper);

    // The parameter values of the current organisation under the list (placed on show).
    TFormFrameAdapterOrgParam *ParamsAdapter() const;

protected:
    void FormShow() override;

private:
    void changeGroup(bool include);
    void runOperation(TCxOperationsDlg &helper, const QString &action, const std::function<void()> &run);
    struct Private;
    std::unique_ptr<Private> d;
};

// "Типы организаций": the groups of organisations, edited in the grid. A row without its
// parent, access group or name is posted after the warning "Не все поля заполнены.".
class TFormOrgTree : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6004")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOrgTree")
    Q_CLASSINFO("PDListClass", "TpdOrgTreeList")
public:
    Q_INVOKABLE explicit TFormOrgTree(QWidget *owner = nullptr, const QString &keySuffix = QString());

    ~TFormOrgTree() override;

    bool IsInplaceEdit() override;
    // The list with the names of the access group and the including group.
    void LoadList() override;
    // The choose buttons of "Доступ" (book 6060) and "Включается" (book 6004).
    void ChooseUserGroup();
    void ChooseParent();
    // The organisations of the current group beside the list (placed on show).
    TFormFrameAdapterOrg *OrgsAdapter() const;

protected:
    void FormShow() override;

private:
    void warnIfIncomplete();
    std::unique_ptr<TFormFrameAdapterOrg> m_orgs;
};

// "Параметры организаций": the parameter definitions, edited in the grid. A row is posted only
// with a code no other row has ("Код не уникален.") and its code and name ("Запись не заполнена.").
class TFormOrgParams : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6056")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOrgParams")
    Q_CLASSINFO("PDListClass", "TpdOrgParamsList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormOrgParams(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override;
};

// "Настройка параметров организации": which parameters the organisations of a group have, whether
// obligatory or unique. A row needs its group and its parameter ("Запись не заполнена.").
class TFormOrgParamsAndTree : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6117")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOrgParamsAndTree")
    Q_CLASSINFO("PDListClass", "TpdOrgParamsAndTreeList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormOrgParamsAndTree(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override;
    // The list with the group's name and the parameter's code and name.
    void LoadList() override;
    // The choose buttons of the group (book 6004) and of the parameter (book 6056).
    void ChooseGroup();
    void ChooseParam();
};
