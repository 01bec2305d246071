// The second family's names of the list filter frames and of the bookmark tabs: the same frames
// and tabs as the first family's, which work on any list form of either family.
#pragma once

#include "filter_frames.h"
#include <forms/lists/list_bookmarks.h>

using TcxFrameFilter = TFrameFilter;
using TcxFrameFilterGrid = TFrameFilterGrid;
using TFormBaseCxBookmark = TFormBaseBookmark;
