// The mapper of the payments of the sales.
#include "scs_dm_sql_pay.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include "scs_pd_type_operation.h"

#include <core/base/fw_ids.h>

#include <memory>

// Binds a sale's payment to its columns and opens payments by sale, by cashier report, or by
// report and payment type together. Payments hold no cashier report of their own for these
// searches, so the report queries join the sale and filter on its report id. All the opening
// methods load the result into this same mapper, and the caller then reads the rows from it.
TSQLpdPay::TSQLpdPay(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdPay::staticMetaObject;
    AddField(c, QStringLiteral("ScsSaleID"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("ScsTypePayID"), QStringLiteral("scs_type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurFareID"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ReportID"), QStringLiteral("report_id"), QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("PdrID"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PSumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("Kurs"), QStringLiteral("Kurs"));
    AddField(c, QStringLiteral("DocNum"), QStringLiteral("doc_num"), QString(), 20);
    AddField(c, QStringLiteral("DatPay"), QStringLiteral("dat_pay"));
    AddField(c, QStringLiteral("Reason"), QStringLiteral("reason"), QString(), 500);
    AddField(c, QStringLiteral("AddInf"), QStringLiteral("add_inf"), QString(), 250);
    AddField(c, QStringLiteral("AddNum"), QStringLiteral("add_num"), QString(), 20);
    AddField(c, QStringLiteral("AddDat"), QStringLiteral("add_dat"));
    AddField(c, QStringLiteral("Course"), QStringLiteral("Course"));
    AddField(c, QStringLiteral("NumCheck"), QStringLiteral("num_check"));
    AddField(c, QStringLiteral("TypeOpl"), QStringLiteral("type_opl"));
    AddField(c, QStringLiteral("ScsCreditCheckID"), QStringLiteral("scs_credit_check_id"),
             QStringLiteral("SCS_SP_CREDIT_CHECK"));
}

void TSQLpdPay::OpenBySale(TObjectID saleId)
{
    ScsOpenBySale(this, saleId);
}

void TSQLpdPay::OpenByKassirReport(TObjectID reportKassirId)
{
    // Selecting a.* keeps the sale's columns out of the result, as the sale is joined only for its
    // report id. The join is an inner one, so a payment without a matching sale is not returned.
    OpenSQL(QStringLiteral("SELECT a.* FROM scs_pay") + QStringLiteral(" a, scs_sale b where a.SCS_SALE_ID = b.SCS_SALE_ID and ")
                + QStringLiteral(" b.SCS_REPORT_TO_KASSIR_ID = ") + IDToStr(reportKassirId),
            QString());
}

// Builds the report query with a payment type condition, then adds at most one more condition
// chosen by mode. A mode outside 0 to 4 adds none.
void TSQLpdPay::OpenByKassirReportAndPayType(int mode, int operationCode, TObjectID reportKassirId, TObjectID typePayId)
{
    QString sql = QStringLiteral("SELECT a.* FROM scs_pay") + QStringLiteral(" a, scs_sale b where a.SCS_SALE_ID = b.SCS_SALE_ID and ")
        + QStringLiteral(" b.SCS_REPORT_TO_KASSIR_ID = ") + IDToStr(reportKassirId)
        + QStringLiteral(" and a.scs_type_pay_id = ") + IDToStr(typePayId);
    // With code 0 the whole block is skipped, so even mode 4, which does not use the operation
    // type, has an effect only when some nonzero code is passed.
    if (operationCode != 0) {
        // The created operation type is owned here and destroyed at the end of the block; only its
        // id is needed, and that is copied into text.
        std::unique_ptr<TpdScsTypeOperation> op(TpdScsTypeOperation::CreateByCode(Session(), operationCode));
        // When no type is found for the code, a default-constructed id goes into the condition in
        // place of a real one.
        const QString opId = IDToStr(op ? op->GetID() : TObjectID());
        // For a type with id 7, mode 3 appends "b.TYPE_OPERATION_ID = 7" and mode 2 appends
        // "b.TYPE_OPERATION_ID <> 7". In SQL a null compares as neither, so sales without an
        // operation type fall out in both cases.
        if (mode == 1 || mode == 3)
            sql += QStringLiteral(" and b.TYPE_OPERATION_ID = ") + opId;
        else if (mode == 0 || mode == 2)
            sql += QStringLiteral(" and b.TYPE_OPERATION_ID <> ") + opId;
        else if (mode == 4)
            sql += QStringLiteral(" and (b.num is null or b.num = 0) ");
    }
    OpenSQL(sql, QString());
}
