// The exchange side of the flow windows: the import queue's chooser of a business process.
#include <flow/windows/flow_exchange_windows.h>
#include <flow/windows/flow_windows.h>

#include <flow/exchange/flow_exchange_queue.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_types.h>

#include <gtest/gtest.h>

// Calls the import queue's process chooser with the book selection dialog replaced by a lambda,
// then checks both the request that reaches the lambda and the id that comes back. One case
// accepts an answer, the other cancels.
TEST(FlowExchangeWindows, TheImportQueueChoosesAnUnknownProcessFromTheProcessBook)
{
    RegisterFlowWindows();
    ASSERT_TRUE(bool(ImportProcessChooser()));
    const QString title = QStringLiteral("Процесс с кодом X7 не найден. Выберите из списка.");
    struct Case
    {
        const char *what;
        bool chosen;
        QVariant answer;
        qint64 expected; // 0: nothing chosen
    };
    const Case cases[] = {
        {"a process chosen", true, QVariant(double(4005)), 4005},
        {"cancelled", false, QVariant(double(4005)), 0},
    };
    for (const Case &c : cases) {
        TNsiChoice seen;
        int calls = 0;
        const TSelectFromNsiHandler previous = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
            seen = choice;
            ++calls;
            // The answer is written even when the case cancels, so only the returned false can
            // turn 4005 into no choice.
            value = c.answer;
            return c.chosen;
        });
        const TObjectID got = ImportProcessChooser()(title);
        // Put back before the checks, because the lambda refers to locals of this pass.
        SetSelectFromNsiHandler(previous);
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(seen.NodeNum, FlowProcessBookNum) << c.what;
        EXPECT_EQ(seen.KeyFields, QStringLiteral("ID")) << c.what;
        EXPECT_EQ(seen.Caption, title) << c.what;
        EXPECT_FALSE(seen.MultiChoice) << c.what;
        // A null id counts as 0, so cancelling must give a null or zero id; the accepted double
        // 4005.0 must arrive as 4005.
        EXPECT_EQ(got.isNull() ? 0 : got.toInt(), c.expected) << c.what;
    }
}
