// The document a procedure receives, read as the class the procedure works on.
#pragma once

#include <core/model/fw.h>

#include <memory>

namespace findesk {

// The document itself when it is one of T, else loaded by its id into holder.
template<class T>
T *DocumentAs(TPDObject *document, std::unique_ptr<T> &holder)
{
    if (auto *doc = qobject_cast<T *>(document))
        return doc;
    holder.reset(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, document->GetSession(),
                                                        document->GetID())));
    return holder.get();
}

} // namespace findesk
