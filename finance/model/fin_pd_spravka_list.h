// The list of accounting certificates.
#pragma once

#include "fin_pd_spravka.h"

#include <flow/flow_doc_datnum.h>

// Gives typed access to a list of accounting certificates; ItemAt casts without a check, so the
// list must hold nothing else.
class TpdFinSpravkaDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinSpravkaDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) { }
    TpdFinSpravkaDoc *ItemAt(int index) const { return static_cast<TpdFinSpravkaDoc *>(Item(index)); }
};
