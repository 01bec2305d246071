// Loading the documents the ticket office's procedures read. GUI-free.
#pragma once

#include <core/base/fw_types.h>
#include <core/model/fw.h>

#include <memory>

class TDMSession;

// The object of the class by its id, owned by the caller.
template<class T>
std::unique_ptr<T> ScsLoadById(TDMSession *session, TObjectID id)
{
    return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id)));
}

// The document as the class the procedure reads: itself when it is one, else loaded by its id
// into holder.
template<class T>
T *ScsDocumentAs(TPDObject *document, std::unique_ptr<T> &holder)
{
    if (auto *doc = qobject_cast<T *>(document))
        return doc;
    holder = ScsLoadById<T>(document->GetSession(), document->GetID());
    return holder.get();
}
