// Storing an object under the ids it was given elsewhere.
#include "fw_given_ids.h"

#include "dmobject.h"
#include "fw.h"
#include "fw_list.h"
#include <core/base/fw_exceptions.h>

// The order is owned objects, then the row itself, then the list items, because a row refers to
// its owned objects and the items refer to the row.
void SaveWithGivenIds(TPDObject *object)
{
    if (!object->HasID()) {
        object->Save();
        return;
    }
    IDMObject *dm = object->GetDMObject();
    if (!dm)
        throw EFWError(QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(".Save: no IDMObject assigned!"));
    object->Saving = true;
    try {
        // Lists are not TPDObjects, so this cast passes over them; their items wait until the row
        // exists.
        for (int i = 0; i < object->ChildCount(); ++i) {
            if (auto *owned = qobject_cast<TPDObject *>(object->Child(i)))
                owned->Save();
        }
        dm->Save(object, true);
        // The items refer to this row by its id, so they follow it.
        for (int i = 0; i < object->ChildCount(); ++i) {
            auto *list = qobject_cast<TPDList *>(object->Child(i));
            if (!list)
                continue;
            for (int k = 0; k < list->ChildCount(); ++k) {
                if (auto *item = qobject_cast<TPDObject *>(list->Child(k)))
                    SaveWithGivenIds(item);
            }
            list->SetModified(false);
        }
    } catch (...) {
        // Only the guard flag is undone here; the object's modified flag is cleared below, once
        // everything is stored.
        object->Saving = false;
        throw;
    }
    object->SetModified(false);
    object->Saving = false;
}
