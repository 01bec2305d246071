// The payer dialog of a group payment ("Выбор организации"): shown over the first ticket of the
// group when some of its payments bill by invoice. It asks for the buyer organisation, the
// client's proforma and payment order, and on OK puts the tickets' invoice payments on executive
// accounts of the buyer, one account per currency (and per MAX_ISP lines when that is set).
#pragma once

#include <core/base/fw_types.h>

#include <QDialog>
#include <QList>
#include <QVariantList>

#include <exception>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TbrxButtonEdit;
class TDMSession;
class TpdOrg;
class TpdSaleSP;
class TpdScsSpAccount;
class TpdScsSpProforma;

class TFormScsSpSaleSabreAddOrg : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormScsSpSaleSabreAddOrg(QWidget *owner = nullptr);
    ~TFormScsSpSaleSabreAddOrg() override;

    // The dialog over the sale in the mode (1 edit) with the group of the payment as its extra
    // value: one entry per ticket position, a triple (ticket id, currency id, date) or empty; a
    // single triple is taken as a group of one. Loads the account that already holds the ticket.
    virtual void Open(TDMSession *session, TObjectID saleId, int mode, const QVariantList &group);

    TDMSession *Session() const { return m_session; }
    TObjectID SaleId() const { return m_saleId; }
    int Mode() const { return m_mode; }
    QVariantList Group() const { return m_group; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *ClearButton() const { return m_clear; }
    // "Проформа (счет-фактура)": the proforma field (Enter looks the text up, the button chooses),
    // its number and date.
    TbrxButtonEdit *ProformaEdit() const { return m_proformaEdit; }
    QLineEdit *ProformaNumEdit() const { return m_proformaNum; }
    QDateEdit *ProformaDatEdit() const { return m_proformaDat; }
    // "Покупатель": the first button chooses the organisation, the second opens its dialog.
    TbrxButtonEdit *OrgEdit() const { return m_orgEdit; }
    // "Платежное поручение": number and date (the least date shows empty and means none).
    QLineEdit *PayNumEdit() const { return m_payNum; }
    QDateEdit *PayDatEdit() const { return m_payDat; }

    // The working buyer and proforma (empty objects, id 0, until chosen).
    TpdOrg *Org() const { return m_org.get(); }
    TpdScsSpProforma *Proforma() const { return m_proforma.get(); }
    // The account that held the ticket when the dialog opened (0 when none).
    TObjectID HeldAccountId() const { return m_heldAccountId; }

    // The commands of the buttons and keys.
    void ChooseOrg();
    void EditOrg();
    void FindProforma();
    void ChooseProforma();
    void Clear();
    // Puts the group's invoice-billed tickets on accounts (the apply step of OK).
    void MakeAccounts();

public Q_SLOTS:
    // Without a proforma the question "Проформа не найдена. Оформлять инвойс?" must be answered
    // Yes; then the accounts are made and the dialog closes with OK. A failure while making them
    // closes a modal dialog and reaches the caller of exec (which rolls the session back); a
    // dialog shown without exec shows it and stays open.
    void accept() override;
    // The modal run; rethrows the failure that ended it.
    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ticket
    {
        TObjectID id;
        TObjectID currencyId;
        TDateTime dat;
    };
    void loadHeldAccount();
    void showOrg();
    void showProforma();
    void setProforma(TObjectID id);
    void lockBuyer();
    QList<Ticket> tickets() const;
    TDateTime ticketDate();
    // The account for the ticket in the currency: the one holding it, else the buyer's account
    // of the day in that currency with the proforma's debt record and room for a line, else a
    // new one.
    std::unique_ptr<TpdScsSpAccount> accountFor(TpdSaleSP *ticket, TObjectID currencyId, double maxLines);
    TDateTime payDate() const;

    TDMSession *m_session = nullptr;
    bool m_executing = false;
    std::exception_ptr m_failure;
    TObjectID m_saleId;
    int m_mode = 0;
    QVariantList m_group;
    TObjectID m_heldAccountId;
    bool m_locked = false;
    std::unique_ptr<TpdOrg> m_org;
    std::unique_ptr<TpdScsSpProforma> m_proforma;
    QGroupBox *m_proformaBox;
    TbrxButtonEdit *m_proformaEdit;
    QLineEdit *m_proformaNum;
    QDateEdit *m_proformaDat;
    TbrxButtonEdit *m_orgEdit;
    QLineEdit *m_payNum;
    QDateEdit *m_payDat;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_clear;
};
