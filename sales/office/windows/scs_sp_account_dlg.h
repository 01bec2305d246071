// The dialogs of executive accounts: the account's head and its ticket lines, the credit-card and
// mutual-offset variants, and the dialog of the new account of a transfer ("Переброска").
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <core/base/fw_ids.h>

class QAction;
class QGroupBox;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TpdScsSpAccount;
class TpdScsSpAccountLine;

// "Исполнительный счет": the buyer's details, the bank accounts, the proforma, the sums, the
// payment order, the blank number and the accounting entries in the head; the billed tickets in
// the lines. A closed account keeps only its entries editable; "Проводки" shows to accountants.
class TFormScsSpAccountDlg : public TFormFlowDocSumNdeDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    // The books the head and the lines choose from.
    static constexpr int OrgBook = 6001;
    static constexpr int OrgByNameListType = 9;
    static constexpr int BankAccBook = 6046;
    static constexpr int BankAccOwnListType = 2;
    static constexpr int TicketBook = 10101;
    static constexpr int ProformaBook = 11002;
    static constexpr int ProformaListType = 6;
    static constexpr int BalanceArticleBook = 12002;
    static constexpr int ContractBook = 12003;
    // The extra value of an opener that wants the lines locked.
    static constexpr int LockLinesValue = 2;

    Q_INVOKABLE explicit TFormScsSpAccountDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdScsSpAccount *Account() const;
    TpdScsSpAccountLine *CurrentLine() const;

    // --- what a descendant changes ----------------------------------------------------------
    // The list type of the ticket list (book 10101) that the line choosers open.
    virtual int TicketListType() const { return 5; }
    // The fields a closed account still takes (by their edit's name).
    virtual QStringList EntryEdits() const;

    void LoadDetails() override;
    bool Validate() override;
    bool KeepEditable(const QString &controlName) override;
    // The ticket of the current line.
    void DBGridDblClick() override;

    // --- handlers -----------------------------------------------------------------------------
    // Insert of a line: refused beyond the setting MAX_ISP (0 or none: no limit).
    void CheckLineLimit();
    // "Добавить списком": the tickets chosen in the ticket list, each a new saved line, in the
    // order of the choice.
    void aAddListExecute();
    // The choose button of a line's "Номер": another ticket for that line.
    void ChooseLineTicket();
    // F3: the ticket of the current line in its dialog in view mode.
    void ShowLineTicket();
    // The typed organisation name looked up ("CreateLikeName" of the organisations).
    void OrgNameTyped(const QString &text);
    // The organisation button: 0 chooses from the book, 1 opens the organisation's dialog.
    void OrgButtonClick(int button);
    void BankAccInButtonClick();
    void BankAccOutButtonClick();
    // The proforma chooser; the cleared field drops the proforma and the balance record.
    void ProformaButtonClick();
    void ProformaCleared();
    void BalanceArticleButtonClick(const QString &idField);
    // The contract chooser (book 12003).
    void ContractButtonClick();

    // --- controls -----------------------------------------------------------------------------
    QGroupBox *gbBuyer;
    TbrxDBButtonEditLabeled *edOrg;
    TbrxDBButtonEditLabeled *edBankAccOut;
    TbrxDBButtonEditLabeled *edContract;
    TbrxDBEditLabeled *edBankKod;
    QGroupBox *gbBankAccIn;
    TbrxDBButtonEditLabeled *edBankAccIn;
    QGroupBox *gbProforma;
    TbrxDBButtonEditLabeled *edProforma;
    QGroupBox *gbSum;
    TbrxDBCurrencyEditLabeled *edPSum;
    TbrxDBCurrencyEditLabeled *edPSumNds;
    TbrxDBCurrencyEditLabeled *edPSumWithNds;
    QGroupBox *gbPay;
    TbrxDBDateEditLabeled *edDatPay;
    TbrxDBEditLabeled *edNumPay;
    QGroupBox *gbOther;
    TbrxDBEditLabeled *edInfo;
    TbrxDBEditLabeled *edNumBso;
    TbrxDBEditLabeled *edEmployee;
    QGroupBox *gbWire;
    TbrxDBButtonEditLabeled *edBalanceArticle;
    TbrxDBButtonEditLabeled *edBalanceArticleKt;
    TbrxDBDateEditLabeled *edDatWire;
    QAction *aAddList;
    QAction *aShowTicket;

protected:
    void FormShow() override;
    // The head reloaded from the document (after a chooser or a lookup changed it).
    void ShowHead();
    // The lines grid reopened over the account's lines.
    void ReopenLines();

private:
    // The chooser of the book with the list parameter and type (key "ID").
    bool chooseFrom(int book, QVariant &value, const QVariant &param, int listType, const QString &caption = QString(),
                    bool multi = false);
    // A bank account of the organisation in the account's currency (book 6046).
    bool chooseBankAccount(TObjectID orgId, TObjectID &id);
    void buildHead();
    void buildLines();
    // The entries of a closed account editable again after each lock of the head.
    void keepEntriesEditable();
    int m_ticketColumn = -1;
};

// "Исп. счет по кред. карте": an account with a balance record keeps its contract.
class TFormScsSpAccountDlgKredit : public TFormScsSpAccountDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    Q_INVOKABLE explicit TFormScsSpAccountDlgKredit(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void LoadDetails() override;
};

// "Исп. счет (взаимозачет)".
class TFormScsSpAccountDlgVz : public TFormScsSpAccountDlgKredit
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    Q_INVOKABLE explicit TFormScsSpAccountDlgVz(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Переброска": the new account of a transfer, with the account it replaces.
class TFormScsSpAccountTransferDlg : public TFormScsSpAccountDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    Q_INVOKABLE explicit TFormScsSpAccountTransferDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TbrxDBEditLabeled *edAccountParent;
};

// The dialogs in the flow dialog registry, and out.
void RegisterScsSpAccountDialogs();
void UnregisterScsSpAccountDialogs();
// The transfer dialog opened modally in insert mode over the new account; true for OK.
bool ExecuteScsSpAccountTransferDlg(TDMSession *session, TpdScsSpAccount *newAccount, TObjectID nextProcessId);
