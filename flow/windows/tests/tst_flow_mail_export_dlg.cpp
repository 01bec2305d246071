// The mail-export setting's dialog on a real database, driven through its widgets.
#include <flow/windows/flow_mail_export_dlg.h>
#include <flow/windows/flow_windows.h>

#include <flow/exchange/flow_mail_export.h>
#include <flow/flow.h>

#include <forms/tests/forms_testing.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>

#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Key events and focus need an active window, so this is called before anything is typed. A
// timeout marks the test as failed but returns only from this helper.
void mailDlgActivate(QWidget *form)
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Types the text key by key; letters outside ASCII go as key events carrying their text.
void mailDlgType(QWidget *edit, const QString &text)
{
    edit->setFocus();
    // Goes by UTF-16 units, which is enough for Latin and Cyrillic. For example "И" is 1048, above
    // 127, and so takes the second branch, where the field receives the letter from the event's
    // text.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(edit, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Reads a column straight from the table as text, past the object and the dialog. A query without
// rows gives an empty string.
QString mailDlgStored(TSDIBSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const QString v = q->Eof() ? QString() : q->FieldValue(0).toString();
    q->Close();
    return v;
}

} // namespace

// init() and cleanup() also run around each data row, so every row of the signature test starts
// with a new database.
class TestFlowMailExportDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        RegisterFlowClasses();
        RegisterFlowWindows();
    }
    void cleanup() { env.reset(); }
    void settingRoundTripsWithThePasswordMasked();
    void buildWritesTheSignatureOfTheGivenParts_data();
    void buildWritesTheSignatureOfTheGivenParts();

private:
    std::unique_ptr<FormsTestEnv> env;
};

// Follows one setting all the way: typed into the dialog, handed to the object, saved, read from
// the table, loaded into a second object and shown again.
void TestFlowMailExportDlg::settingRoundTripsWithThePasswordMasked()
{
    QCOMPARE(FindDialogFormClass(QStringLiteral("TFlowMailExportDlg"), true), &TFlowMailExportDlg::staticMetaObject);
    TpdFlowMailExport mail(env->session());
    // The answer must be set up before ExecuteParams() is called, because that call returns only
    // when the dialog is closed, and it is this lambda that closes it.
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFlowMailExportDlg *>(w);
        QVERIFY(form);
        mailDlgActivate(form);
        mailDlgType(form->edAddress, QStringLiteral("office@example.com"));
        mailDlgType(form->edSubject, QStringLiteral("Экспорт"));
        // The sender and server fields are on the second page. A widget on a hidden page cannot
        // take the keyboard focus, so the page is switched before typing.
        form->pages->setCurrentIndex(1);
        mailDlgType(form->edFromName, QStringLiteral("Иван"));
        mailDlgType(form->edFromMail, QStringLiteral("ivan@example.com"));
        mailDlgType(form->edHost, QStringLiteral("127.0.0.1"));
        mailDlgType(form->edPort, QStringLiteral("2525"));
        mailDlgType(form->edPassword, QStringLiteral("s3cret"));
        form->btnBuild->click();
        QCOMPARE(form->edPassword->echoMode(), QLineEdit::Password);
        // "s3cret" has six letters, so the field must show six equal characters. The mask
        // character depends on the widget style and is therefore taken from the field itself.
        QCOMPARE(form->edPassword->displayText(), QString(6, form->edPassword->displayText().at(0)));
        QVERIFY(!form->edPassword->displayText().contains(QLatin1String("s3cret")));
        saveScreenshot(form, QStringLiteral("flow_mail_export_dlg"));
        form->btnOk()->click();
    });
    TParamsEdit params(&mail, TParamsEdit::mdInsert, env->session());
    // The result is 1 after the OK button; the second dialog below is cancelled and gives 2.
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFlowMailExportDlg::staticMetaObject, &params), 1);
    // The dialog gives its values back to the object; the list's operations store it.
    QCOMPARE(mail.Address(), QStringLiteral("office@example.com"));
    mail.Save();
    env->session()->Commit();
    QVERIFY(mail.HasID());
    // Built only after Save(), because the condition needs the ID of the stored record. The pieces
    // put in front of it choose the column to read.
    const QString where = QStringLiteral(" from flow_mail_export where flow_mail_exp_id = ") + IDToStr(mail.GetID());
    QCOMPARE(mailDlgStored(env->session(), QStringLiteral("select address") + where), QStringLiteral("office@example.com"));
    QCOMPARE(mailDlgStored(env->session(), QStringLiteral("select smtpport") + where), QStringLiteral("2525"));
    // The password is stored through the secrets store, never as typed.
    const QString stored = mailDlgStored(env->session(), QStringLiteral("select FPassword") + where);
    QVERIFY2(stored.startsWith(QLatin1String("enc1:")), qPrintable(stored));

    // Read back and shown again: the same values, the password masked.
    TpdFlowMailExport back(env->session());
    back.Load(mail.GetID());
    // The table holds the password in its stored form, yet Load() gives back the text that was
    // typed.
    QCOMPARE(back.Password(), QStringLiteral("s3cret"));
    // The signature was made by the build button in the first dialog. No company was typed there,
    // hence the empty last argument.
    QCOMPARE(back.Signature(), FlowMailSignature(QStringLiteral("Иван"), QStringLiteral("ivan@example.com"), QString()));
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFlowMailExportDlg *>(w);
        QVERIFY(form);
        QCOMPARE(form->edAddress->text(), QStringLiteral("office@example.com"));
        QCOMPARE(form->edHost->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(form->edPassword->text(), QStringLiteral("s3cret"));
        QCOMPARE(form->edPassword->echoMode(), QLineEdit::Password);
        form->pages->setCurrentIndex(1);
        saveScreenshot(form, QStringLiteral("flow_mail_export_dlg_stored"));
        // Cancelled, since this round only looks at the values.
        form->btnCancel()->click();
    });
    TParamsEdit again(&back, TParamsEdit::mdEdit, env->session());
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFlowMailExportDlg::staticMetaObject, &again), 2);
}

// An empty part drops its whole line, not just its text: "all" has five lines, "address only"
// three and "none" two, and none ends with a line break. QtTest turns the plain literals into
// QString as UTF-8, so Cyrillic text can stand here directly.
void TestFlowMailExportDlg::buildWritesTheSignatureOfTheGivenParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("signature");
    QTest::newRow("all") << "Иван" << "i@x.by" << "Зелмар"
                         << "---------\nC уважением,\n  Иван\n  mailto: i@x.by\n  Зелмар";
    QTest::newRow("address only") << "" << "i@x.by" << "" << "---------\nC уважением,\n  mailto: i@x.by";
    QTest::newRow("none") << "" << "" << "" << "---------\nC уважением,";
}

void TestFlowMailExportDlg::buildWritesTheSignatureOfTheGivenParts()
{
    QFETCH(QString, name);
    QFETCH(QString, mail);
    QFETCH(QString, company);
    QFETCH(QString, signature);
    // the greeting begins with a Latin "C", as the signatures already sent do
    QCOMPARE(signature.at(signature.indexOf(QStringLiteral("уважением")) - 2).unicode(), ushort('C'));
    TpdFlowMailExport setting(env->session());
    // Filled while the dialog is open, so the text can be compared after it has closed.
    QString shown;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFlowMailExportDlg *>(w);
        QVERIFY(form);
        mailDlgActivate(form);
        form->pages->setCurrentIndex(1);
        mailDlgType(form->edFromName, name);
        mailDlgType(form->edFromMail, mail);
        mailDlgType(form->edCompany, company);
        form->btnBuild->click();
        shown = form->edSignature->toPlainText();
        // One picture is enough, so only the row with all parts filled in takes it.
        if (QByteArray(QTest::currentDataTag()) == "all")
            saveScreenshot(form, QStringLiteral("flow_mail_export_dlg_signature"));
        form->btnOk()->click();
    });
    TParamsEdit params(&setting, TParamsEdit::mdInsert, env->session());
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFlowMailExportDlg::staticMetaObject, &params), 1);
    // The text is checked twice: as the build button put it into the editor, and as OK handed it
    // over to the object.
    QCOMPARE(shown, signature);
    QCOMPARE(setting.Signature(), signature);
}

QTEST_MAIN(TestFlowMailExportDlg)
#include "tst_flow_mail_export_dlg.moc"
