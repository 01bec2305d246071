// The edit dialog of one organisation: head fields, group memberships, parameter values, the
// bank accounts and people of the organisation.
#pragma once

#include <forms/lists/form_base_cx_grid_dlg.h>

#include <memory>

class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBEdit;
class TbrxDBLookupEdit;
class TFrameBankParams;
class TFramePeople;
class TpdOrg;
class TreeList;
class VerticalGrid;

// "Клиент". A new organisation is stored as soon as the dialog loads, with its memberships of
// the root group and of the group given as the extra value; memberships and values follow every
// check change of the group tree. The save enforces the obligatory and unique parameters, asks
// about a duplicate short name and composes the key from the parameters that form it; a check
// that ends the dialog closes it with result 3, the extra value then -1.1 or the id of the
// organisation the user chose to go to.
class TFormOrgDlg : public TFormBaseCxGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdOrg")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // Closed by a save check.
    static constexpr int mrChecked = 3;
    // Column of the check box in the group tree.
    static constexpr int CheckColumn = 1;

    Q_INVOKABLE explicit TFormOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOrgDlg() override;

    void LoadDetails() override;
    void LoadList() override;
    bool ApplyChanges() override;

    TpdOrg *Org() const;
    bool IsOrgTreeAdmin() const;

    // --- the group tree ------------------------------------------------------------------------
    QStandardItemModel *GroupModel() const;
    // The node (its first column) of the group with the id; none when the group is not shown.
    QStandardItem *GroupNode(TObjectID groupId) const;
    bool IsGroupChecked(TObjectID groupId) const;
    // What a click on the "Вкл." box of a node does.
    void ToggleGroup(QStandardItem *node);
    void BuildGroupTree();

    // --- values ----------------------------------------------------------------------------------
    void CreateMissingValues();
    void RemoveSurplusValues();
    void BuildParamGrid();
    // Recomputes every composite parameter from the rows of the parameter grid.
    void RecalcComposite();
    // The choose button of the value of a parameter (by its code).
    void ChooseValue(const QString &paramKod);

    QGroupBox *pnHead() const;
    TbrxDBEdit *edName;
    TbrxDBLookupEdit *edCountry;
    TbrxDBLookupEdit *edCity;
    TbrxDBEdit *edKod;
    TbrxDBEdit *edGUID;
    TbrxDBEdit *edCondition;
    TbrxDBButtonEdit *edLinkID;
    TbrxDBEdit *edID;
    TreeList *tlGroups;
    QTabWidget *pcParams;
    QWidget *tsParams;
    QWidget *tsBanks;
    QWidget *tsOrgType;
    QWidget *tsPeople;
    QWidget *tsAdmin;
    VerticalGrid *vgParams;
    TFrameBankParams *frBanks;
    TFramePeople *frPeople;

protected:
    void FormShow() override;
    bool FormCloseQuery(int &result) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
