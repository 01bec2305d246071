// The windows of the banks and accounts: the banks list with the bank card, the organisations'
// accounts, the correspondent accounts and the accounts frame of the organisation dialog.
#pragma once

#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/base/form_base_db.h>
#include <forms/nsi/form_base_nsi.h>
#include <forms/lists/frame_base_grid.h>

#include <functional>
#include <memory>

class QStandardItemModel;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBCheckEdit;
class TbrxDBEdit;
class TDMSession;
class TpdOrg;
class TpdOrgBankAcc;

// "Банки". List type 1 lists the correspondent banks; 2, 3 and 4 the banks whose code, name or
// SWIFT code is like the list parameter.
class TFormBanks : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6021")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdBanks")
    Q_CLASSINFO("PDListClass", "TpdBanksList")
public:
    Q_INVOKABLE explicit TFormBanks(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBanks() override;

    static TFormClass GetDialogClass();
    void CreateListByType() override;
    TPDList *NewList() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Карточка банка": the city chosen brings its country; SWIFT is typed in upper case.
class TFormBankDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBanks")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormBankDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool ApplyChanges() override;
    // The city edit's button: a city of book 6028 into CityId, the card shown again.
    void ChooseCity();

    TbrxDBEdit *edShortName;
    QTabWidget *pcBank;
    TbrxDBEdit *edName;
    TbrxDBEdit *edAdress;
    TbrxDBEdit *edCountry;
    TbrxDBButtonEdit *edCity;
    TbrxDBEdit *edKod;
    TbrxDBCheckEdit *cbIsKorrBank;
    TbrxDBEdit *edNameEng;
    TbrxDBEdit *edAdressEng;
    TbrxDBEdit *edCountryLat;
    TbrxDBEdit *edCityLat;
    TbrxDBEdit *edSwift;
};

// "Банковские счета": accounts of organisations edited in the grid. A typed bank code or name
// finds the bank (an unknown code may add one); rows without a bank are drawn silver.
class TFormOrgBankAcc : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6046")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdOrgBankAcc")
    Q_CLASSINFO("PDListClass", "TpdOrgBankAccList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormOrgBankAcc(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOrgBankAcc() override;

    void CreateListByType() override;
    TPDList *NewList() override;
    bool IsInplaceEdit() override;

    // The typed bank code and name of the current row.
    void BankKodTyped(const QString &text);
    void BankNameTyped(const QString &text);
    // The defaults a new row gets by the list type.
    void InitInsertedRow();
    QStandardItemModel *CurrencyLookup() const;
    QStandardItemModel *OrgLookup() const;
    void InitNewRecord(TPDObject *object, TPDObject *master) override;
    void UpdateActions(TPDListDataset *dataset = nullptr) override;

protected:
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Корр. счета". List type 1 lists the accounts like element 0 of the parameter at the bank of
// element 1, type 2 those of the bank of the parameter; new rows take that bank.
class TFormBankAccCorr : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "46007")
    Q_CLASSINFO("ModuleName", "bank_.bpl")
    Q_CLASSINFO("PDClass", "TpdBankAccCorr")
    Q_CLASSINFO("PDListClass", "TpdBankAccCorrList")
public:
    Q_INVOKABLE explicit TFormBankAccCorr(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    TPDList *NewList() override;
    bool IsInplaceEdit() override;
    void InitInsertedRow();
    void InitNewRecord(TPDObject *object, TPDObject *master) override;
    void UpdateActions(TPDListDataset *dataset = nullptr) override;

private:
    bool m_blankRow = false;
};

// The accounts of one organisation inside its dialog, in the dialog's session.
class TFrameBankParams : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameBankParams(QWidget *owner = nullptr, const QString &name = QString());

    void SetOrg(TpdOrg *org, TDMSession *session);
    // Called whenever an account was added, edited or deleted.
    std::function<void()> OnOrgModified;

    void aRefreshExecute();
    // The typed bank name and code of the current row; an unmatched name clears the bank.
    void BankNameTyped(const QString &text);
    void BankKodTyped(const QString &text);

private:
    TpdOrg *m_org = nullptr;
    TDMSession *m_session = nullptr;
};
