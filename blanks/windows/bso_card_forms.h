// The stock cards: the packs of the old model at hand (by person, organisation and sub-division)
// and the free packs of the new model.
#pragma once

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_types.h>

// "Картотека БСО": the old-model packs at hand, by accountable person. Read-only; list type 11.
class TFormBsoCard : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
    Q_CLASSINFO("TreeNum", "10003")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    static constexpr int PresenceListType = 11;
    // A day far ahead, so that the whole stock at hand is listed.
    static constexpr double StockDate = 2000000;

    Q_INVOKABLE explicit TFormBsoCard(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByFilter() override;
    void CreateListByType() override;

protected:
    // The presence list of the card.
    virtual TPDList *CreatePresenceList();
};

// "Картотека БСО по организациям": the packs without a sub-division.
class TFormBsoCardOrg : public TFormBsoCard
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10004")
public:
    Q_INVOKABLE explicit TFormBsoCardOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    TPDList *CreatePresenceList() override;
};

// "Картотека БСО по внутренним подразделениям": the packs with a sub-division.
class TFormBsoCardPdr : public TFormBsoCard
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10006")
public:
    Q_INVOKABLE explicit TFormBsoCardPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    TPDList *CreatePresenceList() override;
};

// "Картотека БСО" of the new model: read-only. Without a list type every free pack; list type 2
// with [person, sub-division, date] and 3 with [organisation, date] the free packs of that holder;
// 4 with [type, number] the free packs of the type holding the number.
class TFormBsoCardNew : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
    Q_CLASSINFO("TreeNum", "10003")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSOObjNew")
    Q_CLASSINFO("PDListClass", "TpdBSOObjNewList")
public:
    static constexpr int ByPdrMolListType = 2;
    static constexpr int ByOrgListType = 3;
    static constexpr int ForTicketsListType = 4;

    Q_INVOKABLE explicit TFormBsoCardNew(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByFilter() override;
    void CreateListByType() override;
    void LoadList() override;
};

// A list parameter's date: a date value, a calendar date or a day number.
TDateTime BsoParamDate(const QVariant &value);
