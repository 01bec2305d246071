// The operations of the fiscal registrars.
#include "fin_pd_fiscal_operations.h"

#include "fin_check.h"

#include <core/model/fw_pick_object.h>

// Gives each fiscal operation a pick object over one shared list of names and ties it to its check
// by id. The pick object is made in the initializer list, so TypeOper() has it from the start.
TpdFiscalOperations::TpdFiscalOperations(TFWObject *owner)
    : TPDObject(owner)
    , m_typeOper(new TPickObject(this, OperationNames()))
{ }

const QStringList &TpdFiscalOperations::OperationNames()
{
    // The position is the code, so a new name goes at the end. Codes 5 to 8 cancel 1 to 4 in the
    // same order: 3 is a sale refund, 3 + 4 = 7 its cancellation.
    static const QStringList names {QString(),
                                    QStringLiteral("Продажа"),
                                    QStringLiteral("Выплата"),
                                    QStringLiteral("Возврат продажи"),
                                    QStringLiteral("Возврат выплаты"),
                                    QStringLiteral("Отмена продажи"),
                                    QStringLiteral("Отмена выплаты"),
                                    QStringLiteral("Отмена возврата продажи"),
                                    QStringLiteral("Отмена возврата выплаты"),
                                    QStringLiteral("Служебное внесение наличных"),
                                    QStringLiteral("Служебное изъятие наличных"),
                                    QStringLiteral("Операция без чека (внесение)"),
                                    QStringLiteral("Операция без чека ( изъятие)")};
    return names;
}

ZELMAR_FIN_REFERENCE(TpdFiscalOperations, FinCheck, TpdFinCheck, m_finCheckId, m_finCheck)
