// The blank-number entry dialog "Ввод номера бланка": the number of the next blank made from a
// sale, or of a blank joined to it.
#pragma once

#include <core/base/fw_ids.h>
#include <core/base/fw_types.h>

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDMSession;
class TpdSale;

// What the dialog is opened with. Kind 1 a joined blank, 2 the next blank.
struct TFillNumParams
{
    TDMSession *Session = nullptr;
    // The sale that takes the entered values on OK (not owned).
    TpdSale *Sale = nullptr;
    int Mode = 0;
    QString KodAvia;
    int TreeNum = 10101;
    TObjectID OrgID;
    TObjectID ReportID;
    // The sale the new one is made from.
    TObjectID RelatedSaleID;
    int Kind = 2;
    TDateTime Dat;
    int ETicket = 0;
};

class TFormFillNum : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFillNum(const TFillNumParams &params, QWidget *owner = nullptr);

    // 1 on OK, the sale holding the entered airline code, number and check digit; 0 otherwise.
    // A refund cannot be the source of a next blank: "Возврат нельзя копировать".
    static int Execute(const TFillNumParams &params, QWidget *owner = nullptr);

    QLineEdit *KodAviaEdit() const { return m_kodAvia; }
    QLineEdit *NumEdit() const { return m_num; }
    QLineEdit *ChEdit() const { return m_ch; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }
    const TFillNumParams &Params() const { return m_params; }

    void accept() override;

private:
    TFillNumParams m_params;
    QLineEdit *m_kodAvia;
    QLineEdit *m_num;
    QLineEdit *m_ch;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
