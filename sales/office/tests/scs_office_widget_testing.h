// What the widget tests of the ticket office's dialogs share: typing into an edit as a user does.
#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

// Clears the edit, types the text into it and moves the focus to the next control, so that the
// edit's exit steps run.
inline void TypeAndLeave(QLineEdit *edit, const QString &text, QWidget *next)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->clear();
    QTest::keyClicks(edit, text);
    next->setFocus();
    QCoreApplication::processEvents();
}
