// Software products.
#include "flow_pd_program.h"

// Describes the program book to the framework: the constructor of TdmFlowProgram pairs each
// property of TpdFlowProgram with its column, on top of what TdmBaseNsi sets up, and the list is
// given the same class for its items.
TpdFlowProgram::TpdFlowProgram(TFWObject *owner)
    : TpdBaseNsi(owner)
{ }

TpdFlowProgramList::TpdFlowProgramList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowProgram::staticMetaObject);
}

TdmFlowProgram::TdmFlowProgram(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFlowProgram::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Ver"), QStringLiteral("Ver"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 20);
    // this book keeps the user of the last change in 32 characters
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
}
