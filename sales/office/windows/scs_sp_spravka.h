// The refund certificates of the ticket office: their list window and their dialog, whose lines
// link the refunded ticket and the MCO receipt of each refund.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_lists.h>

class QAction;
class QMenu;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBEditLabeled;
class TpdScsSpSpravka;
class TpdScsSpSpravkaLine;

// "Справка на возврат": the certificates of the node's processes; "Обновлять по активации"
// reloads the list whenever the window is activated.
class TFormScsSpSpravka : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1107")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpSpravka")
    Q_CLASSINFO("PDListClass", "TpdScsSpSpravkaList")
public:
    Q_INVOKABLE explicit TFormScsSpSpravka(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // "Обновлять по активации" (checkable).
    QAction *miRefreshOnActivate;

protected:
    bool event(QEvent *event) override;
};

// "Справка на возврат": the passenger's data and the sums in the head, the refunded tickets and
// MCO receipts in the lines; the head is locked while there are lines.
class TFormScsSpravkaDlg : public TFormFlowCxDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsSpSpravka")
public:
    // The list types of the ticket list (book 10101) that the line choosers open.
    static constexpr int RefundsListType = 2;
    static constexpr int ReceiptsListType = 3;

    Q_INVOKABLE explicit TFormScsSpravkaDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    TpdScsSpSpravka *Doc() const;
    TpdScsSpSpravkaLine *CurrentLine() const;

    void LoadDetails() override;
    bool LockHeadWithLines() override { return true; }
    // The passenger's data, the remark and the number can still be corrected on a closed one.
    bool KeepEditable(const QString &controlName) override;
    // A line with one link opens it; with both or none the pop-up at the mouse.
    void DBGridDblClick() override;

    // --- handlers --------------------------------------------------------------------------
    // The chooser of book 10101 of the list type with (date, cashier, currency) into the field.
    void ChooseSaleInto(const QString &idField, int listType);
    // Loads the sale and shows it in the dialog of its process.
    void ShowSale(TObjectID saleId);
    void aDetailsExecute();
    void miShowTicketClick();
    void miShowMcoClick();

    // --- controls --------------------------------------------------------------------------
    TbrxDBEditLabeled *edpMol;
    TbrxDBEditLabeled *edFio;
    TbrxDBEditLabeled *edPassport;
    TbrxDBEditLabeled *edAddress;
    TbrxDBEditLabeled *edInfo;
    TbrxDBCurrencyEditLabeled *edPsumVozvrat;
    TbrxDBCurrencyEditLabeled *edPsumUderg;
    TbrxDBCurrencyEditLabeled *edPsumTax;
    TbrxDBCurrencyEditLabeled *edPsumTarif;
    QAction *aDetails;
    QMenu *pmShow;
    QAction *miShowTicket;
    QAction *miShowMco;

protected:
    void FormShow() override;

private:
    void buildHead();
    void buildLines();
    // The corrections of a closed certificate stay editable outside view mode, over the line lock.
    void keepCorrectionsEditable();
    void setLineValue(const QString &field, const QVariant &value);
    int m_ticketColumn = -1;
    int m_mcoColumn = -1;
};

// The list window in the form registry and the dialog in the flow dialog registry, and out.
void RegisterScsSpSpravkaForms();
void UnregisterScsSpSpravkaForms();
