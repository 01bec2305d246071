// The widget tests' answers to modal windows: an answer belongs to the test function that asked.
#include <testing/widget_test.h>

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace zelmar::testing;

class TestAnswerModal : public QObject
{
    Q_OBJECT

private:
    // Statics, not the test functions' locals: a stale answer must not write into a gone frame.
    static inline int s_staleAnswers = 0;

private Q_SLOTS:
    // Asks for an answer with a long time-out and opens no window.
    void anAnswerNotUsedEndsWithItsTestFunction()
    {
        answerModal(
            [](QWidget *modal) {
                ++s_staleAnswers;
                static_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
            },
            60000);
    }

    // The window of the next test function gets that function's own answer only.
    void aLaterWindowGetsItsOwnAnswer()
    {
        QString seen;
        answerModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            seen = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), QStringLiteral("Не все поля заполнены."));
        QCOMPARE(s_staleAnswers, 0);
        QCOMPARE(seen, QStringLiteral("Не все поля заполнены."));
    }
};

QTEST_MAIN(TestAnswerModal)
#include "tst_answer_modal.moc"
