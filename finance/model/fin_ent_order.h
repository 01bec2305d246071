// Enterprise orders: client orders for works whose work lines are later billed into an account,
// with their extra charge, their discount bases and the order sheet for the workshop.
#pragma once

#include "fin_order.h"

class TpdFinEntAccountsLine;
class TpdFinEntAccountsLineList;

class TpdFinEntOrder : public TpdFinOrder
{
    Q_OBJECT
    Q_PROPERTY(TObjectID AccountsID READ AccountsID WRITE SetAccountsID)
    Q_PROPERTY(int Extra READ Extra WRITE SetExtra)
public:
    Q_INVOKABLE explicit TpdFinEntOrder(TFWObject *owner = nullptr) : TpdFinOrder(owner) { }

    TObjectID AccountsID() const { return m_accountsId; }
    // Billing: the order's lines move into the account and the order is posted (status 6);
    // the caller saves the order. The same account again changes nothing.
    void SetAccountsID(TObjectID v);
    int Extra() const { return m_extra; }
    // Any change applies the markup percent of the first discount type of the markup kind.
    void SetExtra(int v);
    // The lines not yet registered take the date and the responsible employee, and are saved.
    void SetDatFakt(TDateTime v) override;
    // The base rule, then (whenever idle) the discount amount from the discount base; the order
    // is saved keeping its modified flag.
    void SetDiscount(double v) override;

    // The work lines of the order (FinOrderId), read once until freed; they are the order's
    // lines.
    TpdFinEntAccountsLineList *GetOrderLines();
    TpdFlowLineDatNumList *GetLines() override;
    const QMetaObject *LineClass() const override;
    void FreeOrderLines();
    // PSumPrice := the sum of the lines' Psum. A changed line not yet saved counts with its own
    // sum, in place of its stored copy (or in addition, when the order does not hold it yet).
    void RecalcPriceSum(TpdFinEntAccountsLine *changed = nullptr);
    // The discount bases from the lines, then the discount of the first discount type the
    // order reaches.
    void RecalcDiscountSums();
    void RecalcDiscount() override { RecalcDiscountSums(); }
    // The order copy with the source's organisation and no price, saved, then one line per
    // source line with its work, priced anew. The copy is not billed.
    using TpdFinOrder::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    // Writes the order sheet at Folder (nothing when Folder is empty): windows-1251, CR LF,
    // through a temporary file; fails with "Ошибка записи файла <name>: <reason>".
    void WriteOrderSheet();
    // The lines of the sheet.
    QStringList OrderSheetLines();
    void Load(TObjectID id) override;

private:
    TObjectID m_accountsId;
    int m_extra = 0;
    TpdFinEntAccountsLineList *m_orderLines = nullptr;
};

class TdmFinEntOrder : public TdmFinOrder
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinEntOrder(TDMSession *session);
};
