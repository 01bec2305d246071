// "Напечатанные билеты": the cashier's list of the printed tickets that wait for payment or
// annulment. It is the loaded-tickets window with other statuses: "Печать" pays the selected
// tickets ("Оплата"), "Аннулирование" annuls them, and the administrator may print a ticket's
// image again or return a ticket to "Загружен". Of the feeds only Troya keeps its state here.
#pragma once

#include "scs_sp_sale_sabre.h"

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QToolButton;
class TpdSale;

class TFormScsSpSaleSabreAfterPrint : public TFormScsSpSaleSabre
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
    Q_CLASSINFO("PDListClass", "TpdSaleSpList")
public:
    Q_INVOKABLE explicit TFormScsSpSaleSabreAfterPrint(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpSaleSabreAfterPrint() override;

    // The ticket statuses listed: "2, 3"; "5" with SINGLE_FR in the fiscal mode; "2, 3, 5, 6"
    // with SCS_USE_KASSA (then only tickets in no cashier's report).
    QString TicketStatuses();
    void GetFilterStr(QString &text) override;

    // "Действительно ли вы хотите <verb> билеты с номерами \r\n<numbers>?" (warning, Yes and No).
    bool ConfirmForSelected(const QString &verb);
    // The blank numbers of the selected rows (the current row without a selection) as runs.
    QString SelectedNumbersText();
    // Numbers in their shortest decimal form, sorted as texts, runs of consecutive numbers
    // written first..last, the rest joined by ",": 100, 101, 102, 105 give "100..102,105".
    static QString NumbersText(const QList<double> &numbers);

    // "Оплата": the selected tickets paid in one group (those sent to the cash desk handled by
    // PayViaCashDesk); one transaction, rolled back whole on a failure.
    void btPrintClick();
    // A ticket sent to the cash desk: with no cash-desk check it is printed again ("Распечатан"),
    // else the first check is opened for editing.
    void PayViaCashDesk(TObjectID saleId);
    // "Аннулирование": the selected tickets annulled into the report of the annulment; one
    // transaction, rolled back whole on a failure.
    void btAnClick();
    // The hidden "Печать": the print form of the current ticket on its printer.
    void btPreviewClick();
    // "Печать исходного билета" (administrators of the node): the image of a paper ticket again
    // on SABRE_PRINTER as it stands; the print form of any other ticket on its printer.
    void btPrintOldClick();
    // "Сделать не напечатанным" (administrators of the node): a ticket below "Ручной" back to
    // "Загружен".
    void pmMakeUnPrintClick();
    // Insert: a money document of a process chosen in book 6032 (FLOW_FR_MONEY_PROCES proposed),
    // saved as a printed ticket.
    void InsertMoneyDocument();
    // Edit and Delete of tickets neither sent to the cash desk nor paid.
    void EditGuarded();
    void DeleteGuarded();

    // Activation: "Загрузить билеты" with SCS_SIRENA_LOAD_PRINTED, the refresh, the grid
    // focused; no waiting messages here.
    void FormActivate() override;

    QToolButton *PayButton() const;
    QToolButton *AnnulButton() const { return m_annul; }
    QToolButton *PrintFormButton() const;
    QMenu *TreeAdminMenu() const { return m_treeAdmin; }
    QAction *PrintOldItem() const { return m_printOld; }
    QAction *MakeUnPrintItem() const { return m_makeUnPrint; }
    // The done flag of the last group payment.
    bool PaymentDone() const { return m_paymentDone; }

protected:
    void FormShow() override;

private:
    // Refuses a ticket sent to the cash desk or paid for the operation ("Аннулирование", …).
    static void checkNotPaid(TpdSale *sale, const QString &operation);
    // The administrator commands refuse anyone who does not administer the window's node.
    void requireTreeAdmin();
    // The ids the commands act on, from the last selected to the first.
    QList<TObjectID> actedIds();
    void refreshAfterCommand();
    void localizeButtons();

    QToolButton *m_annul = nullptr;
    bool m_buttonsRewired = false;
    QMenu *m_treeAdmin = nullptr;
    QAction *m_printOld = nullptr;
    QAction *m_makeUnPrint = nullptr;
    std::function<void()> m_baseEdit;
    std::function<void()> m_baseDelete;
    bool m_paymentDone = false;
};

void RegisterScsSpSaleSabreAfterPrintForms();
void UnregisterScsSpSaleSabreAfterPrintForms();
