// The grid frame of a ticket's payment lines.
#pragma once

#include <forms/lists/frame_base_grid.h>

class QAction;
class TpdPay;
class TpdSale;

// The payments of a ticket: "Тип", "Вал." (hidden), "Сумма", "Курс" (hidden), "Эквив." (hidden),
// "Инф.", "Чек", "Примечание". "Инф." opens the editor of the additional information of the
// row's pay type (TypeAddInf 1 another blank, 2 invoice, 3 credit card, 4 bank cheque,
// 5 additional document); a row with a printed fiscal check stays, leaves the tab order except
// "Инф." and is left alone by "Пересчитать" (F9).
class TFrameOplata : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameOplata(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameOplata(owner, name, false)
    {
    }
    ~TFrameOplata() override;

    // Binds the dataset to the ticket's payment list and opens it.
    void SetSale(TpdSale *sale);
    TpdSale *Sale() const { return m_sale; }
    int ColumnOf(const QString &field) const;

    // The editor of "Инф." for the current row; the row is saved and the ticket marked modified.
    void InfExecute();
    // "Пересчитать": with at most one row and no check number on it, the row takes the ticket's
    // payment currency, Psum = PSumFare = PsumTotal + PSumOtherCharges, Kurs 1.
    void RecalcExecute();
    // "Примечание": a text of the book 1000 ("SCS_TYPE_PAY_REASON") for the ticket's airline.
    void ReasonExecute();
    // "Сформировать кр. чек": a credit check of minus the row's sum, linked to the row.
    void CreateCreditCheckExecute();
    QAction *CreditCheckItem() const { return m_creditCheck; }
    QAction *RecalcAction() const { return m_recalc; }

    // The condition the "Примечание" chooser gets for an airline code: the rows without a
    // filter and those whose filter is the code, the code read through a bound parameter.
    static QString ReasonCondition(const QString &kodAvia);

protected:
    // The "Kassir" variant checks the administrator guard first.
    TFrameOplata(QWidget *owner, const QString &name, bool guarded);
    void MenuAboutToPopup() override;

private:
    TpdPay *currentPay() const;
    bool printedRow(TpdPay *pay);
    void buttonClicked(int column, int row, int button);
    void columnChanged(int column, int previous);
    void typeExecute();
    void deleteExecute();
    void afterScroll();
    void updateCreditCheckItem();
    // Posts the row when it is being edited, else saves its object; marks the ticket modified.
    void saveRow();

    TpdSale *m_sale = nullptr;
    QAction *m_recalc = nullptr;
    QAction *m_creditCheck = nullptr;
    bool m_inColumnChange = false;
};

// The payments of the loaded-tickets dialog, with the administrator guard.
class TFrameOplataKassir : public TFrameOplata
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameOplataKassir(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameOplata(owner, name, true)
    {
    }
};
