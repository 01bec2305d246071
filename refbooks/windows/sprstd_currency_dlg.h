// The edit window of one currency.
#pragma once

#include <forms/base/form_base_db.h>

class QLabel;
class TbrxDBCheckEdit;
class TbrxDBCurrencyEdit;
class TbrxDBEdit;
class TbrxDBLookupEdit;
class TbrxDBMaskEdit;

class TFormCurrencyDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCurrency")
    Q_CLASSINFO("HelpContext", "100002")
public:
    Q_INVOKABLE explicit TFormCurrencyDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // Refuses a code another currency of the book has; then the inherited copy back.
    bool ApplyChanges() override;
    void LoadDetails() override;

    TbrxDBMaskEdit *edKodDigital;
    TbrxDBMaskEdit *edKod;
    TbrxDBEdit *edName;
    // The word forms: rows 1..., 3..., 5..., Сумма в...; columns units and hundredths.
    TbrxDBEdit *edInword[4][2];
    TbrxDBMaskEdit *edRoundTo;
    TbrxDBCurrencyEdit *edRoundD1;
    TbrxDBEdit *edRoundBound;
    TbrxDBCurrencyEdit *edRoundD2;
    TbrxDBCheckEdit *chToBase;
    TbrxDBCheckEdit *chIsModel;
    TbrxDBEdit *edKoef;
    QLabel *lbLink;
    TbrxDBLookupEdit *edLink;

protected:
    void FormShow() override;
};
