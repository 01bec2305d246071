// Qt Test of the preview and the designer on the offscreen platform.
#include "rpt_test_util.h"

#include <reports/engine/rpt_designer.h>
#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

// Drives the report preview and the template designer as a user would, through actions, key
// presses and text changes, and checks the resulting state. Each test builds its own engine and
// window, while the two data models are made once in initTestCase and shared. Report content is
// compared through its text dump, so the checks do not depend on pixels; the window pictures saved
// to the build directory are only checked for being written.
class TestReportPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once before the test slots, so the models exist by the time they are
    // used.
    void initTestCase()
    {
        QList<QVariantList> rows;
        // The number is padded to three digits, so 12 gives "Билет 012", the text the search test
        // looks for. With the pages.frf template the 20 rows fill the three pages that test
        // expects.
        for (int i = 1; i <= 20; ++i)
            rows.append({QStringLiteral("Билет %1").arg(i, 3, 10, QLatin1Char('0'))});
        m_tickets = rptMakeModel({QStringLiteral("TICKET")}, rows);
        // One ticket per currency gives two groups, so collapsing them can hide the tickets while
        // the currency headings stay.
        m_sales = rptMakeModel({QStringLiteral("CURRENCY"), QStringLiteral("TICKET"), QStringLiteral("SUMMA")},
            {{QStringLiteral("BYN"), QStringLiteral("555-0001"), 100.1},
                {QStringLiteral("EUR"), QStringLiteral("555-0002"), 0.2}});
    }

    void zoomPagesAndFind()
    {
        TREngine engine;
        engine.loadTemplate(rptDataPath(QStringLiteral("pages.frf")));
        engine.setDataset(QStringLiteral("SQLDataset"), m_tickets.get());
        TRPreview preview;
        preview.resize(900, 700);
        // The preview gets a plain pointer; the engine is declared first and therefore destroyed
        // after the preview.
        preview.setEngine(&engine);
        QVERIFY(preview.refresh());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.pageCount(), 3);

        QComboBox *zoom = preview.zoomBox();
        zoom->setCurrentText(QStringLiteral("150%"));
        // Return confirms the text as a user would; "150%" has to become the factor 1.5.
        QTest::keyClick(zoom, Qt::Key_Return);
        QCOMPARE(preview.zoom(), 1.5);
        preview.setZoomText(QStringLiteral("Вся страница"));
        // The whole-page factor depends on the window size, so only a sane lower bound and a
        // change from 1.5 are checked.
        QVERIFY(preview.zoom() > 0.1 && preview.zoom() != 1.5);

        preview.action(QStringLiteral("actNext"))->trigger();
        QCOMPARE(preview.pageIndex(), 1);
        preview.action(QStringLiteral("actLast"))->trigger();
        QCOMPARE(preview.pageIndex(), 2);
        // Next on the last page must stay there: index 2 is the last of three pages.
        preview.action(QStringLiteral("actNext"))->trigger();
        QCOMPARE(preview.pageIndex(), 2);
        preview.action(QStringLiteral("actFirst"))->trigger();
        QCOMPARE(preview.pageIndex(), 0);

        auto *find = preview.findChild<QLineEdit *>(QStringLiteral("findEdit"));
        find->setText(QStringLiteral("Билет 012"));
        QTest::keyClick(find, Qt::Key_Return);
        // Ticket 012 stands on the second page, so a successful search also has to move the
        // preview from index 0 to 1.
        QCOMPARE(preview.pageIndex(), 1);
        QVERIFY(!preview.find(QStringLiteral("нет такого текста")));
        // A search without a hit must leave the current page alone.
        QCOMPARE(preview.pageIndex(), 1);

        preview.setZoom(1);
        QVERIFY(preview.grab().save(QStringLiteral(ZELMAR_BUILD_DIR "/reports_engine_preview.png")));
    }

    void outlineDrillDownAndEditing()
    {
        TREngine engine;
        engine.loadTemplate(rptDataPath(QStringLiteral("groups.frf")));
        engine.setDataset(QStringLiteral("SQLDataset"), m_sales.get());
        TRPreview preview;
        preview.resize(900, 700);
        preview.setEngine(&engine);
        QVERIFY(preview.refresh());
        preview.show();
        // Taken before any collapsing, as the reference that expanding everything must restore
        // exactly.
        const QString full = preview.report().dump();
        QVERIFY(!preview.outlineVisible());
        preview.action(QStringLiteral("actOutline"))->trigger();
        QVERIFY(preview.outlineVisible());
        preview.action(QStringLiteral("actCollapseAll"))->trigger();
        // Collapsing changes the report the preview holds, not just the outline: the ticket row
        // leaves the dump while the EUR heading remains.
        QVERIFY(!preview.report().dump().contains(QStringLiteral("555-0001")));
        QVERIFY(preview.report().dump().contains(QStringLiteral("Валюта EUR")));
        preview.action(QStringLiteral("actExpandAll"))->trigger();
        QCOMPARE(preview.report().dump(), full);

        preview.action(QStringLiteral("actEdit"))->trigger();
        QVERIFY(preview.editMode());
        preview.setPlacedText(0, 0, QStringLiteral("Новый заголовок"));
        // The edit must reach the report itself, which the dump proves; a change on screen alone
        // would not pass.
        QVERIFY(preview.report().dump().contains(QStringLiteral("\"Новый заголовок\"")));
        QVERIFY(preview.grab().save(QStringLiteral(ZELMAR_BUILD_DIR "/reports_engine_preview_outline.png")));
    }

    void designerReportsXmlErrorsAndSavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.frf"));
        // The test saves into the template, so it works on a copy in a temporary directory.
        QVERIFY(QFile::copy(rptDataPath(QStringLiteral("groups.frf")), path));
        // QFile::copy carries the permissions over, so a read-only source would otherwise leave a
        // copy that cannot be saved.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TREngine engine;
        engine.setDataset(QStringLiteral("SQLDataset"), m_sales.get());
        TRDesigner designer(&engine);
        designer.resize(800, 600);
        designer.openFile(path);
        designer.show();
        QVERIFY(designer.preview());
        QVERIFY(designer.previewWindow() && designer.previewWindow()->isVisible());

        QString broken = designer.text();
        broken.replace(QStringLiteral("<band type=\"masterData\""), QStringLiteral("<band type=\"masterData\"<"));
        designer.setText(broken);
        QVERIFY(!designer.save());
        QVERIFY2(designer.statusText().contains(QStringLiteral("строка 11")), qPrintable(designer.statusText()));
        // The status text and the cursor must point to the same line, so the user lands on the
        // error.
        QCOMPARE(designer.cursorLine(), 11);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A refused save must not touch the file: the broken fragment exists only in the editor.
        QVERIFY(!f.readAll().contains("masterData\"<"));
        QVERIFY(!designer.preview());
        QVERIFY(designer.grab().save(QStringLiteral(ZELMAR_BUILD_DIR "/reports_engine_designer.png")));

        // Undoes the damage to show that a refused save does not block a later one.
        designer.setText(designer.text().replace(QStringLiteral("\"masterData\"<"), QStringLiteral("\"masterData\"")));
        QVERIFY(designer.save());
    }

private:
    // The test object owns the models and the engines receive raw pointers; it outlives them,
    // since they are local to the test slots.
    std::unique_ptr<QStandardItemModel> m_tickets;
    std::unique_ptr<QStandardItemModel> m_sales;
};

// The moc output is included below because a Q_OBJECT class declared in a .cpp file needs it in
// the same translation unit.
QTEST_MAIN(TestReportPreview)
#include "test_rpt_preview.moc"
