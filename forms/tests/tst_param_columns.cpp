// The column strip built from a parameter set: its lines, height, handlers and values.
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>
#include <forms/grid/param_strip.h>
#include <forms/param_columns.h>
#include <reports/form_pd_report_params.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TestParamColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fiveParametersInAStrip();
};

namespace {

TpdReportInfoBase *param(TDMSession *session, int kind, const QString &name, const QString &caption, const QString &setting = {})
{
    auto *p = new TpdReportInfoBase(session);
    p->LoadFromFields({QStringLiteral("0"), QString::number(kind), name, caption, QStringLiteral("Подсказка"), setting});
    return p;
}

} // namespace

void TestParamColumns::fiveParametersInAStrip()
{
    TDMSession session;
    std::vector<std::unique_ptr<TpdReportInfoBase>> owned;
    owned.emplace_back(param(&session, 0, QStringLiteral("CODE"), QStringLiteral("Код")));
    owned.emplace_back(param(&session, 2, QStringLiteral("ORG"), QStringLiteral("Организация"), QStringLiteral("12,Name")));
    owned.emplace_back(param(&session, 3, QStringLiteral("D1"), QStringLiteral("Дата с")));
    owned.emplace_back(param(&session, 6, QStringLiteral("KIND"), QStringLiteral("Вид"), QStringLiteral("Авиа,Ж/д")));
    owned.emplace_back(param(&session, 5, QStringLiteral("PAID"), QStringLiteral("Оплачен")));
    QList<TpdReportInfoBase *> list;
    for (const auto &p : owned)
        list << p.get();
    TParamSet set(list);

    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new TParamStrip(&frame);
    layout->addWidget(strip);
    int changes = 0;
    QList<int> chosen;
    TParamHandlers handlers;
    handlers.Changed = [&] { ++changes; };
    handlers.SingleChoice = [&](int i) { chosen << i; };
    BuildParamColumns(set, strip, handlers);
    frame.resize(640, strip->height());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QCOMPARE(strip->height(), 130);
    QCOMPARE(strip->LineCount(), 5);
    QCOMPARE(strip->Caption(1), QStringLiteral("Организация"));
    QCOMPARE(strip->Kind(1), TParamStrip::CellKind::Button);
    QCOMPARE(strip->Kind(2), TParamStrip::CellKind::Date);
    QCOMPARE(strip->Value(3).toString(), QStringLiteral("Авиа"));

    // typing marks the holder modified; Alt+Down on the book line asks for a choice
    strip->SetCurrentLine(0);
    QTest::keyClicks(strip->ValueCell(0), QStringLiteral("A1"));
    QCOMPARE(changes, 2);
    QTest::keyClick(strip->ValueCell(0), Qt::Key_Down);
    QCOMPARE(strip->CurrentLine(), 1);
    QTest::keyClick(strip->ValueCell(1), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(chosen, QList<int>{1});

    // the values go to the script and through the values file
    strip->SetValue(1, QStringLiteral("ООО Тест"));
    set.ParamIDs[1] = QStringLiteral("42");
    strip->SetValue(2, QStringLiteral("15.12.2026"));
    strip->SetValue(3, QStringLiteral("Ж/д"));
    strip->SetValue(4, QStringLiteral("True"));
    TParamStripEditor editor(strip);
    TFWScript script;
    PublishParamVariables(set, editor, script);
    QCOMPARE(script.Variable(QStringLiteral("CODE")).toString(), QStringLiteral("A1"));
    QCOMPARE(script.Variable(QStringLiteral("ORG")).toString(), QStringLiteral("42"));
    QCOMPARE(script.Variable(QStringLiteral("ORG_VAL")).toString(), QStringLiteral("ООО Тест"));
    QCOMPARE(script.Variable(QStringLiteral("KIND")).toInt(), 1);
    QCOMPARE(script.Variable(QStringLiteral("PAID")).toBool(), true);
    QString description = QStringLiteral("x");
    DescribeParamValues(set, editor, description);
    QCOMPARE(description, QString());
    zelmar::testing::saveScreenshot(&frame, QStringLiteral("param_columns"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Settings.list"));
    SaveParamValues(set, editor, file);
    TParamSet again(list);
    TParamStrip restored;
    BuildParamColumns(again, &restored, {});
    TParamStripEditor restoredEditor(&restored);
    LoadParamValues(again, restoredEditor, file);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(restored.Value(i), strip->Value(i));
    QCOMPARE(again.ParamIDs.at(1), QStringLiteral("42"));
}

QTEST_MAIN(TestParamColumns)
#include "tst_param_columns.moc"
