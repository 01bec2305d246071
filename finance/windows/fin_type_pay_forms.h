// "Типы оплат": the payment types of the ticket office, edited in the grid.
#pragma once

#include <forms/nsi/form_base_nsi.h>

// The short name, code and name of each type; its kind of additional information (a pick list of
// the type's kinds), the invoice and confirmation switches and the kind of cheque are shown to
// and edited by the administrators only. The tool-button panel is hidden.
class TFormTypePay : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6037")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdTypePay")
    Q_CLASSINFO("PDListClass", "TpdTypePayList")
    Q_CLASSINFO("Revision", "1")
public:
    Q_INVOKABLE explicit TFormTypePay(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }

protected:
    void FormShow() override;
};
