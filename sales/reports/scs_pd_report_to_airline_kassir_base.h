// The cashier's daily report (rows of scs_report_to_airline with a cashier): its sales, cash rows,
// blank count, close, reopen and delete, and the cashier mapper with its chain queries.
#pragma once

#include "scs_pd_report_to_airline.h"

#include <functional>

class TpdMol;
class TpdSale;
class TpdScsMoneyKassirList;
class TpdScsSpAccountList;
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_sp_account.h>)
Q_MOC_INCLUDE(<sales/reports/scs_pd_money_kassir.h>)

// The refusals of the cashier report.
inline const char *const ScsKassirIncludedText = "Возобновление невозможно. Отчёт включён в отчёт бухгалтера.";
inline const char *const ScsKassirBookedText = "Возобновление работы невозможно. Сформирована кассовая книга";
inline const char *const ScsKassirRecountBookedText = "Пересчет невозможен. Сформирована кассовая книга";
inline const char *const ScsKassirNotAllText = "Не все билеты включены в отчёт!";
inline const char *const ScsKassirChecksPrintedText = "Невозможно удалить, по билетам напечатаны чеки!";
inline const char *const ScsKassirWiredText = "Невозможно удалить, сначала удалите проводки по выписке банка!";

class TpdScsReportKassirBase : public TpdScsReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчет кассира (базовый)")
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(QString MolName READ MolName)
    Q_PROPERTY(int InReport READ InReport WRITE SetInReport)
    Q_PROPERTY(TpdScsMoneyKassirList *MoneyKassirList READ MoneyKassirList)
    Q_PROPERTY(TpdScsSpAccountList *ScsSpAccountList READ ScsSpAccountList)
public:
    Q_INVOKABLE explicit TpdScsReportKassirBase(TFWObject *owner = nullptr) : TpdScsReport(owner) { }
    ~TpdScsReportKassirBase() override;

    TObjectID MolID() const;
    // Drops the cached cashier; while idle the report takes the cashier's sub-division.
    void SetMolID(TObjectID v);
    TpdMol *Mol();
    QString MolName();
    int InReport() const { return m_inReport; }
    void SetInReport(int v) { SetIntegerField(m_inReport, v); }
    // The cash rows of the report, read on first use and owned by the report.
    TpdScsMoneyKassirList *MoneyKassirList();
    void FreeMoneyKassirList();
    // The executive accounts of the report, read on first use.
    TpdScsSpAccountList *ScsSpAccountList();

    void Load(TObjectID id) override;
    // The date check, the divergence, the owner query, the exchange and invoice payments and the
    // payment currency of every sale, then the report's close; all in one savepoint: a refusal
    // leaves sales, rows and report as they were.
    bool CloseDoc() override;
    // Refused once the report is in an airline report or a cash row is on a cash-book sheet;
    // then the later-closed check and the engine's reopen.
    void OpenDoc() override;
    // The parent's description, ", кассир " and the cashier's name.
    QString GetDescription();
    // After a list form gave the report another owner and saved it: the report's sales and cash
    // rows take the owner too (named query "UpdateOwner").
    void AfterOwnerChange(const QString &owner);
    // Stores the day; while idle a changed day also becomes DatEnd.
    void SetDatBegin(TDateTime v) override;
    // The plain setter: a cashier report has no period rule.
    void SetKodAvia(const QString &v) override { storeKodAvia(v); }
    bool GetIsKassirReport() override { return true; }
    // The cashier checks and the bulk release of the sales; false when the user declines the
    // deletion of an imported report.
    bool ReleaseSales() override;
    TPDClass GetLineClass() override;

    // Whether the cash turnover leaves out the payments of ticket sales (the agent variant).
    virtual bool ExcludesTicketCash() const { return false; }
    // The cargo cashier report (kind 1 of the currency settings).
    virtual bool IsCargo() const { return false; }
    // Raises the included text when the report's sales are in an airline report; else false.
    bool CheckNotIncluded();

    // KolBso := the number of the report's sales with a blank number (saved by the caller).
    void CalcKolBso();
    // Rebuilds the cash rows from the closing sums of the cashier's previous report; refused
    // while a row of the report is on a cash-book sheet. In one savepoint.
    void FillOpeningBalances();
    // Recomputes the inflow and outflow of the cash rows from the report's sales; refused while
    // a row of the report is on a cash-book sheet. In one savepoint.
    void CalcCashTurnover();

    // Recounts the rests of the cashier's reports from this report's day on (named query
    // "RecalcMoneyRest", in its order): each takes its opening rests from the previous report
    // and recounts its turnover, and is committed at once. Refused before anything while a row of
    // this report is booked; a later booked report stops the run with the same refusal, the
    // reports before it staying recounted. step(position, count) runs before each report; false
    // stops the run there. Answers the number of reports recounted.
    int RecountRests(const std::function<bool(int position, int count)> &step = {});

    // The sales of the cashier report with a blank number, counted in the database.
    static int CountBlanks(TDMSession *session, TObjectID reportId);
    // The cashier's one-day report of the date other than excludeId (0: none left out), of the
    // class; unsaved (id 0) when there is none. Owned by owner.
    static TpdScsReportKassirBase *CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime date,
                                                  TObjectID excludeId, TPDClass cls);
    // The report holding the open shift (no Z report) of the registrar number, other than
    // excludeId.
    static TpdScsReportKassirBase *CreateByFrNum(TFWObject *owner, const QString &frNum, TObjectID excludeId,
                                                 TPDClass cls);
    // The cashier's latest report ending before the date, other than excludeId.
    static TpdScsReportKassirBase *CreatePrevious(TFWObject *owner, TDateTime date, TObjectID excludeId,
                                                  TObjectID molId, TPDClass cls);

protected:
    TpdSaleList *loadLines(TFWObject *owner) override;
    bool deleteInTransaction() override;
    void releaseLinkedSales() override;
    // The close steps before the report's own close; false (with the error box) for a sale dated
    // otherwise.
    bool checkSalesBeforeClose();
    // Refuses a recount while a row of the report is booked.
    void refuseWhenBooked(const char *text);
    virtual void turnoverOfTicket(TpdSale *sale);
    void turnoverWithoutBlank(TpdSale *sale);
    class TSQLScsReportKassirBase *kassirMapper();

private:
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    int m_inReport = 0;
    TpdScsMoneyKassirList *m_money = nullptr;
    TpdScsSpAccountList *m_accounts = nullptr;
};

// The cashier mapper: the report columns, the cashier and the included mark; the chain queries
// run inside one cashier's reports. Every value is bound.
class TSQLScsReportKassirBase : public TSQLScsReport
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLScsReportKassirBase(TDMSession *session);
    // The document list numbers by num and dates by dat_end.
    QString DateFieldName() const override { return QStringLiteral("dat_end"); }

    bool NoOverlap(TpdScsReport *report) override;
    bool NoEarlierOpen(TpdScsReport *report) override;
    bool NoLaterClosed(TpdScsReport *report) override;
    // The sales of a cashier report name it in this column.
    QString SaleReportColumn() const override { return QStringLiteral("scs_report_to_kassir_id"); }
    virtual void OpenByMolDat(TObjectID molId, TDateTime date, TObjectID excludeId);
    virtual void OpenByFrNum(const QString &frNum, TObjectID excludeId);
    virtual void OpenPrevious(TObjectID molId, TObjectID excludeId, TDateTime date);
    // The document list of one cashier (the key value the list form passes) inside the work
    // period on dat_end; a list without a cashier is empty.
    virtual void OpenDocList(TObjectID molId);

protected:
    // The code condition of the chain: the report's code, or an empty or null code.
    static QString codeCondition(TSQLParams &params, const QString &kodAvia);
};

// True when the session runs in fiscal mode and the report's Z report is taken (FrDat set).
bool IsReportFiscal(TpdScsReport *report);
