// Object id texts and the program-wide id allocation state.
#pragma once

#include "fw_types.h"

// The id as text: its digits alone for a whole id, otherwise with a "." and the places used.
QString IDToStr(TObjectID id);
// Text read as an exact decimal with four places ("." or "," separator); anything that is
// not a number gives 0; a number too large for an id raises "Идентификатор вне допустимого
// диапазона".
TObjectID StrToID(const QString &text);

// Id allocation state, one set for the whole program (shared by every session and mapper).
namespace fwids {
// The next id to hand out from the current block, and the end of the block (exclusive).
TObjectID &NextID();
TObjectID &LastID();
// Distance between two ids of a block; 0 means "not set" and becomes 1000 on first use.
int &IdStep();
// The id-source mode: 0 one shared generator in blocks, 1 a generator per table, other
// values the numerators' named query.
int &UseSeparateId();
// The number of steps in one block.
constexpr int IdBlockFactor = 10;
// Resets the allocation state to its start values (program start, tests).
void resetAllocation();
} // namespace fwids
