// Lines of the certificates of sales (table scs_buch_spr_line): eight sums of one currency, each
// with its national amount at the cross rate on the certificate's date.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

#include "scs_avia_pd_buch_spr_doc.h"

class TpdCurrency;
class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsAviaBuchSprLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double Course READ Course)
    Q_PROPERTY(double PsumTarif READ PsumTarif WRITE SetPsumTarif)
    Q_PROPERTY(double PsumTarifNde READ PsumTarifNde WRITE SetPsumTarifNde)
    Q_PROPERTY(double PsumKomis READ PsumKomis WRITE SetPsumKomis)
    Q_PROPERTY(double PsumKomisNde READ PsumKomisNde WRITE SetPsumKomisNde)
    Q_PROPERTY(double PsumOkrugl READ PsumOkrugl WRITE SetPsumOkrugl)
    Q_PROPERTY(double PsumOkruglNde READ PsumOkruglNde WRITE SetPsumOkruglNde)
    Q_PROPERTY(double PsumTax READ PsumTax WRITE SetPsumTax)
    Q_PROPERTY(double PsumTaxNde READ PsumTaxNde WRITE SetPsumTaxNde)
    Q_PROPERTY(double PsumStrah READ PsumStrah WRITE SetPsumStrah)
    Q_PROPERTY(double PsumStrahNde READ PsumStrahNde WRITE SetPsumStrahNde)
    Q_PROPERTY(double PsumOld READ PsumOld WRITE SetPsumOld)
    Q_PROPERTY(double PsumOldNde READ PsumOldNde WRITE SetPsumOldNde)
    Q_PROPERTY(double PsumFine READ PsumFine WRITE SetPsumFine)
    Q_PROPERTY(double PsumFineNde READ PsumFineNde WRITE SetPsumFineNde)
    Q_PROPERTY(double PsumCks READ PsumCks WRITE SetPsumCks)
    Q_PROPERTY(double PsumCksNde READ PsumCksNde WRITE SetPsumCksNde)
    Q_PROPERTY(double PSumTotal READ PSumTotal)
    Q_PROPERTY(double PSumTotalNde READ PSumTotalNde)
public:
    Q_INVOKABLE explicit TpdScsAviaBuchSprLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsAviaBuchSprDoc::staticMetaObject; }

    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID CurrencyId() const;
    // A changed currency of an idle line recounts the national amounts.
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The cross rate of the line currency against the national one (rate type 2) on the
    // certificate's date; taken when first needed and kept while it is not 0.
    double Course();

    // The line's currency and rate for the sum setters of the base.
    TpdCurrency *GetCurrency() override { return Currency(); }
    TpdCurrency *GetNdeCurrency() override;
    double GetCourse() override { return Course(); }

#define ZELMAR_BUCH_SPR_SUM(Name, member)                                                                             \
    double Name() const { return member; }                                                                            \
    void Set##Name(double v) { setSum(member, member##Nde, v); }                                                      \
    double Name##Nde() const { return member##Nde; }                                                                  \
    void Set##Name##Nde(double v) { setNde(member##Nde, v); }
    ZELMAR_BUCH_SPR_SUM(PsumTarif, m_tarif)
    ZELMAR_BUCH_SPR_SUM(PsumKomis, m_komis)
    ZELMAR_BUCH_SPR_SUM(PsumOkrugl, m_okrugl)
    ZELMAR_BUCH_SPR_SUM(PsumTax, m_tax)
    ZELMAR_BUCH_SPR_SUM(PsumStrah, m_strah)
    ZELMAR_BUCH_SPR_SUM(PsumOld, m_old)
    ZELMAR_BUCH_SPR_SUM(PsumFine, m_fine)
    ZELMAR_BUCH_SPR_SUM(PsumCks, m_cks)
#undef ZELMAR_BUCH_SPR_SUM

    // Tariff, tax, other fees, insurance fee, fine, rounding and CKS, without the commission.
    double PSumTotal() const;
    double PSumTotalNde() const;

    // Takes the rate again and recomputes every national amount from its amount.
    void Recount();

private:
    void setSum(double &field, double &ndeField, double value);
    void setNde(double &ndeField, double value);
    double ndeOf(double value);

    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_course = 0;
    double m_tarif = 0, m_tarifNde = 0;
    double m_komis = 0, m_komisNde = 0;
    double m_okrugl = 0, m_okruglNde = 0;
    double m_tax = 0, m_taxNde = 0;
    double m_strah = 0, m_strahNde = 0;
    double m_old = 0, m_oldNde = 0;
    double m_fine = 0, m_fineNde = 0;
    double m_cks = 0, m_cksNde = 0;
};

class TpdScsAviaBuchSprLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaBuchSprLineList(TFWObject *owner = nullptr);
    TpdScsAviaBuchSprLine *GetItem(int index) override
    {
        return static_cast<TpdScsAviaBuchSprLine *>(TPDList::GetItem(index));
    }
};

class TdmScsAviaBuchSprLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmScsAviaBuchSprLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_buch_spr_line"); }
    QString IdFieldName() const override { return QStringLiteral("scs_buch_spr_line_id"); }
};
