// The grid frames of a ticket's taxes and of its tax breakdown, and the administrator guard of
// the frames of the loaded-tickets dialog.
#pragma once

#include <forms/lists/frame_base_grid.h>

class TpdSale;

// Before an insert, a delete and a post of the frame's dataset: with the setting IS_DISABLE_EDIT
// on and the user outside "ADMINISTRATORS", unposted changes are cancelled and the operation is
// refused with "Редактирование запрещено администратором".
void InstallScsAdminEditGuard(TFrameGridCommon *frame);
// Whether the guard refuses editing now.
bool ScsEditDisabledForUser();

// What the tax frame and the breakdown frame share: a row is not posted without a tax type
// ("Тип такс не выбран"); "Тип" chooses from the tax-type book (6036), the currency column from
// the currency book (6009); a changed currency passes the line's own setter again, which takes
// the ticket's payment currency and recalculates.
class TFrameScsTaxCommon : public TFrameBaseGrid
{
    Q_OBJECT
public:
    ~TFrameScsTaxCommon() override;

    // Binds the dataset to the ticket's list and opens it.
    void SetSale(TpdSale *sale);
    TpdSale *Sale() const { return m_sale; }
    int ColumnOf(const QString &field) const;

protected:
    // The breakdown frame shows TaxDetailList with its own field names; the guarded variants
    // check the administrator guard before the frame's own checks.
    TFrameScsTaxCommon(QWidget *owner, const QString &name, bool breakdown, bool guarded);

private:
    void buttonClicked(int column, int row, int button);
    void checkTypeBeforePost();

    TpdSale *m_sale = nullptr;
    bool m_breakdown = false;
    QString m_typeField, m_currencyField;
};

// The taxes of a ticket ("Тип", "Валюта", "Сумма в валюте", "Курс", "Сумма", the check column of
// PD).
class TFrameScsTax : public TFrameScsTaxCommon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsTax(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameScsTax(owner, name, false)
    {
    }

protected:
    TFrameScsTax(QWidget *owner, const QString &name, bool guarded);
};

// The same with the administrator guard.
class TFrameScsTaxSabre : public TFrameScsTax
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsTaxSabre(QWidget *owner = nullptr, const QString &name = QString());
};

// The tax breakdown of a ticket ("Тип", "Вал.", "Сумма в вал.", "Курс" read-only, "Сумма", PD).
class TFrameScsTaxDetail : public TFrameScsTaxCommon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsTaxDetail(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameScsTaxDetail(owner, name, false)
    {
    }

protected:
    TFrameScsTaxDetail(QWidget *owner, const QString &name, bool guarded);
};

// The breakdown with the administrator guard.
class TFrameScsTaxDetailSabre : public TFrameScsTaxDetail
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsTaxDetailSabre(QWidget *owner = nullptr, const QString &name = QString());
};
