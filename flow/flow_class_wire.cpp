// The entry carrier and its hand-over to the entry procedure.
#include "flow_class_wire.h"

#include "flow_factory.h"

// Builds the entry carrier and its lines, ties the two classes to each other and passes a filled
// pair to the procedure registered as "CloseToWireClass".
TpdClassWire::TpdClassWire(TFWObject *owner)
    : TpdFlowDocCur(owner)
{ }

const QMetaObject *TpdClassWire::LineClass() const
{
    return &TpdClassWireLine::staticMetaObject;
}

TpdClassWireLine::TpdClassWireLine(TFWObject *owner)
    : TpdFlowLineCur(owner)
{ }

TpdClassWireLineList::TpdClassWireLineList(TFWObject *owner)
    : TpdFlowLineCurList(owner)
{
    // Sets the line class of the list, which the cast in GetItem relies on.
    SetPDClass(&TpdClassWireLine::staticMetaObject);
}

TpdClassWireLine *TpdClassWireLineList::GetItem(int index)
{
    // The static cast checks nothing at run time, so the list must hold TpdClassWireLine items
    // only.
    return static_cast<TpdClassWireLine *>(TpdFlowLineCurList::GetItem(index));
}

void CloseToWireClass(TpdClassWire *wire, TpdClassWireLineList *lines)
{
    TFlowWireFactory::Instance()->Execute(QStringLiteral("CloseToWireClass"), wire, lines);
}
