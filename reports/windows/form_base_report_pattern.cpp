// The parameter report form: the settings page, its values and where they go.
#include "form_base_report_pattern.h"

#include <reports/engine/rpt_engine.h>
#include <reports/form_pd_report_info.h>
#include <reports/form_pd_report_params.h>
#include <reports/report_pattern.h>

#include <flow/flow_reports.h>

#include <forms/grid/grid_types.h>
#include <forms/grid/vertical_grid.h>
#include <forms/params/param_columns.h>
#include <forms/params/param_grid.h>
#include <forms/params/param_objects.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/fw_pick_object.h>
#include <core/model/zelmar_bin.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QTime>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QChar ParamPatternBackslash = QLatin1Char('\\');

// The lowest byte is red and the third is blue: 0xE1FFFF gives red 255, green 255 and blue 225, a
// light yellow.
QColor paramPatternBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Watches the grid's view for the focus leaving it (the check of the rows with messages).
class ParamPatternExitFilter : public QObject
{
public:
    ParamPatternExitFilter(QObject *parent, std::function<void()> onExit)
        : QObject(parent)
        , m_onExit(std::move(onExit))
    {
    }
    // The event is only observed: the base class's answer is passed on, so the view still handles
    // its own focus change.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && m_onExit)
            m_onExit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onExit;
};

} // namespace

// The parameter list, the set over its items and the editor over the grid rows are made together
// by the first buildParams and stay null until something asks for them. The widgets belong to the
// settings page.
struct TFormBaseReportPattern::Private
{
    std::unique_ptr<TpdReportInfoLineList> params;
    std::unique_ptr<TParamSet> set;
    std::unique_ptr<TParamGridEditor> editor;
    VerticalGrid *grid = nullptr;
    QLabel *summary = nullptr;
    bool built = false;
    // Set while code, not the user, writes to the rows; the grid's change signal and the focus
    // check then do nothing.
    bool loading = false;
    // Lets the values be written once although both closeEvent and done ask for it.
    bool saved = false;
};

// Only the widgets are made here; the rows and their stored values come with the first
// buildParams. The summary and the grid go below whatever the page's vertical layout already
// holds.
TFormBaseReportPattern::TFormBaseReportPattern(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    QWidget *page = SettingsPage();
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    d->summary = new QLabel(page);
    d->summary->setObjectName(QStringLiteral("PanelSummary"));
    d->summary->setWordWrap(true);
    d->summary->setMinimumHeight(24);
    QFont bold = d->summary->font();
    bold.setBold(true);
    d->summary->setFont(bold);
    QPalette pal = d->summary->palette();
    pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    d->summary->setPalette(pal);
    layout->addWidget(d->summary);

    d->grid = new VerticalGrid(page);
    d->grid->setObjectName(QStringLiteral("VGridSettings"));
    d->grid->setRowHeaderWidth(245);
    // rows on the info colour, missing mandatory values red on it, categories like an
    // inactive caption with black text
    GridCellStyle content;
    content.background = paramPatternBgr(0xE1FFFF);
    d->grid->setContentStyle(content);
    GridCellStyle error = content;
    error.foreground = Qt::red;
    d->grid->setErrorStyle(error);
    GridCellStyle category;
    category.background = QApplication::palette().color(QPalette::Inactive, QPalette::Highlight).lighter(150);
    category.foreground = Qt::black;
    d->grid->setCategoryStyle(category);
    // The stretch of 1 gives the grid the height that the summary line leaves.
    layout->addWidget(d->grid, 1);
    // leaving the grid (not for its own in-place editor) checks the rows with messages
    d->grid->view()->installEventFilter(new ParamPatternExitFilter(this, [this] {
        // When the focus-out event arrives the new focus widget is not settled yet, so the look at
        // it waits for the event loop. With the form as context the call is dropped if the form is
        // gone by then.
        QTimer::singleShot(0, this, [this] {
            QWidget *focus = QApplication::focusWidget();
            // No focus widget means the focus left the application's widgets altogether, which is
            // not treated as leaving the grid.
            if (!focus || focus == d->grid || d->grid->isAncestorOf(focus))
                return;
            if (!d->loading && d->built && ActivePage() == PageSettings)
                RunGuarded([this] { CheckParamValues(true); });
        });
    }));
}

TFormBaseReportPattern::~TFormBaseReportPattern()
{
    // the editor and the set refer to the grid and to the list's items
    d->editor.reset();
    d->set.reset();
}

// Made on the first call and kept; the form owns the list and callers must not free it. With
// folder "F" and form name "R" the file is the report root followed by "F\R\R.info"; no separator
// is put after the root.
TpdReportInfoLineList *TFormBaseReportPattern::GetParamList()
{
    if (!d->params) {
        SetupReport();
        const TpdReportInfo *info = Pattern()->GetReportInfo();
        if (info) {
            const QString path = Pattern()->ReportRoot() + info->FolderName() + ParamPatternBackslash
                                 + info->FormName() + ParamPatternBackslash + info->FormName()
                                 + QStringLiteral(".info");
            d->params.reset(TpdReportInfoLineList::Create(GetSession(), path));
        } else {
            // Without report information the list is made without a file, and the form is still
            // usable.
            d->params = std::make_unique<TpdReportInfoLineList>(GetSession());
        }
    }
    return d->params.get();
}

QString TFormBaseReportPattern::GetSettingsListPath()
{
    // The report is set up before its pattern is asked for the path, as in GetParamList.
    SetupReport();
    return Pattern()->GetSettingsListPath();
}

// Builds the rows if needed; the set stays the form's property and lives as long as the form.
TParamSet *TFormBaseReportPattern::ParamSet()
{
    buildParams();
    return d->set.get();
}

TParamEditor *TFormBaseReportPattern::ParamEditor()
{
    buildParams();
    return d->editor.get();
}

VerticalGrid *TFormBaseReportPattern::VGridSettings() const
{
    return d->grid;
}

QLabel *TFormBaseReportPattern::SummaryPanel() const
{
    return d->summary;
}

// Makes the rows once, in a fixed order: the list, the set over its items, the grid rows, the
// editor over those rows, then the stored values. The methods that read parameters call this
// first, so they work before the form has been shown.
void TFormBaseReportPattern::buildParams()
{
    if (d->built)
        return;
    // Set before the work starts, so a call that comes back here during the building does not
    // begin a second one.
    d->built = true;
    TpdReportInfoLineList *list = GetParamList();
    QList<TpdReportInfoBase *> params;
    for (int i = 0; i < list->Count(); ++i)
        params << list->Item(i);
    d->set = std::make_unique<TParamSet>(params);
    // The handlers are needed to build the grid, before the editor exists, so they get functions
    // that fetch the editor at the time of use and not a pointer that would still be null.
    const TParamHandlers handlers =
        ParamChoiceHandlers(*d->set, [this] { return d->editor.get(); }, [this] { SetNeedsRefresh(); });
    d->loading = true;
    const QList<int> rows = BuildParamGrid(*d->set, d->grid, handlers);
    d->editor = std::make_unique<TParamGridEditor>(d->grid, rows);
    InstallParamGridKeys(*d->set, d->grid, [this] { return d->editor.get(); });
    try {
        if (d->set->Count() > 0)
            LoadParamValues(*d->set, *d->editor, NamedTextLocalPath(GetSettingsListPath()));
    } catch (const EFWError &e) {
        // without the per-user folder the rows start empty
        qWarning("The last parameter values are not read: %s", qPrintable(e.message()));
    }
    d->loading = false;
    // Connected after the stored values are loaded, so filling the rows is not taken for the
    // user's editing.
    connect(d->grid, &VerticalGrid::valueChanged, this, [this](int, const QVariant &) {
        if (!d->loading)
            RunGuarded([this] { valueChanged(); });
    });
}

// Runs after an edit in the grid. The lookup comes first because the check and the summary must
// see the value it leaves in the row.
void TFormBaseReportPattern::valueChanged()
{
    if (ActivePage() == PageSettings) {
        // a reference-book text typed into the row is looked up in its book
        d->loading = true;
        try {
            TypeToFindParam(*d->set, *d->editor, d->grid);
        } catch (...) {
            // The flag must be cleared on failure too; otherwise later edits would be ignored.
            d->loading = false;
            throw;
        }
        d->loading = false;
    }
    CheckParamValues(true);
    updateSummary();
}

void TFormBaseReportPattern::updateSummary()
{
    d->summary->setText(GetFilterText());
}

QString TFormBaseReportPattern::GetFilterText()
{
    buildParams();
    QString text;
    DescribeParamValues(*d->set, *d->editor, text);
    return text;
}

// Takes only filled rows whose InfoNum is 0; those with 1 to 3 go to the info fields in
// FillArchiveRecord. Two rows City and Year with the texts Rome and 2020 give "City: Rome  Year:
// 2020", parted by two spaces.
QString TFormBaseReportPattern::GetParamSummary()
{
    buildParams();
    QStringList pairs;
    for (int i = 0; i < d->set->Count(); ++i) {
        if (d->set->Kind(i) == TpdReportInfoBase::KindCategory)
            continue;
        // The cast relies on the category test above: the other items are taken to be
        // TpdReportInfoLine.
        auto *p = static_cast<TpdReportInfoLine *>(d->set->Params.at(i));
        const QString text = ParamText(*d->editor, i);
        if (p->InfoNum()->ValueIndex() == 0 && !text.isEmpty())
            pairs << p->Name() + QStringLiteral(": ") + text;
    }
    return pairs.join(QStringLiteral("  "));
}

bool TFormBaseReportPattern::CheckParamValues(bool withMessages)
{
    buildParams();
    return CheckRequiredParams(*d->set, *d->editor, withMessages);
}

void TFormBaseReportPattern::ChooseReference()
{
    buildParams();
    const int param = FocusedParam(*d->set, d->grid);
    // A negative index means that no parameter row has the focus; a row of another kind is left
    // alone too.
    if (param < 0 || d->set->Kind(param) != TpdReportInfoBase::KindRefBook)
        return;
    if (ChooseParamRecord(*d->editor, *d->set, param))
        updateSummary();
    // Runs whatever the choice answered, while the summary is renewed only after a successful one.
    SetNeedsRefresh();
}

// The counterpart of ChooseReference for rows that hold several records; button is handed on as it
// is to the chooser.
void TFormBaseReportPattern::ChooseReferences(int button)
{
    buildParams();
    const int param = FocusedParam(*d->set, d->grid);
    if (param < 0 || d->set->Kind(param) != TpdReportInfoBase::KindRefBookMulti)
        return;
    ChooseParamRecords(*d->editor, button, *d->set, param, GetSession());
    updateSummary();
    SetNeedsRefresh();
}

void TFormBaseReportPattern::ChooseFile()
{
    buildParams();
    const int param = FocusedParam(*d->set, d->grid);
    // The file dialog is a replaceable function; while none is set, the command does nothing.
    if (param < 0 || !ParamFileDialog())
        return;
    const QString file = ParamFileDialog()(this);
    // An empty name means nothing was chosen: the row keeps its value and no refresh is asked for.
    if (file.isEmpty())
        return;
    PickParamFile(*d->editor, param, file);
    SetNeedsRefresh();
}

void TFormBaseReportPattern::SetNeedsRefresh()
{
    NeedsRefresh = true;
}

bool TFormBaseReportPattern::CheckParams()
{
    // Decides whether the settings page may be left. The inherited check runs only after the
    // mandatory rows have passed.
    buildParams();
    // the row being edited keeps its value
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != d->grid->view() && d->grid->isAncestorOf(focus))
        d->grid->view()->setFocus();
    if (!CheckParamValues(true))
        return false;
    return TFormBaseReportPatternInt::CheckParams();
}

void TFormBaseReportPattern::FormShow()
{
    // The rows are built before the inherited step, which may already need their values.
    buildParams();
    TFormBaseReportPatternInt::FormShow();
    if (d->set->Count() > 0) {
        // Checked without messages, so that opening the form does not greet the user with
        // complaints about rows not filled yet.
        CheckParamValues(false);
        d->grid->setFocus();
    } else {
        // nothing to set: the first report page shows
        QTabWidget *pages = PageControl();
        // Takes the first visible page after the settings: with page 1 hidden and page 2 visible,
        // page 2 is selected. This happens before the settings tab is hidden, so hiding it does
        // not move the tabs by itself.
        for (int page = PageSettings + 1; page < pages->count(); ++page) {
            if (pages->isTabVisible(page)) {
                SelectPage(page);
                break;
            }
        }
        pages->setTabVisible(PageSettings, false);
    }
    updateSummary();
}

void TFormBaseReportPattern::saveParams()
{
    // A form whose rows were never built, or that has none, leaves the stored values untouched.
    if (d->saved || !d->built || !d->set || d->set->Count() == 0)
        return;
    // Set before the write, so a failed attempt is not repeated by the other closing path.
    d->saved = true;
    // a folder that cannot be written must not keep the form open
    try {
        SaveParamValues(*d->set, *d->editor, NamedTextLocalPath(GetSettingsListPath()));
    } catch (const EFWError &e) {
        qWarning("The parameter values are not kept: %s", qPrintable(e.message()));
    }
}

void TFormBaseReportPattern::closeEvent(QCloseEvent *event)
{
    // Saved before the inherited handler, while the grid and the editor are certainly still there
    // to be read.
    saveParams();
    TFormBaseReportPatternInt::closeEvent(event);
}

void TFormBaseReportPattern::done(int result)
{
    // A dialog can end through done without a close event, so the values are saved here as well.
    saveParams();
    TFormBaseReportPatternInt::done(result);
}

// Adds the parameters after the inherited variables. Each goes to the pattern under its name;
// dates and times carry a second value, the one bound in the SQL.
void TFormBaseReportPattern::AddScriptVariables()
{
    TFormBaseReportPatternInt::AddScriptVariables();
    buildParams();
    TReportPattern *pattern = Pattern();
    // clearing a row without a choice is no user's change
    const bool loading = d->loading;
    d->loading = true;
    try {
        // A date or time parameter reaches the SQL as a date or a time, not as the day number
        // its script variable holds.
        QHash<QString, int> dated;
        for (int i = 0; i < d->set->Count(); ++i) {
            const int kind = d->set->Kind(i);
            if (kind == TpdReportInfoBase::KindDate || kind == TpdReportInfoBase::KindTime)
                dated.insert(d->set->Params.at(i)->NameEng(), i);
        }
        // The callback holds dated by reference, so it is valid only during this call.
        PublishParamVariables(*d->set, *d->editor,
            [this, pattern, &dated](const QString &name, const QString &type, const QVariant &value) {
                const auto at = dated.constFind(name);
                if (at == dated.constEnd()) {
                    pattern->AddVariable(name, type, value);
                    return;
                }
                // an empty or unreadable value is NULL (a time of 0 is midnight when typed)
                const TDateTime days(value.toDouble());
                // The row's text decides whether there is a value at all, because an empty row and
                // a typed midnight both give the number 0.
                const bool typed = !ParamText(*d->editor, *at).trimmed().isEmpty();
                QVariant bound;
                // The empty variants still carry the type QDate or QTime, so the parameter is a
                // NULL of the right type and not an untyped one.
                if (d->set->Kind(*at) == TpdReportInfoBase::KindDate)
                    bound = typed && !days.isNull() ? QVariant(days.toDate()) : QVariant(QMetaType::fromType<QDate>());
                else
                    bound = typed ? QVariant(days.toTime()) : QVariant(QMetaType::fromType<QTime>());
                pattern->AddVariable(name, type, value, bound);
            });
    } catch (...) {
        d->loading = loading;
        throw;
    }
    d->loading = loading;
}

void TFormBaseReportPattern::SetReportVariables()
{
    TFormBaseReportPatternInt::SetReportVariables();
    buildParams();
    TRVariables &variables = Engine()->variables();
    const QString category = QStringLiteral(" ReportParams");
    // This method can run for each build of the report, so the category is added only when it is
    // not there yet.
    if (!variables.names().contains(category))
        variables.addCategory(category);
    // The template's variables are typed values: a text prints as it stands, without the
    // quotes an expression text would need.
    for (int i = 0; i < d->set->Count(); ++i) {
        if (d->set->Kind(i) == TpdReportInfoBase::KindCategory)
            continue;
        // With the name City a single value becomes PARAM_City and holds the row's text. A value
        // of two elements becomes PARAM_City0 and PARAM_City1, with no plain PARAM_City set; an
        // empty array sets nothing.
        const QString name = QStringLiteral("PARAM_") + d->set->Params.at(i)->NameEng();
        const QVariant value = d->editor->Value(i);
        if (!IsVarArray(value)) {
            variables.set(name, ParamText(*d->editor, i));
            continue;
        }
        const QVariantList elements = value.toList();
        for (int k = 0; k < elements.size(); ++k)
            variables.set(name + QString::number(k), elements.at(k).toString());
    }
}

void TFormBaseReportPattern::FillArchiveRecord(TpdReports &record)
{
    TFormBaseReportPatternInt::FillArchiveRecord(record);
    buildParams();
    record.SetFilters(GetParamSummary());
    QStringList infos[3];
    for (int i = 0; i < d->set->Count(); ++i) {
        if (d->set->Kind(i) == TpdReportInfoBase::KindCategory)
            continue;
        const int infoNum = static_cast<TpdReportInfoLine *>(d->set->Params.at(i))->InfoNum()->ValueIndex();
        // InfoNum 1 to 3 maps to index 0 to 2: two rows with InfoNum 2 and the texts A and B make
        // the second info field "A B". Other numbers are left out here.
        if (infoNum >= 1 && infoNum <= 3)
            infos[infoNum - 1] << ParamText(*d->editor, i);
    }
    record.SetInfo1(infos[0].join(QLatin1Char(' ')));
    record.SetInfo2(infos[1].join(QLatin1Char(' ')));
    record.SetInfo3(infos[2].join(QLatin1Char(' ')));
}

// Answers names with the lower-case prefix "param_": "param_City" looks for the parameter City,
// compared with case. The value is the editor's own, with an array handed over whole, unlike the
// texts set by SetReportVariables. Names without a match go to the inherited lookup.
bool TFormBaseReportPattern::frReportGetValue(const QString &name, QVariant &value)
{
    if (name.startsWith(QLatin1String("param_"))) {
        buildParams();
        const QString nameEng = name.mid(6);
        for (int i = 0; i < d->set->Count(); ++i) {
            if (d->set->Kind(i) == TpdReportInfoBase::KindCategory || d->set->Params.at(i)->NameEng() != nameEng)
                continue;
            value = d->editor->Value(i);
            return true;
        }
    }
    return TFormBaseReportPatternInt::frReportGetValue(name, value);
}
