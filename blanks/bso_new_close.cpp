// The close procedures of the new-model blank documents: each fits every line of the document.
#include "bso_doc_new.h"

#include <flow/flow_factory.h>

#include <memory>

namespace {

void fitLines(TpdBSODocNew *doc)
{
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        doc->FitPacks(static_cast<TpdBSODocLine *>(lines->Item(i)));
}

// The document loaded afresh by its id as the class, fitted and freed.
template<class Doc>
bool fitFresh(TPDObject *document)
{
    std::unique_ptr<Doc> fresh(
        static_cast<Doc *>(TPDObject::CreateById(&Doc::staticMetaObject, document->GetSession(), document->GetID())));
    fitLines(fresh.get());
    return true;
}

void registerOnce(const QString &name, TFlowCloseProc proc, const QString &caption, TPDClass cls)
{
    TFlowCloseFactory *factory = TFlowCloseFactory::Instance();
    if (!factory->FindItem(name))
        factory->RegisterProc(name, std::move(proc), caption, cls, QStringLiteral("$Revision:1.0$"));
}

} // namespace

void RegisterBsoNewCloseProcs()
{
    // The variant follows the object's class: an outgoing document closed through this one still
    // gets the outgoing fitting.
    registerOnce(
        QStringLiteral("CreateBsoObj"),
        [](TPDObject *document, TObjectID, bool &) {
            if (auto *doc = qobject_cast<TpdBSODocNew *>(document))
                fitLines(doc);
            return true;
        },
        QStringLiteral("Создание пачек БСО приход"), &TpdBSODocNew::staticMetaObject);
    registerOnce(
        QStringLiteral("CreateBsoObjOut"), [](TPDObject *document, TObjectID, bool &) {
            return fitFresh<TpdBSODocOutNew>(document);
        },
        QStringLiteral("Создание пачек БСО списание"), &TpdBSODocOutNew::staticMetaObject);
    registerOnce(
        QStringLiteral("CreateBsoObjMove"), [](TPDObject *document, TObjectID, bool &) {
            return fitFresh<TpdBSODocMoveNew>(document);
        },
        QStringLiteral("Создание пачек БСО перемещение"), &TpdBSODocMoveNew::staticMetaObject);
}
