// The reference books of the ticket sale edited in list forms: commission settings, discounts,
// divergences, fare bases, operation types, sale-process rules, currency codes, settlement-file
// payment codes, tax types, blank-number prefixes, the agent's validators, and the DBF export of
// sales. Most rows are edited in the grid; validators in their dialog.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/exports/form_base_exp_dbf.h>
#include <forms/lists/form_base_db_grid.h>

#include <memory>

class DataGrid;
class TbrxDBButtonEdit;
class TbrxDBCheckEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TPDListDataset;
class TpdScsComissionServiceList;

// "Настройка комиссии": the airlines (rows without parent) with two detail levels under each, the
// constant commissions (type 1) and the bonus commissions (type 2). A new detail row takes the
// airline row's id as its parent, its airline and code, and the level's type.
class TFormScsComissionService : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11131")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsComissionService")
    Q_CLASSINFO("PDListClass", "TpdScsComissionServiceList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsComissionService(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsComissionService() override;

    bool IsInplaceEdit() override { return true; }
    // The rows of the filter that have no parent: the airlines.
    void CreateListByFilter() override;
    void CreateListByType() override { CreateListByFilter(); }
    void LoadList() override;
    // The detail rows of level 1 (constant) or 2 (bonus).
    TPDListDataset *DetailDataset(int level) const;
    DataGrid *DetailGrid(int level) const;
    // The airlines' chooser (organisations with the parameter KODDIGITAL) into the current row.
    void ChooseAviaOrg();
    // The currencies' chooser into the current row of the level.
    void ChooseCurrency(int level);
    // Fills a new detail row of the level from the current airline row.
    void InitDetailRow(int level, TPDObject *row);

private:
    void loadDetails();
    struct Private;
    std::unique_ptr<Private> d;
};

// "Скидки".
class TFormDiscount : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6034")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdDiscount")
    Q_CLASSINFO("PDListClass", "TpdDiscountList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormDiscount(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Отклонение": the currency chosen from the currencies' book (6009).
class TFormScsDivergence : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11011")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsDivergence")
    Q_CLASSINFO("PDListClass", "TpdScsDivergenceList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsDivergence(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
};

// "Выгрузка в DBF" of sales: the tables never get the period in their names.
class TFormScsExpDbf : public TFormBaseExpDbf
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6120")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsExpDbf(QWidget *owner = nullptr, const QString &keySuffix = QString());
    QString GetFileSuffix() const override;
};

// "Базовый тариф": the class of service chosen by its letter from book 6027; a code with a
// capital Cyrillic letter is refused.
class TFormFareBasis : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6035")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdFareBasis")
    Q_CLASSINFO("PDListClass", "TpdFareBasisList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormFareBasis(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void ChooseScsClass();
    // "Код должен содержать только латинские буквы!" when the code holds one of А to Я.
    static void CheckCode(const QString &code);
};

// "Типы операций продажи билетов".
class TFormScsTypeOperation : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6030")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsTypeOperation")
    Q_CLASSINFO("PDListClass", "TpdScsTypeOperationList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsTypeOperation(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// "Настройка бизнес-процессов продажи": the process (book 6032, read-only chooser), the operation
// type (6030) and the blank form (6047) chosen into the row.
class TFormScsService : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10106")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsService")
    Q_CLASSINFO("PDListClass", "TpdScsServiceList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsService(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
};

// "Коды валют": the currency chosen from book 6009. Opened with list type 2 (a chooser asked for a
// code) the list is the form's where text and a new row takes the opener's code.
class TFormScsCurrencyCode : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11012")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsCurrencyCode")
    Q_CLASSINFO("PDListClass", "TpdScsCurrencyCodeList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsCurrencyCode(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
    void LoadList() override;
};

// The correspondence of the payment types and the settlement file's payment codes: the payment
// type chosen from book 6037.
class TFormScsTypePayForBsp : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11111")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsTypePayForBsp")
    Q_CLASSINFO("PDListClass", "TpdScsTypePayForBspList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsTypePayForBsp(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
};

// "Типы такс": the analytic kind picked from its drop-down; a type without a short name is refused.
class TFormTypeTax : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6036")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdTypeTax")
    Q_CLASSINFO("PDListClass", "TpdTypeTaxList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormTypeTax(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
};

// The correspondence of blank types and blank-number prefixes: the blank type chosen from book 6025.
class TFormScsTypeBsoNum : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11121")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsTypebsoNum")
    Q_CLASSINFO("PDListClass", "TpdScsTypebsoNumList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsTypeBsoNum(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
};

// "Валидаторы агента": rows added, edited, copied and viewed in "Валидатор агента"; the agent
// column chooses from the organisations' book (6001).
class TFormScsValidatorOrg : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6020")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsValidator")
    Q_CLASSINFO("PDListClass", "TpdScsValidatorList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsValidatorOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return false; }
    void LoadList() override;
    // The dialog in the mode (TParamsEdit's insert, edit, copy or view).
    void RunDialog(int mode);
};

// "Валидатор агента": the validator's fields; OK refuses a row the uniqueness checks of the
// validator reject, and the dialog stays open with the user's values.
class TFormScsValidatorOrgDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdScsValidator")
public:
    Q_INVOKABLE explicit TFormScsValidatorOrgDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool ApplyChanges() override;

    TbrxDBEdit *edKod;
    TbrxDBEdit *edName;
    TbrxDBDateEdit *edDatBeg;
    TbrxDBDateEdit *edDatEnd;
    TbrxDBButtonEdit *edOrg;
    TbrxDBEdit *edValidator;
    TbrxDBEdit *edValPart1;
    TbrxDBEdit *edValPart2;
    TbrxDBEdit *edRem;
    TbrxDBCheckEdit *cbAutoLoad;
};

// Registers the forms in the form registry; a second call registers nothing twice.
void RegisterScsBookForms();
