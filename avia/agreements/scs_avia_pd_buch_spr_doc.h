// Certificates of sales (table scs_buch_spr_doc): what an agent sold by a sales report, per
// currency, in that currency and in the national one.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdCurrency;
class TpdOrg;
class TpdPdr;
class TpdScsReport;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/reports/scs_report.h>)

class TpdScsAviaBuchSprDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ScsReportId READ ScsReportId WRITE SetScsReportId)
    Q_PROPERTY(TpdScsReport *ScsReport READ ScsReport)
    Q_PROPERTY(QString Report READ Report)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TpdCurrency *CurrencyNDE READ CurrencyNDE)
    Q_PROPERTY(TDateTime DatProv READ DatProv WRITE SetDatProv)
public:
    Q_INVOKABLE explicit TpdScsAviaBuchSprDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;

    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID ScsReportId() const;
    // While idle the report's end becomes the posting date when none is set.
    void SetScsReportId(TObjectID v);
    TpdScsReport *ScsReport();
    // "№<number> с <begin> по <end>"; empty without a report.
    QString Report();
    TObjectID PdrId() const;
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    // The national currency (setting CURRENCY), loaded once per certificate.
    TpdCurrency *CurrencyNDE();
    TDateTime DatProv() const { return m_datProv; }
    void SetDatProv(TDateTime v) { SetDateTimeField(m_datProv, v); }

    // "Номер документа должен быть уникален" when another certificate of the process has the number.
    static void CheckNumUnique(TpdScsAviaBuchSprDoc *doc);

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_reportId;
    TpdScsReport *m_report = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TpdCurrency *m_currencyNde = nullptr;
    TDateTime m_datProv;
};

class TpdScsAviaBuchSprDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaBuchSprDocList(TFWObject *owner = nullptr);
    TpdScsAviaBuchSprDoc *GetItem(int index) override
    {
        return static_cast<TpdScsAviaBuchSprDoc *>(TPDList::GetItem(index));
    }
};

class TdmScsAviaBuchSprDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsAviaBuchSprDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_buch_spr_doc"); }
    QString IdFieldName() const override { return QStringLiteral("scs_buch_spr_doc_id"); }
    QString SourceDocFieldName() const override { return QStringLiteral("scs_report_to_airline_id"); }
    // Whether another certificate (not ownId) of the process has the number; bound values.
    bool ExistsNum(double num, TObjectID ownId, TObjectID processId);
};
