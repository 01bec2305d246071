// "Исполнительный счёт": the list of executive accounts with its three list types, the transfer of
// accounts to new ones ("Переброска"), the refresh on activation and the administrator's repair
// commands of the accounts' balance records.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <core/base/fw_ids.h>

class QAction;
class QMenu;
class TFormFormAdapter;
class TpdScsSpAccount;

class TFormScsSpAccount : public TFormFlowDocSumNde
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "11003")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
    Q_CLASSINFO("PDListClass", "TpdScsSpAccountList")
public:
    // The list types the openers choose.
    static constexpr int ListTypeTask = 1;
    // Array (currency id, date): the accounts in work in that currency (of that date when above 0).
    static constexpr int ListTypeInWork = 2;
    // Array (own bank account id, organisation id): that organisation's accounts out of work.
    static constexpr int ListTypeBankAcc = 3;
    // The export procedure of a transfer.
    static constexpr const char *TransferProcName = "TransferMoneyControl";

    Q_INVOKABLE explicit TFormScsSpAccount(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpAccount() override;

    // --- what a descendant changes ----------------------------------------------------------
    // The detail form of the lines panel under the list.
    virtual TFormClass LinesPanelClass() const;

    void CreateListByType() override;
    void LoadList() override;
    // The lines panel under the list (none in type 2 or before the first show).
    TFormFormAdapter *LinesPanel() const { return m_panel; }

    // --- commands -----------------------------------------------------------------------------
    // "Переброска": each selected account moved to a new account by the transfer procedures of its
    // process; committed after each.
    void btTransferClick();
    // "1. Выбрать поврежденные" and "3. Выбрать без баланса".
    void miSelectWrongClick();
    void miSelectWithoutBalanceClick();
    // "2. Откатить с удалением таблицы баланса".
    void miRollbackBalanceClick();
    // "4. Поставить на баланс" and "5. Поставить на  баланс возврат".
    void miPutOnBalanceClick();
    void miPutOnBalanceRefundClick();
    // "Записать IdAccount".
    void miWriteIdAccountClick();

    QAction *btTransfer;
    // "Обновлять по активизации" (stored as "btRefresh.Checked").
    QAction *btRefresh;
    QMenu *miAdmin;
    QMenu *miRecalc;
    QAction *miSelectWrong;
    QAction *miRollbackBalance;
    QAction *miSelectWithoutBalance;
    QAction *miPutOnBalance;
    QAction *miPutOnBalanceRefund;
    QAction *miWriteIdAccount;

protected:
    void FormShow() override;
    bool event(QEvent *event) override;

private:
    // Refuses a repair command to a user outside "ADMINISTRATORS"; true when allowed.
    bool adminAllowed();
    // The accounts of the selected rows (the current one when none is selected), each loaded anew.
    QList<TObjectID> chosenAccounts();
    // Reloads the list from a named list of the accounts.
    void loadNamedList(const QString &name);
    void putOnBalance(const QString &procName);
    void transferAccount(TpdScsSpAccount *account);
    void updatePanel();
    TFormFormAdapter *m_panel = nullptr;
    // A named list of the repair commands replaces the list of the list type until a refresh.
    QString m_namedList;
};

// The list and its lines panel in the form registry, the dialogs in the flow dialog registry,
// and out.
void RegisterScsSpAccountForms();
void UnregisterScsSpAccountForms();
