// The five settings of the blank module: each names the process type (TpdFlowType) by which the
// reports tell arrivals, moves and write-offs apart. An unset or invalid value reads as id 0.
#pragma once

#include <core/base/fw_types.h>

class TDMSession;

// BSO1, "Внешнее поступление БСО".
TObjectID GetBsoExtInFlowTypeID(TDMSession *session);
void SetBsoExtInFlowTypeID(TDMSession *session, TObjectID value);
// BSO2, "Поступление БСО от внутреннего перемещения".
TObjectID GetBsoMoveInFlowTypeID(TDMSession *session);
void SetBsoMoveInFlowTypeID(TDMSession *session, TObjectID value);
// BSO3, "Выбытие БСО на внутреннее перемещение".
TObjectID GetBsoMoveOutFlowTypeID(TDMSession *session);
void SetBsoMoveOutFlowTypeID(TDMSession *session, TObjectID value);
// BSO4, "Списание БСО".
TObjectID GetBsoWOffFlowTypeID(TDMSession *session);
void SetBsoWOffFlowTypeID(TDMSession *session, TObjectID value);
// BSO5, "Прочее выбытие БСО".
TObjectID GetBsoOtherOutFlowTypeID(TDMSession *session);
void SetBsoOtherOutFlowTypeID(TDMSession *session, TObjectID value);
