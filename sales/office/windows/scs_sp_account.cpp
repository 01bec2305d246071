// The list of executive accounts with the transfer and the administrator's repair commands.
#include "scs_sp_account.h"

#include "scs_sp_account_adapter.h"
#include "scs_sp_account_dlg.h"

#include <sales/model/scs_sp_account.h>

#include <finance/model/fin_money_control.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include <memory>

namespace {

// Builds a list window over executive accounts and runs commands on the rows chosen in it. The
// constructor arranges the grid and wires the menu; CreateListByType then makes the list from the
// list type or, for a single load, from the query name held in m_namedList. The commands that
// change data take ids from chosenAccounts, load each account into an object of its own, commit
// account by account and roll back on an exception, so accounts finished before a failure stay
// changed. LoadList and FormShow both end in updatePanel, which brings the lines panel in step
// with the list type.
const QString RefreshKey = QStringLiteral("Config/btRefresh.Checked");

// A caption of one of the list's columns changed, its format and band set.
void shapeAccountColumn(DataGrid *grid, const QString &name, const QString &caption, int band, bool visible = true)
{
    const int i = grid->columnByName(name);
    // A name the grid does not have is skipped without an error, so a column missing from the base
    // list leaves the rest of the layout as it is.
    if (i < 0)
        return;
    // This is a local copy; the changes below reach the grid only through setColumn at the end.
    GridColumn column = grid->column(i);
    // An empty caption means that the column keeps the one the base list gave it.
    if (!caption.isEmpty())
        column.caption = caption;
    if (column.editor.kind == GridColumnKind::Currency)
        column.displayFormat = QStringLiteral(",0.##");
    column.band = band;
    column.visible = visible;
    grid->setColumn(i, column);
}

// The list's own columns: read-only, money as ",0.##".
void addAccountColumn(DataGrid *grid, const char *name, const char *field, const QString &caption, GridColumnKind kind,
                      int width, int band, bool visible = true)
{
    // The 0 is the tag: these columns carry no currency tag, so money keeps the plain format that
    // AddScsAccountColumn sets.
    AddScsAccountColumn(grid, name, field, caption, kind, width, band, 0, visible);
}

// Makes a menu item with an object name, so that it can be found independently of its caption. The
// caller connects it.
QAction *addAccountItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

} // namespace

// The base constructor runs first, and shapeAccountColumn relies on that: it looks up columns by
// name and does not create them. Columns the base lacks are added with addAccountColumn.
TFormScsSpAccount::TFormScsSpAccount(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocSumNde(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Исполнительный счёт"));
    DataGrid *grid = DBGrid();
    // The bands come before the columns because a column refers to its band by the index that
    // addBand returns.
    const int doc = grid->addBand(QStringLiteral("Документ"));
    const int sum = grid->addBand(QStringLiteral("Сумма"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    const int info = grid->addBand(QStringLiteral("Описание"));
    const int nde = grid->addBand(QStringLiteral("Эквиваленты сумм  в НДЕ"));
    // These columns only move to a band that is hidden further down, so they stay in the grid
    // without taking up room.
    for (const char *name : {"ID", "ChangeTime", "Owner1", "Course", "FlowProcessName", "ConditionName"})
        shapeAccountColumn(grid, QLatin1String(name), QString(), other);
    shapeAccountColumn(grid, QStringLiteral("ProcessStatusName"), QString(), doc);
    shapeAccountColumn(grid, QStringLiteral("Num"), QStringLiteral("Номер"), doc);
    shapeAccountColumn(grid, QStringLiteral("Dat"), QString(), doc);
    addAccountColumn(grid, "OrgName", "Org.Name", QStringLiteral("Клиент"), GridColumnKind::Text, 200, info);
    addAccountColumn(grid, "ContractName", "Contract.ContractName", QStringLiteral("Договор"), GridColumnKind::Text, 140, info);
    addAccountColumn(grid, "Info", "Info", QStringLiteral("Примечание"), GridColumnKind::Text, 200, info);
    shapeAccountColumn(grid, QStringLiteral("Psum"), QStringLiteral("Счета"), sum);
    shapeAccountColumn(grid, QStringLiteral("PsumNds"), QStringLiteral("НДС"), sum);
    shapeAccountColumn(grid, QStringLiteral("PsumWithNds"), QStringLiteral("с НДС"), sum);
    addAccountColumn(grid, "OplPsumCurr", "OplPsumCurr", QStringLiteral("Оплаты"), GridColumnKind::Currency, 100, sum);
    addAccountColumn(grid, "PrPsumCurr", "PrPsumCurr", QStringLiteral("Пред."), GridColumnKind::Currency, 100, sum);
    shapeAccountColumn(grid, QStringLiteral("CurrencyKod"), QStringLiteral("Вал."), sum);
    // Added hidden; the agent list, which derives from this form, re-captions this column by its
    // name and shows it.
    addAccountColumn(grid, "NumBso", "NumBso", QStringLiteral("№ БСО"), GridColumnKind::Text, 120, info, false);
    shapeAccountColumn(grid, QStringLiteral("PsumNde"), QStringLiteral("Счета"), nde);
    shapeAccountColumn(grid, QStringLiteral("PsumNdsNde"), QStringLiteral("НДС"), nde);
    shapeAccountColumn(grid, QStringLiteral("PsumWithNdsNde"), QStringLiteral("с НДС"), nde);
    addAccountColumn(grid, "OplPsumNde", "OplPsumNde", QStringLiteral("Оплаты"), GridColumnKind::Currency, 100, nde);
    addAccountColumn(grid, "PrPsumNde", "PrPsumNde", QStringLiteral("Пред"), GridColumnKind::Currency, 100, nde);
    // The bands for the secondary fields and for the national equivalents start out hidden, with
    // their columns already in place.
    grid->setBandVisible(other, false);
    grid->setBandVisible(nde, false);
    grid->setBandsVisible(true);

    QMenu *menu = pmMainMenu();
    btTransfer = addAccountItem(menu, "btTransfer", QStringLiteral("Переброска"));
    // The command rethrows after its rollback, so RunGuarded is where its exceptions arrive.
    connect(btTransfer, &QAction::triggered, this, [this] { RunGuarded([this] { btTransferClick(); }); });
    btRefresh = addAccountItem(menu, "btRefresh", QStringLiteral("Обновлять по активизации"));
    btRefresh->setCheckable(true);
    // The default is set before the signal is connected. The other way round, this call would
    // store "on" at each construction and overwrite the user's choice before FormShow reads it.
    btRefresh->setChecked(true);
    connect(btRefresh, &QAction::toggled, this, [this](bool on) { SetStoredValue(RefreshKey, on); });

    miAdmin = menu->addMenu(QStringLiteral("Администратор"));
    miAdmin->setObjectName(QStringLiteral("miAdmin"));
    miRecalc = miAdmin->addMenu(QStringLiteral("Пересчитать инвойсы"));
    miRecalc->setObjectName(QStringLiteral("miRecalc"));
    miSelectWrong = addAccountItem(miRecalc, "miSelectWrong", QStringLiteral("1. Выбрать поврежденные"));
    miRollbackBalance = addAccountItem(miRecalc, "miRollbackBalance", QStringLiteral("2. Откатить с удалением таблицы баланса"));
    miSelectWithoutBalance = addAccountItem(miRecalc, "miSelectWithoutBalance", QStringLiteral("3. Выбрать без баланса"));
    miPutOnBalance = addAccountItem(miRecalc, "miPutOnBalance", QStringLiteral("4. Поставить на баланс"));
    miPutOnBalanceRefund = addAccountItem(miRecalc, "miPutOnBalanceRefund", QStringLiteral("5. Поставить на  баланс возврат"));
    miWriteIdAccount = addAccountItem(miRecalc, "miWriteIdAccount", QStringLiteral("Записать IdAccount"));
    // Pairs each repair item with its method, so one loop connects them all; a new command needs
    // an entry here as well as its menu item.
    const std::pair<QAction *, void (TFormScsSpAccount::*)()> commands[] = {
        {miSelectWrong, &TFormScsSpAccount::miSelectWrongClick},
        {miRollbackBalance, &TFormScsSpAccount::miRollbackBalanceClick},
        {miSelectWithoutBalance, &TFormScsSpAccount::miSelectWithoutBalanceClick},
        {miPutOnBalance, &TFormScsSpAccount::miPutOnBalanceClick},
        {miPutOnBalanceRefund, &TFormScsSpAccount::miPutOnBalanceRefundClick},
        {miWriteIdAccount, &TFormScsSpAccount::miWriteIdAccountClick}};
    // The method pointer is captured by value because the table ends with the constructor, while
    // the connection lives on.
    for (const auto &[item, command] : commands)
        connect(item, &QAction::triggered, this, [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
}

TFormScsSpAccount::~TFormScsSpAccount()
{
    // Cleared before the delete, so that the base class is not left with a pointer to a deleted
    // panel. m_panel may be null here, which delete accepts.
    FormAdapter = nullptr;
    delete m_panel;
}

// FormShow asks for this class, not the constructor, so the virtual call reaches a descendant's
// override.
TFormClass TFormScsSpAccount::LinesPanelClass() const
{
    return &TFormScsSpAccountAdapter::staticMetaObject;
}

void TFormScsSpAccount::CreateListByType()
{
    // The named list wins over the list type. loadNamedList sets the name only around one LoadList
    // call, so a later load comes back to the switch below.
    if (!m_namedList.isEmpty()) {
        SetList(TPDList::CreateBySQLFile(GetPDListClass(), GetSession(), GetPDClass(), QVariant(), QVariant(),
                                         m_namedList));
        return;
    }
    // A parameter that is not a list turns into an empty one, and value() then gives an invalid
    // variant instead of reading out of range.
    const QVariantList param = GetListParam().toList();
    switch (ListType) {
    case ListTypeInWork: {
        // With no second element this is a default-constructed date.
        const TDateTime dat = param.value(1).value<TDateTime>();
        SetList(TpdScsSpAccountList::CreateInWorkByCurrency(GetSession(), VariantToObjectID(param.value(0)), dat));
        return;
    }
    case ListTypeBankAcc:
        SetList(TpdScsSpAccountList::CreateByBankAccInOrg(GetSession(), VariantToObjectID(param.value(0)),
                                                          VariantToObjectID(param.value(1))));
        return;
    // The task list type, like any other value not handled above, is left to the base class.
    default:
        TFormFlowDocSumNde::CreateListByType();
    }
}

void TFormScsSpAccount::LoadList()
{
    TFormFlowDocSumNde::LoadList();
    // only the task tree's list closes documents
    if (QAction *close = Commands()->Item(QStringLiteral("ActCloseDoc")))
        close->setEnabled(ListType != ListTypeInWork && ListType != ListTypeBankAcc);
    // A load may come before the first show, when there is no panel yet; updatePanel then returns
    // at once.
    updatePanel();
}

void TFormScsSpAccount::FormShow()
{
    TFormFlowDocSumNde::FormShow();
    // With nothing stored yet the refresh is on. A stored "off" changes the item, so the toggled
    // handler writes the same value back.
    btRefresh->setChecked(StoredValue(RefreshKey, true).toBool());
    miAdmin->menuAction()->setVisible(IsAdministrator());
    // The panel is made on the first show, once ListType is known, and the m_panel test keeps
    // later shows from making a second one. Type 2 gets none.
    if (ListType != ListTypeInWork && !m_panel) {
        m_panel = new TFormFormAdapter(this, true, LinesPanelClass());
        FormAdapter = m_panel;
    }
    updatePanel();
}

// Makes the panel's menu item match the list type: type 3 wants it off, other types that have a
// panel want it on.
void TFormScsSpAccount::updatePanel()
{
    if (!m_panel || !m_panel->ShowItem())
        return;
    QAction *item = m_panel->ShowItem();
    const bool wanted = ListType != ListTypeBankAcc;
    // trigger() flips the item, so it runs only on a difference. In type 3 a checked item is
    // triggered and goes off; in type 1 a checked item is left alone, where a blind trigger would
    // hide the panel.
    if (item->isChecked() != wanted)
        item->trigger();
}

bool TFormScsSpAccount::event(QEvent *event)
{
    // Activations before the window is visible or before it has a list are passed over. The event
    // goes on to the base class whether or not a refresh ran.
    if (event->type() == QEvent::WindowActivate && btRefresh->isChecked() && isVisible() && List())
        RunGuarded([this] { RefreshExecute(); });
    return TFormFlowDocSumNde::event(event);
}

// --- selection -------------------------------------------------------------------------------------

QList<TObjectID> TFormScsSpAccount::chosenAccounts()
{
    // Ids are returned instead of row objects, so the commands work on their own copies and a
    // refresh of the list cannot pull an object from under them.
    QList<TObjectID> ids;
    if (RowCount() == 0)
        return ids;
    ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) {
        // Rows without a saved object are left out and repeats are dropped, with the order kept:
        // rows 5, 7, 5 give 5, 7.
        if (object && object->HasID() && !ids.contains(object->GetID()))
            ids << object->GetID();
    });
    return ids;
}

bool TFormScsSpAccount::adminAllowed()
{
    // the menu is hidden from others, but each command checks the right itself
    if (IsAdministrator())
        return true;
    ShowMessage(QStringLiteral("Команда доступна только администраторам"));
    return false;
}

// --- transfer --------------------------------------------------------------------------------------

void TFormScsSpAccount::btTransferClick()
{
    TDMSession *session = GetSession();
    for (const TObjectID &id : chosenAccounts()) {
        std::unique_ptr<TpdScsSpAccount> account(
            static_cast<TpdScsSpAccount *>(TPDObject::CreateById(GetPDClass(), session, id)));
        try {
            transferAccount(account.get());
            // One commit per account: if the second of three fails, the first stays transferred,
            // the second is rolled back and the third is not reached.
            session->Commit();
        } catch (...) {
            session->Rollback();
            throw;
        }
    }
    RefreshExecute();
}

// Runs the transfer procedure for each matching exit of the process the account is in. It does not
// commit; btTransferClick does that, so all exits of one account succeed or fail together.
void TFormScsSpAccount::transferAccount(TpdScsSpAccount *account)
{
    TDMSession *session = GetSession();
    std::unique_ptr<TpdProcessOutList> outs(
        TpdProcessOutList::CreateByProcessIn(session, -1, true, account->FlowProcessInID()));
    for (int i = 0; i < outs->Count(); ++i) {
        TpdProcessOut *out = outs->ItemAt(i);
        // Exits with another export procedure are passed over. If none matches, nothing is
        // executed for this account.
        if (out->ProcExport() != QLatin1String(TransferProcName))
            continue;
        std::unique_ptr<TpdProcessIn> next(TpdProcessIn::CreateByKod(session, out->KodNextProcess()));
        // An exit whose next process is not found passes an empty id to the procedure.
        const TObjectID nextId = next ? next->GetID() : TObjectID();
        TFlowExportFactory::Instance()->Execute(QLatin1String(TransferProcName), session, account->GetID(), nextId,
                                                out->Info(), account, out);
    }
}

// --- repair commands -------------------------------------------------------------------------------

void TFormScsSpAccount::loadNamedList(const QString &name)
{
    // The name is passed through the member because LoadList takes no argument; CreateListByType
    // picks it up.
    m_namedList = name;
    try {
        LoadList();
    } catch (...) {
        // Cleared on failure too, otherwise the next ordinary refresh would repeat the named query
        // instead of the list type's own.
        m_namedList.clear();
        throw;
    }
    m_namedList.clear();
}

void TFormScsSpAccount::miSelectWrongClick()
{
    if (adminAllowed())
        loadNamedList(QStringLiteral("CreateWrongByMoneyControl"));
}

void TFormScsSpAccount::miSelectWithoutBalanceClick()
{
    if (adminAllowed())
        loadNamedList(QStringLiteral("CreateWithoutMoneyControl"));
}

void TFormScsSpAccount::miPutOnBalanceClick()
{
    // This command and the refund one differ only in the close procedure they name; putOnBalance
    // does the rest.
    if (adminAllowed())
        putOnBalance(QStringLiteral("CloseAccount"));
}

void TFormScsSpAccount::miPutOnBalanceRefundClick()
{
    if (adminAllowed())
        putOnBalance(QStringLiteral("CloseAccountCreditMoney"));
}

void TFormScsSpAccount::putOnBalance(const QString &procName)
{
    TDMSession *session = GetSession();
    // Serves two ends: the question is asked only once, and the closing message knows whether a
    // mismatch was found.
    bool disagreed = false;
    for (const TObjectID &id : chosenAccounts()) {
        std::unique_ptr<TpdScsSpAccount> account(
            static_cast<TpdScsSpAccount *>(TPDObject::CreateById(GetPDClass(), session, id)));
        // Accounts whose sums already agree are not touched, so the command can be run again over
        // the same selection.
        if (account->IsBalanceConsistent())
            continue;
        if (!disagreed) {
            disagreed = true;
            // One answer covers the whole selection. With the first account consistent and the
            // next two not, the question comes at the second account and "yes" holds for the
            // third; "no" ends the loop with nothing changed.
            if (!AskYesNo(QStringLiteral("Суммы не соответствуют инвойсу. Пересчитать?"), TQuestionKind::Confirmation))
                break;
        }
        try {
            bool cancel = false;
            TFlowCloseFactory::Instance()->Execute(procName, account.get(), account->FlowProcessInID(), cancel);
            session->Commit();
        } catch (...) {
            session->Rollback();
            // The list is refreshed before the exception goes on, because accounts committed
            // earlier in the loop have changed.
            RefreshExecute();
            throw;
        }
    }
    if (!disagreed)
        ShowMessage(QStringLiteral("Все суммы соответствуют"));
    RefreshExecute();
}

void TFormScsSpAccount::miRollbackBalanceClick()
{
    if (!adminAllowed())
        return;
    TDMSession *session = GetSession();
    const QList<TObjectID> ids = chosenAccounts();
    for (const TObjectID &id : ids) {
        std::unique_ptr<TpdScsSpAccount> account(
            static_cast<TpdScsSpAccount *>(TPDObject::CreateById(GetPDClass(), session, id)));
        // Read before the drop, as the account may no longer hold the id afterwards, and the
        // search for the other accounts needs it.
        const TObjectID record = account->MoneyControlID();
        try {
            account->DropMoneyControl();
            // with several rows, every other account on the same record goes off it too
            if (ids.size() > 1 && !record.isNull()) {
                // Finds the accounts by the record, not by the selection. With 1 and 2 chosen and
                // 9 on the same record as 1, handling 1 also takes 9 off.
                std::unique_ptr<TPDList> sharing(
                    TPDList::CreateByFilter(session, QVariantList {QVariant::fromValue(record)},
                                            QStringList {QStringLiteral("MoneyControlID")}, GetPDClass(),
                                            GetPDListClass()));
                // The account being handled is skipped because it was dropped through its own
                // object above.
                for (int i = 0; i < sharing->Count(); ++i)
                    if (auto *other = qobject_cast<TpdScsSpAccount *>(sharing->Item(i)); other && other->GetID() != id)
                        other->DropMoneyControl();
            }
            // The account and those sharing its record are committed together, so a failure does
            // not leave the record half released.
            session->Commit();
        } catch (...) {
            session->Rollback();
            RefreshExecute();
            throw;
        }
    }
    ShowMessage(QStringLiteral("Инвойсы сняты с баланса успешно"));
    RefreshExecute();
}

void TFormScsSpAccount::miWriteIdAccountClick()
{
    if (!adminAllowed())
        return;
    TDMSession *session = GetSession();
    bool confirmed = false;
    for (const TObjectID &id : chosenAccounts()) {
        std::unique_ptr<TpdScsSpAccount> account(
            static_cast<TpdScsSpAccount *>(TPDObject::CreateById(GetPDClass(), session, id)));
        if (account->MoneyControlID().isNull())
            continue;
        TpdMoneyControl *record = account->MoneyControl();
        // A record that already names an account is never overwritten; only an empty IdAccount is
        // filled.
        if (!record || !record->HasID() || !record->IdAccount().isNull())
            continue;
        // Asked at the first record that needs filling, so a selection with nothing to fill raises
        // no question. "No" leaves before anything is written.
        if (!confirmed) {
            if (!AskYesNo(QStringLiteral("Есть линии с незаполненным IdAccount. Исправить?"), TQuestionKind::Confirmation))
                break;
            confirmed = true;
        }
        try {
            record->SetIdAccount(account->GetID());
            record->Save();
            session->Commit();
        } catch (...) {
            session->Rollback();
            throw;
        }
    }
    RefreshExecute();
}

// --- registration ----------------------------------------------------------------------------------

void RegisterScsSpAccountForms()
{
    // The lookup makes a repeated call harmless for the form: it is registered only when its class
    // name is not found.
    if (!LookupFormClass(QLatin1String(TFormScsSpAccount::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpAccount::staticMetaObject, QStringLiteral("Исполнительный счёт"));
    RegisterScsSpAccountDialogs();
}

void UnregisterScsSpAccountForms()
{
    UnregisterFormClass(&TFormScsSpAccount::staticMetaObject);
    UnregisterScsSpAccountDialogs();
}
