// What the tests of the printed sales reports and the cash book share: answering the next
// question box as a user does.
#pragma once

#include <testing/widget_test.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace zelmar::testing {

// The next modal window answered: a question box by its button, any other window closed.
inline void answerNextQuestion(QMessageBox::StandardButton button)
{
    answerModal([button](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        else
            modal->close();
    });
}

} // namespace zelmar::testing
