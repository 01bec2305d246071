// The checks the importers and the cashier's window run on a sale before saving or printing
// it: ticket and blank numbers against the airline's number prefixes, duplicates, payments
// against the total within the currency's divergence, payment lines and coupons, and the
// fiscal check.
#include "scs_sale.h"

#include "scs_dm_sql_sale.h"
#include "scs_mapper.h"
#include "scs_pd_divergence.h"
#include "scs_pd_typebso_num.h"

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_pd_routines.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString NumbersWrong = QStringLiteral("Номера в билете заполнены некорректно\r\n");

bool payNeedsCheck(TpdPay *pay)
{
    // A payment with no type set counts as needing no check.
    return pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() != 0;
}

QString payShortCode(TpdPay *pay)
{
    // An empty code for a payment without a type keeps it from matching "CC" or "EX".
    return pay->ScsTypePay() ? pay->ScsTypePay()->ShortName() : QString();
}

bool hasPayOfCode(TpdPayList *pays, const QString &code)
{
    for (int i = 0; i < pays->Count(); ++i)
        if (payShortCode(pays->GetItem(i)) == code)
            return true;
    return false;
}

} // namespace

TpdScsTypebsoNumList *TpdSale::GetNumberPrefixes()
{
    // Loaded on first use for the airline code of that moment and then kept. DetectBsoType deletes
    // the list and clears the pointer to force a new lookup.
    if (!m_numberPrefixes)
        m_numberPrefixes = TpdScsTypebsoNumList::CreateByKodAvia(this, m_kodAvia);
    return m_numberPrefixes;
}

TObjectID TpdSale::findBsoType(const QString &number, int mode, TpdScsTypebsoNum **row)
{
    TpdScsTypebsoNum *found = GetNumberPrefixes()->FindRow(number, mode, m_eTicket == 1, m_kodAvia);
    // The optional row is set to null when nothing matches, so a caller that gets a non-null type
    // id can use the row.
    if (row)
        *row = found;
    return found ? found->BsoTypeId() : TObjectID();
}

void TpdSale::DetectBsoType(bool byBlankNumber)
{
    delete m_numberPrefixes;
    // The pointer must be cleared along with the delete, or GetNumberPrefixes would hand out the
    // deleted list.
    m_numberPrefixes = nullptr;
    // Tells "no number to search by" from "searched and not found". With byBlankNumber false and
    // an empty ticket number the type stays as it was and no error is raised.
    bool searched = false;
    if (byBlankNumber) {
        SetBsoTypeID(findBsoType(floatText(m_num), TpdScsTypebsoNumList::ModeBlank));
        searched = true;
    } else if (!m_sabreNum.isEmpty()) {
        SetBsoTypeID(findBsoType(m_sabreNum, TpdScsTypebsoNumList::ModeTicket));
        searched = true;
    }
    // The airline code follows the blank type, whether it was just found or was already set; a
    // type without a code leaves the sale's own.
    if (!BsoTypeID().isNull() && BsoType() && !BsoType()->KodAvia().isEmpty())
        SetKodAvia(BsoType()->KodAvia());
    if (searched && BsoTypeID().isNull())
        throw EFWError(QStringLiteral("Не найден тип БСО для указанного номера билета."));
}

void TpdSale::CheckNumbers()
{
    TpdScsTypebsoNumList *prefixes = GetNumberPrefixes();
    // The prefixes are looked up on the trimmed numbers, as they are compared.
    const QString ticket = m_sabreNum.trimmed();
    // m_num is a floating-point field, so it is turned into plain digits to be compared with the
    // ticket number as text.
    const QString blank = floatText(m_num);
    const QString mismatch = NumbersWrong + QStringLiteral("Номера должны совпадать.");
    int numTicket = 0, numBlank = 0;
    // Fills both flags for the ticket number: whether it can be a ticket number and whether it can
    // be a blank number.
    prefixes->GetNumberFlags(ticket, numTicket, numBlank, TpdScsTypebsoNumList::ModeTicket);
    if (numTicket == 0)
        throw EFWError(NumbersWrong + m_sabreNum + QStringLiteral(" не может быть номером билета."));
    // A number that can serve as both has to be the same in both fields: ticket 5550001 with blank
    // 5550002 is refused.
    if (numBlank == 1 && ticket != blank)
        throw EFWError(mismatch);
    if (prefixes->IsTicketAndBlankNumber(ticket)) {
        // Overwrites both flags, so from here they describe the blank number and the same rule is
        // applied from its side.
        prefixes->GetNumberFlags(blank, numTicket, numBlank, TpdScsTypebsoNumList::ModeBlank);
        if (numBlank == 0)
            throw EFWError(NumbersWrong + blank + QStringLiteral(" не может быть номером бланка."));
        if (numTicket == 1 && ticket != blank)
            throw EFWError(mismatch);
    }
    // Last, the type found by the ticket number must be the one set on the sale, so a type picked
    // by hand cannot disagree with the number.
    if (findBsoType(ticket, TpdScsTypebsoNumList::ModeTicket) != BsoTypeID())
        throw EFWError(QStringLiteral("Тип бланка заполнен некорректно."));
}

void TpdSale::CheckSabreNum()
{
    TpdScsTypebsoNum *row = nullptr;
    const TObjectID found = findBsoType(m_sabreNum, TpdScsTypebsoNumList::ModeTicket, &row);
    if (found.isNull())
        throw EFWError(QStringLiteral("Не найден тип БСО для указанного номера билета."));
    // The length is tested only against the sale's own type; a number of another type passes here
    // and is refused by CheckNumbers. With Pcount 10, a number of 9 characters after trimming
    // fails.
    if (found == BsoTypeID() && m_sabreNum.trimmed().size() != row->Pcount())
        throw EFWError(QStringLiteral("Длина номера билета должна быть равна %1 символов.").arg(row->Pcount()));
}

bool TpdSale::CheckBlankNumberType()
{
    // An electronic ticket or a zero number leaves no blank to check, which counts as a pass.
    // Unlike CheckNumbers, this method answers with a bool and throws nothing itself.
    if (m_eTicket == 1 || m_num == 0)
        return true;
    const QString blank = floatText(m_num);
    TpdScsTypebsoNumList *prefixes = GetNumberPrefixes();
    // Only numbers that can be both ticket and blank are compared with the sale's type; others
    // pass.
    if (!prefixes->IsTicketAndBlankNumber(blank))
        return true;
    bool alien = false;
    return prefixes->FindBsoTypeIdOf(blank, TpdScsTypebsoNumList::ModeBlank, m_eTicket == 1, m_kodAvia, BsoTypeID(),
                                     alien)
        == BsoTypeID();
}

bool TpdSale::ExistsSabreNum()
{
    // This one number may repeat under operation code 3, so the query is skipped for it.
    if (m_sabreNum == QLatin1String("2460000000") && OperationCode() == 3)
        return false;
    // Values and names are paired by position, so a new parameter goes to the same place in both
    // lists.
    return ScsNamedQueryHasRows(GetSession(), &TpdSale::staticMetaObject, QStringLiteral("CheckExistenceSabre"),
                                {m_sabreNum, QVariant::fromValue(TypeOperationID()), m_kodAvia, QVariant::fromValue(GetID())},
                                {QStringLiteral("SabreNum"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia"),
                                 QStringLiteral("SaleID")});
}

bool TpdSale::ExistsDuplicate()
{
    // Zero means that no blank number was entered, and any count of sales may share it.
    if (m_num == 0)
        return false;
    return ScsMapperOf<TSQLpdSale>(GetSession(), &TpdSale::staticMetaObject)
        ->HasDuplicate(m_kodAvia, m_num, TypeOperationID(), GetID());
}

void TpdSale::CheckPaySum()
{
    TpdPayList *pays = GetPayList();
    if (pays->Count() == 0)
        return;
    double paid = 0;
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        // One payment in another currency ends the whole check without an error, because the sums
        // cannot be added up as they are.
        if (pay->CurrencyID() != CurFareID())
            return;
        paid += pay->Psum();
    }
    // Amounts are compared in the payment currency's digits: raw binary sums would refuse a
    // difference of exactly the allowed divergence.
    const int digits = CurFare() ? CurFare()->RoundTo() : 2;
    const auto round = [digits](double v) { return fwRoundTo(digits, v); };
    const QString code = CurFareName();
    std::unique_ptr<TpdScsDivergence> row(TpdScsDivergence::CreateByCurrency(GetSession(), CurFareID()));
    // With a divergence set for the currency, the difference may reach it but not pass it. A total
    // of 100 plus other charges of 5 against 104.50 paid differs by 0.50: a limit of 0.50 accepts
    // it, 0.49 refuses it.
    if (row->HasID()) {
        const double d = round(std::fabs(round(m_psumTotal + m_psumOtherCharges) - round(paid)));
        if (d > round(row->Divergence()))
            throw EFWError(QStringLiteral("Отклонение (") + floatText(d) + QLatin1Char(' ') + code
                           + QStringLiteral(") превышает установленное значение (") + floatText(row->Divergence())
                           + QLatin1Char(' ') + code + QLatin1Char(')'));
        return;
    }
    // Only a notice to the user; the check goes on to the exact comparison below.
    if (ScsNamedQueryHasRows(GetSession(), &TpdScsDivergence::staticMetaObject, QStringLiteral("CheckIsDivergenceUsed"),
                             QVariantList(), QStringList()))
        ShowInfo(QStringLiteral("Для валюты ") + code + QStringLiteral(" не настроено максимальное отклонение"));
    if (round(m_psumTotal) != round(paid))
        throw EFWError(QStringLiteral("Сумма оплаты не равна итоговой"));
}

bool TpdSale::CheckPaysAndCoupons()
{
    TpdPayList *pays = GetPayList();
    const int code = OperationCode();
    const bool valid = pays->IsValid();
    // Code 4 passes with invalid lines or none, code 3 may have no payments but those present must
    // be valid, and other codes need at least one payment and valid lines.
    if ((!valid && code != 4) || (code != 3 && code != 4 && pays->Count() == 0))
        throw EFWError(pays->GetErrorText() + QStringLiteral("\r\nЛинии оплаты заполнены не верно."));
    // A sale without a blank type gets form 0, so no coupon is demanded of it.
    const int form = BsoType() ? int(BsoType()->GetBSOFormID().toInt()) : 0;
    if ((form == 1 || form == 2) && !HasUsableCoupon())
        throw EFWError(QStringLiteral("\r\nНеобходимо заполнить хотя бы один купон."));
    if (code == 1) {
        QList<TpdSaleDetail *> coupons;
        TpdSaleDetailList *list = GetDetailList();
        for (int i = 0; i < list->Count(); ++i)
            coupons << static_cast<TpdSaleDetail *>(list->Item(i));
        std::stable_sort(coupons.begin(), coupons.end(),
                         [](TpdSaleDetail *a, TpdSaleDetail *b) { return a->NumCoup() < b->NumCoup(); });
        // Dates are compared for operation code 1 only, and a coupon without a date is passed
        // over.
        for (TpdSaleDetail *c : coupons)
            if (c->DateOrig().value > 0 && c->DateOrig() < m_dat)
                throw EFWError(QStringLiteral("Дата вылета не может быть раньше даты продажи."));
    }
    // Every refusal above is an exception, so callers have to catch it; true is the only value
    // returned.
    return true;
}

bool TpdSale::IsCheckPrinted(bool flag)
{
    TpdPayList *pays = GetPayList();
    // The flag is the answer for a sale that has payments but none needing a check. Without
    // payments the answer is false, and a single payment that needs a check switches the flag off.
    bool printed = flag && pays->Count() > 0;
    for (int i = 0; i < pays->Count(); ++i)
        if (payNeedsCheck(pays->GetItem(i)))
            printed = false;
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        // One numbered check is enough: payments with numbers 0 and 17 give true, 0 and 0 give
        // false.
        if (payNeedsCheck(pay) && pay->NumCheck() != 0)
            return true;
    }
    return printed;
}

bool TpdSale::HasUsableCoupon()
{
    TpdSaleDetailList *list = GetDetailList();
    for (int i = 0; i < list->Count(); ++i) {
        const int type = static_cast<TpdSaleDetail *>(list->Item(i))->TypeCoupon()->ValueIndex();
        // Coupon types 0 and 5 do not count as usable; one coupon of another type is enough.
        if (type != 0 && type != 5)
            return true;
    }
    return false;
}

bool TpdSale::HasCardPayment()
{
    return hasPayOfCode(GetPayList(), QStringLiteral("CC"));
}

bool TpdSale::HasExchangePayment()
{
    return hasPayOfCode(GetPayList(), QStringLiteral("EX"));
}

bool TpdSale::HasMissingCardData()
{
    TpdPayList *pays = GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        // Payment types with TypeAddInf 3 require the additional text, and spaces alone count as
        // missing.
        if (pay->ScsTypePay() && pay->ScsTypePay()->TypeAddInf() == 3 && pay->AddInf().trimmed().isEmpty())
            return true;
    }
    return false;
}

void TpdSale::SetCheckNumber(int number)
{
    TpdPayList *pays = GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (!payNeedsCheck(pay))
            continue;
        // All payments that need a check share one number and are saved at once. A nonzero number
        // makes IsCheckPrinted true, after which SetCurFareID refuses to change the currency of an
        // idle sale.
        pay->SetNumCheck(number);
        pay->Save();
    }
}
