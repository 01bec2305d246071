// The agency agreements: their list and their edit dialog.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/base/form_base_db.h>

class QGroupBox;
class TbrxDBButtonEditLabeled;
class TbrxDBCurrencyEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TbrxDBPickEditLabeled;
class TpdScsAviaContractDoc;

// "Агентские соглашения": the agreements in bands; list kind 1 holds the agreements of the
// organisation given as the list parameter (every agreement without one).
class TFormScsAviaContract : public TFormFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "13051")
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaContractDoc")
    Q_CLASSINFO("PDListClass", "TpdScsAviaContractDocList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaContract(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;
    void LoadList() override;
};

// "Агентское соглашение". A new or copied agreement is stored as soon as the dialog opens, with
// the next number of its process and the user's work date. Negative penalty values and an
// inverted term warn and put the focus back; saving checks the number first.
class TFormScsAviaContractDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaContractDoc")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaContractDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsAviaContractDlg() override;

    void LoadDetails() override;
    bool ApplyChanges() override;

    TpdScsAviaContractDoc *Agreement() const;
    // The typed organisation name looked up in the organisations book.
    void DatasetHeadOrgNameSetText(const QString &text);
    void OrgButtonClick();
    void CurrencyButtonClick();
    // The checks run when the focus leaves the term group or the fields.
    void gbWorkPeriodExit();
    void edtProcExit();
    void edtProcMaxExit();
    void edtMaxDaysExit();

    TbrxDBEditLabeled *edNum = nullptr;
    TbrxDBDateEditLabeled *edDat = nullptr;
    TbrxDBButtonEditLabeled *edOrg = nullptr;
    TbrxDBButtonEditLabeled *edCurrency = nullptr;
    TbrxDBPickEditLabeled *edTypeReport = nullptr;
    QGroupBox *gbWorkPeriod = nullptr;
    TbrxDBDateEditLabeled *edDatBeg = nullptr;
    TbrxDBDateEditLabeled *edDatEnd = nullptr;
    TbrxDBCurrencyEditLabeled *edtProc = nullptr;
    TbrxDBCurrencyEditLabeled *edtProcMax = nullptr;
    TbrxDBCurrencyEditLabeled *edtMaxDays = nullptr;
    TbrxDBCurrencyEditLabeled *edtOplDay = nullptr;

protected:
    void FormShow() override;

private:
    void warnNegative(double value, QWidget *field);
};

// The first steps every airline-side dialog of a new or copied document takes when it opens:
// the document stored at once with its process's next number and the work date, then (unless
// viewing) read back from the database.
void StoreNewScsAviaDocument(TFormBaseDB *form);
