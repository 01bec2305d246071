// The sales report to an airline (table scs_report_to_airline), its list and its mapper with the
// report queries.
#pragma once

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

#include <QStringList>

#include <functional>

class TpdContract;
class TpdOrg;
class TpdPdr;
class TpdSaleList;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_sale.h>)

// The refusals of the report chain and the divergence check.
inline const char *const ScsEarlierOpenText = "Существует незакрытый отчет с датой меньше, чем у данного.";
inline const char *const ScsLaterClosedText = "Найден закрытый отчёт с датой больше данного!";

class TpdScsReport : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(TpdContract *Contract READ Contract WRITE SetContract)
    Q_PROPERTY(TDateTime DatBegin READ DatBegin WRITE SetDatBegin)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TDateTime DatReport READ DatReport WRITE SetDatReport)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(int KolBso READ KolBso WRITE SetKolBso)
    Q_PROPERTY(TDateTime FrDat READ FrDat WRITE SetFrDat)
    Q_PROPERTY(TDateTime FrOpenDat READ FrOpenDat WRITE SetFrOpenDat)
    Q_PROPERTY(QString FrNum READ FrNum WRITE SetFrNum)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TpdSaleList *Lines READ GetLines)
    Q_PROPERTY(bool IsKassirReport READ GetIsKassirReport)
public:
    Q_INVOKABLE explicit TpdScsReport(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }
    ~TpdScsReport() override;

    QString KodAvia() const { return m_kodAvia; }
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    QString OrgName();
    // 0 or empty: no sub-division.
    TObjectID PdrID();
    void SetPdrID(TObjectID v);
    TpdPdr *Pdr();
    TObjectID ContractID();
    void SetContractID(TObjectID v);
    TpdContract *Contract();
    // Stores the given contract's id (none: no contract).
    void SetContract(TpdContract *v);
    TDateTime DatBegin() const { return m_datBegin; }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    TDateTime DatReport() const { return m_datReport; }
    void SetDatReport(TDateTime v) { SetDateTimeField(m_datReport, v); }
    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    // The number of blanks (sales with a blank number) of the report.
    int KolBso() const { return m_kolBso; }
    void SetKolBso(int v) { SetIntegerField(m_kolBso, v); }
    // The fiscal closing date (cashier reports), the opening of the registrar shift and the
    // registrar's number.
    TDateTime FrDat() const { return m_frDat; }
    void SetFrDat(TDateTime v) { SetDateTimeField(m_frDat, v); }
    TDateTime FrOpenDat() const { return m_frOpenDat; }
    void SetFrOpenDat(TDateTime v) { SetDateTimeField(m_frOpenDat, v); }
    QString FrNum() const { return m_frNum; }
    void SetFrNum(const QString &v) { SetStringField(m_frNum, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

    void Load(TObjectID id) override;
    // Releases the sales and deletes the row, all in one transaction; false (nothing changed)
    // when the user declines the deletion of an imported report. A sale's refusal rolls
    // everything back and is raised.
    void Delete() override;
    bool DeleteReport();
    // The earlier-open check and the blank recount, then the engine's close.
    bool CloseDoc() override;
    // The later-closed check, then the engine's reopen.
    void OpenDoc() override;
    // "Документ по " + organisation + ", " + airline code + "на " + the period start.
    QString GetExportDescription() override;
    // The copy starts in work without fiscal data.
    void CopyFrom(TPDObject *source, bool byKey, bool asNew) override;
    // The airline code, passed to the report template.
    QString GetPrintVariant() override { return KodAvia(); }

    virtual void SetDatBegin(TDateTime v) { SetDateTimeField(m_datBegin, v); }
    // The report's sales owned by the session, never saved with the report.
    virtual TpdSaleList *GetSalesDetached();
    // The report's sales, owned by the report, read on first use.
    virtual TpdSaleList *GetLines();
    // Stores the code; while idle the period moves behind the last report of the airline and
    // organisation: from the day after its end to the work date (or that day alone when the
    // work date is not later).
    virtual void SetKodAvia(const QString &v);
    // False (with the error box) while an earlier report of the chain is in work; else KolBso
    // is recounted on the loaded sales.
    virtual bool CheckBeforeClose();
    // False (with the error box) while a later report of the chain is no longer in work.
    virtual bool CheckBeforeOpen();
    virtual bool GetIsKassirReport() { return false; }
    // True when no other airline report of the code and organisation overlaps the period.
    virtual bool CheckPeriodFree();
    // Whether the sale table's "CheckInReport" finds sales of the report.
    virtual bool IsIncludedInReport();
    // Asks the import guard; on yes releases the sales in bulk. False when declined.
    virtual bool ReleaseSales();
    virtual TPDClass GetLineClass();
    // Each sale (blank number set, divergence set) whose divergence exceeds the allowed one of
    // its payment currency: a line of messages, or without a list the exception at once.
    virtual void CheckDivergence(QStringList *messages);

    // Drops the loaded sales, so that the next GetLines reads them again.
    void FreeLines();

    // The sales with a blank number of the report, counted in the database.
    static int CountBlanks(TDMSession *session, TObjectID reportId);
    // The latest dat_end of the airline reports of the code and organisation; 0 when none.
    static TDateTime GetLastDatEnd(TDMSession *session, const QString &kodAvia, TObjectID orgId);
    // The report that covers the date, other than excludeId, of the sub-division (pdrId 0: of
    // none); unsaved with id 0 when there is none. Owned by owner.
    static TpdScsReport *CreateByDate(TFWObject *owner, TObjectID excludeId, TDateTime date, TObjectID pdrId);
    // Whether the trimmed code is not empty and no organisation has it as its digital code.
    static bool KodAviaNotFound(TpdScsReport *report);

protected:
    // The sales of Lines and of the detached list.
    virtual TpdSaleList *loadLines(TFWObject *owner);
    // The steps of the delete that run inside its transaction.
    virtual bool deleteInTransaction();
    // The plain setter of the code; true when it changed.
    bool storeKodAvia(const QString &v) { return SetStringField(m_kodAvia, v); }
    // The bulk release once the import guard said yes.
    virtual void releaseLinkedSales();
    // The mapper of the report's class with the report queries.
    class TSQLScsReport *reportMapper();

private:
    QString m_kodAvia;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TDateTime m_datBegin;
    TDateTime m_datEnd;
    TDateTime m_datReport;
    double m_num = 0;
    int m_kolBso = 0;
    TDateTime m_frDat;
    TDateTime m_frOpenDat;
    QString m_frNum;
    QString m_info;
    TpdSaleList *m_lines = nullptr;
    TpdSaleList *m_detached = nullptr;
};

class TpdScsReportList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReportList(TFWObject *owner = nullptr);
    TpdScsReport *CurrentItem() const { return static_cast<TpdScsReport *>(GetCurrent()); }

    // The reports of the work period whose process is of the tree node, with the extra where
    // text (our own filter code's, never typed text).
    static TpdScsReportList *CreateByTree(TFWObject *owner, const QString &where, TPDClass itemClass,
                                          TObjectID treeId);
    static TpdScsReportList *CreateByTreeNum(TFWObject *owner, TPDClass itemClass, int treeNum);
    // The closed cashier reports of the period not yet in an airline report, of the
    // sub-division's employees.
    static TpdScsReportList *CreateKassirForPeriod(TFWObject *owner, TPDClass itemClass, int treeNum,
                                                   const QString &where, TObjectID pdrId, TDateTime end,
                                                   TDateTime begin);
    static TpdScsReportList *CreateByOrg(TFWObject *owner, TPDClass itemClass, TObjectID orgId);
};

// The mapper of the report table and its report queries. Every date and id is bound.
class TSQLScsReport : public TSQLpdFlowDoc3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLScsReport(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_report_to_airline"); }
    QString IdFieldName() const override { return QStringLiteral("scs_report_to_airline_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat_begin"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }

    virtual TDateTime SelectMaxDatEnd(const QString &kodAvia, TObjectID orgId);
    virtual bool NoOverlap(TpdScsReport *report);
    virtual bool NoEarlierOpen(TpdScsReport *report);
    virtual bool NoLaterClosed(TpdScsReport *report);
    // The sales with a blank number whose report column (SaleReportColumn) holds the id.
    virtual int CountBlanks(TObjectID reportId);
    virtual QString SaleReportColumn() const { return QStringLiteral("SCS_REPORT_TO_AIRLINE_ID"); }
    virtual void OpenByTree(const QString &where, TObjectID treeId);
    virtual void OpenByTreeNum(int treeNum);
    virtual void OpenKassirForPeriod(int treeNum, const QString &where, TDateTime begin, TDateTime end,
                                     TObjectID pdrId);
    virtual void OpenByOrg(TObjectID orgId);
    virtual void OpenCoveringDate(TDateTime date);
    virtual void OpenCoveringDateExcept(TObjectID excludeId, TDateTime date, TObjectID pdrId);

protected:
    // Whether the statement gives no row.
    bool noRows(const QString &sql, const TSQLParams &params);
    // " and <column> = :NAME" for a set id, " and (<column> = 0 or <column> is null)" for none.
    static QString idOrNone(TSQLParams &params, const QString &column, const QString &name, TObjectID id);
    // " and <column> >= :PERIOD_BEG" and "<= :PERIOD_END" for the bounds of the work period
    // that are set.
    QString workPeriod(TSQLParams &params, const QString &column);
};

// A day as a bound parameter value.
QVariant ScsReportDay(TDateTime d);
// A blank number in its shortest decimal form.
QString ScsBlankText(double num);
// An id for a bound comparison: a null id as 0.
TObjectID ScsIdOrZero(TObjectID id);
// The same as a bound value.
QVariant ScsIdValue(TObjectID id);

// Runs the body inside a savepoint of the session: a false answer or an exception rolls back to
// it (the mapper caches are cleared, for the objects they hold stand for rows that are back as
// they were) and an exception goes on; true releases it.
bool ScsInSavepoint(TDMSession *session, const QString &name, const std::function<bool()> &body);
