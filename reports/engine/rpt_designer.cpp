// The template designer: the template's XML in a syntax editor, preview and save.
#include "rpt_designer.h"

#include "rpt_engine.h"
#include "rpt_preview.h"

#include <core/base/fw_exceptions.h>

// QScintilla's headers use the Qt keywords that the project switches off.
#define signals Q_SIGNALS
// Both macros are removed again right after the QScintilla headers, so they do not reach the
// headers and code below.
#define slots Q_SLOTS
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

// The engine belongs to the caller and has to outlive the designer. The widgets are children of
// the designer, so Qt deletes them.
class TRDesigner::Private
{
public:
    TREngine *engine = nullptr;
    QString path;
    QsciScintilla *editor = nullptr;
    QLabel *status = nullptr;
    TRPreview *preview = nullptr;

    // Parses the editor's text; on a fault shows it and moves to its line.
    bool parse(TRTemplate *out)
    {
        // When loadXml() throws, the assignment never happens and *out stays as it was. Success
        // clears the status line, so callers set their own message after this call.
        try {
            *out = TRTemplate::loadXml(editor->text().toUtf8(),
                path.isEmpty() ? QStringLiteral("шаблон") : QFileInfo(path).fileName());
            status->setText(QString());
            return true;
        } catch (const ERTemplateError &e) {
            status->setText(e.message());
            if (e.line() > 0)
                editor->setCursorPosition(e.line() - 1, 0);
            return false;
        }
    }
};

TRDesigner::TRDesigner(TREngine *engine, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->engine = engine;
    setWindowTitle(QStringLiteral("Дизайнер отчета"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    // The local action hides the method of the same name, so the lambda has to call it through
    // this.
    QAction *preview = bar->addAction(QStringLiteral("Просмотр"), this, [this] { this->preview(); });
    preview->setObjectName(QStringLiteral("actPreview"));
    QAction *save = bar->addAction(QStringLiteral("Сохранить"), this, [this] { this->save(); });
    save->setObjectName(QStringLiteral("actSave"));
    layout->addWidget(bar);
    d->editor = new QsciScintilla(this);
    // setLexer() does not take ownership, so the editor is made the lexer's parent and deletes it.
    auto *lexer = new QsciLexerXML(d->editor);
    d->editor->setLexer(lexer);
    d->editor->setUtf8(true);
    d->editor->setMarginLineNumbers(0, true);
    d->editor->setMarginWidth(0, QStringLiteral("00000"));
    d->editor->setAutoIndent(true);
    layout->addWidget(d->editor, 1);
    d->status = new QLabel(this);
    d->status->setObjectName(QStringLiteral("status"));
    d->status->setWordWrap(true);
    layout->addWidget(d->status);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that class.
TRDesigner::~TRDesigner() = default;

void TRDesigner::openFile(const QString &path)
{
    QFile f(path);
    // Throws before anything is changed, so the previous path and text survive a failed opening.
    if (!f.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть шаблон %1").arg(path));
    d->path = path;
    d->editor->setText(QString::fromUtf8(f.readAll()));
    d->status->clear();
}

QString TRDesigner::filePath() const
{
    return d->path;
}

QString TRDesigner::text() const
{
    return d->editor->text();
}

// Leaves the path alone, so a later save() writes this text over the file opened before.
void TRDesigner::setText(const QString &text)
{
    d->editor->setText(text);
}

bool TRDesigner::preview()
{
    TRTemplate t;
    if (!d->parse(&t))
        return false;
    // Kept so that a template which parses but fails to prepare can be taken back. After a
    // successful preview the engine goes on with the new template.
    const TRTemplate previous = d->engine->reportTemplate();
    d->engine->setReportTemplate(t);
    try {
        const TRPreparedReport r = d->engine->prepare();
        // The window is created on first use and then reused. It is a child of the designer, and
        // the Window flag makes it a separate window all the same.
        if (!d->preview) {
            d->preview = new TRPreview(this);
            d->preview->setWindowFlag(Qt::Window);
            d->preview->setWindowTitle(QStringLiteral("Просмотр"));
            d->preview->resize(800, 600);
        }
        d->preview->setEngine(d->engine);
        d->preview->setReport(r);
        d->preview->show();
        return true;
    } catch (const EFWError &e) {
        d->engine->setReportTemplate(previous);
        d->status->setText(e.message());
        return false;
    }
}

bool TRDesigner::save()
{
    TRTemplate t;
    if (!d->parse(&t))
        return false;
    // The text was parsed first, so a fault in the XML is reported before a missing path.
    if (d->path.isEmpty()) {
        d->status->setText(QStringLiteral("Не указан файл шаблона"));
        return false;
    }
    // The text is saved as written, comments and layout included.
    QSaveFile f(d->path);
    // QSaveFile writes to a temporary file and replaces the template only in commit(), so a
    // failure in any of the three steps leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(d->editor->text().toUtf8()) < 0 || !f.commit()) {
        d->status->setText(QStringLiteral("Не удалось сохранить шаблон %1").arg(d->path));
        return false;
    }
    d->status->setText(QStringLiteral("Шаблон сохранен"));
    return true;
}

QString TRDesigner::statusText() const
{
    return d->status->text();
}

int TRDesigner::cursorLine() const
{
    int line = 0;
    int index = 0;
    d->editor->getCursorPosition(&line, &index);
    return line + 1;
}

// Null until a preview has been prepared successfully for the first time.
QWidget *TRDesigner::previewWindow() const
{
    return d->preview;
}
