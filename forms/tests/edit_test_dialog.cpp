// The edit dialog of the tests.
#include "edit_test_dialog.h"

#include <core/model/fw.h>
#include <forms/base/params_edit.h>

namespace {

// Builds a dialog of labelled edits bound to one test row and a variant that stores the row on OK.
// place() creates an edit on the client area, positions it and ties it to a field of
// DatasetHead(); the constructor calls it with tops 30 pixels apart. Several edits share a field,
// so one value can be seen through different kinds of control. The edits belong to the client area
// as its children.
template <typename Edit>
Edit *place(TFormEditRowDialog *form, const char *name, const QString &caption, const QString &field, int top,
            int height = 22)
{
    auto *edit = new Edit(form->ClientArea());
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(130, top, 220, height);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    return edit;
}

} // namespace

TFormEditRowDialog::TFormEditRowDialog(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Тестовая запись"));
    ClientArea()->setMinimumSize(380, 330);
    edName = place<TbrxDBEditLabeled>(this, "edName", QStringLiteral("Наименование"), QStringLiteral("Name"), 12);
    edKod = place<TbrxDBMaskEditLabeled>(this, "edKod", QStringLiteral("Код"), QStringLiteral("Kod"), 42);
    edKod->SetEditMask(QStringLiteral(">LLL;0;_"));
    edAmount = place<TbrxDBCurrencyEditLabeled>(this, "edAmount", QStringLiteral("Сумма"), QStringLiteral("Amount"), 72);
    SetDecimalPlaces(edAmount, 2);
    // Shows the field of edAmount as plain text; in the same way edTime shares Dat with edDat,
    // edPick shares Kod and edRef shares Name.
    edAmountText = place<TbrxDBEditLabeled>(this, "edAmountText", QStringLiteral("Сумма текстом"), QStringLiteral("Amount"), 102);
    edDat = place<TbrxDBDateEditLabeled>(this, "edDat", QStringLiteral("Дата"), QStringLiteral("Dat"), 132);
    edTime = place<TbrxDBTimeEditLabeled>(this, "edTime", QStringLiteral("Время"), QStringLiteral("Dat"), 162);
    edPick = place<TbrxDBPickEditLabeled>(this, "edPick", QStringLiteral("Выбор"), QStringLiteral("Kod"), 192);
    edPick->SetItems({QStringLiteral("usd"), QStringLiteral("eur")});
    edRef = place<TbrxDBButtonEditLabeled>(this, "edRef", QStringLiteral("Ссылка"), QStringLiteral("Name"), 222);
    edRef->SetSelectFieldID(QStringLiteral("RefID"));
    // Taller than the default 22: it ends at 252 + 60 = 312, inside the minimum height of 330.
    edNote = place<TbrxDBMemoLabeled>(this, "edNote", QStringLiteral("Примечание"), QStringLiteral("Note"), 252, 60);
}

TFormStoringEditRowDialog::TFormStoringEditRowDialog(QWidget *owner, const QString &keySuffix)
    : TFormEditRowDialog(owner, keySuffix)
{
    // SkipSaveQuestion() answers this flag.
    skipSave = true;
}

bool TFormStoringEditRowDialog::ApplyChanges()
{
    // The base call comes first because it copies the edited values back into PDObject, which
    // Save() then writes.
    TFormEditRowDialog::ApplyChanges();
    EditParams()->PDObject->Save();
    return true;
}
