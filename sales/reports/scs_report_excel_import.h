// The spreadsheet import of an airline report's sales: the import settings of ticket rows, the
// reading of a workbook into rows, and the rows put into the report with a validator each.
#pragma once

#include <core/model/fw.h>

#include <QString>
#include <QStringList>

#include <memory>

class TChooseObject;
class TPDList;
class TpdExcelImport;
class TpdScsReport;

// The class name the import settings of ticket rows carry in PdName.
inline constexpr const char *ScsSaleExcelClassName = "TpdSaleExcel";
// The navigation number of the book of import settings.
inline constexpr int ScsExcelImportBook = 6061;

// The import settings of ticket rows, in the order of their ids.
std::unique_ptr<TPDList> ScsSaleExcelImports(TFWObject *owner);

// Reads the workbook through the settings into ticket rows (owned by the list, each with its sale
// saved), the chooser asked when a reference value is missing; a row with a cell that cannot be
// taken is left out and its message goes to the log. The session's progress event is called
// before each row; a cancel raises. Nothing is committed or rolled back here.
std::unique_ptr<TPDList> ScsReadSaleExcelRows(TpdExcelImport *settings, const QString &fileName,
                                              TChooseObject *chooser, QStringList *log);

// Puts the rows, in order, into the report: each row's sale gets the report and its
// organisation, and the first validator of that organisation valid on the report's end date and
// marked for automatic loading (none: the information "Не найден валидатор в справочнике" per
// row, and the row keeps no validator); then the row is saved. The progress event is called
// before each row and a cancel raises. Nothing is committed here. Returns the rows saved.
int ScsPutSaleExcelRowsIntoReport(TpdScsReport *report, TPDList *rows);
