// The list windows of the small reference books: buildings and hotels, vehicles, delivery
// types, vehicle owners and purposes of acquisition. Their rows are edited in the grid.
#pragma once

#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/nsi/form_base_nsi.h>

// "Здания/Отели". List type 2: the buildings of a contract (element 0 the organisation, element
// 1 the contract); 3: those whose name is like element 0 in the city of element 1; 4: those of
// the city of the list parameter, which new rows get. The grid's hint is the current row's
// description.
class TFormBaseBuilding : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6067")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdBuilding")
    Q_CLASSINFO("PDListClass", "TpdBuildingList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormBaseBuilding(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    TPDList *NewList() override;
    void LoadList() override;
    void ChooseCity();
    void ChooseCategory();

protected:
    void FormShow() override;
};

// "Транспортные средства". List type 1: the vehicles of the route kind of the list parameter.
// Backspace or Delete on the route or organisation cell of an edited row clears it.
class TFormCurrier : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6064")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCurrier")
    Q_CLASSINFO("PDListClass", "TpdCurrierList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormCurrier(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void LoadList() override;
    // The organisations' book opened with the filter the setting "TFormTourOrderDlg_CurrierID" names.
    void ChooseOrg();
    void ChooseRoute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "Типы доставки".
class TFormTypeDostavka : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6059")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdTypeDostavka")
    Q_CLASSINFO("PDListClass", "TpdTypeDostavkaList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTypeDostavka(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Владелец транспорта". List type 1: the owners whose consignee is the list parameter, or,
// when it has none, the owners without a consignee.
class TFormOwnerAuto : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6058")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOwnerAuto")
    Q_CLASSINFO("PDListClass", "TpdOwnerAutoList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormOwnerAuto(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void LoadList() override;
    void ChooseConsignee();
};

// "Цель приобретения". List type 1: the purposes of the organisation of the list parameter, or,
// when it has none, those without an organisation.
class TFormObjectPriobretenia : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6052")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdObjectPriobretenia")
    Q_CLASSINFO("PDListClass", "TpdObjectPriobreteniaList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormObjectPriobretenia(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void LoadList() override;
    void ChooseOrg();
};
