// Presets of the reference-book lookup edit.
#include "sprstd_lookups.h"

#include <forms/controls/lookup_edit.h>

#include <QStandardItemModel>
#include <QToolButton>

namespace {

// The edit's buttons by index: 0 the drop-down, 1 "Редактировать", 2 "Добавить".
enum HiddenButtons { HideNone = 0, HideAdd = 1, HideEditAndAdd = 2 };

// One row of settings for apply. Fields, captions and widths are parallel comma lists: "Kod,Name"
// with "30,150" makes Kod 30 wide and Name 150, so a field added to one list needs its entry in
// the other two.
struct LookupPreset
{
    const char *pdClass;
    const char *fields;
    const char *captions;
    const char *widths;
    const char *dialog;
    HiddenButtons hidden;
};

// Copies the preset into the edit and ends with Loaded, which has to come after the properties and
// the cleared list model. SelectFilter is not touched, so a filter set beforehand stays in force.
void apply(TbrxDBLookupEdit *edit, const LookupPreset &preset, const QVariant *dialogValue = nullptr)
{
    edit->SelectPDClass = QString::fromUtf8(preset.pdClass);
    edit->SelectFieldList = QString::fromUtf8(preset.fields);
    edit->SelectNameList = QString::fromUtf8(preset.captions);
    edit->SelectWithList = QString::fromUtf8(preset.widths);
    edit->SetSelectFieldRefresh(QStringLiteral("1"));
    edit->SelectDlgFormName = QString::fromUtf8(preset.dialog);
    // Without a dialog value the edit keeps whatever ExtraValue it had.
    if (dialogValue)
        edit->ExtraValue = *dialogValue;
    // HideEditAndAdd passes both tests and loses buttons 1 and 2; HideAdd passes the second alone.
    // Buttons are hidden here and not shown again by a later preset.
    if (preset.hidden == HideEditAndAdd)
        edit->button(1)->setVisible(false);
    if (preset.hidden != HideNone)
        edit->button(2)->setVisible(false);
    // one set of list columns however often a preset runs: the list is built afresh
    edit->ListModel()->clear();
    edit->Loaded();
}

} // namespace

void SetLookupOrg(TbrxDBLookupEdit *edit, const QVariant &dialogValue)
{
    apply(edit, {"TpdOrg", "Name,Kod", "Название,Код", "150,80", "TFormOrgDlg", HideNone}, &dialogValue);
}

void SetLookupCurrency(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdCurrency", "Kod,Name", "Код,Название", "30,150", "TFormCurrencyDlg", HideAdd});
}

void SetLookupContract(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdContract", "Num_Contract,Dat,Rem,Name", "№,Дата,Тип,Название", "30,65,50,150",
                 "TFormFinContractParentedDlg", HideNone});
}

void SetLookupCountry(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdCountry", "Name,Kod", "Название,Код", "150,30", "", HideEditAndAdd});
}

void SetLookupMailExport(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdFlowMailExport", "Address", "Адрес", "150", "TFlowMailExportDlg", HideNone});
}

void SetLookupFlightType(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdFlightType", "short_name,name,kod", "Сокр.,Название,Код", "70,150,50", "", HideEditAndAdd});
}

void SetLookupTypePay(TbrxDBLookupEdit *edit)
{
    apply(edit, {"TpdTypePay", "short_name,name", "Код,Название", "30,150", "", HideEditAndAdd});
}

void SetLookupCity(TbrxDBLookupEdit *edit, const QVariant &dialogValue)
{
    apply(edit, {"TpdCity", "Name,Name_lat,Kod", "Название,Межд. название,Код симв.", "150,150,30", "TFormCityDlg",
                 HideNone}, &dialogValue);
}

void SetLookupTourist(TbrxDBLookupEdit *edit, const QVariant &dialogValue, const QString &filter)
{
    // Set before apply, because apply finishes by setting the list up.
    edit->SelectFilter = filter;
    apply(edit, {"TpdTourTourist", "name_last,name_first,birth_dat,passport", "Фамилия,имя Отчество,Дата рожд.,Паспорт",
                 "120,150,85,100", "TFormTourTouristDlg", HideNone}, &dialogValue);
}
