// Import and export id maps of the exchange between offices, and the check before deleting imported
// records.
#include "sys_pd_export.h"

#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include "sys_pd_routines.h"

#include <memory>

// Checks whether an object came by import and, once its deletion is agreed, removes its map rows.
// The check and the removal are two named queries run on the main session with the same
// parameters, and the question stands between them. The object itself is left to the caller, who
// may go on only after true.
TpdSysExportFrom::TpdSysExportFrom(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdSysExportTo::TpdSysExportTo(TFWObject *owner)
    : TPDObject(owner)
{ }

bool ConfirmDeleteImported(const QString &tableName, int recType, bool silent, TObjectID id)
{
    const QStringList names {
        QStringLiteral("ID"), QStringLiteral("TABLENAME"), QStringLiteral("REC_TYPE")};
    // Paired with names by position, so both lists must keep one order.
    const QVariantList values {QVariant::fromValue(id), tableName, recType};
    TDMSession *session = MainSession();
    const TPDClass cls = &TpdSysExportFrom::staticMetaObject;
    {
        // The block frees the rows before the question is shown and the map rows are deleted.
        std::unique_ptr<TPDList> rows(
            TPDList::CreateBySQLFile(&TpdSysExportFromList::staticMetaObject, session, cls, values,
                names, QStringLiteral("CheckIsImported")));
        if (rows->Count() == 0)
            return true;
    }
    if (!silent) {
        QString question;
        if (recType == TpdSysExportFrom::RecReference)
            question = QStringLiteral("Запись используется при импорте. Удалить?");
        else if (recType == TpdSysExportFrom::RecDocument)
            question = QStringLiteral("Документ был загружен. Удалить?");
        if (!AskYesNo(question, TQuestionKind::Warning))
            return false;
    }
    OpenSQLFile(session, cls, nullptr, values, names, QStringLiteral("DeleteImported"));
    return true;
}
