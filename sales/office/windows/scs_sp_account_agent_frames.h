// The service frame and the payment frame of an agent invoice.
#pragma once

#include <forms/lists/frame_base_grid.h>

#include <memory>

class QComboBox;
class QFrame;
class TbrxDBButtonEdit;
class TbrxDBCurrencyEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TbrxDBNsiEdit;
class TpdScsSpAccountAgent;

// The services of an invoice ("Стоимость услуги", "Налог", "НДС", "Итог"): the service chosen
// from book 11001 by its button (the line then takes the service's percents and price and a
// quantity of 1), the quantity, price, percents and sums, "Описание". A new row names the
// invoice.
class TFrameScsSpAccountLineDopUslugi : public TFrameBaseGrid
{
    Q_OBJECT
public:
    static constexpr int ServiceBook = 11001;

    Q_INVOKABLE explicit TFrameScsSpAccountLineDopUslugi(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsSpAccountLineDopUslugi() override;

    // Binds the frame to the invoice's service lines (none: empty).
    void SetInvoice(TpdScsSpAccountAgent *invoice);
    TpdScsSpAccountAgent *Invoice() const { return m_invoice; }
    int ColumnOf(const QString &field) const;
    // The service chooser of the current row.
    void ChooseService();

private:
    TpdScsSpAccountAgent *m_invoice = nullptr;
};

// The payments of an invoice: the grid "Дата", "Тип", "Описание", "Вал.", "Сумма", owner,
// "Изменено", and the edit panel with the fields of "Платеж" ("Тип оплаты" chosen by name among
// the pay types, "Вал. оплаты" by currency code, the payer drop-down), read-only until
// "Добавить" or "Изменить". A new row takes the invoice's proposed values and is edited in place.
class TFrameScsSpAccountLineOplata : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsSpAccountLineOplata(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsSpAccountLineOplata() override;

    // Binds the frame to the invoice's payment lines (none: empty).
    void SetInvoice(TpdScsSpAccountAgent *invoice);
    TpdScsSpAccountAgent *Invoice() const { return m_invoice; }
    int ColumnOf(const QString &field) const;
    // The edit panel editable (Добавить, Изменить) or read-only again.
    void SetPanelEditable(bool on);
    bool PanelEditable() const { return m_panelEditable; }
    // A new row filled with the invoice's proposals, not saved.
    void AppendPayment();
    // The payer text of the current row shown in the drop-down.
    void ShowPayer();

    QFrame *pnlEdit;
    TbrxDBNsiEdit *edTypePay;
    TbrxDBNsiEdit *edCurrency;
    TbrxDBCurrencyEdit *edPsum;
    TbrxDBCurrencyEdit *edPsumCurrOpl;
    TbrxDBCurrencyEdit *edKurs;
    TbrxDBEdit *edAddNum;
    TbrxDBEdit *edBankDoc;
    TbrxDBDateEdit *edAddDat;
    QComboBox *cbPayer;

private:
    void fillPickLists();
    TpdScsSpAccountAgent *m_invoice = nullptr;
    bool m_panelEditable = false;
};
