// The agent invoices' list with its bookmark tabs and "Оплата", its lower panel (tickets,
// services, payments) and the agent invoice dialog.
#pragma once

#include "scs_sp_account.h"
#include "scs_sp_account_adapter.h"
#include "scs_sp_account_dlg.h"

#include <functional>

class QAction;
class QPushButton;
class TFrameScsSpAccountLineDopUslugi;
class TFrameScsSpAccountLineOplata;
class TpdScsSpAccountAgent;

// "Инвойс агента/Agent invoice": the executive account list over agent invoices, with the tabs
// "В обработке", "Обработанные", "Все", the command "Оплата" and the lower panel switched on.
class TFormScsSpAccountAgent : public TFormScsSpAccount
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11003")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountAgent")
    Q_CLASSINFO("PDListClass", "TpdScsSpAccountList")
public:
    Q_INVOKABLE explicit TFormScsSpAccountAgent(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TFormClass LinesPanelClass() const override;
    TListBookmarks *GetBookmarkClass() override;
    bool HasBookmarks() override { return true; }

    // "Оплата": the payment list of the current invoice in edit mode; OK marks the invoice
    // modified, drops its cached payment lines and commits, cancel rolls back.
    void btOplataClick();

    QAction *btOplata;

protected:
    void FormShow() override;

private:
    void refreshCurrentRow();
    bool m_shown = false;
};

// The lower panel of the agent list: "Билеты", "Услуги" and "Платежи" of the current invoice with
// "Добавить", "Изменить", "Удалить" (not on "Билеты"), "Сохранить" and "Отмена".
class TFormScsSpAccountAdapterAgent : public TFormScsSpAccountAdapter
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountAgent")
public:
    Q_INVOKABLE explicit TFormScsSpAccountAdapterAgent(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpAccountAdapterAgent() override;

    TpdScsSpAccountAgent *Invoice() const;
    void LoadDetails() override;

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    // Posts the row of the page (a payment is confirmed with its cashier sale), commits and
    // relocates; both buttons then wait for the next "Добавить" or "Изменить".
    void btSaveClick();
    void btCancelClick();

    QWidget *tsServices;
    QWidget *tsPayments;
    TFrameScsSpAccountLineDopUslugi *FrameServices;
    TFrameScsSpAccountLineOplata *FramePayments;
    QPushButton *btAdd;
    QPushButton *btEdit;
    QPushButton *btDelete;
    QPushButton *btSave;
    QPushButton *btCancelRow;
    // Called after a saved or deleted row changed the invoice's totals; the list rereads its row.
    std::function<void()> OnInvoiceChanged;

private:
    void pageChanged();
    void reloadFrames(TObjectID locateId);
    bool m_editing = false;
};

// The agent invoice dialog: the executive account dialog with "Сотрудник" of the client, the
// ticket chooser of list type 6, the services frame and the payment-date check of every payment
// line on saving.
class TFormScsSpAccountDlgAgent : public TFormScsSpAccountDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_agent_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccountAgent")
public:
    Q_INVOKABLE explicit TFormScsSpAccountDlgAgent(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpAccountDlgAgent() override;

    int TicketListType() const override { return 6; }
    TpdScsSpAccountAgent *Invoice() const;
    void LoadDetails() override;
    bool Validate() override;

    TbrxDBEditLabeled *edPeopleClient;
    TFrameScsSpAccountLineDopUslugi *FrameServices;

private:
    void reloadServices();
};

void RegisterScsSpAccountAgentWindows();
void UnregisterScsSpAccountAgentWindows();
