// The payer dialog of a group payment: the buyer, the proforma and the payment order, and the
// executive accounts made for the group's invoice-billed tickets on OK.
#include "scs_sp_sale_sabre_add_org.h"

#include <sales/office/windows/scs_office_books.h>

#include <sales/model/scs_invoice_common.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_proforma.h>

#include <finance/model/fin_pd_services.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QString PayerSearchHint = QStringLiteral("Введите шаблон для быстрого поиска");

// The proformas book and its lists: the closed proformas of an organisation for an account
// (organisation id, date, currency id) and those of a typed organisation name.
constexpr int PayerProformaBook = 11002;
constexpr int PayerProformasForAccount = 6;
constexpr int PayerProformasByName = 7;

// The least date of a date field stands for "no date" and shows no text.
QDate noDate()
{
    // Day zero of the day-count dates that TDateTime takes as a double. As a value that is never a
    // real document date, it can mark an empty field.
    return QDate(1899, 12, 30);
}

// A date field that can look empty. QDateEdit shows its special text when the date equals the
// minimum, so the minimum and the initial date must both be noDate().
QDateEdit *makeDateEdit(QWidget *parent, const QString &name)
{
    auto *edit = new TbrxDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setMinimumDate(noDate());
    // A single space, not an empty string: Qt treats an empty special text as the feature being
    // off and would show 30.12.1899.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(noDate());
    return edit;
}

// Maps a null date to the marker that the field shows as empty; payDate() does the reverse when
// the value is read back.
void showDate(QDateEdit *edit, TDateTime dat)
{
    edit->setDate(dat.isNull() ? noDate() : dat.toDate());
}

void setReadOnly(QLineEdit *edit, bool readOnly)
{
    // The flag blocks typing and ApplyReadOnlyLook makes the state visible. Both follow the same
    // argument, so the call also serves to open the field again.
    edit->setReadOnly(readOnly);
    ApplyReadOnlyLook(edit, readOnly, TReadOnlyLook {});
}

void setReadOnly(QDateEdit *edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    ApplyReadOnlyLook(edit, readOnly, TReadOnlyLook {});
}

// Whether the ticket has a payment whose pay type bills by invoice.
bool billsByInvoice(TpdSale *ticket)
{
    TpdPayList *pays = ticket->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->Item(i));
        // A payment without a pay type counts as not billing. One matching payment is enough to
        // take the whole ticket.
        if (pay->ScsTypePay() && pay->ScsTypePay()->IsCreateInvoice() == 1)
            return true;
    }
    return false;
}

// The accounts that already hold a line of a payment of the ticket, oldest first.
std::unique_ptr<TPDList> accountsHolding(TDMSession *session, TObjectID ticketId)
{
    // The ticket id is bound by position to the query parameter SaleId. The caller owns the list.
    // Item 0 is the account the rest of this code treats as the holder of the ticket.
    return std::unique_ptr<TPDList>(TPDList::CreateBySQLFile(&TpdScsSpAccountList::staticMetaObject, session,
                                                             &TpdScsSpAccount::staticMetaObject,
                                                             QVariantList {ticketId.toDouble()},
                                                             QStringList {QStringLiteral("SaleId")},
                                                             QStringLiteral("CreateByScsSale")));
}

// Loads the account anew by id, so that the caller owns an object of its own and does not keep an
// item of a list that is destroyed on return.
std::unique_ptr<TpdScsSpAccount> loadAccount(TDMSession *session, TObjectID id)
{
    return std::unique_ptr<TpdScsSpAccount>(static_cast<TpdScsSpAccount *>(
        TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, session, id)));
}

// The account's line of the ticket; a new line of the account when it has none.
TpdScsSpAccountLine *lineOf(TpdScsSpAccount *account, TObjectID ticketId)
{
    // A linear search by ticket id. A line from AddNew is not yet tied to the account or the
    // ticket; putOn fills in both ids.
    TpdFlowLineDatNumList *lines = account->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdScsSpAccountLine *line = account->Line(i);
        if (line->ScsSaleID() == ticketId)
            return line;
    }
    return static_cast<TpdScsSpAccountLine *>(lines->AddNew());
}

// The ticket's invoice payment on the account's line, the account's sums brought up to date.
void putOn(TpdScsSpAccount *account, TpdSale *ticket)
{
    // Calling this twice for one ticket is harmless, since lineOf finds the existing line again
    // instead of adding a second. The account must already be saved, because its id goes into the
    // line.
    TpdScsSpAccountLine *line = lineOf(account, ticket->GetID());
    line->SetDocId(account->GetID());
    line->SetScsSaleID(ticket->GetID());
    // The line is stored before Recalc, and the account is saved last so that the recalculated
    // sums are stored with it.
    line->Save();
    account->Recalc();
    account->Save();
}

} // namespace

// Builds the controls only; the buyer and the proforma do not exist until Open gets a session. The
// proforma box is the parent of three other members, so it must stay declared before them in the
// class: members are initialised in declaration order.
TFormScsSpSaleSabreAddOrg::TFormScsSpSaleSabreAddOrg(QWidget *owner)
    : QDialog(owner)
    , m_proformaBox(new QGroupBox(QStringLiteral("Проформа (счет-фактура)"), this))
    , m_proformaEdit(new TbrxButtonEdit(m_proformaBox))
    , m_proformaNum(new QLineEdit(m_proformaBox))
    , m_proformaDat(makeDateEdit(m_proformaBox, QStringLiteral("edProformaDat")))
    , m_orgEdit(new TbrxButtonEdit(this))
    , m_payNum(new QLineEdit(this))
    , m_payDat(makeDateEdit(this, QStringLiteral("edPayDat")))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_clear(new QPushButton(QStringLiteral("Очистить"), this))
{
    setObjectName(QStringLiteral("FormScsSpSaleSabreAddOrg"));
    setWindowTitle(QStringLiteral("Выбор организации"));
    setMinimumWidth(480);

    m_proformaEdit->setObjectName(QStringLiteral("edProforma"));
    m_proformaEdit->button(0)->setToolTip(PayerSearchHint);
    m_proformaEdit->setToolTip(PayerSearchHint);
    m_proformaEdit->lineEdit()->setToolTip(PayerSearchHint);
    m_proformaNum->setObjectName(QStringLiteral("edProformaNum"));
    auto *proformaLayout = new QFormLayout(m_proformaBox);
    proformaLayout->addRow(m_proformaEdit);
    auto *numRow = new QHBoxLayout;
    numRow->addWidget(new QLabel(QStringLiteral("№"), m_proformaBox));
    numRow->addWidget(m_proformaNum);
    numRow->addWidget(new QLabel(QStringLiteral("Дата"), m_proformaBox));
    numRow->addWidget(m_proformaDat);
    proformaLayout->addRow(numRow);

    auto *orgBox = new QGroupBox(QStringLiteral("Покупатель"), this);
    m_orgEdit->setParent(orgBox);
    m_orgEdit->setObjectName(QStringLiteral("edOrg"));
    m_orgEdit->button(0)->setToolTip(PayerSearchHint);
    m_orgEdit->addButton(QStringLiteral("Орг."), QStringLiteral("Карточка организации"));
    m_orgEdit->setToolTip(PayerSearchHint);
    m_orgEdit->lineEdit()->setToolTip(PayerSearchHint);
    // The buyer cannot be typed. The field shows the name of m_org, which changes through the
    // buttons, a proforma or the held account.
    m_orgEdit->lineEdit()->setReadOnly(true);
    (new QVBoxLayout(orgBox))->addWidget(m_orgEdit);

    auto *payBox = new QGroupBox(QStringLiteral("Платежное поручение"), this);
    m_payNum->setParent(payBox);
    m_payDat->setParent(payBox);
    m_payNum->setObjectName(QStringLiteral("edPayNum"));
    auto *payRow = new QHBoxLayout(payBox);
    payRow->addWidget(new QLabel(QStringLiteral("№"), payBox));
    payRow->addWidget(m_payNum);
    payRow->addWidget(new QLabel(QStringLiteral("Дата"), payBox));
    payRow->addWidget(m_payDat);

    m_ok->setObjectName(QStringLiteral("btOk"));
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_clear->setObjectName(QStringLiteral("btClear"));
    // Enter in most fields therefore confirms the dialog; the proforma field needs the event
    // filter below to escape this.
    m_ok->setDefault(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_clear, QDialogButtonBox::ResetRole);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // accept is virtual, so this connection runs the override of this class, with its question and
    // the making of the accounts.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button with the reset role raises neither accepted nor rejected, so it gets a handler of
    // its own.
    connect(m_clear, &QPushButton::clicked, this, [this] { RunGuarded([this] { Clear(); }); });
    // Button 0 is the field's built-in one and opens the chooser; the added "Орг." button has
    // index 1 and opens the organisation's card.
    connect(m_orgEdit, &GridButtonEdit::buttonClicked, this, [this](int button) {
        RunGuarded([this, button] { button == 0 ? ChooseOrg() : EditOrg(); });
    });
    connect(m_proformaEdit, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseProforma(); }); });
    // Enter in the proforma field looks the typed text up instead of confirming the dialog.
    m_proformaEdit->lineEdit()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_proformaBox);
    layout->addWidget(orgBox);
    layout->addWidget(payBox);
    layout->addWidget(buttons);
    // Sets the starting state: with no proforma loaded, its number and date are open for typing.
    showProforma();
}

TFormScsSpSaleSabreAddOrg::~TFormScsSpSaleSabreAddOrg() = default;

bool TFormScsSpSaleSabreAddOrg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_proformaEdit->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { FindProforma(); });
            // Reporting the key as handled keeps it from the default OK button, even when the
            // lookup found nothing or failed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Must run before the commands can do anything. It drops the state of an earlier opening, then
// creates the empty buyer and proforma, and only then looks for a held account, because
// loadHeldAccount loads into those two objects.
void TFormScsSpSaleSabreAddOrg::Open(TDMSession *session, TObjectID saleId, int mode, const QVariantList &group)
{
    m_session = session;
    m_saleId = saleId;
    m_mode = mode;
    m_group = group;
    m_heldAccountId = TObjectID();
    m_locked = false;
    m_org.reset();
    m_proforma.reset();
    // Without a session both objects stay null. The commands return at once on a null session, and
    // showOrg and showProforma check the pointers.
    if (!m_session) {
        showProforma();
        return;
    }
    m_org = std::make_unique<TpdOrg>(m_session);
    m_proforma = std::make_unique<TpdScsSpProforma>(m_session);
    loadHeldAccount();
    showOrg();
    showProforma();
}

// Turns the loosely typed group into tickets. For example, ((10, 1, 45000), empty, (11, 1, 45000))
// gives two tickets, 10 and 11, while the flat (10, 1, 45000) gives just ticket 10. Entries with a
// null id are dropped.
QList<TFormScsSpSaleSabreAddOrg::Ticket> TFormScsSpSaleSabreAddOrg::tickets() const
{
    QList<Ticket> out;
    const auto take = [&out](const QVariantList &triple) {
        if (triple.isEmpty())
            return;
        Ticket t;
        // value() returns an invalid QVariant past the end of the list, so an entry shorter than
        // three items does not read out of bounds.
        t.id = VariantToObjectID(triple.value(0));
        t.currencyId = VariantToObjectID(triple.value(1));
        t.dat = TDateTime(triple.value(2).toDouble());
        if (!t.id.isNull())
            out << t;
    };
    // A single triple (its first item is no array) is a group of one.
    if (!m_group.isEmpty() && m_group.first().isValid() && m_group.first().metaType().id() != QMetaType::QVariantList) {
        take(m_group);
        return out;
    }
    for (const QVariant &entry : m_group)
        if (entry.isValid())
            take(entry.toList());
    return out;
}

// The date given to new accounts. It is read from the dialog's sale, or from the first ticket of
// the group when no sale was passed, so it is the same for the accounts made in one OK, whatever
// the dates of the other tickets.
TDateTime TFormScsSpSaleSabreAddOrg::ticketDate()
{
    const QList<Ticket> group = tickets();
    const TObjectID id = m_saleId.isNull() && !group.isEmpty() ? group.first().id : m_saleId;
    std::unique_ptr<TpdSale> sale(
        static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, m_session, id)));
    return sale->Dat();
}

// Looks at one ticket, the first of the group or else the dialog's sale. When no account holds it,
// the fields, the title and the lock are left as they are.
void TFormScsSpSaleSabreAddOrg::loadHeldAccount()
{
    const QList<Ticket> group = tickets();
    const TObjectID ticketId = group.isEmpty() ? m_saleId : group.first().id;
    if (ticketId.isNull())
        return;
    std::unique_ptr<TPDList> held = accountsHolding(m_session, ticketId);
    if (held->Count() == 0)
        return;
    auto *account = static_cast<TpdScsSpAccount *>(held->Item(0));
    m_heldAccountId = account->GetID();
    // Ids that are null on the account are skipped, so the empty objects made by Open stay in
    // place and HasID keeps answering false.
    if (!account->OrgId().isNull())
        m_org->Load(account->OrgId());
    if (!account->ProformaID().isNull())
        m_proforma->Load(account->ProformaID());
    m_payNum->setText(account->NumPay());
    showDate(m_payDat, account->DatPay());
    // The buyer and the proforma are already fixed by the existing account, so they are shown but
    // can no longer be chosen here.
    lockBuyer();
    setWindowTitle(QStringLiteral("Вкл. в инв. ") + ScsNumberText(account->Num()));
}

// Locks twice: the flag makes the choosing commands and Clear return at once when called directly,
// and the disabled controls show this to the user. The payment order's number and date are not
// touched.
void TFormScsSpSaleSabreAddOrg::lockBuyer()
{
    m_locked = true;
    for (TbrxButtonEdit *edit : {m_orgEdit, m_proformaEdit}) {
        setReadOnly(edit->lineEdit(), true);
        for (int i = 0; i < edit->buttonCount(); ++i)
            edit->button(i)->setEnabled(false);
    }
    m_clear->setEnabled(false);
}

// A missing object and an object without an id both show an empty field.
void TFormScsSpSaleSabreAddOrg::showOrg()
{
    m_orgEdit->setText(m_org && m_org->HasID() ? m_org->Name() : QString());
}

void TFormScsSpSaleSabreAddOrg::showProforma()
{
    const bool loaded = m_proforma && m_proforma->HasID();
    if (loaded) {
        const QString num = ScsNumberText(m_proforma->Num());
        m_proformaEdit->setText(QStringLiteral("Проформа № ") + num + QStringLiteral(" от ") + ScsDateText(m_proforma->Dat()));
        m_proformaNum->setText(num);
        showDate(m_proformaDat, m_proforma->Dat());
    } else {
        // The number and date fields are deliberately not emptied here, as they may hold typed
        // values; Clear empties them itself.
        m_proformaEdit->setText(QString());
    }
    // The number and date of a loaded proforma are its own data and are closed for typing. Without
    // one they open again.
    setReadOnly(m_proformaNum, loaded);
    setReadOnly(m_proformaDat, loaded);
    if (!m_locked)
        setReadOnly(m_orgEdit->lineEdit(), true);
}

// Choosing a proforma also chooses the buyer, because the proforma's organisation replaces the
// current one. A proforma without an organisation leaves the buyer alone, and a null id changes
// nothing.
void TFormScsSpSaleSabreAddOrg::setProforma(TObjectID id)
{
    if (id.isNull())
        return;
    m_proforma->Load(id);
    if (m_proforma->HasID() && !m_proforma->OrgId().isNull()) {
        m_org->Load(m_proforma->OrgId());
        showOrg();
    }
    showProforma();
}

// The value goes in as the current buyer's id and comes back as the chosen one. A cancelled choice
// or a null id keeps the present buyer.
void TFormScsSpSaleSabreAddOrg::ChooseOrg()
{
    if (!m_session || m_locked)
        return;
    QVariant value = m_org->HasID() ? QVariant::fromValue(m_org->GetID()) : QVariant();
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = ScsOfficeBooks::Org;
    if (!SelectFromNsi(choice, value))
        return;
    const TObjectID id = VariantToObjectID(value);
    if (id.isNull())
        return;
    m_org->Load(id);
    showOrg();
}

void TFormScsSpSaleSabreAddOrg::EditOrg()
{
    if (!m_session || m_locked || !m_org->HasID())
        return;
    const TObjectID id = m_org->GetID();
    EditNsiRecordDlg(m_session, ScsOfficeBooks::Org, QStringLiteral("TFormOrgDlg"), id);
    // The card may have changed the record, so the organisation is read again before its name is
    // shown.
    m_org->Load(id);
    showOrg();
}

// Runs on Enter in the proforma field. The current proforma's id goes along as the last argument.
void TFormScsSpSaleSabreAddOrg::FindProforma()
{
    if (!m_session || m_locked)
        return;
    const QString text = m_proformaEdit->text().trimmed();
    // The typed text reaches the book's list as its list parameter, never into SQL text.
    const TObjectID found = FindNsiID(PayerProformaBook, PayerProformasByName, text, false, text, QVariant(),
                                      m_proforma->GetID());
    // Nothing found, or the same proforma found: the field gets its proper text back, so the typed
    // pattern does not stay there looking like a chosen document.
    if (found.isNull() || found == m_proforma->GetID()) {
        showProforma();
        return;
    }
    setProforma(found);
}

void TFormScsSpSaleSabreAddOrg::ChooseProforma()
{
    if (!m_session || m_locked)
        return;
    // The list depends on the ticket's date and currency, so the chooser opens once per ticket of
    // the group, and not at all for an empty group. Each round starts from the result of the
    // previous one: a proforma picked for the first ticket is preselected for the second, and its
    // organisation narrows that list.
    for (const Ticket &t : tickets()) {
        QVariant value = m_proforma->HasID() ? QVariant::fromValue(m_proforma->GetID()) : QVariant();
        TNsiChoice choice;
        choice.KeyFields = QStringLiteral("ID");
        choice.NodeNum = PayerProformaBook;
        choice.ListType = PayerProformasForAccount;
        choice.ListParam = QVariantList {QVariant::fromValue(m_org->GetID()), QVariant::fromValue(t.dat),
                                         QVariant::fromValue(t.currencyId)};
        if (SelectFromNsi(choice, value))
            setProforma(VariantToObjectID(value));
    }
}

void TFormScsSpSaleSabreAddOrg::Clear()
{
    if (!m_session || m_locked)
        return;
    // Fresh empty objects, not null pointers, because the other commands call HasID on them
    // without checking.
    m_proforma = std::make_unique<TpdScsSpProforma>(m_session);
    m_org = std::make_unique<TpdOrg>(m_session);
    m_proformaNum->clear();
    m_proformaDat->setDate(noDate());
    m_payNum->clear();
    m_payDat->setDate(noDate());
    showOrg();
    showProforma();
}

// The reverse of showDate: the empty-field marker becomes a null date, so 30.12.1899 is never
// written to an account.
TDateTime TFormScsSpSaleSabreAddOrg::payDate() const
{
    return m_payDat->date() == noDate() ? TDateTime() : TDateTime::fromDate(m_payDat->date());
}

// Confirms in three steps: the question when no proforma is loaded, the accounts, then the
// closing. Answering No returns before anything is made and leaves the dialog open.
void TFormScsSpSaleSabreAddOrg::accept()
{
    // Without a database there is nothing to look up or make: the dialog only confirms.
    if (m_session) {
        if (!m_proforma->HasID()
            && !AskYesNo(QStringLiteral("Проформа не найдена. Оформлять инвойс?"), TQuestionKind::QuestionNoDefault))
            return;
        if (m_executing) {
            // The slot is called from the event loop, and Qt does not support exceptions passing
            // through it. The failure is kept, the dialog is closed as rejected, and exec throws
            // it again once the loop has ended.
            try {
                MakeAccounts();
            } catch (...) {
                m_failure = std::current_exception();
                QDialog::reject();
                return;
            }
        } else if (!RunGuarded([this] { MakeAccounts(); })) {
            // The failure was already handled by RunGuarded; returning here keeps the dialog open
            // with the entered data.
            return;
        }
    }
    QDialog::accept();
}

// Sets the flag that tells accept to hand failures over. QScopedValueRollback restores it on the
// way out, also when the stored failure is thrown.
int TFormScsSpSaleSabreAddOrg::exec()
{
    m_failure = nullptr;
    const QScopedValueRollback executing(m_executing, true);
    const int result = QDialog::exec();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return result;
}

// The returned account is saved and has an id, which putOn relies on. A ticket already on an
// account gets that one back whatever its currency, buyer or number of lines, because this is
// tested first.
std::unique_ptr<TpdScsSpAccount> TFormScsSpSaleSabreAddOrg::accountFor(TpdSaleSP *ticket, TObjectID currencyId,
                                                                        double maxLines)
{
    std::unique_ptr<TPDList> held = accountsHolding(m_session, ticket->GetID());
    if (held->Count() > 0)
        return loadAccount(m_session, held->Item(0)->GetID());
    const TObjectID moneyControlId = m_proforma->HasID() ? m_proforma->MoneyControlID() : TObjectID();
    const TDateTime dat = ticketDate();
    // With a limit of 3, a found account with 2 lines is used and one with 3 is not. A limit of 0
    // or less means no limit.
    std::unique_ptr<TpdScsSpAccount> account(TpdScsSpAccount::CreateByOrgCurrencyDat(
        &TpdScsSpAccount::staticMetaObject, m_session, m_org->GetID(), currencyId, moneyControlId, dat));
    // A found account already holding MAX_ISP lines takes no more: the next one is made.
    if (account->HasID() && (maxLines <= 0 || account->Lines()->Count() < maxLines))
        return account;
    TpdProcessIn *process = GetScsFlowAccount(m_session);
    // Checked before the new account is built, so a missing setting stops the work without leaving
    // a half-filled account.
    if (!process || !process->HasID())
        throw EFWError(QStringLiteral("Константа \"Исп. счёт\" не установлена."));
    // Replaces the object from the search, which is either empty or already full.
    account.reset(new TpdScsSpAccount(m_session));
    account->SetFlowProcessInID(process->GetID());
    account->SetStatus(1);
    account->SetOrgId(m_org->GetID());
    account->SetProformaID(m_proforma->HasID() ? m_proforma->GetID() : TObjectID());
    account->SetDat(dat);
    account->SetNum(account->GetNextNum());
    account->SetCurrencyId(currencyId);
    account->SetDatPay(payDate());
    account->SetNumPay(m_payNum->text());
    // Both sides get their bank account in the account's currency, the own organisation on the In
    // side and the buyer on the Out side. A side without an organisation gets a null id.
    TpdOrg *own = GetCurrentOrg(m_session);
    account->SetBankAccInId(own && own->HasID() ? TpdOrgBankAcc::GetIdByOrgAndCurrency(m_session, own->GetID(), currencyId)
                                                : TObjectID());
    account->SetBankAccOutId(m_org->HasID() ? TpdOrgBankAcc::GetIdByOrgAndCurrency(m_session, m_org->GetID(), currencyId)
                                            : TObjectID());
    // Saved before it has lines, since the lines need its id.
    account->Save();
    return account;
}

// Collects the tickets that bill by invoice, sorts them by fare currency and fills one account
// after another. It does not commit; that is left to the caller. With a limit of 2, no matching
// accounts yet, tickets A, B, C in one currency and D in another, A and B share an account, C gets
// a second one and D a third.
void TFormScsSpSaleSabreAddOrg::MakeAccounts()
{
    std::vector<std::unique_ptr<TpdSaleSP>> billed;
    for (const Ticket &t : tickets()) {
        auto ticket = std::make_unique<TpdSaleSP>(m_session);
        ticket->Load(t.id);
        // Tickets that were not found or have no invoice payment are passed over without a
        // message.
        if (ticket->HasID() && billsByInvoice(ticket.get()))
            billed.push_back(std::move(ticket));
    }
    // No billed tickets is not an error: the dialog closes with OK and no account is made. It also
    // protects the front() calls below.
    if (billed.empty())
        return;
    // In currency order; tickets of one currency keep the order of the group.
    std::stable_sort(billed.begin(), billed.end(),
                     [](const auto &a, const auto &b) { return a->CurFareID() < b->CurFareID(); });
    const double maxLines = GetScsMaxIsp(m_session);

    // The first account is fetched ahead of the loop so that the proforma can be tied to it alone.
    TObjectID currencyId = billed.front()->CurFareID();
    std::unique_ptr<TpdScsSpAccount> account = accountFor(billed.front().get(), currencyId, maxLines);
    if (m_proforma->HasID()) {
        // Only the first account is tied to the proforma's debt record and payment currency.
        account->SetMoneyControlID(m_proforma->MoneyControlID());
        // Only the account changes its currency; the local currencyId keeps the fare currency. If
        // tickets in currency 5 are paid in 7, the account says 7, but the next ticket in 5 still
        // matches currencyId and goes on the same account.
        if (!m_proforma->CurrencyOplID().isNull())
            account->SetCurrencyId(m_proforma->CurrencyOplID());
        account->Save();
    }
    for (const auto &ticket : billed) {
        // A ticket already on another account stays there with its line: its payment is never
        // billed twice.
        std::unique_ptr<TPDList> held = accountsHolding(m_session, ticket->GetID());
        // The comparison of ids matters for the first ticket: when it is already held, its holder
        // is the current account, and it goes on to the normal path.
        if (held->Count() > 0 && held->Item(0)->GetID() != account->GetID()) {
            std::unique_ptr<TpdScsSpAccount> other = loadAccount(m_session, held->Item(0)->GetID());
            // The line is refreshed on the other account. The current account and currency stay as
            // they are for the next ticket.
            putOn(other.get(), ticket.get());
            continue;
        }
        // The next account opens on a new currency and when this one holds MAX_ISP lines.
        if (ticket->CurFareID() != currencyId || (maxLines > 0 && account->Lines()->Count() >= maxLines)) {
            currencyId = ticket->CurFareID();
            account = accountFor(ticket.get(), currencyId, maxLines);
        }
        putOn(account.get(), ticket.get());
    }
}
