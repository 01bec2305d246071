// The windows of the units of measure: the unit list with its own record operations, the list
// of ratios between units and the unit dialog with its ratios.
#pragma once

#include <forms/lists/dlg_base_details.h>
#include <forms/nsi/form_base_nsi.h>

class QCheckBox;
class QLineEdit;
class TpdEDIZ;

// "Единицы измерения": add, edit and view open TFormEDIZDlg; add and edit hold the unit's row
// lock while the dialog is open.
class TFormEDIZ : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7011")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdEDIZ")
    Q_CLASSINFO("PDListClass", "TpdEDIZList")
public:
    Q_INVOKABLE explicit TFormEDIZ(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // A new unit is stored (so that it has an id) and locked before its dialog opens, and
    // deleted again when the dialog does not end with OK.
    void InsertUnit();
    // Refused without the change right; the dialog opens only while the row lock holds.
    void EditUnit();
    void ViewUnit();

private:
    // The list read again, the cursor on the unit.
    void reloadOn(TObjectID id);
};

// "Соотношение единиц измерения": list type 1 lists the ratios whose nominator is the unit of
// the list parameter.
class TFormEdizRecalc : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "7012")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdEDIZRecalc")
    Q_CLASSINFO("PDListClass", "TpdEDIZRecalcList")
public:
    Q_INVOKABLE explicit TFormEdizRecalc(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
};

// "Единицы измерения" of one unit: its fields in the head, its ratios in the grid (editable
// only for a divisible unit).
class TFormEDIZDlg : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEDIZ")
public:
    Q_INVOKABLE explicit TFormEDIZDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    // The unit and its ratios saved and the session committed, then the inherited apply.
    bool ApplyChanges() override;

    // The base unit chosen from book 7011, the unit itself left out.
    void ChooseBaseUnit();
    // The nominator (column 0) or denominator (column 1) of the current ratio from book 7011.
    void ChooseRatioUnit(int column);

    QLineEdit *edNameShort;
    QLineEdit *edNameFull;
    QLineEdit *edBase;
    QLineEdit *edRoundTo;
    QLineEdit *edInword1;
    QLineEdit *edInword3;
    QLineEdit *edInword5;
    QLineEdit *edInwordSum;
    QCheckBox *cbFlagDel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TpdEDIZ *unit() const;
    void showUnit();
    void setDivisible(bool on);
};
