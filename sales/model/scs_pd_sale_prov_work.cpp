/*
 * Supports entry of blanks by number: a typed number finds its sale in the current report, and the
 * values that follow are checked against that sale. SetReportProvID must come first, because the
 * number and type searches use its report id. SetNum loads the sale and takes its operation type;
 * setting the type or the currency then looks for a fitting register through FindRegister. These
 * lookups and checks run only while the object is idle; otherwise the setters just store. The
 * loaded sale is shared state, read by the checks, the payment count and OrigDist.
 */
#include "scs_pd_sale_prov_work.h"

#include "scs_pd_common.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_sale_lines.h"
#include "scs_sale.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>

#include <memory>

namespace {

// Shared by the searches by number and by type, so both fail with the same text.
const QString NotFound = QStringLiteral(
    "Введенный № бланка в базе данных отсутствует, попробуйте произвести загрузку бланков.");

} // namespace

TpdSaleProv *TpdScsSaleProvWork::Sale()
{
    // Before a search this gives an empty sale, so callers get an object to read in either case.
    if (!m_sale)
        m_sale = new TpdSaleProv(this);
    return m_sale;
}

bool TpdScsSaleProvWork::findSale(double num, TObjectID typeOperationId)
{
    // The sale is replaced, not refilled, so nothing of the previous blank carries over. Pointers
    // taken from Sale() earlier are invalid after this, and a failed search leaves the new object
    // in place.
    delete m_sale;
    m_sale = new TpdSaleProv(this);
    return m_sale->LoadByNumInReportProv(num, m_reportProvId, typeOperationId);
}

QString TpdScsSaleProvWork::OrigDist()
{
    return Sale()->OrigDist();
}

void TpdScsSaleProvWork::SetNum(double v)
{
    // Zero and an unchanged number skip the search. The null type lets the number alone decide.
    if (IsIdle() && v != 0 && v != m_num && !findSale(v, TObjectID()))
        throw EFWError(NotFound);
    const bool changed = SetFloatField(m_num, v);
    // The field is written directly: SetTypeOperationID would search a second time, refuse an
    // already registered blank and start FindRegister.
    if (changed && IsIdle())
        SetIDField(m_typeOperationId, Sale()->TypeOperationID());
}

void TpdScsSaleProvWork::SetTypeOperationID(TObjectID v)
{
    if (IsIdle() && !v.isNull() && v != m_typeOperationId) {
        if (!findSale(m_num, v))
            throw EFWError(NotFound);
        // Both a register id and a nonzero position are needed to count the blank as entered;
        // either one alone lets it pass.
        if (!Sale()->ScsReestrProverkaID().isNull() && Sale()->NumPzInReestr() != 0) {
            // The register is loaded only for its short name in the message, and the unique_ptr
            // frees it when the exception leaves the block.
            std::unique_ptr<TPDObject> reestr(TPDObject::CreateById(&TpdScsReestrProverka::staticMetaObject,
                                                                    GetSession(), Sale()->ScsReestrProverkaID()));
            throw EFWError(QStringLiteral("Бланк уже был введен! Реестр ")
                           + static_cast<TpdScsReestrProverka *>(reestr.get())->ShortName()
                           + QStringLiteral(" позиция № ") + QString::number(Sale()->NumPzInReestr(), 'g', 15));
        }
    }
    if (SetIDField(m_typeOperationId, v) && IsIdle())
        FindRegister();
}

void TpdScsSaleProvWork::SetCurrencyID(TObjectID v)
{
    if (SetIDField(m_currencyId, v) && IsIdle())
        FindRegister();
}

void TpdScsSaleProvWork::SetSabreNum(double v)
{
    SetFloatField(m_sabreNum, v);
    if (!IsIdle())
        return;
    const QString saleNum = Sale()->SabreNum().trimmed();
    // Format 'g' with 15 digits keeps a long number whole: 2345678901 stays "2345678901", while
    // the default 6 digits would give "2.34568e+09". The setting is read last, only when the
    // numbers differ.
    const bool agrees = (v == 0 && saleNum.isEmpty()) || saleNum == QString::number(v, 'g', 15)
        || !GetScsTwoNumbersCheck(GetSession());
    if (!agrees)
        throw EFWError(QStringLiteral("Номера билета не стыкуются между собой, проведите корректировку."));
}

TObjectID TpdScsSaleProvWork::onlyPayType(bool &several)
{
    TpdPayList *pays = Sale()->GetPayList();
    // The flag separates two cases that both return a null id: no payments (false) and two or more
    // (true).
    several = pays->Count() > 1;
    return pays->Count() == 1 ? static_cast<TpdPay *>(pays->Item(0))->ScsTypePayID() : TObjectID();
}

void TpdScsSaleProvWork::FindRegister()
{
    bool several = false;
    const TObjectID payType = onlyPayType(several);
    // With several payments no single pay type can select a register, so ReestrID stays as it was.
    if (several)
        return;
    std::unique_ptr<TpdScsReestrProverka> reestr(TpdScsReestrProverka::CreateByOperTypeBsoCur(
        GetSession(), m_typeOperationId, Sale()->BsoTypeID(), m_currencyId, payType));
    SetReestrID(reestr->GetID());
}

void TpdScsSaleProvWork::AssignRegister(TObjectID saleId, TObjectID typePayId, TObjectID currencyId,
                                        TObjectID bsoTypeId, TObjectID typeOperationId)
{
    bool several = false;
    onlyPayType(several);
    if (several)
        return;
    std::unique_ptr<TpdScsReestrProverka> reestr(TpdScsReestrProverka::CreateByOperTypeBsoCur(
        GetSession(), typeOperationId, bsoTypeId, currencyId, typePayId));
    // A search without a match still returns an object, so the id decides whether there is
    // anything to write.
    if (!reestr->HasID())
        return;
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(GetSession(), &TpdSaleProv::staticMetaObject, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    // Values and names are paired by position, so both lists must keep the same order.
    OpenSQLFile(GetSession(), &TpdSaleProv::staticMetaObject, query.get(),
                QVariantList {reestr->GetID().toDouble(), saleId.toDouble()},
                QStringList {QStringLiteral("ReestrID"), QStringLiteral("SaleID")}, QStringLiteral("UpdateReestrProvID"));
    query->Close();
}

void TpdScsSaleProvWork::Clear()
{
    // Fields are reset directly, which avoids the lookups in the setters. The report id is kept,
    // so the next number is searched in the same report.
    m_num = 0;
    m_sabreNum = 0;
    m_psum = 0;
    m_provStatus = 0;
    m_currencyId = TObjectID();
    m_typeOperationId = TObjectID();
    m_reestrId = TObjectID();
    delete m_sale;
    m_sale = nullptr;
}
