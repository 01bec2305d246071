// The five settings of the blank module, global rows of the constants store.
#include "bso_settings.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <refbooks/sprstd_constants.h>

namespace {

// The stored text read as an id: any text that is no id in range reads as 0.
TObjectID readID(TDMSession *session, const char *key)
{
    const QString text = GetConstValue(session, QLatin1String(key));
    try {
        return StrToID(text);
    } catch (const EFWError &) {
        return TObjectID();
    }
}

void writeID(TDMSession *session, const char *key, TObjectID value)
{
    SetConstValue(session, QLatin1String(key), IDToStr(value));
}

} // namespace

TObjectID GetBsoExtInFlowTypeID(TDMSession *session) { return readID(session, "BSO1"); }
void SetBsoExtInFlowTypeID(TDMSession *session, TObjectID value) { writeID(session, "BSO1", value); }
TObjectID GetBsoMoveInFlowTypeID(TDMSession *session) { return readID(session, "BSO2"); }
void SetBsoMoveInFlowTypeID(TDMSession *session, TObjectID value) { writeID(session, "BSO2", value); }
TObjectID GetBsoMoveOutFlowTypeID(TDMSession *session) { return readID(session, "BSO3"); }
void SetBsoMoveOutFlowTypeID(TDMSession *session, TObjectID value) { writeID(session, "BSO3", value); }
TObjectID GetBsoWOffFlowTypeID(TDMSession *session) { return readID(session, "BSO4"); }
void SetBsoWOffFlowTypeID(TDMSession *session, TObjectID value) { writeID(session, "BSO4", value); }
TObjectID GetBsoOtherOutFlowTypeID(TDMSession *session) { return readID(session, "BSO5"); }
void SetBsoOtherOutFlowTypeID(TDMSession *session, TObjectID value) { writeID(session, "BSO5", value); }
