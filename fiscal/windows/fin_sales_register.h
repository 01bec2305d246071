// "Фискальный чек": the receipt window of a finance check, on top of the other windows, with the
// amount due, the currency, the payment kind, the cash received and the change. It talks to the
// fiscal server through its client.
#pragma once

#include <finance/model/fin_check_fiscal.h>

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDMSession;
class TFormBaseSalesRegister;

class TFormFinCheckRegister : public QDialog, public TFinCheckRegister
{
    Q_OBJECT
public:
    TFormFinCheckRegister(TDMSession *session, QWidget *owner = nullptr);
    ~TFormFinCheckRegister() override;

    TFormBaseSalesRegister *Client() const { return m_client.get(); }
    QLineEdit *CashEdit() const { return m_cash; }
    QLabel *DueLabel() const { return m_due; }
    QLabel *ChangeLabel() const { return m_change; }
    QLabel *CurrencyLabel() const { return m_currency; }
    QLabel *PayKindLabel() const { return m_payKind; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *AnnulButton() const { return m_annul; }

    void SetServer(const QString &host, int port) override;
    void GetRegisterNum() override;
    void OpenReceipt(const QString &operatorName, const QString &firstTemplate, int kind,
                     const QString &secondTemplate) override;
    void OpenDocumentDirect(const QString &operatorName, const QString &firstTemplate, int kind, int checkNum,
                            const QString &secondTemplate) override;
    // Tags and items of the check's lines go to the registrar; the window shows the total.
    void LoadCheck(TpdFinCheck *check) override;
    bool ShowModal() override;
    void PayAndCloseReceipt(const QString &tableName, bool copy, TObjectID recordId, TObjectID checkId,
                            TObjectID reportId, double sum) override;

    // Installs the window as the maker of FinCheckRegisterFactory (the main session's).
    static void Install();

private:
    void showChange();

    std::unique_ptr<TFormBaseSalesRegister> m_client;
    QLabel *m_due;
    QLabel *m_currency;
    QLabel *m_payKind;
    QLineEdit *m_cash;
    QLabel *m_changeCaption;
    QLabel *m_change;
    QPushButton *m_ok;
    QPushButton *m_annul;
};
