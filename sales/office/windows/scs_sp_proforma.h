// The ticket office's proformas: the plain and the agent list with their list types, the lower
// panels under them, and the frames of a proforma's service lines and payments.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/lists/form_adapters.h>
#include <forms/lists/frame_base_grid.h>

#include <memory>

class QAction;
class QPushButton;
class QTabWidget;
class TpdScsAgentSpAccountLineOplata;
class TpdScsSpProforma;

// The service lines of a proforma, read-only: bands "Описание услуги", "За 1 билет в вал.
// тарифа", "За 1 билет в вал. оплаты", "В валюте оплаты".
class TFrameScsSpProformaLines : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsSpProformaLines(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsSpProformaLines() override;
    // Shows the proforma's lines (none: empty).
    void SetProforma(TpdScsSpProforma *proforma);
};

// The payment lines of a proforma (its LinesOplata), read-only in the grid; they change through
// the payment dialog "Платеж".
class TFrameScsSpProformaLineOplata : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsSpProformaLineOplata(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsSpProformaLineOplata() override;
    void SetProforma(TpdScsSpProforma *proforma);
    TpdScsSpProforma *Proforma() const { return m_proforma; }
    TpdScsAgentSpAccountLineOplata *CurrentLine() const;

private:
    TpdScsSpProforma *m_proforma = nullptr;
};

// The lower panel of the proforma list: the page "Линии" with the current proforma's lines.
class TFormScsSpProformaAdapter : public TFormDetailAdapter
{
    Q_OBJECT
public:
    explicit TFormScsSpProformaAdapter(TFormBaseDBGrid *listForm);
    ~TFormScsSpProformaAdapter() override;

    QTabWidget *Pages() const { return m_pages; }
    TFrameScsSpProformaLines *FrameLines() const { return m_lines; }
    // The proforma of the list's current row, as last loaded (none without a row).
    TpdScsSpProforma *Proforma() const { return m_proforma.get(); }
    void ReloadDetail() override;

protected:
    TFormScsSpProformaAdapter(TFormBaseDBGrid *listForm, bool attachNow);
    // Makes the pages and attaches them under the list.
    void Build();
    virtual void AddPages() {}
    virtual void ShowProforma();

    TFormBaseDBGrid *m_form;
    QTabWidget *m_pages = nullptr;
    TFrameScsSpProformaLines *m_lines = nullptr;
    std::unique_ptr<TpdScsSpProforma> m_proforma;
};

// The lower panel of the agent list: also the page "Оплата" with the payments and the buttons
// "Добавить", "Изменить", "Удалить", "Сохранить", "Отмена" (shown on that page only).
class TFormScsSpProformaAdapterAgent : public TFormScsSpProformaAdapter
{
    Q_OBJECT
public:
    explicit TFormScsSpProformaAdapterAgent(TFormBaseDBGrid *listForm);
    ~TFormScsSpProformaAdapterAgent() override;

    TFrameScsSpProformaLineOplata *FramePayments() const { return m_payments; }
    QPushButton *btAdd = nullptr;
    QPushButton *btEdit = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btCancel = nullptr;

    // A new payment line proposed from the proforma, edited in "Платеж"; OK keeps it.
    void AddPayment();
    void EditPayment();
    // After the standard question the line leaves with its cashier sale.
    void DeletePayment();
    // Commits (Сохранить) or rolls back (Отмена) the session and reloads the panel.
    void SavePayments();
    void CancelPayments();

protected:
    void AddPages() override;
    void ShowProforma() override;

private:
    void updateButtons();
    TFrameScsSpProformaLineOplata *m_payments = nullptr;
    QWidget *m_buttons = nullptr;
};

// "Проформа": the proformas in the document-flow list with the list types of their openers.
class TFormScsSpProforma : public TFormFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11002")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpProforma")
    Q_CLASSINFO("PDListClass", "TpdScsSpProformaList")
public:
    // The list types: the node's documents; paid and unpaid proformas of an own and a payer's
    // account; paid proformas not yet invoiced; an organisation's proformas up to a date.
    static constexpr int TypeAll = 1;
    static constexpr int TypePaidOnAccounts = 3;
    static constexpr int TypeOnAccounts = 4;
    static constexpr int TypePaidNotInvoiced = 5;
    static constexpr int TypeOfOrg = 6;

    Q_INVOKABLE explicit TFormScsSpProforma(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpProforma() override;

    void CreateListByType() override;
    // Loads the list, then hides the lower panel in the list types that choose and shows it
    // otherwise.
    void LoadList() override;
    TFormScsSpProformaAdapter *Adapter() const { return m_adapter.get(); }
    // Whether the lower panel is hidden in the list type.
    virtual bool HidesPanel(int listType) const;

    // "Обновлять по активации" (checkable).
    QAction *miRefreshOnActivate;

protected:
    void FormShow() override;
    bool event(QEvent *event) override;
    // The panel made on show.
    virtual std::unique_ptr<TFormScsSpProformaAdapter> MakeAdapter();
    void syncPanel();

    std::unique_ptr<TFormScsSpProformaAdapter> m_adapter;
};

// "Счета на предоплату": the agent desk's proformas with the paid sums and "Оплатить".
class TFormScsSpProformaAgent : public TFormScsSpProforma
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11002")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpProforma")
    Q_CLASSINFO("PDListClass", "TpdScsSpProformaList")
public:
    // A typed organisation name.
    static constexpr int TypeLikeOrgName = 7;

    Q_INVOKABLE explicit TFormScsSpProformaAgent(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    bool HidesPanel(int listType) const override;
    // Opens the proforma's payment list in edit mode; OK commits and refreshes the row's paid
    // sum, cancel rolls back.
    void aPayExecute();

    QAction *aPay;

protected:
    void FormShow() override;
    std::unique_ptr<TFormScsSpProformaAdapter> MakeAdapter() override;
};

// The lists in the form registry and the dialog in the flow dialog registry, and out.
void RegisterScsSpProformaForms();
void UnregisterScsSpProformaForms();
