// The short ticket dialogs: a blank recorded by hand with its type, blank number, reservation-system
// ticket number and one payment kept in the ticket's shadow fields; the plain entry, the annulment
// and the refund.
#pragma once

#include <forms/lists/form_base_db_grid_dlg.h>

class QAction;
class QGroupBox;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBMaskEditLabeled;
class TpdSale;

// "Упрощённый ввод бланка": the cashier-side sale with its single payment (currency, sum, payment
// type); the lines grid is hidden.
class TFormScsSpSaleDlgShot : public TFormBaseDBGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
public:
    Q_INVOKABLE explicit TFormScsSpSaleDlgShot(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpSaleDlgShot() override;

    TpdSale *Sale() const;
    bool IsAnnulment() const { return m_annulment; }
    bool IsRefund() const { return m_refund; }

    void LoadDetails() override;
    // The blank complete: "Бланк не заполнен." otherwise.
    bool Validate() override;
    // The placeholder number of an annulment, the payment text, the shadow payment and the
    // operation; a blank that already carries the operation is refused with a box and nothing
    // is written.
    bool ApplyChanges() override;

    // --- handlers --------------------------------------------------------------------------
    void grBsoExit();
    void grTicketExit();
    void edpCurrencyButtonClick();
    void edpBsoTypeButtonClick();
    void aShowMaskExecute();

    // --- controls --------------------------------------------------------------------------
    QGroupBox *grBsoType;
    TbrxDBButtonEditLabeled *edpBsoType;
    QGroupBox *grBso;
    TbrxDBMaskEditLabeled *edNum;
    TbrxDBMaskEditLabeled *edCh;
    QGroupBox *grTicket;
    TbrxDBEditLabeled *edCpn;
    TbrxDBEditLabeled *edKodAvia;
    TbrxDBMaskEditLabeled *edSabreNum;
    TbrxDBMaskEditLabeled *edSabreCh;
    TbrxDBButtonEditLabeled *edpCurrency;
    TbrxDBCurrencyEditLabeled *edSum;
    TbrxDBButtonEditLabeled *edpPay;
    QAction *aShowMask;

protected:
    TFormScsSpSaleDlgShot(QWidget *owner, const QString &keySuffix, bool annulment, bool refund);
    void FormShow() override;

private:
    void build();
    void reloadHead();
    // The chooser of the book into the id field of the sale.
    void chooseInto(const char *idField, int book);
    bool m_annulment = false;
    bool m_refund = false;
};

// "Аннулирование": no sum or payment type; a ticket without a reservation-system number takes the
// placeholder; the blank type follows the ticket number.
class TFormScsSpSaleDlgShotAnn : public TFormScsSpSaleDlgShot
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsSpSaleDlgShotAnn(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Возврат": the blank type chosen from its book; the report's organisation and cashier are not
// taken over.
class TFormScsSpSaleDlgShotRefund : public TFormScsSpSaleDlgShot
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsSpSaleDlgShotRefund(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The three dialogs in the flow dialog registry under their descriptions, and out of it.
void RegisterScsSpSaleDlgShot();
void UnregisterScsSpSaleDlgShot();
