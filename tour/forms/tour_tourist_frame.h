// A grid frame over a list of tourists: Russian and Latin names, birth, title, citizenship and
// note, passport, address. It has no behaviour of its own: its owner gives it the list.
#pragma once

#include <forms/lists/frame_base_grid.h>

class TFrameTourTourist : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameTourTourist(
        QWidget *owner = nullptr, const QString &name = QString());
};
