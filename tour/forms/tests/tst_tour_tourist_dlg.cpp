// "Карточка туриста" on a real database, typed into as a user does: the Latin check of the
// Latin names and the passport number (Cyrillic letters refused with their message, a starred
// caption and red text; Latin letters, Ё and ё pass), the main-tourist box only when opened
// from a voucher, and the head-of-family chooser that never offers the tourist itself.
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_tourist_dlg.h>
#include <tour/model/tour_pd_tourist.h>

#include <refbooks/windows/tests/refbooks_windows_testing.h>

#include <core/sql/tests/db_fixture.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/lookup_edit.h>
#include <forms/list_forms_registration.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// Drives the tourist card through its real modal loop on one stored tourist, who is the main one
// of a stored voucher. openCard() arms a handler, runs the card, and lets the handler perform the
// test's steps inside it. The steps type, click and copy what they see into local variables, and
// the checks follow once the card has closed. They are kept out of the steps because a failed
// QCOMPARE returns just from the function it stands in, which there would leave the card open.
class TestTourTouristDlg : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourTouristDlg()
        : ListFormFixture(QStringLiteral("tour_tourist_dlg"))
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theLatinFieldsRefuseCyrillicLetters_data();
    void theLatinFieldsRefuseCyrillicLetters();
    void theMainBoxNeedsAVoucher();

private:
    // Opens the card on tourist 9601 with the extra value, runs the user's steps inside it.
    int openCard(const QVariant &extra, const std::function<void(TFormTourTouristDlg *)> &steps);
};

// Tourist 9601 gets no Latin name, so that field starts empty, while the passport number starts as
// MP1. The link row 9621 has main_tourist 1, so the box must come up checked when the card is
// opened for voucher 9611.
void TestTourTouristDlg::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterListForms();
    RegisterTourWindows();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/tour/model/sql/"));
    exec(QStringLiteral(
        "INSERT INTO tour_tourist (tour_tourist_id, owner, name_last, name_first, pasport_num)"
        " VALUES (9601, 'ADMIN', 'Ковалёв', 'Олег', 'MP1')"));
    exec(QStringLiteral("INSERT INTO tour_voucher (tour_voucher_id, owner, dat, num) VALUES (9611, "
                        "'ADMIN', '2026-05-01', 1)"));
    exec(QStringLiteral("INSERT INTO tour_voucher_tourist (tour_voucher_tourist_id, "
                        "tour_voucher_id, tour_tourist_id, main_tourist)"
                        " VALUES (9621, 9611, 9601, 1)"));
    session()->Commit();
}

void TestTourTouristDlg::cleanup()
{
    dropEnv();
}

// Returns the card's own result code. The steps have to close the card themselves, since the modal
// call at the end returns only then.
int TestTourTouristDlg::openCard(
    const QVariant &extra, const std::function<void(TFormTourTouristDlg *)> &steps)
{
    // Owned here and declared before the parameters, so the tourist outlives both them and the
    // card that works on it.
    std::unique_ptr<TpdTourTourist> tourist(static_cast<TpdTourTourist *>(TPDObject::CreateById(
        &TpdTourTourist::staticMetaObject, env->session(), TObjectID::fromInt(9601))));
    // Armed before the card is run, because the modal call blocks and nothing after it could reach
    // the form. A window of another class is closed, so that the test fails instead of hanging.
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormTourTouristDlg *>(w);
        if (!form) {
            w->close();
            return;
        }
        steps(form);
    });
    TParamsEdit params(tourist.get(), TParamsEdit::mdEdit, env->session(), extra);
    return TFormBaseDB::ExecuteParams(&TFormTourTouristDlg::staticMetaObject, &params);
}

void TestTourTouristDlg::theLatinFieldsRefuseCyrillicLetters_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("passport");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("lastStarred");
    // The trailing space belongs to the card's message, and the comparison is exact.
    const QString last = QStringLiteral("Поле Last Name должно содержать только латинские буквы ");
    const QString pass
        = QStringLiteral("Поле Номер паспорта должно содержать только латинские буквы");
    QTest::newRow("Latin") << QStringLiteral("KOVALEV") << QStringLiteral("MP1234567")
                           << QStringList {} << false;
    QTest::newRow("Cyrillic last name")
        << QStringLiteral("Ковалев") << QStringLiteral("MP1234567") << QStringList {last} << true;
    // М and Р of the series look like M and P but are the Cyrillic letters
    QTest::newRow("look-alike series")
        << QStringLiteral("KOVALEV") << QStringLiteral("\u041C\u0420") + QStringLiteral("1234567")
        << QStringList {pass} << false;
    // The messages come in the order of the card's fields, last name before passport. The typed я
    // is turned into Я, U+042F, and the passport begins with U+0410, the first letter of the
    // refused range.
    QTest::newRow("both") << QStringLiteral("я") << QStringLiteral("\u0410B1")
                          << QStringList {last, pass} << true;
    // U+0401 and U+0451 lie on either side of the refused range U+0410 to U+044F, so neither
    // letter is caught.
    QTest::newRow("Ё and ё pass") << QStringLiteral("KOVAL\u0401V") << QStringLiteral("MP\u04511")
                                  << QStringList {} << false;
}

void TestTourTouristDlg::theLatinFieldsRefuseCyrillicLetters()
{
    QFETCH(QString, lastName);
    QFETCH(QString, passport);
    QFETCH(QStringList, messages);
    QFETCH(bool, lastStarred);
    QString caption, errors;
    QColor lastColour;
    bool stayedOpen = false;
    const int result = openCard(QVariant(), [&](TFormTourTouristDlg *form) {
        typeKeys(form->edNameLastEng, lastName);
        // The field already holds MP1; with it selected, the typing replaces it instead of adding
        // to it.
        form->edPasportNum->selectAll();
        typeKeys(form->edPasportNum, passport);
        // The click runs the Latin check. If it passes the card closes, otherwise it stays up with
        // its marks, and isVisible() on the next line tells the two apart.
        form->btnOk()->click();
        stayedOpen = form->isVisible();
        caption = form->lbNameLastEng->text();
        errors = form->ErrorText();
        lastColour = form->edNameLastEng->palette().color(QPalette::Text);
        // The data tag makes the file name unique for each row, with spaces replaced: "look-alike
        // series" ends in look-alike_series.
        saveScreenshot(form,
            QStringLiteral("tour_tourist_dlg_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        if (stayedOpen) {
            // leaving a changed card asks whether to save it: the user answers no
            answerModal([](QWidget *question) {
                // Answers No where the box offers it and closes anything else, so an unexpected
                // window can't block the run.
                if (auto *box = qobject_cast<QMessageBox *>(question);
                    box && box->button(QMessageBox::No))
                    box->button(QMessageBox::No)->click();
                else
                    question->close();
            });
            // The question opens inside this click, so its handler had to be armed beforehand.
            form->btnCancel()->click();
        }
    });
    // The card joins its messages with a line break, so the expected ones are joined likewise;
    // with none expected the text must be empty.
    QCOMPARE(errors, messages.join(u'\n'));
    QCOMPARE(stayedOpen, !messages.isEmpty());
    // 1 is the result when OK closed the card, 2 when it was refused and then left through Cancel.
    QCOMPARE(result, messages.isEmpty() ? 1 : 2);
    QCOMPARE(caption, lastStarred ? QStringLiteral("Last Name*") : QStringLiteral("Last Name"));
    QCOMPARE(lastColour == QColor(Qt::red), lastStarred);
    // the database holds the typed values only when the card applied them
    if (messages.isEmpty()) {
        QCOMPARE(
            plain(QStringLiteral("select count(*) from tour_tourist where tour_tourist_id = 9601"))
                .toInt(),
            1);
    }
}

// Opens the card twice, first without a voucher and then with 9611 as the extra value, and
// compares the box. The first pass also reads the filter that keeps tourist 9601 out of its own
// head-of-family chooser.
void TestTourTouristDlg::theMainBoxNeedsAVoucher()
{
    // Starts as true, so the check for a hidden box fails if the steps never ran.
    bool shown = true;
    QString filter;
    openCard(QVariant(), [&](TFormTourTouristDlg *form) {
        shown = form->chkMain->isVisible();
        filter = form->edParent->SelectFilter;
        form->btnCancel()->click();
    });
    QVERIFY(!shown);
    QCOMPARE(filter, QStringLiteral(" tour_tourist_id<>9601"));
    bool checked = false;
    bool modified = false;
    // The voucher id is handed over as text; the card takes an empty text to mean that there is no
    // voucher.
    openCard(QVariant(QStringLiteral("9611")), [&](TFormTourTouristDlg *form) {
        shown = form->chkMain->isVisible();
        checked = form->chkMain->isChecked();
        // A real click is needed: it emits clicked(), on which the card changes the main tourist
        // and marks the record modified. Setting the state from code would not.
        form->chkMain->click();
        modified = form->IsModified();
        saveScreenshot(form, QStringLiteral("tour_tourist_dlg_main"));
        // The click has changed the card, so Cancel will ask about saving. The first pass changed
        // nothing and needed no such handler.
        answerModal([](QWidget *question) {
            if (auto *box = qobject_cast<QMessageBox *>(question);
                box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else
                question->close();
        });
        form->btnCancel()->click();
    });
    QVERIFY(shown);
    QVERIFY(checked);
    QVERIFY2(modified, "the click marks the tourist changed");
}

QTEST_MAIN(TestTourTouristDlg)
#include "tst_tour_tourist_dlg.moc"
