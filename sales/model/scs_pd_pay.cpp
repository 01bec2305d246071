// Payments: conversion into the sale's payment currency, the sale's change, validation, the
// storage rules of card numbers and exchanged documents, and the refusals of fiscal pay types.
#include "scs_pd_sale_lines.h"

#include "scs_mapper.h"
#include "scs_pd_common.h"
#include "scs_pd_sp_credit_check.h"
#include "scs_sale.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw_registry.h>
#include <core/system/sys_common.h>
#include <finance/model/fin_pd_fiscal_rest.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

namespace {

// Keeps a payment's amounts in step with its sale. A changed sum, rate or currency runs through
// Recalc, which rounds the sum, converts it into the sale's fare currency and writes the sale's
// change from the total of its payments. A payment finds its sale through the list that owns it,
// or loads it by the stored id when it stands alone. Setters start calculations only while
// IsIdle() holds. The short name of the pay type, compared with the two codes here, decides card
// masking, change and report group.
const QString CashCode = QStringLiteral("CA");
const QString CardCode = QStringLiteral("CC");

bool isFiscal(TpdTypePay *type)
{
    // A null type counts as not fiscal, so the result of ScsTypePay() can be passed unchecked.
    return type && type->TypeKassaCheck() != 0;
}

// Another payment than this one: another object, and not the same stored row.
bool isOther(TpdPay *pay, TpdPay *self)
{
    // An unsaved payment has no id to compare, so only the pointer tells it apart; comparing ids
    // would make two unsaved payments look like one row.
    return pay != self && (!self->HasID() || pay->GetID() != self->GetID());
}

double roundIn(TpdCurrency *currency, double value)
{
    // Without a currency the value passes through unrounded.
    return currency ? currency->RoundSum(value) : value;
}

bool isReportOfClass(TPDObject *report, const char *className)
{
    // The class is found by name at run time. A null report or a name with no class gives false,
    // and derived report classes also match.
    const TPDClass cls = FindPDClass(QString::fromLatin1(className));
    return report && cls && report->metaObject()->inherits(cls);
}

// The recalculation guard: the rate setters that a recalculation calls do not start another.
struct TRecalcGuard
{
    // Held by reference, so the payment's own flag is cleared on every way out of Recalc, an
    // exception included. It is set to false rather than restored, which suits a guard that is
    // never nested.
    bool &flag;
    explicit TRecalcGuard(bool &f) : flag(f) { flag = true; }
    ~TRecalcGuard() { flag = false; }
};

} // namespace

SCS_REF_IMPL(TpdPay, CurFare, TpdCurrency, m_curFare)
SCS_REF_IMPL(TpdPay, Org, TpdOrg, m_org)
SCS_REF_IMPL(TpdPay, Pdr, TpdPdr, m_pdr)
SCS_REF_IMPL(TpdPay, Mol, TpdMol, m_mol)
SCS_REF_IMPL(TpdPay, ScsCreditCheck, TpdScsSpCreditCheck, m_scsCreditCheck)

TpdSale *TpdPay::ownerSale() const
{
    // Two steps up, from payment to list to sale. The result is null when the parent is no
    // TpdPayList or the list does not belong to a TpdSale.
    TFWObject *list = Parent();
    return qobject_cast<TpdPayList *>(list) ? qobject_cast<TpdSale *>(list->Parent()) : nullptr;
}

TObjectID TpdPay::ScsSaleID()
{
    // The stored id follows the owning sale once that has an id, so payments entered before the
    // sale's first save pick it up. Until then the last known id is returned.
    if (TpdSale *owner = ownerSale(); owner && owner->HasID())
        m_scsSaleId = owner->GetID();
    return m_scsSaleId;
}

TpdSale *TpdPay::GetScsSale()
{
    // The owning sale is returned as it stands in memory, unsaved edits included.
    if (TpdSale *owner = ownerSale())
        return owner;
    // The loaded copy is reused while its id matches. After a change of id it is deleted and
    // replaced, so callers must not keep the pointer across such a change.
    if (m_sale && m_sale->GetID() == m_scsSaleId)
        return m_sale;
    delete m_sale;
    m_sale = m_scsSaleId.isNull()
        ? nullptr
        : static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, this, m_scsSaleId));
    return m_sale;
}

TpdSale *TpdPaySp::GetScsSale()
{
    // The same path as in TpdPay::GetScsSale, but only a TpdSaleSP is accepted as the owner.
    TFWObject *list = Parent();
    if (auto *owner = list && qobject_cast<TpdPayList *>(list) ? qobject_cast<TpdSaleSP *>(list->Parent()) : nullptr)
        return owner;
    // A cached sale of the plain class has the right id but the wrong type, so it is dropped and
    // loaded again as TpdSaleSP.
    if (m_sale && m_sale->GetID() == ScsSaleID() && qobject_cast<TpdSaleSP *>(m_sale))
        return m_sale;
    delete m_sale;
    m_sale = ScsSaleID().isNull()
        ? nullptr
        : static_cast<TpdSale *>(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, this, ScsSaleID()));
    return m_sale;
}

// --- references and plain reads ----------------------------------------------------------------

TObjectID TpdPay::ScsTypePayID() const
{
    // The cast hands the id field to ReferenceID as non-const from a const getter.
    return ReferenceID(const_cast<TObjectID &>(m_scsTypePayId), m_scsTypePay);
}

TpdTypePay *TpdPay::ScsTypePay()
{
    return GetReference(m_scsTypePay, m_scsTypePayId);
}

TObjectID TpdPay::CurrencyID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

TpdCurrency *TpdPay::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TPDClass TpdPay::reportClass() const
{
    return FindPDClass(QStringLiteral("TpdScsReport"));
}

TPDObject *TpdPay::Report()
{
    // A report class that cannot be found gives null, just as an empty report id does.
    const TPDClass cls = reportClass();
    if (!cls || m_reportId.isNull())
        return nullptr;
    return GetReferenceObject(cls, m_report, m_reportId);
}

QString TpdPay::KreditType()
{
    return ScsTypePay() ? ScsTypePay()->ShortName() : QString();
}

QString TpdPay::KreditNum()
{
    // Only pay types with TypeAddInf 3 have such a number. The first two characters are skipped:
    // "AB12345" gives "12345".
    return ScsTypePay() && ScsTypePay()->TypeAddInf() == 3 ? m_addNum.mid(2) : QString();
}

QString TpdPay::ProcessName()
{
    TpdSale *sale = GetScsSale();
    return sale ? sale->FlowProcessName() : QString();
}

QString TpdPay::MolSaleName()
{
    TpdSale *sale = GetScsSale();
    return sale ? sale->MolName() : QString();
}

TObjectID TpdPay::MolSaleID()
{
    TpdSale *sale = GetScsSale();
    TPDObject *report = sale ? sale->GetReport() : nullptr;
    // MolID is read by property name, so the report's class is checked first, and any other report
    // gives a null id.
    if (!isReportOfClass(report, "TpdScsReportKassir"))
        return TObjectID();
    return report->property("MolID").value<TObjectID>();
}

// --- setters -----------------------------------------------------------------------------------

bool TpdPay::fiscalTypeRefused(TObjectID typeId)
{
    // Two things refuse a fiscal type: another fiscal payment in the same sale, or fiscal mode
    // while the report has rests. Clearing the type, or a payment without a sale, is not refused.
    TpdSale *sale = GetScsSale();
    if (!sale || typeId.isNull())
        return false;
    // The new type is read only when a refusal can follow from it.
    bool otherFiscal = false;
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count() && !otherFiscal; ++i) {
        auto *other = static_cast<TpdPay *>(pays->Item(i));
        otherFiscal = isOther(other, this) && isFiscal(other->ScsTypePay());
    }
    if (!otherFiscal && !FiscalMode())
        return false;
    // The candidate type is loaded into a local object that is freed here, so the question leaves
    // the payment's own type reference untouched.
    std::unique_ptr<TPDObject> type(TPDObject::CreateById(&TpdTypePay::staticMetaObject, GetSession(), typeId));
    if (!isFiscal(static_cast<TpdTypePay *>(type.get())))
        return false;
    if (otherFiscal)
        return true;
    // Fiscal mode: refused while the sale's cashier report has fiscal rests.
    const TObjectID reportId = qobject_cast<TpdSaleSP *>(sale) ? sale->GetReportID() : sale->ReportKassirID();
    return ScsNamedQueryHasRows(GetSession(), &TpdFiscalRest::staticMetaObject, QStringLiteral("CreateKassa"),
                                {QVariant::fromValue(reportId)}, {QStringLiteral("ReportID")});
}

void TpdPay::SetScsTypePayID(TObjectID v)
{
    // Setting the same type again must stop here, or the clearing below would wipe the additional
    // data already entered.
    if (v == ScsTypePayID())
        return;
    // Outside the idle state only the reference is stored, with neither refusal nor clearing, so
    // the other fields keep their values.
    if (!IsIdle()) {
        SetReference(m_scsTypePayId, m_scsTypePay, v);
        return;
    }
    // The refusal is decided before anything changes: a refused type leaves the payment's
    // data (the card, the document, the invoice line of an "IN" payment) as it was.
    if (fiscalTypeRefused(v))
        return;
    SetReference(m_scsTypePayId, m_scsTypePay, v);
    // The additional data described the old type and goes with it; sums and rates stay.
    SetAddInf(QString());
    SetAddDat(TDateTime());
    SetAddNum(QString());
    SetReason(QString());
}

void TpdPay::SetCurrencyID(TObjectID v)
{
    // A new currency makes both rates stale, so they are read afresh. The sum and rate setters
    // pass false and keep the rates as entered.
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        Recalc(true);
}

void TpdPay::SetPsum(double v)
{
    if (SetFloatField(m_psum, v) && IsIdle())
        Recalc(false);
}

void TpdPay::SetKurs(double v)
{
    if (SetFloatField(m_kurs, v) && IsIdle())
        Recalc(false);
}

void TpdPay::SetCourse(double v)
{
    if (SetFloatField(m_course, v) && IsIdle())
        Recalc(false);
}

void TpdPay::SetPSumFare(double v)
{
    if (SetFloatField(m_pSumFare, v) && IsIdle())
        Recalc(false);
}

QString TpdPay::CardNumberForStorage(const QString &text, bool cut)
{
    // The short form keeps the last four characters: "1234567890123456" becomes "3456".
    if (cut)
        return text.size() <= 4 ? text : text.right(4);
    // Leading letters are kept as they are, and only what follows them loses its spaces and
    // dashes: "VI1234 5678" is split into "VI" and "12345678".
    int letters = 0;
    while (letters < text.size() && text.at(letters).isLetter())
        ++letters;
    QString rest;
    for (int i = letters; i < text.size(); ++i)
        if (text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('-'))
            rest += text.at(i);
    // The digits are counted beforehand because the mask depends on how far a digit stands from
    // the end.
    int digits = 0;
    for (const QChar c : rest)
        digits += c.isDigit() ? 1 : 0;
    int seen = 0;
    for (QChar &c : rest) {
        if (!c.isDigit())
            continue;
        ++seen;
        // The first six and last four digits stay: with 16 digits, the 7th to the 12th become X,
        // so "1234567890123456" gives "123456XXXXXX3456". Masking that result again changes
        // nothing, since only ten digits are left in it.
        if (seen > 6 && seen <= digits - 4)
            c = QLatin1Char('X');
    }
    return text.left(letters) + rest;
}

void TpdPay::SetAddNum(const QString &v)
{
    QString text = v;
    // A card number is never kept whole, whatever state the payment is in.
    if (!v.isEmpty() && KreditType() == CardCode)
        text = CardNumberForStorage(
            v, ScsFlag::Read(ScsReadText(GetSession(), {ScsKeyCutCreditCardNum, ScsScope::Global})));
    SetStringField(m_addNum, text);
}

// --- calculations ------------------------------------------------------------------------------

void TpdPay::Recalc(bool freshRates)
{
    // SetKurs and SetCourse below call Recalc themselves; the flag makes those inner calls return
    // at once.
    if (!IsIdle() || m_recalculating)
        return;
    TRecalcGuard guard(m_recalculating);
    TpdSale *sale = ownerSale();
    // Fresh rates need the sale for its fare currency and date, and a currency of the payment. If
    // one is missing, the present rates stay.
    if (freshRates && sale && Currency()) {
        SetKurs(Currency()->GetCrossCourse(sale->CurFare(), 2, sale->Dat()));
        SetCourse(Currency()->GetNdeCourse(2, sale->Dat()));
    }
    // The sum is rounded before it is converted, so the fare amount is worked out from the sum
    // that is stored. This happens even without a sale.
    SetFloatField(m_psum, roundIn(Currency(), m_psum));
    if (!sale)
        return;
    TpdCurrency *fare = sale->CurFare();
    // This must be stored before the list is totalled, because the total includes this payment.
    SetFloatField(m_pSumFare, roundIn(fare, ConvertSum(GetSession(), m_psum, m_kurs, 1)));
    // The sum walks the list by position, so its cursor stays where it was.
    const double paid = sale->GetPayList()->GetSumPSumFare();
    // Change is what was paid beyond the sale's total and other charges: 1000 paid against 900 and
    // 50 gives 50. It is negative while the payments fall short.
    sale->SetTax4(roundIn(fare, paid - sale->PsumTotal() - sale->PSumOtherCharges()));
    // Runs last, when the payment's sums and the sale's change are already set.
    invoiceLineFollows();
}

bool TpdPay::IsValid()
{
    // Each check adds its own text instead of stopping at the first failure, so the user sees the
    // failures together.
    QString text;
    if (ScsTypePayID().isNull())
        text += QStringLiteral("Не выбран тип оплаты.");
    if (CurrencyID().isNull())
        text += QStringLiteral("\r\nНе выбрана валюта для оплаты.");
    if (m_kurs == 0)
        text += QStringLiteral("\r\nКурс равен 0!");
    TpdSale *sale = GetScsSale();
    // The id comes from the sale object when there is one, otherwise from the id stored in the
    // payment.
    const QVariantList saleId {QVariant::fromValue(sale ? sale->GetID() : m_scsSaleId)};
    const QStringList names {QStringLiteral("SaleID")};
    // This query and the next receive only the sale's id, so their answer concerns the sale as a
    // whole and not this payment alone.
    if (ScsNamedQueryHasRows(GetSession(), &TpdPay::staticMetaObject, QStringLiteral("CheckDoublePayType"), saleId,
                             names))
        text += QStringLiteral("\r\nДублирование типов оплаты запрещено!");
    if (ScsNamedQueryHasRows(GetSession(), &TpdPay::staticMetaObject, QStringLiteral("CheckDoubleTypeKassaCheck"),
                             saleId, names))
        text += QStringLiteral("\r\nКомбинирование данных типов оплаты запрещено!");
    TPDObject *report = sale ? sale->GetReport() : nullptr;
    // A date in FrDat means the shift is closed. From then on, one fiscal payment of the sale
    // without a check number makes this payment invalid too.
    if (isReportOfClass(report, "TpdScsReportKassir") && report->property("FrDat").value<TDateTime>().value > 0) {
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            auto *pay = static_cast<TpdPay *>(pays->Item(i));
            if (isFiscal(pay->ScsTypePay()) && pay->NumCheck() == 0) {
                text += QStringLiteral("\r\nДобавление данных типов оплаты в отчет с закрытой сменой запрещено!");
                break;
            }
        }
    }
    // The text is replaced on every run, so a check that passes also clears an earlier message.
    m_errorMessage = text;
    return text.isEmpty();
}

void TpdPay::SetExchangeDocument(const QString &text, QString &info)
{
    // An empty text changes nothing, and info keeps what the caller had in it.
    if (text.isEmpty())
        return;
    // The text is read by position: three characters of airline, ten of number, one check digit,
    // then the coupons. "1231234567890512" gives "123", "1234567890", "5" and coupons "12".
    const QString airline = text.mid(0, 3);
    const QString number = text.mid(3, 10);
    QString check;
    int couponStart = 14;
    // A slash in place of the check digit means that none was given: "0" is stored instead, and
    // the coupon part starts at the slash itself, which the digit filter below then drops.
    if (text.mid(13, 1) == QLatin1String("/")) {
        check = QStringLiteral("0");
        couponStart = 13;
    } else {
        check = text.mid(13, 1);
    }
    const QString couponPart = text.mid(couponStart);
    QString coupons;
    // A leading A stands for all four coupons. Otherwise only the digits are kept, so "1/3" gives
    // "13".
    if (couponPart.startsWith(QLatin1Char('A'))) {
        coupons = QStringLiteral("1234");
    } else {
        for (const QChar c : couponPart)
            if (c.isDigit())
                coupons += c;
    }
    SetAddNum(airline + number + check + coupons);
    info = QStringLiteral("БСО № ") + airline + QLatin1Char(' ') + number + QLatin1Char(' ') + check
        + QStringLiteral(" купоны - ") + coupons;
    SetAddInf(info);
}

double TpdPay::GetChangeAmount()
{
    TpdSale *sale = GetScsSale();
    // The sale's change is in its fare currency, so a payment in another currency shows none.
    if (!sale || CurrencyID() != sale->CurFareID())
        return 0;
    const QString code = KreditType();
    double change = 0;
    if (code == CashCode) {
        change = sale->Tax4();
    } else if (code == CardCode) {
        // A card payment shows the change only when no other payment of the sale has a sum that is
        // non-zero after rounding; cash shows it regardless.
        bool otherPaid = false;
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count() && !otherPaid; ++i) {
            auto *other = static_cast<TpdPay *>(pays->Item(i));
            otherPaid = isOther(other, this) && roundIn(other->Currency(), other->Psum()) != 0;
        }
        change = otherPaid ? 0 : sale->Tax4();
    }
    return roundIn(Currency(), change);
}

QString TpdPay::GetCashDirection()
{
    static const QString in = QStringLiteral("ПРИХОД"), out = QStringLiteral("РАСХОД");
    TpdSale *sale = GetScsSale();
    if (!sale)
        throw EFWError(QStringLiteral("В одном из бизнес для создания для операций без бланка не указан тип"));
    // For a sale with a number the operation code alone decides, and 2 means outgoing.
    if (sale->Num() != 0)
        return sale->OperationCode() == 2 ? out : in;
    QString direction;
    TpdProcessIn *process = sale->FlowProcessIn();
    TpdFlowType *type = process ? process->FlowType() : nullptr;
    if (type && type->HasID()) {
        // A configured code of 0 matches nothing; without that test, a flow type whose own code is
        // 0 would be given a direction.
        const double kodIn = GetScsKodInType(GetSession()), kodOut = GetScsKodOutType(GetSession());
        if (kodIn != 0 && type->Kod() == kodIn)
            direction = in;
        else if (kodOut != 0 && type->Kod() == kodOut)
            direction = out;
    }
    // This check comes last and overrides the direction found by type. The sign of the rounded sum
    // decides, and a sum that rounds to zero counts as outgoing.
    TpdProcessIn *round = GetScsRoundProcess(GetSession());
    if (round && round->HasID() && round->GetID() == sale->FlowProcessInID())
        direction = roundIn(Currency(), m_psum) > 0 ? in : out;
    if (direction.isEmpty())
        throw EFWError(QStringLiteral("В одном из бизнес для создания для операций без бланка не указан тип"));
    return direction;
}

QString TpdPay::GetPayGroup()
{
    const QString code = KreditType();
    if (code == CashCode)
        return QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ");
    if (code == CardCode)
        return QStringLiteral("3. КРЕДИТНЫЕ КАРТЫ");
    // Whatever is neither cash nor card lands here, a payment without a type included.
    return QStringLiteral("2. БЕЗНАЛИЧНЫЕ РАСЧЁТЫ");
}

QString TpdPay::GetBlankMark()
{
    TpdSale *sale = GetScsSale();
    return sale && sale->Num() != 0 ? QStringLiteral("1") : QStringLiteral("x");
}

void TpdPay::Delete()
{
    deleteInvoiceLine();
    if (isFiscal(ScsTypePay()) && m_numCheck != 0)
        throw EFWError(QStringLiteral("Невозможно удалить, напечатан чек."));
    TPDObject::Delete();
}

// --- the list ----------------------------------------------------------------------------------

bool TpdPayList::IsValid()
{
    // The call stands before the &&, so each payment is checked and its message refreshed even
    // after one has failed.
    bool valid = true;
    for (int i = 0; i < Count(); ++i)
        valid = static_cast<TpdPay *>(Item(i))->IsValid() && valid;
    return valid;
}

QString TpdPayList::GetErrorText()
{
    // Joins the messages left by the last IsValid, so that must run first.
    QString text;
    for (int i = 0; i < Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(Item(i));
        if (!pay->ErrorMessage().isEmpty())
            text += pay->ErrorMessage();
    }
    return text;
}

double TpdPayList::GetSumPSumFare()
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        sum += static_cast<TpdPay *>(Item(i))->PSumFare();
    return sum;
}

void TpdPayList::RecalcAll()
{
    // Each call rewrites the sale's change from the list total. Only after the last payment has
    // new rates does that total rest on fresh sums throughout.
    for (int i = 0; i < Count(); ++i)
        static_cast<TpdPay *>(Item(i))->Recalc(true);
}
