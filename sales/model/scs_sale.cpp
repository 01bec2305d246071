// Sales, their taxes and lists.
#include "scs_sale.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>

#include <core/model/dmobject.h>

#include <memory>

namespace {

TSQLObjectBase *saleMapperOf(TDMSession *session, const QMetaObject *cls)
{
    return static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
}

} // namespace

TTypeAnalitic TpdTax::TypeAnalitic() const
{
    static const TTypeAnalitic byDigit[] = {TTypeAnalitic::taOne, TTypeAnalitic::taTwo, TTypeAnalitic::taThree,
                                            TTypeAnalitic::taFour, TTypeAnalitic::taFive, TTypeAnalitic::taSix};
    const QString code = m_analiticCode.trimmed();
    if (code.size() == 1 && code[0] >= QLatin1Char('1') && code[0] <= QLatin1Char('6'))
        return byDigit[code[0].unicode() - '1'];
    return TTypeAnalitic::taOther;
}

TdmTax::TdmTax(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTax::staticMetaObject;
    AddField(c, QStringLiteral("SaleId"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("PSumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("PD"), QStringLiteral("pd"));
    AddField(c, QStringLiteral("AnaliticCode"), QStringLiteral("analitic_code"));
}

TpdTaxList *TpdTaxList::CreateBySale(TFWObject *owner, TObjectID saleId)
{
    auto *list = new TpdTaxList(owner);
    TSQLObjectBase *mapper = saleMapperOf(list->Session(), &TpdTax::staticMetaObject);
    OpenBound(mapper, SelectWhere(mapper, QStringLiteral("scs_sale_id = :SALE_ID")),
              {{QStringLiteral("SALE_ID"), QVariant::fromValue(saleId)}});
    list->Fill(&TpdTax::staticMetaObject, mapper);
    return list;
}

double SumTaxesOfKind(TpdTaxList *taxes, TTypeAnalitic kind, double factor)
{
    double sum = 0;
    for (int i = 0; i < taxes->Count(); ++i) {
        TpdTax *tax = taxes->GetItem(i);
        if (tax->PD() == 0 && tax->TypeAnalitic() == kind)
            sum += factor * tax->PSumFare();
    }
    return sum;
}

int TpdSale::OperationCode()
{
    return TypeOperation() ? TypeOperation()->Code() : 0;
}

TpdTaxList *TpdSale::TaxList()
{
    if (!m_taxList)
        m_taxList = TpdTaxList::CreateBySale(this, GetID());
    return m_taxList;
}

TpdSale *TpdSale::GetOtherSaleByNum()
{
    TSQLObjectBase *mapper = saleMapperOf(GetSession(), &TpdSale::staticMetaObject);
    OpenBound(mapper,
              SelectWhere(mapper, QStringLiteral("upper(airline_code) = :AIRLINE_CODE and blank_num = :BLANK_NUM"
                                                 " and scs_sale_id <> :SALE_ID")),
              {{QStringLiteral("AIRLINE_CODE"), m_airlineCode.toUpper()},
               {QStringLiteral("BLANK_NUM"), m_blankNum},
               {QStringLiteral("SALE_ID"), QVariant::fromValue(GetID())}});
    std::unique_ptr<TpdSale> other(new TpdSale(GetSession()));
    if (!mapper->FetchNext(other.get()))
        return nullptr;
    return other.release();
}

TpdCurrency *TpdSale::GetNdeCurrency()
{
    if (!m_ndeCurrency) {
        m_ndeCurrency = TpdCurrency::CreateNde(GetSession());
        m_ndeCurrency->setParent(this);
    }
    return m_ndeCurrency;
}

TdmSale::TdmSale(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdSale::staticMetaObject;
    AddField(c, QStringLiteral("CurFareID"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("TypeOperationID"), QStringLiteral("type_operation_id"), QStringLiteral("SCS_TYPE_OPERATION"));
    AddField(c, QStringLiteral("PsumTotal"), QStringLiteral("psum_total"));
    AddField(c, QStringLiteral("PsumCom"), QStringLiteral("psum_com"));
    AddField(c, QStringLiteral("PsumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("Tax1"), QStringLiteral("tax1"));
    AddField(c, QStringLiteral("Tax2"), QStringLiteral("tax2"));
    AddField(c, QStringLiteral("TaxOther"), QStringLiteral("tax_other"));
    AddField(c, QStringLiteral("Tax4"), QStringLiteral("tax4"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    AddField(c, QStringLiteral("AirlineCode"), QStringLiteral("airline_code"));
    AddField(c, QStringLiteral("BlankNum"), QStringLiteral("blank_num"));
    AddField(c, QStringLiteral("ScsReportToAirlineId"), QStringLiteral("scs_report_to_airline_id"),
             QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    AddField(c, QStringLiteral("ScsReportKassirId"), QStringLiteral("scs_report_kassir_id"));
}

TpdSaleList *TpdSaleList::CreateSalesAndRefundsOfReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId)
{
    auto *list = new TpdSaleList(owner);
    const TPDClass cls = itemClass ? itemClass : &TpdSale::staticMetaObject;
    TSQLObjectBase *mapper = saleMapperOf(list->Session(), cls);
    OpenBound(mapper,
              SelectWhere(mapper, QStringLiteral("scs_report_to_airline_id = :REPORT_ID and type_operation_id in"
                                                 " (select b.id from scs_type_operation b where b.code in (1,2))"))
                  + QStringLiteral(" order by cur_fare_id, type_operation_id"),
              {{QStringLiteral("REPORT_ID"), QVariant::fromValue(reportId)}});
    list->Fill(cls, mapper);
    return list;
}

TpdSaleList *TpdSaleList::CreateByReportKassirID(TFWObject *owner, TObjectID reportId)
{
    auto *list = new TpdSaleList(owner);
    TSQLObjectBase *mapper = saleMapperOf(list->Session(), &TpdSale::staticMetaObject);
    OpenBound(mapper, SelectWhere(mapper, QStringLiteral("scs_report_kassir_id = :REPORT_ID")),
              {{QStringLiteral("REPORT_ID"), QVariant::fromValue(reportId)}});
    list->Fill(&TpdSale::staticMetaObject, mapper);
    return list;
}

TObjectID TpdSale::CurFareID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_curFareId), m_curFare);
}

TObjectID TpdSale::TypeOperationID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_typeOperationId), m_typeOperation);
}

void TpdSale::SetCurFareID(TObjectID v)
{
    SetReference(m_curFareId, m_curFare, v);
}

void TpdSale::SetTypeOperationID(TObjectID v)
{
    SetReference(m_typeOperationId, m_typeOperation, v);
}

TpdCurrency *TpdSale::CurFare()
{
    return GetReference(m_curFare, m_curFareId);
}

TpdScsTypeOperation *TpdSale::TypeOperation()
{
    return GetReference(m_typeOperation, m_typeOperationId);
}
