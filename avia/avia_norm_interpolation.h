// The expansion of a norm line into fine rows, shared by the fuel and speed norm documents.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

#include <functional>

class TSQLObjectBase;

namespace avia {

// Deletes the rows of the mapper's table whose line column names the line.
void DeleteNormRows(TSQLObjectBase *mapper, const QString &lineColumn, TObjectID lineId);

// A line holds a figure at every `step` units (marks.size() marks); unit i of the line lies
// between the mark at or before it and the next one (the next line's first figure after the
// last mark). For each unit whose two figures are not both 0, `row` is called with the unit and
// the linearly interpolated figure.
inline void ExpandNormLine(const QList<double> &marks, double nextFirst, int step,
                           const std::function<void(int unit, double value)> &row)
{
    const int units = int(marks.size()) * step;
    for (int unit = 0; unit < units; ++unit) {
        const int mark = unit / step;
        const double lower = marks.at(mark);
        const double upper = mark + 1 < marks.size() ? marks.at(mark + 1) : nextFirst;
        if (lower == 0 && upper == 0)
            continue;
        row(unit, lower + (upper - lower) * (unit % step) / step);
    }
}

} // namespace avia
