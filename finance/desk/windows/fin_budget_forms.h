// The expense budget (lines per year, article and currency with four quarter sums, edited a year
// at a time) and the financial calculation types with their balance settings.
#pragma once

#include <forms/lists/dlg_base_details.h>
#include <forms/lists/form_base_eqgrid.h>

class QAction;
class QLineEdit;
class TpdFinSmeta;
class TpdFinTypeCalc;

// "Смета раходов": the budget lines; edit and insert open the year's dialog, insert first copies
// the latest year into the next one.
class TFormSmeta : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12082")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinSmeta")
    Q_CLASSINFO("PDListClass", "TpdFinSmetaList")
public:
    Q_INVOKABLE explicit TFormSmeta(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Popup "Редактировать смету": the dialog on the current line (the whole year is edited).
    void EditSmeta();
    // Popup "Добавить смету": the latest year copied into the next one, the dialog on its first
    // line; an empty list opens the dialog on a new line.
    void AddSmeta();
    void ViewSmeta();
    QAction *miEditSmeta() const { return m_edit; }
    QAction *miAddSmeta() const { return m_add; }

private:
    // Runs the dialog; OK commits and refreshes, Cancel rolls back (when the list uses
    // transactions).
    void runDialog(TPDObject *line, int mode);
    QAction *m_edit = nullptr;
    QAction *m_add = nullptr;
};

// "Смета расходов": the year in edmYear, its lines in the grid.
class TFormSmetaDlg : public TFormBaseGridDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFinSmeta")
    Q_CLASSINFO("PDListClass", "TpdFinSmetaList")
public:
    Q_INVOKABLE explicit TFormSmetaDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    QLineEdit *edmYear = nullptr;
    // The year the lines are listed for.
    int Year() const { return m_year; }
    // The year of the edit: "01.01." + the text must be a date (else "Неправильно заполнен год"
    // and nothing changes); the lines shown are saved, then the new year's lines are listed. An
    // empty edit keeps the year.
    void LoadYear();
    void CreateListByFilter() override;
    void LoadDetails() override;
    // Every line of the year is saved; a failure shows "Ошибка при сохранении" and keeps the
    // dialog open.
    bool ApplyChanges() override;
    // Whether "01.01." + the text forms a date, read in the fixed day.month.year form.
    static bool IsValidYearText(const QString &text);

private:
    void saveShownLines();
    void checkLineBeforePost();
    int m_year = 0;
};

// "Типы финансовых расчётов (учетные операции)", book 12019.
class TFormTypeCalc : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12019")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinTypeCalc")
    Q_CLASSINFO("PDListClass", "TpdFinTypeCalcList")
public:
    Q_INVOKABLE explicit TFormTypeCalc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Without the insert right the list's refusal; a new type is saved at once, so it exists while
    // the dialog is open; OK commits, Cancel rolls it back.
    void InsertTypeCalc();
    // Without the change right "Нет прав на редактирование данной записи".
    void EditTypeCalc();
    void ViewTypeCalc();

private:
    void finishDialog(int result);
};

// "Типы финансовых расчётов (учетная операция)": the type's fields over its balance settings.
class TFormTypeCalcDlg : public TFormBaseGridDetailsDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBalanceSetting")
    Q_CLASSINFO("PDListClass", "TpdBalanceSettingList")
public:
    Q_INVOKABLE explicit TFormTypeCalcDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    QLineEdit *edKod = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edShortName = nullptr;
    QLineEdit *edInfo = nullptr;
    // The type being edited (the caller's object).
    TpdFinTypeCalc *TypeCalc() const;
    // The grid shows the type's own settings.
    void LoadList() override;
    void LoadDetails() override;
    bool ApplyChanges() override;
    // The settings are edited in the grid: OK saves even when the head is unchanged.
    bool IsModified() override;
    // The formula of the column with that tag (1 FormulaSr, 2 FormulaOb) edited in "Формула";
    // OK writes it into the current setting.
    void EditFormula(int tag);
    // The class chain's revision texts with "$Revision:1.0$" appended, every "Revision:" (any
    // case) and every "$" removed.
    static QString RevisionText();

private:
    void checkSettingBeforePost();
};

// Registers the budget and calculation-type forms (the budget dialog as the document dialog
// "Смета").
void RegisterFinBudgetForms();
