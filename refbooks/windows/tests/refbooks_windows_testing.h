// Helpers of the reference-book window tests.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace zelmar::testing {

// Types the text key by key; letters outside ASCII go as key events carrying their text.
inline void typeKeys(QWidget *edit, const QString &text)
{
    edit->setFocus();
    // a masked edit keeps its cursor past the blanks once the value was shown
    if (auto *line = qobject_cast<QLineEdit *>(edit); line && !line->inputMask().isEmpty())
        QTest::keyClick(edit, Qt::Key_Home);
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(edit, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace zelmar::testing
