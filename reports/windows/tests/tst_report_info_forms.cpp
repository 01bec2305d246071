// The editors of the report text lists on files of a report folder: the unique settings key,
// the lookup setting of six parts, the locale's column file, the class filter of the report
// list, and the read-only lists of bundle mode.
#include <reports/windows/report_info_forms.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/form_pd_report_params.h>
#include <reports/report_lists.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <list>

using namespace zelmar::testing;

namespace {

// Creates the form through its meta-object and hands ownership to the caller, so an editor closes
// when the returned pointer leaves scope. Several tests rely on that by opening editors in inner
// blocks.
template <class Form>
std::unique_ptr<Form> openEditor(int listType = TFormBaseDBGrid::KeepListType, const QVariant &listParam = QVariant())
{
    // the form keeps its opening parameters: they stay for the program's run
    static std::list<TParamsDBGrid> kept;
    // A std::list keeps the addresses of earlier elements when it grows, so pointers held by forms
    // that are still open stay valid; a vector could move them. Each Form type has its own static
    // list.
    TParamsDBGrid &params = kept.emplace_back();
    params.ListType = listType;
    params.ListParam = listParam;
    // The cast is unchecked. It holds because the meta-object passed in is that of Form itself.
    std::unique_ptr<Form> form(static_cast<Form *>(
        TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"))));
    // KeepListType leaves the form's own choice of list type in place; any other value is set
    // again on the created form.
    if (listType != TFormBaseDBGrid::KeepListType)
        form->ListType = listType;
    form->SetListParam(listParam);
    form->resize(900, 400);
    // QWidget::isVisible is true only once the window itself is shown, and the checks of the
    // read-only notice depend on that.
    form->show();
    return form;
}

// A file that can't be opened reads as an empty string, so a check that some text is present fails
// on it, while a check that text is absent would pass.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Posts the current row; false when the post was refused.
bool post(TPDListDataset *ds)
{
    // Only EAbort counts as a refusal. Any other exception leaves the helper and isn't mistaken
    // for a rejected row.
    try {
        ds->Post();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

} // namespace

// Qt Test runs init before and cleanup after each test function, so every test gets a new
// environment. The object and its temporary folder last for the whole run, so files written by one
// test are still there for the next; the tests therefore work on different file names.
class TestReportInfoForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        useReportFolder(*env, folder.path());
        RegisterReportsWindows();
    }
    void cleanup()
    {
        // The select handler and the bundle mode outlive a single test, so they are put back here,
        // where it also happens after a failed check has ended the test early.
        SetSelectFromNsiHandler({});
        ReportsFolder().clear();
        SetBundleMode(true);
        env.reset();
    }

    void settingsKeyMustBeUniqueAmongSettings();
    void referenceAndLookupSettingsAreSaved();
    void localeColumnFileIsEdited();
    void reportListFiltersByClassAndOpensItsEditors();
    void bundleModeEditorsAreReadOnly();

private:
    std::unique_ptr<FormsTestEnv> env;
    QTemporaryDir folder;
};

void TestReportInfoForms::settingsKeyMustBeUniqueAmongSettings()
{
    // One category (kind 12) and two settings (kind 0). The second field is the kind and the third
    // is the key that the cases below collide with.
    putFile(folder.filePath(QStringLiteral("Const.list")),
            "1\t12\tCAT\tОбщие\t\t\t0\t\t0\t\t0\t0\t0\r\n"
            "2\t0\tKEY1\tПервый\t\t\t0\t\t0\t\t0\t1\t0\r\n"
            "3\t0\tKEY2\tВторой\t\t\t0\t\t0\t\t0\t2\t0\r\n");
    QStringList refused;
    {
        auto form = openEditor<TFormBaseReportInfoConst>();
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QCOMPARE(form->windowTitle(), QStringLiteral("Настройка констант"));
        // No list type was passed to openEditor, so the 1 is the form's own choice.
        QCOMPARE(form->ListType, 1);
        QCOMPARE(form->RowCount(), 3);
        TPDListDataset *ds = form->Dataset();
        // A new row is refused when a setting already has its key; the name of a category doesn't
        // block it. The order matters, because accepted rows stay in the list: after {0, "CAT"} is
        // posted, a further category CAT would be named like a setting, the combination refused
        // for KEY1.
        const struct
        {
            int kind;
            const char *nameEng;
            bool accepted;
        } cases[] = {
            {12, "CAT", true},   // a second category of one name
            {0, "CAT", true},    // a setting named like a category
            {12, "KEY1", false}, // a category named like a setting
            {0, "KEY2", false},  // a second setting of one key
            {0, "key2", true},   // letter case counts
        };
        for (const auto &c : cases) {
            // Messages are cleared for each case, so the comparison below sees just the one
            // message of this refusal.
            env->clearMessages();
            ds->Append();
            auto *item = qobject_cast<TpdReportInfoConst *>(ds->GetCurrentObject());
            QVERIFY(item);
            item->TypeObject()->SetValueIndex(c.kind);
            ds->SetFieldValue(QStringLiteral("NameEng"), QString::fromLatin1(c.nameEng));
            ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Имя"));
            const bool accepted = post(ds);
            QVERIFY2(accepted == c.accepted, c.nameEng);
            if (!accepted) {
                QCOMPARE(env->messages(), QStringList{QStringLiteral("Название анг. не угикально.")});
                // A refused post leaves the dataset editing the new row. Cancel drops that row
                // before the next case appends its own.
                QVERIFY(ds->State() != TPDListDataset::dsBrowse);
                ds->Cancel();
                refused << QString::fromLatin1(c.nameEng);
            }
        }
        // editing an existing row onto another's key is refused as well
        ds->First();
        // Moves to the second row, KEY1 in the file, whose new key then collides with the third
        // row.
        ds->Next();
        ds->Edit();
        ds->SetFieldValue(QStringLiteral("NameEng"), QStringLiteral("KEY2"));
        QVERIFY(!post(ds));
        ds->Cancel();
        saveScreenshot(form.get(), QStringLiteral("report_info_const"));
    }
    // Only the loop adds to this list, so the refused edit of the existing row isn't in it.
    QCOMPARE(refused, (QStringList{QStringLiteral("KEY1"), QStringLiteral("KEY2")}));
    const QString text = readText(folder.filePath(QStringLiteral("Const.list")));
    // Three CAT rows: the one from the file and the two accepted cases. The editor is already
    // closed here.
    QCOMPARE(text.count(QStringLiteral("\tCAT\t")), 3);
    QVERIFY(text.contains(QStringLiteral("\tkey2\t")));
    // the settings store reads the edited descriptions when the editor goes
    QVERIFY(SettingsDescriptions());
    // key2 was added only through the editor, so finding it shows that the descriptions come from
    // the edited file.
    QVERIFY(SettingsDescriptions()->FindKey(QStringLiteral("key2")));
    FreeSettingsDescriptions();
}

// The three rows take the setting button through its three paths: kind 13 asks the lookup dialog,
// kind 2 asks the select handler, and kind 0 leaves its setting alone.
void TestReportInfoForms::referenceAndLookupSettingsAreSaved()
{
    const QString info = folder.filePath(QStringLiteral("Rep/Rep.info"));
    putFile(info, "1\t13\tLk\tСписок\t\tTpdOrg^a.name^NAME\t0\t\t0\t0\t0\t0\t0\t\t-1\r\n"
                  "2\t2\tOrg\tОрганизация\t\t\t0\t\t0\t0\t0\t0\t0\t\t-1\r\n"
                  "3\t0\tTxt\tТекст\t\told\t0\t\t0\t0\t0\t0\t0\t\t-1\r\n");
    QStringList shownParts;
    // Replaces the lookup dialog's run: it fills a real dialog, notes its six parts and returns
    // the setting as the dialog rebuilds it, without waiting for a user. Returning true accepts
    // the result.
    TFormBaseReportInfoBase::LookupDialog() = [&](QWidget *parent, QString &setting) {
        TFormBaseReportInfoBaseDlg dlg(parent);
        dlg.SetSetting(setting);
        for (int i = 0; i < 6; ++i)
            shownParts << dlg.Part(i)->text();
        dlg.show();
        saveScreenshot(&dlg, QStringLiteral("report_info_lookup_dialog"));
        setting = dlg.Setting();
        return true;
    };
    // One click on the reference row asks twice: node 6100 gives the number and class, the other
    // request gives a property name. Joined, they make "6001,TpdOrg,Name".
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum == 6100)
            value = QVariantList{6001, QStringLiteral("TpdOrg")};
        else
            value = QStringLiteral("Name");
        return true;
    });
    // The parameter is a pair of folder and report name. With an empty folder it leads to
    // Rep/Rep.info, while Fin and Rep in the column test lead into Fin/Rep.
    auto form = openEditor<TFormBaseReportInfoLine>(1, QVariantList{QString(), QStringLiteral("Rep")});
    QCOMPARE(form->windowTitle(), QStringLiteral("Параметры отчета"));
    QCOMPARE(form->RowCount(), 3);
    TPDListDataset *ds = form->Dataset();
    ds->First();
    form->SettingButtonClick();
    QCOMPARE(shownParts, (QStringList{QStringLiteral("TpdOrg"), QStringLiteral("a.name"), QStringLiteral("NAME"),
                                      QString(), QString(), QString()}));
    ds->Next();
    form->SettingButtonClick();
    // a text parameter's button does nothing
    ds->Next();
    form->SettingButtonClick();
    saveScreenshot(form.get(), QStringLiteral("report_info_line"));
    // The test never calls Post, so the clicks and the moves between rows must have written the
    // file by now.
    const QString text = readText(info);
    // Three parts went in and six come out: the missing ones are written as empty, which gives
    // five separators in "TpdOrg^a.name^NAME^^^".
    QVERIFY2(text.contains(QStringLiteral("\tTpdOrg^a.name^NAME^^^\t")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\t6001,TpdOrg,Name\t")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\told\t")), qPrintable(text));
    // The hook's lambda refers to local variables of this test, so it is removed before they go.
    TFormBaseReportInfoBase::LookupDialog() = nullptr;
}

void TestReportInfoForms::localeColumnFileIsEdited()
{
    // The rows are stored in reverse, second column first, so finding "Первая" on the first row
    // below shows that the editor sorts them.
    const QByteArray columns = "2\tВторая\tB\t0\t\t0\t2\t0\t0\t0\t\t\t0\t0\t0\t0\t0\t0\t0\t\t0\t0\r\n"
                               "1\tПервая\tA\t0\t\t0\t1\t0\t0\t0\t\t\t0\t0\t0\t0\t0\t0\t0\t\t0\t0\r\n";
    putFile(folder.filePath(QStringLiteral("Fin/Rep/Rep.column")), columns);
    const QVariantList pair{QStringLiteral("Fin"), QStringLiteral("Rep")};
    {
        // With only the plain file present the editor opens that one. Once Rep.column1049 exists,
        // the same parameters open the suffixed file instead.
        auto plain = openEditor<TFormBaseReportColumn>(1, pair);
        QVERIFY(plain->FileName().endsWith(QStringLiteral("Rep.column")));
    }
    putFile(folder.filePath(QStringLiteral("Fin/Rep/Rep.column1049")), columns);
    auto form = openEditor<TFormBaseReportColumn>(1, pair);
    QVERIFY2(form->FileName().endsWith(QStringLiteral("Rep.column1049")), qPrintable(form->FileName()));
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка колонок ") + form->FileName());
    QCOMPARE(form->RowCount(), 2);
    TPDListDataset *ds = form->Dataset();
    ds->First();
    QCOMPARE(ds->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Первая"));
    ds->Edit();
    ds->SetFieldValue(QStringLiteral("Width"), 77);
    QVERIFY(post(ds));
    // Width follows the key in the row, so "A, 0" becomes "A, 77". No 77 occurs in the initial
    // text, so its absence from the plain file shows that only the locale's file was written.
    QVERIFY(readText(folder.filePath(QStringLiteral("Fin/Rep/Rep.column1049"))).contains(QStringLiteral("\tA\t77\t")));
    QVERIFY(!readText(folder.filePath(QStringLiteral("Fin/Rep/Rep.column"))).contains(QStringLiteral("77")));

    // the band comes from the band editor of the same settings
    QVariant asked;
    // Stands in for opening another editor: it records what was asked for and returns a band name
    // as if the user had picked it.
    report_editors::EditorChooser() = [&](TFormClass cls, const QString &key, QVariant &value, const QVariant &param,
                                          int listType) {
        asked = QVariantList{QLatin1String(cls->className()), key, param, listType};
        value = QStringLiteral("Суммы");
        return true;
    };
    form->BandButtonClick();
    QVERIFY(post(ds));
    QCOMPARE(asked.toList().value(0).toString(), QStringLiteral("TFormBaseReportBand"));
    // The report name is passed on, but the folder expected here is FormSettings, not the Fin this
    // editor was opened with.
    QCOMPARE(asked.toList().value(2).toList(), (QVariantList{QStringLiteral("FormSettings"), QStringLiteral("Rep")}));
    QVERIFY(readText(folder.filePath(QStringLiteral("Fin/Rep/Rep.column1049"))).contains(QStringLiteral("Суммы")));
    saveScreenshot(form.get(), QStringLiteral("report_info_columns"));
    report_editors::EditorChooser() = nullptr;
}

void TestReportInfoForms::reportListFiltersByClassAndOpensItsEditors()
{
    putFile(folder.filePath(QStringLiteral("Reports.list")),
            "1\tOrgs\tОрганизации\t\t1\t0\tTpdOrg\tDemo\t0\tORGS\t\t0\t0\t0\t0\r\n"
            "2\tCur\tВалюты\t\t1\t0\tTpdCurrency\t\t0\tCUR\t\t0\t0\t0\t0\r\n"
            "3\tAny\tБез класса\t\t1\t0\t\t\t0\tANY\t\t0\t0\t0\t0\r\n");
    {
        // A class that none of these rows names doesn't empty the list: all three reports are
        // shown. With TpdOrg only the matching row stays, and the row without a class is left out
        // too.
        auto all = openEditor<TFormBaseReportInfo>(2, QStringLiteral("TpdNoSuchClass"));
        QCOMPARE(all->RowCount(), 3);
    }
    auto form = openEditor<TFormBaseReportInfo>(2, QStringLiteral("TpdOrg"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка отчетов"));
    QCOMPARE(form->RowCount(), 1);
    TPDListDataset *ds = form->Dataset();
    ds->First();
    QCOMPARE(ds->FieldValue(QStringLiteral("FormName")).toString(), QStringLiteral("Orgs"));

    QStringList opened;
    // Returning false acts as a cancelled choice, so the calls are recorded as class, key,
    // parameters and list type without changing the row.
    report_editors::EditorChooser() = [&](TFormClass cls, const QString &key, QVariant &, const QVariant &param,
                                          int listType) {
        opened << QLatin1String(cls->className()) + QLatin1Char('|') + key + QLatin1Char('|')
                      + param.toStringList().join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(listType);
        return false;
    };
    form->Action(QStringLiteral("aForm"))->trigger();
    form->OpenColumnsEditor();
    form->OpenBandsEditor();
    // All three editors get the pair taken from the current row: Demo from its eighth field and
    // Orgs, its FormName.
    QCOMPARE(opened, (QStringList{QStringLiteral("TFormBaseReportInfoLine|ID|Demo,Orgs|1"),
                                  QStringLiteral("TFormBaseReportColumn|ID|Demo,Orgs|1"),
                                  QStringLiteral("TFormBaseReportBand|ID|Demo,Orgs|1")}));

    // the template's name without its folder and first ".fr3"
    report_editors::FileDialog() = [](QWidget *, const QString &filter) {
        // The path is returned only for the expected filter, so a different one would give an
        // empty name and fail the comparison below. The file itself doesn't exist.
        return filter == QLatin1String("*.fr3") ? QStringLiteral("/any/where/Orgs.FR3.fr3") : QString();
    };
    form->FrfPathButtonClick();
    QVERIFY(post(ds));
    // "Orgs.FR3.fr3" loses its first ".FR3", matched regardless of letter case, and "Orgs.fr3"
    // remains.
    QCOMPARE(ds->FieldValue(QStringLiteral("FrfPath")).toString(), QStringLiteral("Orgs.fr3"));
    saveScreenshot(form.get(), QStringLiteral("report_info_list"));
    report_editors::EditorChooser() = nullptr;
    report_editors::FileDialog() = nullptr;
}

void TestReportInfoForms::bundleModeEditorsAreReadOnly()
{
    SetBundleMode(true);
    // Each opener returns its form as the common base type, so editors of different classes go
    // through the same checks. They are opened one at a time, and each closes at the end of its
    // pass.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<TFormBaseDBGrid>()> open;
    } editors[] = {
        {"const", [] { return std::unique_ptr<TFormBaseDBGrid>(openEditor<TFormBaseReportInfoConst>()); }},
        {"list", [] { return std::unique_ptr<TFormBaseDBGrid>(openEditor<TFormBaseReportInfo>()); }},
        {"info", [] {
             return std::unique_ptr<TFormBaseDBGrid>(
                 openEditor<TFormBaseReportInfoLine>(1, QVariantList{QString(), QStringLiteral("DemoCountries")}));
         }},
        {"columns", [] {
             return std::unique_ptr<TFormBaseDBGrid>(
                 openEditor<TFormBaseReportColumn>(1, QVariantList{QStringLiteral("Demo"), QStringLiteral("DemoCountries")}));
         }},
    };
    for (const auto &e : editors) {
        auto form = e.open();
        QVERIFY2(form->ListReadOnly(), e.name);
        QVERIFY2(!form->Action(QStringLiteral("aInsert"))->isEnabled(), e.name);
        auto *notice = form->findChild<QLabel *>(QStringLiteral("lbReadOnly"));
        QVERIFY(notice);
        QVERIFY2(notice->isVisible(), e.name);
        QCOMPARE(notice->text(), report_editors::BundleReadOnlyText());
        if (QLatin1String(e.name) == QLatin1String("columns"))
            saveScreenshot(form.get(), QStringLiteral("report_info_bundle"));
    }
    // QFile::exists is true for directories as well, so this shows that opening the editors
    // created no FormSettings folder either.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("FormSettings"))));
    // opened from the tree with nothing named, bundle or not, the notice says where these
    // settings are opened rather than why they cannot be changed
    for (const bool bundle : {true, false}) {
        // Both modes must give the same notice, since the missing folder and report name take
        // precedence over the bundle text.
        SetBundleMode(bundle);
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<TFormBaseDBGrid> form;
            if (kind == 0)
                form = openEditor<TFormBaseReportColumn>();
            else
                form = openEditor<TFormBaseReportVColumn>();
            auto *notice = form->findChild<QLabel *>(QStringLiteral("lbReadOnly"));
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->text(), report_editors::NothingNamedText());
            QVERIFY(notice->text().contains(QStringLiteral("«Настройка внешних колонок»")));
            QVERIFY(form->ListReadOnly());
            if (bundle && qobject_cast<TFormBaseReportColumn *>(form.get()))
                saveScreenshot(form.get(), QStringLiteral("report_info_nothing_named"));
        }
    }
    // The loop above ends with bundle mode off.
    SetBundleMode(true);
}

// Supplies main with an application object, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestReportInfoForms)
#include "tst_report_info_forms.moc"
