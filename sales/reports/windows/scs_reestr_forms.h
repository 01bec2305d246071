// The registers of the sales: the airline registers' list, the inspector's registers and the
// rules that choose one, and the small dialog that asks for one register by its code.
#pragma once

#include <forms/lists/dlg_base_details.h>
#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_ids.h>

class TbrxButtonEdit;

// The list kind of the inspector's registers that lists only the registers the rules name for
// one sale: the list parameter holds operation type, blank type, currency and the pay ids
// (ids joined by ", ").
inline constexpr int ScsReestrProverkaForSale = 1;

// "Реестр": a register's code is unique ("Код не уникален." on post); the currency is chosen
// from the currencies' book.
class TFormScsReestr : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10005")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReestr")
    Q_CLASSINFO("PDListClass", "TpdScsReestrList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReestr(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
    void ChooseCurrency();
};

// "Реестр проверяющего": the inspector's registers; opened with ScsReestrProverkaForSale the
// registers of the rules that fit one sale.
class TFormScsReestrProverka : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "10111")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReestrProverka")
    Q_CLASSINFO("PDListClass", "TpdScsReestrProverkaList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReestrProverka(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void CreateListByType() override;
};

// "Настройка реестров проверяющего": the rules; the register, operation type, blank type,
// currency and pay type are chosen from their books, Backspace empties the operation type,
// blank type or pay type of the current row (putting it into editing), and a rule is unique ("Запись не уникальна.").
class TFormScsReestrProverkaService : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "11105")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsReestrProverkaService")
    Q_CLASSINFO("PDListClass", "TpdScsReestrProverkaServiceList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsReestrProverkaService(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    void LoadList() override;
    // The chooser of the column's field into the current row; nothing for other columns.
    void ChooseForColumn(const QString &field);

protected:
    bool FormKeyDown(QKeyEvent *event) override;
};

// "Реестр": one register asked for by its code. The button chooses from the registers' book
// (node 10005); leaving the edit finds the typed code; OK closes only with a register found.
class TFormScsDlgReestrComb : public TdlgBaseDetails
{
    Q_OBJECT
public:
    explicit TFormScsDlgReestrComb(QWidget *parent = nullptr);

    // The dialog shown modally: 1 with the chosen register's id on OK, else 2 and id 0.
    static int SelectReestr(TObjectID &reestrId, QWidget *parent = nullptr);

    TbrxButtonEdit *EdReestrE = nullptr;
    TObjectID ReestrId() const { return m_id; }

    void LoadDetails() override { }
    bool SaveDetails() override { return true; }
    // The button: the registers' book as chooser.
    void ChooseReestr();
    // Leaving the edit: the register of the typed code, or the edit emptied.
    void FindTyped();
    // OK: the typed code found first; without a register "Данный реестр не найден".
    void OkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TObjectID m_id;
};

void RegisterScsReestrForms();
void UnregisterScsReestrForms();
