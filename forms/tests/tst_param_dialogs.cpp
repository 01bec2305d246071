// The small parameter dialogs and the import conflict question, driven through their widgets.
#include <forms/base/ask_type.h>
#include <forms/base/param_dialogs.h>
#include <forms/grid/tree_list.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace zelmar::testing;

// A record with every kind of compared and skipped property: an id reference, a read-only
// text, a flag; its key is its code.
class TpdConflictRow : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Запись сравнения")
    Q_PROPERTY(QString Kod MEMBER Kod)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double Amount MEMBER Amount)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(TObjectID PartnerID MEMBER PartnerID)
    Q_PROPERTY(QString Note MEMBER Note)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(QString Summary READ Summary)
public:
    Q_INVOKABLE explicit TpdConflictRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    // The key of the record. When two compared records have the same key, the dialog disables the
    // button for adding a new one; with different keys it stays enabled.
    QVariant GetKodValue() const override { return Kod; }
    // Gives a caption of its own to one property and leaves the others to the base class, so the
    // caption column can be checked for a name that differs from the property name.
    bool GetPropertyCaption(const QString &name, QString &caption) const override
    {
        if (name == QLatin1String("Name")) {
            caption = QStringLiteral("Наименование");
            return true;
        }
        return TPDObject::GetPropertyCaption(name, caption);
    }
    // Computed from two other members and has no setter, which makes it the read-only row of the
    // comparison. For name "Новое" and code "A" it gives "Новое/A".
    QString Summary() const { return Name + u'/' + Kod; }
    QString Kod, Name, Note;
    double Amount = 0;
    int Count = 0;
    TObjectID PartnerID;
    bool Flag = false;
};

// Opens the real modal dialogs and answers them from a callback that must be set up before the
// call, because the call does not return until the dialog closes. The first tests cover the text
// and list input, comparing the returned code with the string handed back by reference. The others
// pass two TpdConflictRow records to AskImportConflict and check the answers 1, 2 and 3, the "for
// all" flag, the listed properties and the exception raised by a cancel.
class TestParamDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decimalFlagGivesOneTextForBothSeparators();
    void cancelStillHandsBackTheEditedText();
    void listChoiceTakesTheComboText();
    void equalRecordsAnswerKeepWithoutAQuestion();
    void comparedRowsSkipIdsAndEmptyValues();
    void buttonsAnswer_data();
    void buttonsAnswer();
    void cancelRaisesTheUserCancel();

private:
    // Answers the parameter dialog: the text typed, then OK or cancel.
    static void answerParameter(const QString &text, bool ok, QString *screenshot = nullptr)
    {
        // Captures by copy because the lambda runs after this function has returned. The
        // screenshot name is copied as a pointer, so the caller's string has to live until the
        // dialog has been answered.
        answerModal([=](QWidget *w) {
            auto *dialog = qobject_cast<TFormBaseParameter *>(w);
            QVERIFY(dialog);
            dialog->edParam()->setText(text);
            if (screenshot)
                saveScreenshot(dialog, *screenshot);
            (ok ? dialog->btnOk() : dialog->btnCancel())->click();
        });
    }
    // Sets the properties the tests vary. Count, Note and Flag keep their defaults, so they are
    // equal in both records.
    static void fill(TpdConflictRow &row, const QString &kod, const QString &name, double amount, int partner)
    {
        row.Kod = kod;
        row.Name = name;
        row.Amount = amount;
        row.PartnerID = TObjectID::fromInt(partner);
    }
};

// With the decimal flag, "12,5" and "12.5" must come back as one text that uses the decimal
// separator of the current locale. Both are compared with each other and with that expected text.
void TestParamDialogs::decimalFlagGivesOneTextForBothSeparators()
{
    QString shot = QStringLiteral("parameter_dialog");
    QString comma = QStringLiteral("1");
    answerParameter(QStringLiteral("12,5"), true, &shot);
    QCOMPARE(InputParameterValue(QStringLiteral("Сумма"), comma, true), int(TFormBase::mrOk));
    QString point = QStringLiteral("1");
    answerParameter(QStringLiteral("12.5"), true);
    QCOMPARE(InputParameterValue(QStringLiteral("Сумма"), point, true), int(TFormBase::mrOk));
    QCOMPARE(comma, point);
    QCOMPARE(comma, QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5"));

    // without the flag the text stays as typed; the password flag hides it
    QString plain = QStringLiteral("старое");
    QString caption;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shown;
    // Written out instead of using answerParameter, since the title, the echo mode and the initial
    // text have to be read before the new text replaces them.
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormBaseParameter *>(w);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        echo = dialog->edParam()->echoMode();
        shown = dialog->edParam()->text();
        dialog->edParam()->setText(QStringLiteral("12,5"));
        dialog->btnOk()->click();
    });
    // The third argument is the decimal flag and the fourth the password flag. With the former
    // off, the comma stays even where the locale uses a point.
    QCOMPARE(InputParameterValue(QStringLiteral("Пароль"), plain, false, true), int(TFormBase::mrOk));
    QCOMPARE(plain, QStringLiteral("12,5"));
    QCOMPARE(caption, QStringLiteral("Пароль"));
    QCOMPARE(shown, QStringLiteral("старое"));
    QCOMPARE(echo, QLineEdit::Password);
}

// The edited text is written back on cancel too, so a caller that wants to keep its old value must
// look at the returned code before using the string.
void TestParamDialogs::cancelStillHandsBackTheEditedText()
{
    QString value = QStringLiteral("Лист 1");
    answerParameter(QStringLiteral("Лист 2"), false);
    QCOMPARE(InputParameterValue(QStringLiteral("Новый лист"), value), int(TFormBase::mrCancel));
    QCOMPARE(value, QStringLiteral("Лист 2"));
}

// The old value is not among the items, so the list opens with nothing selected and index -1. The
// answer then comes from the chosen item, and the text field stays hidden.
void TestParamDialogs::listChoiceTakesTheComboText()
{
    QString value = QStringLiteral("прежнее");
    // Starts at 0, so the -1 expected below must really have been read from the dialog.
    int preselected = 0;
    QStringList offered;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormBaseParameterList *>(w);
        QVERIFY(dialog);
        QVERIFY(!dialog->edParam()->isVisible());
        preselected = dialog->cbParam()->currentIndex();
        for (int i = 0; i < dialog->cbParam()->count(); ++i)
            offered << dialog->cbParam()->itemText(i);
        dialog->cbParam()->setCurrentIndex(1);
        dialog->btnOk()->click();
    });
    const QStringList items{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")};
    QCOMPARE(SelectParameterFromList(QStringLiteral("Лист"), items, value), int(TFormBase::mrOk));
    QCOMPARE(value, QStringLiteral("Бета"));
    QCOMPARE(preselected, -1);
    QCOMPARE(offered, items);
}

// Records that differ just in the id reference and the object name count as equal: the call
// returns 1, which keeps the existing record, and leaves forAll untouched.
void TestParamDialogs::equalRecordsAnswerKeepWithoutAQuestion()
{
    TpdConflictRow existing, imported;
    fill(existing, QStringLiteral("A"), QStringLiteral("Один"), 1.5, 5);
    fill(imported, QStringLiteral("A"), QStringLiteral("Один"), 1.5, 9); // ids never count
    existing.setObjectName(QStringLiteral("первая")); // nor QObject's own properties
    bool shown = false;
    answerModal([&](QWidget *w) {
        shown = true;
        // Closes a question that should not have come up, so that the test fails on shown instead
        // of hanging in the dialog.
        static_cast<QDialog *>(w)->reject();
    }, 300);
    bool forAll = false;
    QCOMPARE(AskImportConflict(&existing, &imported, forAll), 1);
    // Lets events run for a while before shown is read; a check right after the call could miss a
    // callback that had not had its turn yet.
    QTest::qWait(400);
    QVERIFY(!shown);
    QVERIFY(!forAll);
}

// The name and the amount differ, so the question is asked. The list is not limited to
// differences: the code and the count are equal in both records and still get a row.
void TestParamDialogs::comparedRowsSkipIdsAndEmptyValues()
{
    TpdConflictRow existing, imported;
    fill(existing, QStringLiteral("A"), QStringLiteral("Старое"), 1.5, 5);
    fill(imported, QStringLiteral("A"), QStringLiteral("Новое"), 2.25, 7);
    QStringList names, captions, from;
    QString title;
    // These flags start as the opposite of what is expected, so a row that never turned up would
    // make the checks fail.
    bool newEnabled = true;
    bool summaryEditable = true, nameEditable = false;
    QColor summaryColor;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormAskType *>(w);
        QVERIFY(form);
        title = form->windowTitle();
        newEnabled = form->btNew()->isEnabled();
        // The "for all" box is ticked from the start, which is why forAll ends up true below
        // although false was passed in.
        QVERIFY(form->chAll()->isChecked());
        QStandardItemModel *rows = form->Rows();
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString name = rows->item(r, TFormAskType::colName)->text();
            names << name;
            captions << rows->item(r, TFormAskType::colCaption)->text();
            from << rows->item(r, TFormAskType::colFrom)->text();
            QStandardItem *cell = rows->item(r, TFormAskType::colFrom);
            if (name == QLatin1String("Summary")) {
                summaryEditable = cell->isEditable();
                summaryColor = cell->background().color();
            }
            if (name == QLatin1String("Name"))
                nameEditable = cell->isEditable();
        }
        form->lwObjects()->view()->expandAll();
        saveScreenshot(form, QStringLiteral("import_conflict_dialog"));
        form->btYes()->click();
    });
    bool forAll = false;
    QCOMPARE(AskImportConflict(&existing, &imported, forAll), 2);
    QVERIFY(forAll);
    QCOMPARE(title, QStringLiteral("Копирование объектов Запись сравнения"));
    // from the last property to the first; the id, the flag and the empty texts stay out
    QCOMPARE(names, (QStringList{QStringLiteral("Summary"), QStringLiteral("Count"), QStringLiteral("Amount"),
                                 QStringLiteral("Name"), QStringLiteral("Kod")}));
    // The rows run backwards through the properties, so index 3 is Name, the one property with a
    // caption of its own.
    QCOMPARE(captions.at(3), QStringLiteral("Наименование"));
    // The from column shows the imported record, not the existing one: its name "Новое" joined
    // with the code "A".
    QCOMPARE(from.at(0), QStringLiteral("Новое/A"));
    QCOMPARE(from.at(2), QStringLiteral("2.25"));
    QVERIFY(!newEnabled);
    QVERIFY(!summaryEditable);
    QVERIFY(nameEditable);
    QCOMPARE(summaryColor, GridStyles::readOnlyContent().background);
}

// Pairs the object name of a button with the expected answer: 2 for yes, 3 for new, 1 for no. An
// empty name means closing the window, which must count as no.
void TestParamDialogs::buttonsAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("forAllBox");
    QTest::addColumn<int>("answer");
    QTest::newRow("Да") << QStringLiteral("btYes") << true << 2;
    QTest::newRow("Новый") << QStringLiteral("btNew") << false << 3;
    QTest::newRow("Нет") << QStringLiteral("btNo") << true << 1;
    QTest::newRow("закрыто") << QString() << false << 1;
}

// The records have the keys A and B, so the button for a new record has to be enabled; with equal
// keys its row could not be tested.
void TestParamDialogs::buttonsAnswer()
{
    QFETCH(QString, button);
    QFETCH(bool, forAllBox);
    QFETCH(int, answer);
    TpdConflictRow existing, imported;
    fill(existing, QStringLiteral("A"), QStringLiteral("Старое"), 1, 0);
    fill(imported, QStringLiteral("B"), QStringLiteral("Новое"), 1, 0);
    bool newEnabled = false;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormAskType *>(w);
        QVERIFY(form);
        newEnabled = form->btNew()->isEnabled();
        form->chAll()->setChecked(forAllBox);
        if (button.isEmpty())
            form->close();
        else
            form->findChild<QPushButton *>(button)->click();
    });
    // Starts as the opposite of the box, so the comparison proves that the flag was written back
    // for every answer, including the closed window.
    bool forAll = !forAllBox;
    QCOMPARE(AskImportConflict(&existing, &imported, forAll), answer);
    QCOMPARE(forAll, forAllBox);
    QVERIFY(newEnabled);
}

// The cancel button does not return an answer but throws, so a caller running an import leaves its
// loop through the exception.
void TestParamDialogs::cancelRaisesTheUserCancel()
{
    TpdConflictRow existing, imported;
    fill(existing, QStringLiteral("A"), QStringLiteral("Старое"), 1, 0);
    fill(imported, QStringLiteral("A"), QStringLiteral("Новое"), 1, 0);
    answerModal([](QWidget *w) { qobject_cast<TFormAskType *>(w)->Button1()->click(); });
    bool forAll = false;
    // Stays empty if nothing is thrown, so a missing exception fails the comparison below as well
    // as a wrong text.
    QString message;
    try {
        AskImportConflict(&existing, &imported, forAll);
    } catch (const TIgnorExportException &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Операция прервана пользователем"));
}

QTEST_MAIN(TestParamDialogs)
#include "tst_param_dialogs.moc"
