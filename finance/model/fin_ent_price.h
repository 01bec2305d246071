// Price lists of works: the price-list document with its lines, and the table of current prices
// that closing a list rewrites (one row per line of the last closed list).
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdCurrency;
class TpdEDIZ;
class TpdFinEntRaboty;
class TpdPdr;
Q_MOC_INCLUDE(<finance/model/fin_ent_raboty.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The last day of the prices a closed list writes.
TDateTime FinEntPriceOpenEnd();

// A price list: from DatBeg on, the prices of its lines apply to the sub-division.
class TpdFinEntPriceDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
public:
    Q_INVOKABLE explicit TpdFinEntPriceDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;

    ZELMAR_FIN_FIELD(TDateTime, DatBeg, m_datBeg, SetDateTimeField)
    TObjectID PdrId();
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();

    // Every current price is replaced by one per line (lines without a work too), then the
    // engine's close. Runs in the caller's transaction.
    bool CloseDoc() override;
    // Refused with "Открытие невозможно, существует более поздний прайс" while a list with a
    // later DatBeg exists; otherwise the current prices are emptied and the engine reopens.
    void OpenDoc() override;
    // The engine's copy with the numerator's next number; the source's lines that name a work
    // are added and saved at once (the copy is saved first when it has no id yet, so that the
    // lines carry it).
    using TpdFlowDocDatNum::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    TDateTime m_datBeg;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
};

class TpdFinEntPriceDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntPriceDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) { }
    TpdFinEntPriceDoc *Current() const { return static_cast<TpdFinEntPriceDoc *>(GetCurrent()); }
    // The lists that apply on the date, newest DatBeg first.
    static TpdFinEntPriceDocList *CreateApplyingOn(TFWObject *owner, TDateTime date);
};

// The money rule of price lines and prices: CostNde and PsumNds are rounded to the national
// currency ("CURRENCY") while the object is idle; the currency is read once per object.
class TFinEntPriceSums
{
public:
    double CostNde() const { return m_costNde; }
    double PercentNds() const { return m_percentNds; }
    double PsumNds() const { return m_psumNds; }
    double PsumSNds() const { return m_costNde + m_psumNds; }

protected:
    // The object the rule works on.
    virtual TPDObject *sumsOwner() = 0;
    virtual bool storeFloat(double &field, double v) = 0;
    ~TFinEntPriceSums() = default;

    void setCostNde(double v);
    void setPercentNds(double v);
    void setPsumNds(double v);

    double m_costNde = 0;
    double m_percentNds = 0;
    double m_psumNds = 0;

private:
    double round(double v);
    void recalcNds();
    TpdCurrency *m_nde = nullptr;
};

class TpdFinEntPriceLine : public TpdFlowLineDatNum, public TFinEntPriceSums
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinEntRabotyId READ FinEntRabotyId WRITE SetFinEntRabotyId)
    Q_PROPERTY(TpdFinEntRaboty *FinEntRaboty READ FinEntRaboty)
    Q_PROPERTY(double CostNde READ CostNde WRITE SetCostNde)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double PsumCurrSprecl READ PsumCurrSprecl WRITE SetPsumCurrSprecl)
    Q_PROPERTY(double CostCurr READ CostCurr WRITE SetCostCurr)
    Q_PROPERTY(double PsumSNds READ PsumSNds STORED false)
public:
    Q_INVOKABLE explicit TpdFinEntPriceLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinEntPriceDoc::staticMetaObject; }

    TObjectID FinEntRabotyId();
    void SetFinEntRabotyId(TObjectID v);
    TpdFinEntRaboty *FinEntRaboty();
    // Rounded, and PsumNds follows.
    void SetCostNde(double v) { setCostNde(v); }
    // PsumNds follows.
    void SetPercentNds(double v) { setPercentNds(v); }
    // Only rounded.
    void SetPsumNds(double v) { setPsumNds(v); }
    ZELMAR_FIN_FIELD(double, PsumCurrSprecl, m_psumCurrSprecl, SetFloatField)
    ZELMAR_FIN_FIELD(double, CostCurr, m_costCurr, SetFloatField)

protected:
    TPDObject *sumsOwner() override { return this; }
    bool storeFloat(double &field, double v) override { return SetFloatField(field, v); }

private:
    TObjectID m_finEntRabotyId;
    TpdFinEntRaboty *m_finEntRaboty = nullptr;
    double m_psumCurrSprecl = 0;
    double m_costCurr = 0;
};

class TpdFinEntPriceLineList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntPriceLineList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner) { }
    TpdFinEntPriceLine *Current() const { return static_cast<TpdFinEntPriceLine *>(GetCurrent()); }
};

// The current price of a work.
class TpdFinEntPrice : public TPDObject, public TFinEntPriceSums
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinEntRabotyId READ FinEntRabotyId WRITE SetFinEntRabotyId)
    Q_PROPERTY(TpdFinEntRaboty *FinEntRaboty READ FinEntRaboty)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(double CostNde READ CostNde WRITE SetCostNde)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double PsumCurrSprecl READ PsumCurrSprecl WRITE SetPsumCurrSprecl)
    Q_PROPERTY(double CostCurr READ CostCurr WRITE SetCostCurr)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(double PsumSNds READ PsumSNds STORED false)
public:
    Q_INVOKABLE explicit TpdFinEntPrice(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID FinEntRabotyId();
    // Another work brings its unit.
    void SetFinEntRabotyId(TObjectID v);
    TpdFinEntRaboty *FinEntRaboty();
    TObjectID EdizId();
    // Outside loading the unit is always the current work's (none without a work), whatever is
    // given.
    void SetEdizId(TObjectID v);
    TpdEDIZ *Ediz();
    void SetCostNde(double v) { setCostNde(v); }
    void SetPercentNds(double v) { setPercentNds(v); }
    void SetPsumNds(double v) { setPsumNds(v); }
    ZELMAR_FIN_FIELD(double, PsumCurrSprecl, m_psumCurrSprecl, SetFloatField)
    ZELMAR_FIN_FIELD(double, CostCurr, m_costCurr, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)

protected:
    TPDObject *sumsOwner() override { return this; }
    bool storeFloat(double &field, double v) override { return SetFloatField(field, v); }

private:
    TObjectID m_finEntRabotyId;
    TpdFinEntRaboty *m_finEntRaboty = nullptr;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    double m_psumCurrSprecl = 0;
    double m_costCurr = 0;
    TDateTime m_datEnd;
};

class TpdFinEntPriceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntPriceList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFinEntPrice::staticMetaObject);
    }
    TpdFinEntPrice *Current() const { return static_cast<TpdFinEntPrice *>(GetCurrent()); }
    // The prices of the work still valid on the date.
    static TpdFinEntPriceList *CreateValidOn(TFWObject *owner, TObjectID workId, TDateTime date);
};

// The named queries of the price-list table.
class IDMFinEntPriceDoc
{
public:
    virtual ~IDMFinEntPriceDoc() = default;
    // Whether any price list has a DatBeg later than the date.
    virtual bool LaterExists(TDateTime datBeg) = 0;
    // The lists whose DatBeg is on or before the date, newest DatBeg first.
    virtual void OpenApplyingOn(TDateTime date) = 0;
};
Q_DECLARE_INTERFACE(IDMFinEntPriceDoc, "{3C7A2E91-8B4D-4F15-A6E2-5D19B0C47E83}")

class TdmFinEntPriceDoc : public TdmFlowDocDatNum3, public IDMFinEntPriceDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IDMFinEntPriceDoc)
public:
    Q_INVOKABLE explicit TdmFinEntPriceDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_price_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_price_doc_id"); }
    bool LaterExists(TDateTime datBeg) override;
    void OpenApplyingOn(TDateTime date) override;
};

class TdmFinEntPriceLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinEntPriceLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_price_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_price_line_id"); }
};

// The named queries of the current prices.
class IDMFinEntPrice
{
public:
    virtual ~IDMFinEntPrice() = default;
    // The prices of the work whose DatEnd is on or after the date.
    virtual void OpenValidOn(TObjectID workId, TDateTime date) = 0;
    // Deletes every current price.
    virtual void DeleteAllPrices() = 0;
};
Q_DECLARE_INTERFACE(IDMFinEntPrice, "{9E4B7D12-3A6C-4C88-B1F5-0A2D6E83C954}")

class TdmFinEntPrice : public TSQLObject3, public IDMFinEntPrice
{
    Q_OBJECT
    Q_INTERFACES(IDMFinEntPrice)
public:
    Q_INVOKABLE explicit TdmFinEntPrice(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_price"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_price_id"); }
    void OpenValidOn(TObjectID workId, TDateTime date) override;
    void DeleteAllPrices() override;
};
