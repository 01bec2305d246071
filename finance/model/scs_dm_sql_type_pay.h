// The mapper of the payment types (table scs_type_pay).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmTypePay
{
public:
    virtual ~IdmTypePay() = default;
    // The types whose short name is the code exactly.
    virtual void OpenByShortNameExact(const QString &code) = 0;
    // The types whose short name is the code, letters compared in upper case.
    virtual void OpenByShortName(const QString &code) = 0;
    // The types whose short name or name is the text, letters compared in upper case; when
    // none is and the text reads as a number, the types of that code.
    virtual void OpenByText(const QString &text) = 0;
};
Q_DECLARE_INTERFACE(IdmTypePay, "{B10D3C9E-97B3-4D1E-ADD5-42D481DEFFF1}")

// A payment type's code, for every lookup by code, is its short name compared exactly.
class TSQLpdTypePay : public TdmBaseNsi, public IdmTypePay
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmTypePay)
public:
    Q_INVOKABLE explicit TSQLpdTypePay(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_type_pay"); }
    QString IdFieldName() const override { return QStringLiteral("scs_type_pay_id"); }

    void OpenByShortNameExact(const QString &code) override;
    void OpenByShortName(const QString &code) override;
    void OpenByText(const QString &text) override;
    void OpenByKod(const QString &kod) override { OpenByShortNameExact(kod); }
};
