// The widgets of the list form on the offscreen platform: the search dialog, the list grid
// with kept selection and decimal keys, the tile button, and the export questions.
#include <forms/controls/brx_button.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_browser.h>
#include <forms/lists/list_search.h>
#include <forms/lists/list_settings.h>

#include <core/base/fw_messages.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/tests/grid_test_support.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using zelmar::testing::saveScreenshot;

// Drives the list form's widgets with simulated clicks, keys and events, and checks the resulting
// current row, selection, messages, signal counts and pixels. The test framework calls init before
// a test function and cleanup after it, so every test starts with a new five-row model and an
// empty message list. fill attaches that model to the test's own grid and shows it, and cellCenter
// turns a source row into a point to click. Texts the widgets would show to the user are caught in
// messages, while the export test swaps its own hooks in for the file, question and viewer
// windows.
class TstListWidgets : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup. The grids are locals of the tests and are gone by
    // then, so none outlives its model.
    QStandardItemModel *model = nullptr;
    QStringList messages;
    // The handler that was in force before init; cleanup puts it back, because the one set by init
    // captures this fixture.
    TShowMessageHandler kept;

    // Call it after init has made the model. A failing QVERIFY in here returns from fill only, not
    // from the test that called it.
    void fill(DataGrid &grid)
    {
        grid.setModel(model);
        grid.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 50);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Город"), GridColumnKind::Text, 120);
        // SUMMA has the same column kind as NAME, yet the decimal key test expects only SUMMA to
        // be a float column, so the kind given here is not what tells them apart.
        grid.addColumn(QStringLiteral("SUMMA"), QStringLiteral("Сумма"), GridColumnKind::Text, 80);
        grid.resize(400, 250);
        grid.show();
        // The mouse tests take click positions from the view's cell rectangles, so the window has
        // to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    // Goes through the proxy, so the source row is found wherever the view shows it. The point is
    // in viewport coordinates, therefore the click must be sent to the viewport and not to the
    // grid.
    QPoint cellCenter(DataGrid &grid, int sourceRow, int column)
    {
        return grid.view()->visualRect(grid.proxy()->indexOfSourceRow(sourceRow, column)).center();
    }

private Q_SLOTS:
    void init()
    {
        // Source row n holds ID n + 1. The names are chosen to tell search modes apart: "Минск" is
        // a whole value in row 0 and a part of row 2, while row 4 starts with the same letters in
        // lower case.
        model = GridTest::makeModel(nullptr, {"ID", "NAME", "SUMMA"},
                                    {{1, "Минск", 1.5}, {2, "Брест", 2.0}, {3, "Минск-2", 3.25}, {4, "Гомель", 4.0},
                                     {5, "минская", 5.0}});
        messages.clear();
        kept = SetShowMessageHandler([this](const QString &t) { messages << t; });
    }
    void cleanup()
    {
        SetShowMessageHandler(kept);
        delete model;
        // The decimal key test changes the default locale of the whole process; resetting it here
        // also covers a test that stopped at a failed check.
        QLocale::setDefault(QLocale::c());
    }

    // With case on and templates off, "Минск" matches rows 0 and 2 as a part of the value; row 4
    // is ruled out by its small letter. The test walks through these two matches, over the end,
    // and back.
    void searchStepsForwardAndEnds()
    {
        DataGrid grid;
        fill(grid);
        grid.setCurrentSourceRow(0);
        TFormBaseListSearch dlg;
        dlg.SetGrid(&grid);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Поиск"));
        QCOMPARE(dlg.cbColumns()->count(), 3);
        QVERIFY(dlg.cbUseMacro()->isChecked());
        QVERIFY(!dlg.cbCase()->isChecked());
        dlg.cbColumns()->setCurrentIndex(1);
        dlg.cbCase()->setChecked(true);
        dlg.cbUseMacro()->setChecked(false);
        dlg.show();
        GridTest::typeText(dlg.Edit(), QStringLiteral("Минск"));
        // Typing made row 0 no more than the old position: the search takes the grid's current row
        // at the press, so from row 1 it reaches 2.
        grid.setCurrentSourceRow(1);
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(grid.currentSourceRow(), 2); // from the current row on
        grid.setCurrentSourceRow(0);
        dlg.Edit()->setText(QStringLiteral("Минск")); // same text: no change
        // Switching the box off and on leaves the setting as it was but still counts as a change.
        // Without it the press would step past row 0 and land on 2.
        dlg.cbCase()->setChecked(false);
        dlg.cbCase()->setChecked(true); // a change: the next press searches from the row itself
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(grid.currentSourceRow(), 0);
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(grid.currentSourceRow(), 2); // the second match
        QVERIFY(messages.isEmpty());
        // No match is left below row 2, so the message appears, the current row stays, and only
        // the forward button is switched off.
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{QStringLiteral("Поиск завершен")});
        QCOMPARE(grid.currentSourceRow(), 2);
        QVERIFY(!dlg.btnFindNext()->isEnabled());
        QVERIFY(dlg.btnFindPrior()->isEnabled());
        // Backwards from row 2 the search passes "Брест" in row 1 and stops at row 0.
        QTest::mouseClick(dlg.btnFindPrior(), Qt::LeftButton);
        QCOMPARE(grid.currentSourceRow(), 0);
        saveScreenshot(&dlg, QStringLiteral("list_search_dialog"));
    }

    // Uses the dialog's defaults, templates on and case off. "%" stands for any run of characters,
    // so "%ская" fits only "минская" in row 4.
    void searchWithTemplatesAndWithoutCase()
    {
        DataGrid grid;
        fill(grid);
        grid.setCurrentSourceRow(0);
        TFormBaseListSearch dlg;
        dlg.SetGrid(&grid);
        dlg.cbColumns()->setCurrentIndex(1);
        dlg.Edit()->setText(QStringLiteral("%ская"));
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(grid.currentSourceRow(), 4);
        dlg.Edit()->setText(QStringLiteral("минск"));
        grid.setCurrentSourceRow(1);
        // The typed "минск" finds "Минск" in row 0 because case is ignored.
        QTest::mouseClick(dlg.btnFindPrior(), Qt::LeftButton); // templates on: the whole value
        QCOMPARE(grid.currentSourceRow(), 0);
    }

    // The search text is left empty and no cell is empty, so there is no match at all. The message
    // differs from the one shown when earlier presses had already found something, and the current
    // row stays at 3.
    void emptyTemplateFindsNothing()
    {
        DataGrid grid;
        fill(grid);
        grid.setCurrentSourceRow(3);
        TFormBaseListSearch dlg;
        dlg.SetGrid(&grid);
        QTest::mouseClick(dlg.btnFindNext(), Qt::LeftButton);
        QCOMPARE(messages, QStringList{QStringLiteral("Строка не найдена")});
        QCOMPARE(grid.currentSourceRow(), 3);
        QVERIFY(!dlg.btnFindNext()->isEnabled());
        QTest::keyClicks(dlg.Edit(), QStringLiteral("x")); // a change enables both again
        QVERIFY(dlg.btnFindNext()->isEnabled());
    }

    // Builds a selection with gaps, then tries what would normally drop it: arrow keys, a plain
    // click and ClearSelection. Only Ctrl+Enter on a row and Escape may change it.
    void keptSelectionSurvivesMovesAndEscapeClearsIt()
    {
        TbrxDBGrid grid;
        fill(grid);
        grid.setMultiSelect(true);
        // Set by name to prove that it is a declared property. For an unknown name setProperty
        // would only add a dynamic one, and the getter in the next line would still answer false.
        grid.setProperty("NotDeleteSelection", true);
        QVERIFY(grid.NotDeleteSelection());
        QSignalSpy count(&grid, &TbrxDBGrid::OnSelectedCountChange);
        QWidget *vp = grid.view()->viewport();
        for (int r : {0, 2, 4})
            QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(grid, r, 1));
        QCOMPARE(grid.selectedCount(), 3);
        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_Up);
        QTest::keyClick(grid.view(), Qt::Key_Up);
        QTest::keyClick(grid.view(), Qt::Key_Down);
        // Row 1 is not among the selected rows 0, 2 and 4, so a click that selected it would show
        // in the count.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cellCenter(grid, 1, 1));
        QCOMPARE(grid.selectedCount(), 3);
        grid.ClearSelection(); // kept
        QCOMPARE(grid.selectedCount(), 3);
        // Ctrl+Enter on a selected focused row deselects it, on another selects it
        grid.setCurrentSourceRow(2);
        QTest::keyClick(grid.view(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(grid.selectedSourceRows(), (QList<int>{0, 4}));
        // The same key on the same row toggles back: rows 0 and 4 become three rows again.
        QTest::keyClick(grid.view(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(grid.selectedCount(), 3);
        // Forgets the signals of the steps above, so the check below counts Escape alone: three
        // rows leave the selection with one signal.
        count.clear();
        QTest::keyClick(grid.view(), Qt::Key_Escape);
        QCOMPARE(grid.selectedCount(), 0);
        QCOMPARE(count.count(), 1);
        saveScreenshot(&grid, QStringLiteral("brx_db_grid"));
    }

    // The counterpart with the property left at its default: a plain click on row 3 replaces the
    // selected rows 0 and 2, and ClearSelection really empties the list.
    void withoutNotDeleteSelectionMovesClearIt()
    {
        TbrxDBGrid grid;
        fill(grid);
        grid.setMultiSelect(true);
        QWidget *vp = grid.view()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(grid, 0, 1));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(grid, 2, 1));
        QCOMPARE(grid.selectedCount(), 2);
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cellCenter(grid, 3, 1));
        QCOMPARE(grid.selectedSourceRows(), QList<int>{3});
        grid.ClearSelection();
        QCOMPARE(grid.selectedCount(), 0);
    }

    void ctrlEnterOnAnEmptyListDoesNothing()
    {
        // Declared before the grid so that it is destroyed after it.
        QStandardItemModel empty(0, 3);
        empty.setHorizontalHeaderLabels({"ID", "NAME", "SUMMA"});
        TbrxDBGrid grid;
        grid.setModel(&empty);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Город"));
        grid.setMultiSelect(true);
        grid.SetNotDeleteSelection(true);
        grid.show();
        QSignalSpy count(&grid, &TbrxDBGrid::OnSelectedCountChange);
        grid.view()->setFocus();
        // With no rows there is no current row to toggle, so neither the selection nor its signal
        // may react.
        QTest::keyClick(grid.view(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(count.count(), 0);
        QCOMPARE(grid.selectedCount(), 0);
    }

    // Each row gives the column to edit, the keys pressed and the text the editor must hold
    // afterwards.
    void decimalKeysFollowTheLocaleInFloatColumnsOnly_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entered");
        QTest::newRow("float column, point") << 2 << QStringLiteral("1.5") << QStringLiteral("1,5");
        // Here the point is the key that opens the editor. It arrives at the grid view, before
        // there is a line edit to translate it, so it takes another path than the point in "1.5".
        QTest::newRow("float column, first key") << 2 << QStringLiteral(".5") << QStringLiteral(",5");
        QTest::newRow("text column") << 1 << QStringLiteral("a.b") << QStringLiteral("a.b");
    }
    void decimalKeysFollowTheLocaleInFloatColumnsOnly()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, entered);
        // This locale has a comma as decimal separator. cleanup sets the default back.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
        TbrxDBGrid grid;
        fill(grid);
        grid.setEditing(true);
        QVERIFY(grid.isFloatColumn(2));
        QVERIFY(!grid.isFloatColumn(1));
        // The cell of row 1 already holds 2.0 or "Брест". The whole editor text is compared below,
        // so typing has to replace the old value and not add to it.
        grid.setCurrentSourceRow(1, column);
        grid.view()->setFocus();
        for (const QChar ch : typed) {
            // Looked up again for each key: the first one goes to the view and opens the editor,
            // which takes the focus and gets the rest.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.view();
            QTest::keyClick(target, ch.toLatin1());
        }
        // Null when the keys opened no line edit, which the next check reports.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), entered);
    }

    // Read from a button on which no setter has run. Color is compared with the application's
    // palette at run time, the other colours with fixed values.
    void buttonDefaults()
    {
        TbrxButton b;
        QCOMPARE(b.size(), QSize(60, 60));
        QCOMPARE(b.FocusedColor(), QColor(0xB0, 0xAC, 0xD8));
        QCOMPARE(b.PressedColor(), QColor(0x9F, 0x87, 0xC7));
        QCOMPARE(b.BorderColor(), QColor(0, 0, 0x80));
        QCOMPARE(b.ShadowColor(), QColor(0, 0, 0));
        QCOMPARE(b.Color(), QApplication::palette().color(QPalette::Button));
        QVERIFY(b.UseShadow());
        QVERIFY(b.Transparent());
        QCOMPARE(b.ImageIndex(), -1);
        QCOMPARE(b.Distance(), 5);
        QVERIFY(!b.Normal() && !b.Disabled() && !b.Hot());
    }

    void buttonPaintsItsStates()
    {
        auto solid = [](QColor c) {
            QPixmap p(16, 16);
            p.fill(c);
            return p;
        };
        // One image per list, all at index 0 and each in its own colour, so the colour found in
        // the picture tells which list was drawn from.
        TImageList normal(16, 16), disabled(16, 16), hot(16, 16);
        normal.Add(solid(Qt::red));
        disabled.Add(solid(Qt::blue));
        hot.Add(solid(Qt::green));
        TbrxButton b;
        b.SetCaption(QStringLiteral("Печать"));
        b.resize(80, 60);
        // DrawChildren alone leaves out the window background, and the picture starts transparent.
        // A pixel with alpha 0 is therefore one that the button did not paint.
        auto render = [&b] {
            QImage img(b.size(), QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            return img;
        };
        auto has = [](const QImage &img, QColor c) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y) == c)
                        return true;
            return false;
        };
        // without images: only the caption, centred
        QImage img = render();
        QCOMPARE(img.pixelColor(0, 0).alpha(), 0); // transparent, mouse away: no background
        // Start values outside the picture: if nothing is painted, -1 > 80 is false and the check
        // below fails.
        int minX = img.width(), maxX = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).alpha() > 0) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        QVERIFY(maxX > minX);
        // For a centred caption the two edges add up to 79 in a button 80 wide. A sum off by 3
        // allows the centre to be 1.5 pixels away.
        QVERIFY(qAbs((minX + maxX) - (img.width() - 1)) <= 3);

        b.SetNormal(&normal);
        b.SetDisabled(&disabled);
        b.SetHot(&hot);
        b.SetImageIndex(0);
        const TbrxButton::Layout layout = b.ComputeLayout();
        QCOMPARE(layout.image.size(), QSize(16, 16));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With the default
        // distance the caption starts 16 + 5 = 21 pixels below the top of the image.
        QCOMPARE(layout.caption.top(), layout.image.bottom() + 1 + b.Distance());
        QCOMPARE(layout.image.left(), (80 - 16) / 2);
        img = render();
        QVERIFY(has(img, Qt::red));
        QCOMPARE(img.pixelColor(layout.image.topLeft() + QPoint(1, 1)), QColor(Qt::red)); // one pixel down

        b.SetTransparent(false);
        // Without transparency the background is painted even when the mouse is away.
        QCOMPARE(render().pixelColor(0, 0), b.Color());

        b.setEnabled(false);
        img = render();
        QVERIFY(has(img, Qt::blue));
        QVERIFY(!has(img, Qt::red));
        // With no Disabled list a disabled button draws no image; it does not fall back to the
        // Normal one.
        b.SetDisabled(nullptr);
        img = render();
        QVERIFY(!has(img, Qt::blue) && !has(img, Qt::red));
        b.setEnabled(true);

        // hover: focused colour inside a border, the image lifted above its shadow
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // Sent straight to the button, so the hover state does not depend on where the real
        // pointer is.
        QCoreApplication::sendEvent(&b, &enter);
        QVERIFY(b.IsHot());
        img = render();
        // Pixel (3, 3) lies inside the border and (1, 1) on it.
        QCOMPARE(img.pixelColor(3, 3), b.FocusedColor());
        QCOMPARE(img.pixelColor(1, 1), b.BorderColor());
        QCOMPARE(img.pixelColor(layout.image.topLeft()), QColor(Qt::red));
        // The pixel just outside the image's lower right corner, where only the shadow can show.
        QCOMPARE(img.pixelColor(layout.image.bottomRight() + QPoint(1, 1)), b.ShadowColor());
        // pressed: pressed colour and the Hot images
        QSignalSpy clicks(&b, &TbrxButton::OnClick);
        QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        img = render();
        QCOMPARE(img.pixelColor(3, 3), b.PressedColor());
        // Hovering alone still drew the red Normal image; green appears only while the button is
        // held down.
        QVERIFY(has(img, Qt::green));
        QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(clicks.count(), 1);
        b.show();
        saveScreenshot(&b, QStringLiteral("brx_button"));
    }

    void buttonFollowsItsActionAndForgetsADestroyedList()
    {
        QAction action(QStringLiteral("Экспорт..."));
        // QAction has no image index of its own, so it travels as a dynamic property.
        action.setProperty("ImageIndex", 3);
        TbrxButton b;
        b.SetAction(&action);
        QCOMPARE(b.Caption(), QStringLiteral("Экспорт..."));
        QCOMPARE(b.ImageIndex(), 3);
        QSignalSpy triggered(&action, &QAction::triggered);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        // The button must follow by itself here, with no call of ActionChange.
        action.setEnabled(false);
        QVERIFY(!b.isEnabled());
        b.SetImageIndex(0);
        // Setting a dynamic property does not make QAction emit changed(), so the test calls
        // ActionChange itself.
        action.setProperty("ImageIndex", 7);
        b.ActionChange(&action, true); // defaults only: the image index 0 is taken over
        QCOMPARE(b.ImageIndex(), 7);
        b.SetImageIndex(2);
        // The action still says 7, but 2 was set on purpose and is no default, so it stays.
        b.ActionChange(&action, true);
        QCOMPARE(b.ImageIndex(), 2);

        auto *list = new TImageList(16, 16);
        b.SetNormal(list);
        // The button does not own its lists. It has to drop the pointer when one is destroyed, or
        // the next paint would use freed memory.
        delete list;
        QVERIFY(!b.Normal());
    }

    void buttonCaptionAcceleratorClicks()
    {
        QWidget host;
        auto *b = new TbrxButton(&host);
        b->SetCaption(QStringLiteral("&Print"));
        host.show();
        // Shortcuts work only in the active window, so the host is activated and waited for before
        // Alt+P is sent.
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QSignalSpy clicks(b, &TbrxButton::OnClick);
        QTest::keyClick(&host, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(clicks.count(), 1);
        b->setEnabled(false);
        QTest::keyClick(&host, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(clicks.count(), 1);
    }

    // Runs three exports: all rows to a sheet, two selected rows to HTML, and a file that no
    // program can open. The hooks answer in place of the windows and note what was asked.
    void exportAsksOnlyWhatItMust()
    {
        DataGrid grid;
        fill(grid);
        QTemporaryDir dir;
        QStringList questions;
        QString chosen = dir.filePath(QStringLiteral("list"));
        int filter = 1;
        int selectedAnswer = QMessageBox::Yes;
        QStringList opened;
        // A copy of the hooks as they were; the last export needs its openFile, and the end of the
        // test puts all of them back.
        TListExportAsk kept = ListExportAsk();
        ListExportAsk().chooseFile = [&](QWidget *, QString *name, int *f) {
            *name = chosen;
            *f = filter;
            return true;
        };
        // Only the question about selected records gets the variable answer; any other one is
        // answered Yes.
        ListExportAsk().ask = [&](QWidget *, const QString &q, bool) {
            questions << q;
            return q.startsWith(QStringLiteral("Экспортировать")) ? selectedAnswer : int(QMessageBox::Yes);
        };
        ListExportAsk().openFile = [&](const QString &f) { opened << f; };

        QString written = ExportGrid(&grid, &grid);
        // The chosen name "list" has no extension, so filter 1 adds one.
        QCOMPARE(written, chosen + QStringLiteral(".xlsx"));
        // Nothing is selected, so the question about exporting only the selected records is not
        // asked.
        QCOMPARE(questions, QStringList{QStringLiteral("Открыть файл ?")});
        QCOMPARE(opened, QStringList{written});
        auto cells = GridTest::sheetCells(written);
        // All cells are joined into one string, so a failed check can print the whole sheet.
        QString all;
        for (const auto &row : cells)
            for (const QString &t : row)
                all += t + u'|';
        for (const char *city : {"Минск", "Брест", "Гомель", "минская"})
            QVERIFY2(all.contains(QString::fromUtf8(city)), qPrintable(all));

        questions.clear();
        grid.setMultiSelect(true);
        grid.selectSourceRows({1, 3});
        // The extension in capitals counts as present: the name comes back unchanged and no second
        // one is added.
        chosen = dir.filePath(QStringLiteral("part.HTML"));
        filter = 2;
        written = ExportGrid(&grid, &grid);
        QCOMPARE(written, chosen);
        QCOMPARE(questions.first(), QStringLiteral("Экспортировать только выделенные записи ?"));
        QFile html(written);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        QVERIFY(text.contains(QStringLiteral("Брест")) && text.contains(QStringLiteral("Гомель")));
        // Rules out the unselected rows 0 and 2, which both contain this text.
        QVERIFY(!text.contains(QStringLiteral("Минск")));

        // "Да" to "Открыть файл ?" with no viewer for the file: the user is told so and where it is
        ListExportAsk().openFile = kept.openFile;
        QStringList shown;
        const TShowMessageHandler keptMessages = SetShowMessageHandler([&shown](const QString &m) { shown << m; });
        QList<QUrl> asked;
        // Answering false plays a system that has no program for the file.
        SetSystemBrowserOpener([&asked](const QUrl &url) {
            asked << url;
            return false;
        });
        grid.setMultiSelect(false);
        chosen = dir.filePath(QStringLiteral("again"));
        filter = 1;
        written = ExportGrid(&grid, &grid);
        // Opener and message handler are put back before the checks, because a failed check leaves
        // the function and both capture its locals.
        SetSystemBrowserOpener({});
        SetShowMessageHandler(keptMessages);
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(written)});
        QCOMPARE(shown, QStringList{QStringLiteral("Не найдена программа для просмотра этого файла. Файл сохранён: ")
                                    + QDir::toNativeSeparators(written)});
        // The hooks set above refer to locals of this test, so they must not stay in place after
        // it.
        ListExportAsk() = kept;
    }

    void printSettingsOfTheList()
    {
        const GridPrintSettings s = ListPrintSettings(QStringLiteral("Список"));
        QCOMPARE(s.pageSize, QPageSize::A4);
        // QMarginsF takes left, top, right, bottom: only the left margin is 20.
        QCOMPARE(s.margins, QMarginsF(20, 10, 10, 10));
        QCOMPARE(s.headerMm, 3.374);
        QCOMPARE(s.footerMm, 6.35);
        QCOMPARE(s.pageHeaderFont.family(), QStringLiteral("Tahoma"));
        QCOMPARE(s.titleFont.pointSize(), 14);
        QVERIFY(s.titleFont.bold());
        QCOMPARE(s.headerFont.family(), QStringLiteral("Arial"));
        QCOMPARE(s.bodyFont.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(s.title, QStringLiteral("Список"));
    }
};

QTEST_MAIN(TstListWidgets)
#include "tst_list_widgets.moc"
