// The edge of every slot, action and event handler of a form: no exception leaves it.
#pragma once

#include <core/base/fw_exceptions.h>

#include <utility>

// Wraps a handler for connect(): the silent abort ends it quietly, a failure of the system shows
// its text through ShowMessage, any other exception its what() (RunGuarded).
//     connect(button, &QPushButton::clicked, this, SlotEdge([this] { Save(); }));
template <typename Handler>
auto SlotEdge(Handler handler)
{
    return [handler = std::move(handler)](auto &&...args) {
        RunGuarded([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}
