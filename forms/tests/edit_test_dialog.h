// The edit dialog of the tests: one labelled edit of each kind over the test row.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/controls/labeled_edits.h>

#include <functional>

class TFormEditRowDialog : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormEditRowDialog(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool SkipSaveQuestion() override { return skipSave; }
    bool KeepEditable(const QString &name) override { return keepEditable.contains(name); }

    TbrxDBEditLabeled *edName;
    TbrxDBMaskEditLabeled *edKod;
    TbrxDBCurrencyEditLabeled *edAmount;
    TbrxDBEditLabeled *edAmountText;
    TbrxDBDateEditLabeled *edDat;
    TbrxDBTimeEditLabeled *edTime;
    TbrxDBMemoLabeled *edNote;
    TbrxDBPickEditLabeled *edPick;
    TbrxDBButtonEditLabeled *edRef;
    bool skipSave = false;
    QStringList keepEditable;
};

// The dialog of the record operations: it stores what OK copies back, as the application's
// dialogs do, and asks no save question.
class TFormStoringEditRowDialog : public TFormEditRowDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormStoringEditRowDialog(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool ApplyChanges() override;
};
