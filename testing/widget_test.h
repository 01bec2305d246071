// Helpers of the widget tests: screenshots into the build folder and answers to modal windows.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zelmar::testing {

// Writes the widget as drawn into <build folder>/screenshots/<name>.png; answers the path. A
// screenshot that cannot be written fails the running test (GoogleTest case or Qt Test
// function) and answers an empty path.
QString saveScreenshot(QWidget *widget, const QString &name);

// Answers the next modal window from a single-shot timer: the answer gets the active modal
// widget once one is open (it is looked for every few milliseconds, up to the time-out) and
// closes it, for example by clicking its button or calling done(). Call it before the code that
// opens the window. An answer not used by the end of its Qt Test function (or data row) is
// dropped.
void answerModal(std::function<void(QWidget *modal)> answer, int timeoutMs = 5000);

} // namespace zelmar::testing
