/*
 * Lets a change of the check's state run through the base class first, then, when the new state is
 * the deleted one, walks the check's lines, puts each ticket sale they refer to back to an earlier
 * status, saves it and unlinks it from its line.
 */
#include "scs_pd_check.h"

#include "scs_sale.h"

#include <flow/flow_doc.h>

#include <core/model/fw_pick_object.h>

#include <memory>

void TpdScsCheck::SetConditionID(TObjectID v)
{
    // The id is compared across the base call, not with v, so nothing is released when the base
    // leaves the state as it was.
    const TObjectID before = ConditionID();
    TpdFinCheck::SetConditionID(v);
    if (ConditionID() == before || !IsIdle())
        return;
    TpdCondition *condition = Condition();
    // Value index 1 of the state kind: "Удален".
    if (!condition || !condition->HasID() || condition->TypeCondition()->ValueIndex() != 1)
        return;
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdFinCheckLine *line = Line(i);
        if (line->SaleID().isNull() || line->SaleTable() != QLatin1String("SCS_SALE"))
            continue;
        std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, GetSession(), line->SaleID()));
        auto *sale = static_cast<TpdSaleSP *>(loaded.get());
        if (sale && sale->HasID()) {
            // Index 2 is "Распечатан" in the ticket status order of ScsTicketStateSuffixes().
            sale->TicketStatus()->SetValueIndex(2);
            sale->Save();
        }
        // Runs even if the sale could not be loaded, so the line keeps no reference to a missing
        // row.
        line->SetSaleID(TObjectID());
    }
}
