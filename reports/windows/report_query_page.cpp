// The page "Редактирование запросов" of the report pattern form: editor, compile, run, results.
#include "report_query_page.h"

#include "form_base_report_pattern_int.h"

#include <reports/form_pd_report_info.h>
#include <reports/report_pattern.h>

#include <forms/grid/data_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_pd_routines.h>

// QScintilla's headers use the Qt keywords that the project switches off.
#define signals Q_SIGNALS
// Both macros are undefined again right after the three includes, so the names stay free for the
// headers and code that follow.
#define slots Q_SLOTS
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The editor and both lexers get this same font: once a lexer is set, QScintilla draws text in the
// lexer's style fonts, not in the editor's own.
QFont queryPageFont()
{
    QFont font(QStringLiteral("Courier New"));
    // The hint lets Qt fall back to another fixed-pitch font where Courier New is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    return font;
}

// "SQLDatasetDetail2" is detail query 2, "SQLDataset" query 0.
void queryPageDatasetNumber(const QString &name, bool &detail, int &number)
{
    // The longer stem is tested first because "SQLDataset" is also a prefix of every detail name;
    // testing it alone would leave "Detail2" as the number part.
    const QString detailStem = QStringLiteral("SQLDatasetDetail");
    const QString stem = QStringLiteral("SQLDataset");
    detail = name.startsWith(detailStem);
    const QString rest = name.mid(detail ? detailStem.size() : stem.size());
    // A suffix that is not a number also gives 0, as toInt does on failure, and so does the empty
    // text of a combo with nothing chosen.
    number = rest.isEmpty() ? 0 : rest.toInt();
}

} // namespace

// The widgets are plain pointers because Qt parents own them; the form is only referred to.
struct TReportQueryPage::Private
{
    // The changed flag of the script lives in this form, not here, so the page reads and writes it
    // there.
    TFormBaseReportPatternInt *form = nullptr;
    QToolBar *tools = nullptr;
    QTabWidget *pages = nullptr;
    QsciScintilla *editor = nullptr;
    QsciLexerJavaScript *scriptLexer = nullptr;
    QsciLexerSQL *sqlLexer = nullptr;
    QComboBox *dataset = nullptr;
    QLineEdit *path = nullptr;
    QComboBox *style = nullptr;
    QLabel *footer = nullptr;
    QLabel *readOnly = nullptr;
    DataGrid *results = nullptr;
    QAction *find = nullptr;
    bool setUp = false;
    // True while loadScript fills the editor, so that a load does not count as an edit by the
    // user.
    bool loading = false;
    // Index of the dataset whose script is in the editor, -1 for none. It can differ from the
    // combo's index while ChooseDataset is still deciding on a switch.
    int shownDataset = -1;
};

// Builds the widgets and connections only; the report's pattern is not touched and no script is
// loaded until Setup runs.
TReportQueryPage::TReportQueryPage(TFormBaseReportPatternInt *form, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->form = form;
    setObjectName(QStringLiteral("TabQuery"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->tools = new QToolBar(this);
    d->tools->setObjectName(QStringLiteral("ToolBarQuery"));
    layout->addWidget(d->tools);
    d->readOnly = new QLabel(this);
    d->readOnly->setObjectName(QStringLiteral("LabelReadOnly"));
    d->readOnly->setWordWrap(true);
    d->readOnly->setStyleSheet(QStringLiteral("background: #fff3c0; padding: 4px;"));
    d->readOnly->setVisible(false);
    layout->addWidget(d->readOnly);
    d->pages = new QTabWidget(this);
    d->pages->setObjectName(QStringLiteral("PageControlQuery"));
    layout->addWidget(d->pages, 1);

    // "Скрипт": the editor with its footer, and the property rows on its right.
    auto *scriptPage = new QWidget;
    scriptPage->setObjectName(QStringLiteral("tsScript"));
    auto *scriptLayout = new QVBoxLayout(scriptPage);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, scriptPage);
    auto *editorBox = new QWidget(splitter);
    auto *editorLayout = new QVBoxLayout(editorBox);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    d->editor = new QsciScintilla(editorBox);
    d->editor->setObjectName(QStringLiteral("fsSyntaxMemo1"));
    d->editor->setUtf8(true);
    d->editor->setFont(queryPageFont());
    d->editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin width is given as a sample text, leaving room for line numbers of five digits.
    d->editor->setMarginWidth(0, QStringLiteral("00000"));
    d->editor->setMarginLineNumbers(0, true);
    // Both lexers belong to the page and live as long as it does, since setLexer takes no
    // ownership; a style change then merely swaps one for the other.
    d->scriptLexer = new QsciLexerJavaScript(this);
    d->scriptLexer->setDefaultFont(queryPageFont());
    d->scriptLexer->setFont(queryPageFont());
    d->sqlLexer = new QsciLexerSQL(this);
    d->sqlLexer->setDefaultFont(queryPageFont());
    d->sqlLexer->setFont(queryPageFont());
    d->editor->setLexer(d->scriptLexer);
    editorLayout->addWidget(d->editor, 1);
    d->footer = new QLabel(editorBox);
    d->footer->setObjectName(QStringLiteral("StatusBar"));
    d->footer->setFrameShape(QFrame::StyledPanel);
    editorLayout->addWidget(d->footer);
    auto *properties = new QWidget(splitter);
    properties->setObjectName(QStringLiteral("cxVerticalGrid1"));
    auto *propertiesLayout = new QVBoxLayout(properties);
    auto *queryGroup = new QGroupBox(QStringLiteral("Запрос"), properties);
    auto *queryRows = new QFormLayout(queryGroup);
    d->dataset = new QComboBox(queryGroup);
    d->dataset->setObjectName(QStringLiteral("cxVerticalGrid1EditorRowDataset"));
    queryRows->addRow(QStringLiteral("Датасет"), d->dataset);
    d->path = new QLineEdit(queryGroup);
    d->path->setObjectName(QStringLiteral("cxVerticalGrid1EditorRowPath"));
    queryRows->addRow(QStringLiteral("Путь"), d->path);
    propertiesLayout->addWidget(queryGroup);
    auto *setupGroup = new QGroupBox(QStringLiteral("Настройка"), properties);
    auto *setupRows = new QFormLayout(setupGroup);
    d->style = new QComboBox(setupGroup);
    d->style->setObjectName(QStringLiteral("cxVerticalGrid1EditorRowMemoStyle"));
    // The first item, selected by default, stands for the JavaScript lexer set above. The items
    // are added before the combo is connected, so filling it does not call SetScriptStyle.
    d->style->addItems({QStringLiteral("stPascal"), QStringLiteral("stSQL")});
    setupRows->addRow(QStringLiteral("Стиль скрипта"), d->style);
    propertiesLayout->addWidget(setupGroup);
    propertiesLayout->addStretch(1);
    splitter->addWidget(editorBox);
    splitter->addWidget(properties);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    scriptLayout->addWidget(splitter);
    d->pages->addTab(scriptPage, QStringLiteral("Скрипт"));

    // "Результаты": the rows of the last run.
    d->results = new DataGrid;
    d->results->setObjectName(QStringLiteral("cxGridResults"));
    d->results->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    d->results->setFilterRowPrompt(QStringLiteral("Нажмите для ввода фильтра"));
    d->results->setFooterVisible(true);
    d->results->setGroupFootersVisible(true);
    // This page has index 1, which ToolButtonRunClick uses to bring the results to the front.
    d->pages->addTab(d->results, QStringLiteral("Результаты"));

    // Makes a toolbar action whose click runs a member function through RunGuarded. The step is
    // captured by value because the slot runs long after this lambda has returned; the object name
    // is the key by which Action finds the button.
    auto add = [this](const char *name, const QString &caption, const QString &hint, void (TReportQueryPage::*step)()) {
        QAction *action = d->tools->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, step] { RunGuarded([this, step] { (this->*step)(); }); });
        return action;
    };
    add("ToolButton23", QStringLiteral("Сохранить как"), QStringLiteral("Сохранить как"),
        &TReportQueryPage::ToolButton23Click);
    add("ToolButtonSaveScript", QStringLiteral("Сохранить"), QStringLiteral("Сохранить скрипт"),
        &TReportQueryPage::ToolButtonSaveScriptClick);
    add("ToolButtonAdd", QStringLiteral("Добавить запрос"), QStringLiteral("Добавить запрос"),
        &TReportQueryPage::ToolButtonAddClick);
    add("ToolButtonRun", QStringLiteral("Обновить"), QStringLiteral("Запустить запрос"),
        &TReportQueryPage::ToolButtonRunClick);
    add("ToolButtonCompile", QStringLiteral("Компиляция скрипта"), QStringLiteral("Компиляция скрипта"),
        &TReportQueryPage::ToolButtonCompileClick);
    // The search has no toolbar button, so Action has to look for it separately.
    d->find = new QAction(QStringLiteral("Поиск"), this);
    d->find->setObjectName(QStringLiteral("aFind"));
    d->find->setShortcut(QKeySequence::Find);
    // The shortcut works only while the focus is in this page or a child of it, and for that the
    // action must also be added to the page, as done below.
    d->find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(d->find, &QAction::triggered, this, [this] { RunGuarded([this] { aFindExecute(); }); });
    addAction(d->find);

    // setText emits this signal too; without the check each loaded script would at once be marked
    // as changed.
    connect(d->editor, &QsciScintilla::textChanged, this, [this] {
        if (!d->loading)
            d->form->ScriptChanged = true;
    });
    // Answers a pick by the user; code that moves the combo itself blocks its signals first.
    connect(d->dataset, &QComboBox::currentIndexChanged, this, [this](int index) {
        RunGuarded([this, index] { ChooseDataset(index); });
    });
    connect(d->style, &QComboBox::currentTextChanged, this, [this](const QString &style) { SetScriptStyle(style); });
}

// Defined here because the unique_ptr needs the complete Private to delete it.
TReportQueryPage::~TReportQueryPage() = default;

QsciScintilla *TReportQueryPage::Editor() const { return d->editor; }
QComboBox *TReportQueryPage::DatasetRow() const { return d->dataset; }
QLineEdit *TReportQueryPage::PathRow() const { return d->path; }
QComboBox *TReportQueryPage::StyleRow() const { return d->style; }
QLabel *TReportQueryPage::Footer() const { return d->footer; }
QLabel *TReportQueryPage::ReadOnlyNote() const { return d->readOnly; }
QTabWidget *TReportQueryPage::Pages() const { return d->pages; }
DataGrid *TReportQueryPage::Results() const { return d->results; }

// Gives nullptr for a name that is neither the search action nor a toolbar button.
QAction *TReportQueryPage::Action(const QString &name) const
{
    if (name == d->find->objectName())
        return d->find;
    return d->tools->findChild<QAction *>(name);
}

bool TReportQueryPage::ScriptChanged() const
{
    return d->form->ScriptChanged;
}

QString TReportQueryPage::EmptyQueryScript()
{
    return QStringLiteral("// Текст запроса: переменной Result присваивается SQL\nResult = '';\n");
}

// Works once: a repeated call returns before touching the editor, so showing the page again keeps
// the chosen dataset and unsaved edits.
void TReportQueryPage::Setup()
{
    if (d->setUp)
        return;
    d->setUp = true;
    TReportPattern *pattern = d->form->Pattern();
    // The pattern gets a function, not a copy, so it sees the text as it stands at the moment of
    // asking, unsaved edits included.
    pattern->EditorText = [this] { return d->editor->text(); };
    // Bundle entries cannot be written back: edits there would be lost.
    const bool bundle = BundleMode();
    // This flag also serves the save, add and dataset steps as their test for whether edits are
    // allowed.
    d->editor->setReadOnly(bundle);
    d->path->setReadOnly(bundle);
    Action(QStringLiteral("ToolButtonSaveScript"))->setEnabled(!bundle);
    Action(QStringLiteral("ToolButtonAdd"))->setEnabled(!bundle);
    d->readOnly->setText(QStringLiteral("Запросы отчета взяты из пакета программы: изменения в нем не сохраняются, "
                                        "поэтому редактирование отключено. Запросы можно компилировать, запускать "
                                        "и сохранять в файл."));
    d->readOnly->setVisible(bundle);
    {
        // Clearing and filling the combo would otherwise emit index changes and start
        // ChooseDataset in the middle of the setup.
        const QSignalBlocker block(d->dataset);
        d->dataset->clear();
        d->dataset->addItems(pattern->DatasetNames());
        d->dataset->setCurrentIndex(pattern->DatasetNames().isEmpty() ? -1 : 0);
    }
    // Taken after the filling, so that ChooseDataset compares the next pick with the dataset
    // really shown.
    d->shownDataset = d->dataset->currentIndex();
    // With no script paths, value gives an empty string instead of reading past the end.
    const QString first = pattern->ScriptPaths().value(0);
    d->path->setText(first);
    loadScript(first);
}

// Replaces the editor's text by the script at the path and marks it unchanged. A local file that
// cannot be opened leaves the editor empty, not with the previous script.
void TReportQueryPage::loadScript(const QString &path)
{
    d->loading = true;
    QString text;
    if (BundleMode()) {
        text = NamedTextDecoded(path);
    } else {
        QFile file(NamedTextLocalPath(path));
        if (file.open(QIODevice::ReadOnly))
            text = DecodeTextFile(file.readAll());
    }
    d->editor->setText(text);
    d->loading = false;
    d->form->ScriptChanged = false;
}

// Writes the whole text as UTF-8 and leaves ScriptChanged alone: the save button clears it itself,
// and ChooseDataset has it cleared by loadScript.
void TReportQueryPage::saveTo(const QString &path)
{
    WriteFileWhole(NamedTextLocalPath(path), d->editor->text().toUtf8());
}

// Switches the editor to another dataset's script, asking first about unsaved edits. Returns true
// only when the switch took place: the same index and a cancelled question both give false.
bool TReportQueryPage::ChooseDataset(int index)
{
    if (index == d->shownDataset)
        return false;
    if (d->form->ScriptChanged && !d->editor->isReadOnly()) {
        const auto answer = QMessageBox::warning(this, QStringLiteral("Предупреждение"),
            QStringLiteral("Скрипт был изменен!\rСохранить изменения?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Any answer but Yes or No cancels, closing the box included. The combo already shows the
        // new pick by then and must be put back: with dataset 0 shown and 2 picked, it returns to
        // 0 and the edited text stays.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            const QSignalBlocker block(d->dataset);
            d->dataset->setCurrentIndex(d->shownDataset);
            return false;
        }
        // Must come before the Path row is overwritten below, as that row still names the file of
        // the script being left. The row can be edited, so a path typed there is where the text
        // goes.
        if (answer == QMessageBox::Yes)
            saveTo(d->path->text());
    }
    // Needed when the index comes from code and not from the combo. Unblocked, the change would
    // enter this method again while shownDataset is still the old one, and could ask about the
    // same edits twice.
    if (d->dataset->currentIndex() != index) {
        const QSignalBlocker block(d->dataset);
        d->dataset->setCurrentIndex(index);
    }
    d->shownDataset = index;
    // Names and paths are matched by position, so the pattern's two lists must keep the same
    // order; an index outside the paths gives an empty path.
    const QString path = d->form->Pattern()->ScriptPaths().value(index);
    d->path->setText(path);
    loadScript(path);
    return true;
}

void TReportQueryPage::ToolButtonSaveScriptClick()
{
    // The button is disabled in bundle mode, but a direct call has to be stopped as well.
    if (d->editor->isReadOnly())
        return;
    saveTo(d->path->text());
    d->form->ScriptChanged = false;
}

// Exports a copy: the Path row and ScriptChanged stay as they are, so the script still counts as
// unsaved. Unlike saving, it also works in bundle mode.
void TReportQueryPage::ToolButton23Click()
{
    TReportPattern *pattern = d->form->Pattern();
    QString proposed = QFileInfo(NamedTextLocalPath(d->path->text())).fileName();
    if (!BundleMode()) {
        // Outside bundle mode the proposal is placed in the report's own folder: folder "Sales",
        // form "Orders" and script "main.sql" give {root}Sales\Orders\main.sql. No separator is
        // put after the root, so ReportRoot must end with one. Without report info the bare file
        // name is proposed.
        if (const TpdReportInfo *info = pattern->GetReportInfo())
            proposed = QDir(NamedTextLocalPath(pattern->ReportRoot() + info->FolderName() + QLatin1Char('\\')
                                               + info->FormName()))
                           .filePath(proposed);
    }
    const QString path = TFormBaseReportPatternInt::ExportFileChooser()(
        this, proposed, QStringLiteral("Sql файл (*.sql);;Sql файл ib(*.sqlib);;Sql файл ora(*.sqlora)"));
    if (path.isEmpty())
        return;
    WriteFileWhole(path, d->editor->text().toUtf8());
}

// Replaces the whole text of the editor by the template and writes no file. As this is not a load,
// the change sets ScriptChanged, and a later switch of dataset asks about saving.
void TReportQueryPage::ToolButtonAddClick()
{
    if (d->editor->isReadOnly())
        return;
    d->editor->setText(EmptyQueryScript());
}

// Any style but "stSQL" selects the JavaScript lexer, "stPascal" included. Only the colouring
// changes, not the text.
void TReportQueryPage::SetScriptStyle(const QString &style)
{
    if (style == QLatin1String("stSQL"))
        d->editor->setLexer(d->sqlLexer);
    else
        d->editor->setLexer(d->scriptLexer);
    // Brings the combo in line when the style is set from code; after a pick by the user it
    // already matches.
    if (d->style->currentText() != style) {
        const QSignalBlocker block(d->style);
        d->style->setCurrentText(style);
    }
}

// Compiles the text in the editor, saved or not, and on success also executes it. On failure the
// footer shows the message and the cursor goes to the reported place.
void TReportQueryPage::ToolButtonCompileClick()
{
    TFWScript script;
    d->form->Pattern()->PrepareScript(script, d->path->text(), d->editor->text());
    if (script.Compile()) {
        d->footer->setText(QStringLiteral("Compiled"));
        script.Execute();
        return;
    }
    const QString position = script.ErrorPos();
    d->footer->setText(script.ErrorMessage() + QStringLiteral(" ") + QStringLiteral(" Position: ") + position);
    // "line" or "line:column", both from 1.
    const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("^(\\d+)(?::(\\d+))?$")).match(position.trimmed());
    if (at.hasMatch()) {
        const int line = qMax(1, at.captured(1).toInt()) - 1;
        const int column = at.captured(2).isEmpty() ? 0 : qMax(1, at.captured(2).toInt()) - 1;
        // The line is unfolded and scrolled into view before the cursor is set; the focus then
        // makes the cursor visible.
        d->editor->ensureLineVisible(line);
        d->editor->setCursorPosition(line, column);
        d->editor->setFocus();
    }
}

void TReportQueryPage::ToolButtonRunClick()
{
    QElapsedTimer timer;
    timer.start();
    bool detail = false;
    int number = 0;
    // The query is chosen by the combo's text, not its index, since detail queries are numbered
    // separately from the main ones.
    queryPageDatasetNumber(d->dataset->currentText(), detail, number);
    TSDQueryModel *rows = d->form->RunQueryIntoModel(number, detail, true);
    // The time is read before the grid is touched, so it covers the query and the filling of its
    // model but not the building of columns.
    ShowInfo(QStringLiteral("Время выполнения: ") + QString::number(timer.elapsed()) + QStringLiteral(" милисек."));
    // The columns of the previous run go before the new model arrives, as its fields may be
    // different; they are then rebuilt from the field names.
    d->results->clearColumns();
    d->results->setModel(rows);
    for (const QString &field : rows->FieldNames())
        d->results->addColumn(field, field);
    d->results->bestFitAll();
    d->pages->setCurrentIndex(1);
}

// Searches from the cursor for plain text, ignoring case, accepting parts of words and wrapping
// round at the end. A match is selected, so a repeated call moves on to the next one. False means
// an empty text or no match.
bool TReportQueryPage::FindText(const QString &text)
{
    if (text.isEmpty())
        return false;
    return d->editor->findFirst(text, false, false, false, true);
}

void TReportQueryPage::aFindExecute()
{
    bool ok = false;
    // The selected text is offered as the default; after a hit that is the match itself, so
    // opening the search again and confirming finds the next occurrence.
    const QString text = QInputDialog::getText(this, QStringLiteral("Find text"), QStringLiteral("Find text"),
                                               QLineEdit::Normal, d->editor->selectedText(), &ok);
    if (ok)
        FindText(text);
}
