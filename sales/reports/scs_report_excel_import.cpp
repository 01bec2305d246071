// The spreadsheet import of an airline report's sales.
#include "scs_report_excel_import.h"

#include "scs_pd_report_to_airline.h"

#include <sales/model/scs_pd_sale_excel.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>

#include <refbooks/sprstd_excel_import.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>

// Brings ticket rows from a spreadsheet into an airline report in three steps. The caller picks
// one of the import settings listed here, ScsReadSaleExcelRows turns the workbook into a list of
// TpdSaleExcel rows, and ScsPutSaleExcelRowsIntoReport links the sale of each row to the report
// and saves it. The list passes from the second step to the third, which relies on its element
// class.
std::unique_ptr<TPDList> ScsSaleExcelImports(TFWObject *owner)
{
    return std::unique_ptr<TPDList>(TPDList::CreateByFilter(owner, {QString::fromLatin1(ScsSaleExcelClassName)},
                                                            {QStringLiteral("PdName")}, &TpdExcelImport::staticMetaObject,
                                                            &TpdExcelImportList::staticMetaObject));
}

std::unique_ptr<TPDList> ScsReadSaleExcelRows(TpdExcelImport *settings, const QString &fileName,
                                              TChooseObject *chooser, QStringList *log)
{
    auto rows = std::make_unique<TPDList>(settings->GetSession());
    // Set before the import, so that the list has its element class when the rows are read in;
    // ScsPutSaleExcelRowsIntoReport casts its items to this class without a check.
    rows->SetPDClass(&TpdSaleExcel::staticMetaObject);
    settings->ImportFromExcel(fileName, rows.get(), chooser, log);
    return rows;
}

int ScsPutSaleExcelRowsIntoReport(TpdScsReport *report, TPDList *rows)
{
    TDMSession *session = report->GetSession();
    const TObjectID orgId = report->OrgID();
    // one organisation and one date for every row: the validators are looked up once
    std::unique_ptr<TpdScsValidatorList> validators;
    // Without an organisation there is nothing to search by, so the validator stays null and the
    // loop takes its "not found" branch for each row.
    if (!orgId.isNull() && orgId != TObjectID::fromInt(0))
        validators.reset(TpdScsValidatorList::CreateByFilter(session, QString(), QString(), orgId, report->DatEnd(), 1));
    TpdScsValidator *validator = validators && validators->Count() > 0 ? validators->GetItem(0) : nullptr;
    const int total = rows->Count();
    for (int i = 0; i < total; ++i) {
        if (session->OnProgress) {
            bool cancel = false;
            // The percentage counts finished rows and the last argument is the current one: with 4
            // rows it reports 0, 25, 50 and 75 for rows 1 to 4. A cancel leaves by exception, and
            // the rows saved before it are left to the caller's transaction.
            session->OnProgress(nullptr, QStringLiteral("Загрузка продаж в отчет"), cancel, i * 100 / total, i + 1);
            if (cancel)
                throw TIgnorExportException(QStringLiteral("Операция прервана пользователем"));
        }
        auto *row = static_cast<TpdSaleExcel *>(rows->Item(i));
        TpdSale *sale = row->Sale();
        sale->SetReportID(report->GetID());
        sale->SetOrgID(orgId);
        if (validator) {
            sale->SetValidatorID(validator->GetID());
            sale->SetValidatorName(validator->Validator());
        } else {
            ShowInfo(QStringLiteral("Не найден валидатор в справочнике"));
        }
        // Saved only after the sale has its report, organisation and validator.
        row->Save();
    }
    return total;
}
