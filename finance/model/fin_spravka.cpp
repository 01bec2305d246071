// Accounting certificates: closing into primary documents, reopening, and the line's sums.
#include "fin_pd_spravka.h"

#include "fin_primary_doc.h"

#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>

#include <memory>

namespace {

// Kept as UTF-8 bytes and decoded with fromUtf8 when thrown, so the source file has to stay in
// UTF-8.
const char *const PostedFurther =
    "Возобновление работы невозможно. \r\n Созданный первичный документ имеет статус отличный от импортирован.";

} // namespace

// --- the certificate -------------------------------------------------------------------------------

bool TpdFinSpravkaDoc::CanOpen()
{
    // One document past the Imported status stops the reopening with an exception, not with a
    // false result, so callers must expect both outcomes. Without primary documents only the base
    // class decides.
    if (UsePrimaryDoc()) {
        std::unique_ptr<TpdPrimaryDocList> docs(TpdPrimaryDocList::CreateByDocID(GetSession(), GetID()));
        for (int i = 0; i < docs->Count(); ++i)
            if (static_cast<TpdPrimaryDoc *>(docs->Item(i))->Status() != FlowStatus::Imported)
                throw EFWError(QString::fromUtf8(PostedFurther));
    }
    return TpdFlowDocDatNum::CanOpen();
}

bool TpdFinSpravkaDoc::CloseDoc()
{
    // The row lock first, so that a second workstation closing the same certificate is refused
    // before anything is written.
    LockFlowDocRow(this);
    // The documents are made before the base class closes the certificate, so an exception while
    // making them leaves the base close unrun.
    if (UsePrimaryDoc())
        makePrimaryDocs();
    return TpdFlowDocDatNum::CloseDoc();
}

// Each line becomes one primary document with two details, so a certificate of three lines gives
// three documents and six details.
void TpdFinSpravkaDoc::makePrimaryDocs()
{
    // A repeated close adds nothing: the process already holds the certificate's documents.
    std::unique_ptr<TpdPrimaryDocList> made(TpdPrimaryDocList::CreateByDocID(GetSession(), GetID()));
    // The match is on the flow process, so documents of another process do not count, while a
    // single match ends the whole method.
    for (int i = 0; i < made->Count(); ++i)
        if (static_cast<TpdPrimaryDoc *>(made->Item(i))->FlowProcessInID() == FlowProcessInID())
            return;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinSpravkaLine *>(lines->Item(i));
        std::unique_ptr<TpdPrimaryDoc> doc(new TpdPrimaryDoc(GetSession()));
        doc->SetFlowProcessInID(FlowProcessInID());
        doc->SetStatus(FlowStatus::Imported);
        doc->SetDocID(GetID());
        doc->SetDat(line->Dat());
        doc->SetDatReg(line->Dat());
        doc->SetNum(Num());
        doc->SetNumReg(Num());
        // The line's Sr values go to the Rec and Tgt fields and its Ob values to Sup and Src;
        // swapping them would reverse the direction of the document.
        doc->SetOrgRecID(line->OrgSrId());
        doc->SetOrgSupID(line->OrgObId());
        doc->SetMolTgtID(line->MolSrId());
        doc->SetMolSrcID(line->MolObId());
        // The Sr contract wins when both are set; the Ob one is used only when Sr is null.
        doc->SetContractID(line->FinContractSrId().isNull() ? line->FinContractObId() : line->FinContractSrId());
        // Saved before its details, because they refer to it by GetID().
        doc->Save();
        // The debit detail, then the credit detail.
        for (const TTypeDK side : {TTypeDK::tdkDebet, TTypeDK::tdkCredit}) {
            // Both details carry the same balance articles, currency and sums; the side decides
            // only the finance article, the analytic and the info text.
            const bool debit = side == TTypeDK::tdkDebet;
            std::unique_ptr<TpdPrimaryDocDetail> detail(new TpdPrimaryDocDetail(GetSession()));
            detail->SetPrimaryDocID(doc->GetID());
            detail->SetTypeDK(side);
            detail->SetBalanceArticleSrID(line->BalanceArticleSrId());
            detail->SetBalanceArticleObID(line->BalanceArticleObId());
            detail->SetCurrencyID(line->CurrencyId());
            detail->SetPSum(line->Psum());
            detail->SetPSumNDE(line->PsumNde());
            detail->SetFinArticleID(debit ? line->FinArticleSrId() : line->FinArticleObId());
            detail->SetFinAnaliticaId(debit ? line->FinAnaliticaSrId() : line->FinAnaliticaObId());
            detail->SetInfo(debit ? line->InfoSr() : line->InfoOb());
            detail->Save();
        }
    }
}

void TpdFinSpravkaDoc::OpenDoc()
{
    // Every status is checked before anything is reopened or deleted.
    if (!CanOpen())
        return;
    if (UsePrimaryDoc()) {
        std::unique_ptr<TpdPrimaryDocList> docs(TpdPrimaryDocList::CreateByDocID(GetSession(), GetID()));
        for (int i = 0; i < docs->Count(); ++i) {
            auto *doc = static_cast<TpdPrimaryDoc *>(docs->Item(i));
            // With the documents deleted, the next close finds none for the process and builds new
            // ones from the lines as they then stand.
            doc->OpenDoc();
            doc->Delete();
        }
    }
    TpdFlowDocDatNum::OpenDoc();
}

// --- a line ----------------------------------------------------------------------------------------

TpdCurrency *TpdFinSpravkaLine::GetCurrency()
{
    // Null means that no currency is chosen, so callers test the pointer before asking for a rate
    // or a rounding.
    return m_currencyId.isNull() ? nullptr : GetReference(m_currency, m_currencyId);
}

TpdCurrency *TpdFinSpravkaLine::GetNdeCurrency()
{
    // Created on the first call and kept, so a later change of the national currency does not
    // reach this line. The result is never null; when no currency is configured nothing is loaded,
    // hence the HasID test in SetPsumNde.
    if (!m_ndeCurrency) {
        m_ndeCurrency = new TpdCurrency(this);
        const TObjectID nde = GetNdeCurrencyID(GetSession());
        if (!nde.isNull())
            m_ndeCurrency->Load(nde);
    }
    return m_ndeCurrency;
}

void TpdFinSpravkaLine::fetchKurs()
{
    // Without a currency the previous rate stays as it is.
    if (TpdCurrency *currency = GetCurrency())
        SetKurs(currency->GetCourse(2, m_dat));
}

void TpdFinSpravkaLine::SetDat(TDateTime v)
{
    // In the idle state a new date sets off a chain: fetchKurs, SetKurs, then SetPsumNde. Outside
    // it the value is stored alone, so the other fields keep what they were given.
    if (SetDateTimeField(m_dat, v) && IsIdle())
        fetchKurs();
}

void TpdFinSpravkaLine::SetCurrencyId(TObjectID v)
{
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        fetchKurs();
}

void TpdFinSpravkaLine::SetKurs(double v)
{
    if (SetFloatField(m_kurs, v) && IsIdle())
        SetPsumNde(ConvertSum(GetSession(), m_psum, m_kurs, 1));
}

void TpdFinSpravkaLine::SetPsum(double v)
{
    // Rounding comes before the store, so the converted sum is computed from the rounded amount.
    if (IsIdle())
        if (TpdCurrency *currency = GetCurrency())
            v = currency->RoundSum(v);
    if (SetFloatField(m_psum, v) && IsIdle())
        SetPsumNde(ConvertSum(GetSession(), m_psum, m_kurs, 1));
}

void TpdFinSpravkaLine::SetPsumNde(double v)
{
    // Nothing flows back from here to the sum or the rate, and a later change of either in the
    // idle state overwrites a value set directly.
    if (IsIdle() && GetNdeCurrency()->HasID())
        v = GetNdeCurrency()->RoundSum(v);
    SetFloatField(m_psumNde, v);
}
