// The rate windows: rate types, the rate types of tasks, the daily rates, the rates of one
// currency and the dialog of one day's rates.
#pragma once

#include <forms/lists/dlg_base_details.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/base/params_edit.h>

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TpdCurrencyKurs;
class TpdCurrencyKursList;

// The opening parameters of the daily-rates dialog: the edit parameters, under their own name
// so that the dialog and its callers can tell a rates entry from other edits.
class TParamsKurs : public TParamsEdit
{
public:
    using TParamsEdit::TParamsEdit;
};

// "Типы курсов": the rate types edited in the grid; the currency column chooses from 6009.
class TFormKursType : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6065")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdKursType")
    Q_CLASSINFO("PDListClass", "TpdKursTypeList")
public:
    Q_INVOKABLE explicit TFormKursType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
    void ChooseCurrency();
};

// "Настройка курсов": which rate type a task uses per kind of operation.
class TFormCourseTypeTask : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6095")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCourseTypeTask")
    Q_CLASSINFO("PDListClass", "TpdCourseTypeTaskList")
public:
    Q_INVOKABLE explicit TFormCourseTypeTask(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
    void ChooseKursType();
};

// "Курсы валют" (6024): the latest rates on the work date of every currency; insert opens the
// daily-rates dialog, the popup opens the rates of a currency and the import of bank files.
class TFormCurrencyKurs : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6024")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCurrencyKurs")
    Q_CLASSINFO("PDListClass", "TpdCurrencyKursList")
public:
    Q_INVOKABLE explicit TFormCurrencyKurs(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadList() override;
    void CreateListByType() override;
    void CreateListByFilter() override;
    // Insert: the daily-rates dialog over a new rate, committed on OK.
    void AddDayRates();
    // "Курсы по валюте": TFormCurrencyDetails of the current row's currency and rate number.
    void ShowCurrencyRates();
    // "Импорт курсов": the import window on this window's session.
    void ImportRates();

    QAction *aCurrencyRates;
    QAction *aImport;

protected:
    void InitMDI(TpdTree *node) override;
};

// "Курсы валют" of one currency (6010): list type 1 with the list parameter (currency id, rate
// type number) lists them within the work period; any other list type is read-only.
class TFormCurrencyDetails : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6010")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCurrencyKurs")
    Q_CLASSINFO("PDListClass", "TpdCurrencyKursList")
public:
    Q_INVOKABLE explicit TFormCurrencyDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadList() override;
    void CreateListByType() override;
    void CreateListByFilter() override;
    void GetFilterStr(QString &text) override;
    bool IsInplaceEdit() override { return true; }
    // A new row of the listed currency and number on the proposed date.
    void InsertRate();
    void ChooseKursType();
    // The day after the latest stored rate of the currency and number (today without one).
    TDateTime ProposedDate() const;

private:
    TObjectID paramCurrency() const;
    int paramKursKod() const;
};

// "Ежедневные курсы валют": the rates of one day for the template currencies (IsModel 1).
class TFormCurrencyKursDayAdd : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "2")
    Q_CLASSINFO("PDClass", "TpdCurrencyKurs")
public:
    Q_INVOKABLE explicit TFormCurrencyKursDayAdd(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormCurrencyKursDayAdd() override;

    void LoadDetails() override;
    bool Validate() override;
    // A changed template, or a new day's rates: OK always applies then.
    bool IsModified() override;
    // Replaces the stored rates of the day after the question, stores the other filled rows.
    bool ApplyChanges() override;
    void ChooseKursType();
    TpdCurrencyKursList *Template() const { return m_template.get(); }
    // The caption gets a leading "*" once the template changed.
    void MarkModified();

    QDateEdit *edDate;
    QLineEdit *edKursType;
    QPushButton *btKursType;

private:
    void setKursType(TObjectID id);
    std::unique_ptr<TpdCurrencyKursList> m_template;
    TObjectID m_kursTypeId;
    bool m_marked = false;
};

// The Yes/No question of the daily-rates dialog (a message box by default); tests answer it.
using TKursReplaceAsker = std::function<bool(QWidget *parent, const QString &message)>;
TKursReplaceAsker SetKursReplaceAsker(TKursReplaceAsker asker);
