// The template report whose rows come from an SQL script file named after its class.
#include "form_base_report_fast.h"

#include "report_template_page.h"

#include <reports/engine/rpt_engine.h>
#include <reports/report_pattern.h>
#include <reports/report_registry.h>
#include <reports/report_sessions.h>

#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>

#include <QAction>
#include <QTabWidget>

namespace {

// The reports folder and "\" outside bundle mode, nothing in it.
QString folderPrefix()
{
    return BundleMode() ? QString() : ReportsFolder() + QLatin1Char('\\');
}

} // namespace

// Page changes are tracked apart from the tab widget, because currentChanged arrives when the tabs
// have already moved. Until pageChanged accepts a change, current still names the page being left,
// which lets the handler check that page and go back to it.
struct TFormBaseReportFast::Private
{
    QTabWidget *pages = nullptr;
    QWidget *settingsPage = nullptr;
    TReportTemplatePage *templatePage = nullptr;
    TSDQueryModel *dataset = nullptr;
    // Changes only after a script has run through, so a failed compile leaves the text of the
    // previous run.
    QString lastSql;
    int current = 0;
    // Set while code moves the tabs itself; pageChanged then ignores the signal.
    bool switching = false;
    // Set by SelectPage for calls that are not the user's; it skips the parameter check.
    bool programmatic = false;
    // Keeps FormShow from replacing a template that ShowReport has loaded by its code.
    bool templateFromCode = false;
};

// The tab signal is connected last, so adding the pages does not run pageChanged on a half-built
// form. NeedsRefresh starts as true, which makes the first entry to the template page run the
// query.
TFormBaseReportFast::TFormBaseReportFast(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Базовая форма для отчетов"));
    Session = MainSession();
    NeedsRefresh = true;
    d->dataset = new TSDQueryModel(this);
    d->pages = AddReportPageControl(this, &d->settingsPage);
    d->templatePage = new TReportTemplatePage;
    d->templatePage->setObjectName(QStringLiteral("TabTemplate"));
    d->templatePage->SetRefreshHandler([this] { ActRefreshExecute(); });
    ConnectEngine(d->templatePage->Engine());
    d->pages->addTab(d->templatePage, QStringLiteral("Типовой отчет"));
    auto *refresh = new QAction(QStringLiteral("Обновить"), this);
    refresh->setObjectName(QStringLiteral("actRefresh"));
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The shortcut works while the focus is on the form or one of its children, which needs the
    // action to be added to the form itself.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, SlotEdge([this](bool) { ActRefreshExecute(); }));
    addAction(refresh);
    connect(d->pages, &QTabWidget::currentChanged, this,
        [this](int index) { RunGuarded([=, this] { pageChanged(index); }); });
}

TFormBaseReportFast::~TFormBaseReportFast()
{
    // The model is a child of the form and is deleted by the QObject part of the destruction,
    // after this body. Taking it out here leaves the engine without a pointer to a freed model.
    d->templatePage->Engine()->setDataset(QStringLiteral("DataSet"), nullptr);
}

TFormBaseReportFast *TFormBaseReportFast::ShowReport(const QMetaObject *cls, const QVariant &docIds,
    bool modal, TpdTree *, const QString &code, int mode, const QVariant &, const QString &,
    const QString &, const QString &, const QString &)
{
    // The cast is unchecked: cls must be this class or a descendant of it.
    auto *form
        = static_cast<TFormBaseReportFast *>(CreateReportForm(cls, &staticMetaObject, modal));
    if (modal)
        form->d->templatePage->DesignerAction()->setVisible(false);
    form->ReportMode = mode;
    form->DocIds = docIds;
    // Hiding the current tab makes the tab widget select another and emit currentChanged. With the
    // signal ignored, no parameter check and no query start here, and current is read from the
    // tabs afterwards: hiding page 0 leaves it at 1.
    form->d->switching = true;
    form->d->pages->setTabVisible(PageSettings, false);
    form->d->switching = false;
    form->d->current = form->d->pages->currentIndex();
    // A modal form gets its rows later: FormShow finds NeedsRefresh still set and the template
    // page current, and runs the query then.
    if (!modal)
        form->RunQuery();
    // When no template is loaded for the code, the flag stays false and FormShow tries the one
    // named after the class.
    if (form->d->templatePage->LoadTemplate(code))
        form->d->templateFromCode = true;
    // exec returns once the dialog is closed, so the form can be deleted here and the caller gets
    // null instead of a dangling pointer.
    if (modal) {
        form->exec();
        delete form;
        return nullptr;
    }
    form->d->templatePage->PrepareAndShow();
    return form;
}

std::shared_ptr<TReportClassOps> TFormBaseReportFast::ClassOps()
{
    // One object serves all callers and is made at the first call. The lambda drops the form that
    // ShowReport answers.
    static const std::shared_ptr<TReportClassOps> ops = std::make_shared<TTemplateReportOps>(
        [](const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree,
            const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
            const QString &filterName, const QString &fileSuffix, const QString &templatePath) {
            ShowReport(cls, docIds, modal, tree, code, mode, addData, templateSuffix, filterName,
                fileSuffix, templatePath);
        });
    return ops;
}

QString TFormBaseReportFast::ScriptName() const
{
    // The run-time class name is used, so a descendant needs its own Q_OBJECT to get its own
    // script. For a class TFoo on an "ib" session the first candidate ends in "TFoo\TFoo.sqlib",
    // the fallback in "TFoo.sql"; the fallback is answered without looking whether it exists.
    const QString cls = QLatin1String(metaObject()->className());
    const QString suffix = QueryScriptSuffix(GetSession()) == QLatin1String("ib")
        ? QStringLiteral("ib")
        : QStringLiteral("ora");
    const QString byKind
        = folderPrefix() + cls + QLatin1Char('\\') + cls + QStringLiteral(".sql") + suffix;
    if (FileExistsEx(byKind, true))
        return byKind;
    return folderPrefix() + cls + QStringLiteral(".sql");
}

QString TFormBaseReportFast::TemplateName() const
{
    const QString cls = QLatin1String(metaObject()->className());
    const QString script = ScriptName();
    // "TFoo\TFoo.sqlora" does not end in ".sql", so it is cut at its last ".sql" and becomes
    // "TFoo\TFoo.frf".
    if (!script.endsWith(QLatin1String(".sql")))
        return script.left(script.lastIndexOf(QLatin1String(".sql"))) + QStringLiteral(".frf");
    return folderPrefix() + cls + QStringLiteral(".frf");
}

void TFormBaseReportFast::RunQuery()
{
    const QString name = ScriptName();
    TFWScript script;
    script.SetSourceName(name);
    script.SetText(NamedText(name));
    AddScriptVariables(script);
    // Throwing here, before the dataset is touched, leaves the previous rows open and attached to
    // the engine.
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    d->lastSql = script.ResultText();
    TREngine *engine = d->templatePage->Engine();
    // The engine lets go of the rows before the model closes them and gets them back once the new
    // query is open, so it does not hold a dataset that is being replaced.
    engine->setDataset(QStringLiteral("DataSet"), nullptr);
    d->dataset->Close();
    // Every ":NAME" of the SQL that names a script variable is bound to its value, as the
    // report patterns do; no value is written into the statement.
    TSQLParams params;
    for (const QString &param : TSDQuery::ParseParamNames(d->lastSql)) {
        // A name the script does not know gives an invalid value and is not bound here.
        const QVariant value = script.Variable(param);
        if (value.isValid())
            BindReportVariable(params, param, QString(), value);
    }
    // the mapper keeps its dataset; the model reads all rows from it at once
    auto *mapper = dynamic_cast<TSQLObjectBase *>(GetDMObject(GetSession(), GetPDClass(), false));
    TSDQuery *query = mapper ? mapper->OpenSQLWithParams(d->lastSql, name, params)
                             : OpenPDClassSQL(GetSession(), GetPDClass(), d->lastSql, name);
    d->dataset->Open(query);
    engine->setDataset(QStringLiteral("DataSet"), d->dataset);
}

// The answer is false with or without a period, so pageChanged sends a user back to the settings
// page unless a descendant overrides this.
bool TFormBaseReportFast::CheckParams()
{
    if (HasPeriod())
        CheckPeriod(GetDateBegin(), GetDateEnd());
    return false;
}

void TFormBaseReportFast::AddScriptVariables(TFWScript &) { }

QTabWidget *TFormBaseReportFast::PageControl() const
{
    return d->pages;
}

QWidget *TFormBaseReportFast::SettingsPage() const
{
    return d->settingsPage;
}

int TFormBaseReportFast::ActivePage() const
{
    return d->current;
}

bool TFormBaseReportFast::SelectPage(int page, bool byUser)
{
    // setCurrentIndex emits its signal before it returns, so pageChanged runs inside this call and
    // sees the flag. The former value is put back, not false, so that nested calls keep theirs.
    const bool programmatic = d->programmatic;
    d->programmatic = !byUser;
    d->pages->setCurrentIndex(page);
    d->programmatic = programmatic;
    // False when pageChanged refused the move; true also when the page was already current.
    return d->current == page;
}

TSDQueryModel *TFormBaseReportFast::Dataset() const
{
    return d->dataset;
}

TReportTemplatePage *TFormBaseReportFast::TemplatePage() const
{
    return d->templatePage;
}

QString TFormBaseReportFast::LastSQL() const
{
    return d->lastSql;
}

void TFormBaseReportFast::ActRefreshExecute()
{
    RunQuery();
    // On the settings page only the rows are read again; the template is prepared when its page is
    // entered.
    if (d->current == PageTemplate)
        d->templatePage->PrepareAndShow();
}

void TFormBaseReportFast::pageChanged(int index)
{
    if (d->switching || index == d->current)
        return;
    if (d->current == PageSettings) {
        // Moving the focus on lets an editor that commits on losing focus hand over its value
        // before the check.
        focusNextChild();
        if (!d->programmatic && !CheckParams()) {
            // Going back emits currentChanged again, which must not start another check.
            d->switching = true;
            d->pages->setCurrentIndex(d->current);
            d->switching = false;
            return;
        }
    }
    d->current = index;
    if (index == PageTemplate)
        enterTemplatePage();
}

// Callers set current first: ActRefreshExecute prepares the template only when its page is
// current. Without a pending refresh the rows at hand are used.
void TFormBaseReportFast::enterTemplatePage()
{
    if (NeedsRefresh) {
        NeedsRefresh = false;
        ActRefreshExecute();
    } else {
        d->templatePage->PrepareAndShow();
    }
}

void TFormBaseReportFast::FormShow()
{
    TFormBaseReportBase::FormShow();
    const QString name = TemplateName();
    if (!d->templateFromCode && FileExistsEx(name, true))
        d->templatePage->LoadTemplate(name);
    d->current = d->pages->currentIndex();
    // A form that opens on the template page gets no page change for it, so the page is entered
    // here.
    if (d->current != PageSettings)
        enterTemplatePage();
    else
        ShowReportSettingsHint(d->settingsPage);
}
