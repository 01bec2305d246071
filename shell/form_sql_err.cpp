// The database-error window of the two database kinds and their error hooks.
#include "form_sql_err.h"

#include "shell_texts.h"

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_kinds.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// setExpanded fixes the window at one of these heights with the same width of 420, so the 192
// pixels between them are the room added for the server's text.
constexpr int CollapsedHeight = 116;
constexpr int ExpandedHeight = 308;
// The GDS code of a refused login; other -902 failures (a missing or broken file, a server
// that does not answer) are not a wrong password.
constexpr qint64 GdsLoginFailed = 335544472;

// Both kinds report a foreign-key violation with this one text: IBErrorLabel picks it for code
// -530, OraErrorLabel for 2292.
const char *const ForeignKeyRu = "Удаление невозможно! На запись имеются ссылки из других таблиц";
const char *const ForeignKeyEn = "Cannot delete! The record has links from another tables";

// Doubles as the mark of "nothing to explain": ShowIBEngineError compares a label with it, so an
// explained case must not return the same text.
QString unknownError()
{
    return ShellText("Неизвестная ошибка", "Unknown error");
}

// The error is known here by its base class, so the cast tells a silent abort from a real failure.
// An abort leaves through Abort, anything else as a new EFWError with the same message.
[[noreturn]] void passOn(const EFWError &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        Abort(error.message());
    throw EFWError(error.message());
}

// Takes the base window, so the Oracle one fits too. exec blocks until the user closes the window;
// Abort comes after it, so the operation ends once the message has been read.
[[noreturn]] void showAndAbort(TFormSqlSDIBErr &dialog, const EFWError &error, const QString &label)
{
    dialog.ErrText()->setPlainText(error.message());
    dialog.ErrorMessage()->setText(label);
    dialog.exec();
    Abort(error.message());
}

} // namespace

TFormSqlSDIBErr::TFormSqlSDIBErr(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSqlSDIBErr"));
    setWindowTitle(ShellText("Ошибка базы данных", "Database error"));
    m_label = new QLabel(unknownError(), this);
    m_label->setObjectName(QStringLiteral("ErrorMessage"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("ErrText"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_details = new QPushButton(this);
    m_details->setObjectName(QStringLiteral("btnDetails"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_details, &QPushButton::clicked, this, [this] { setExpanded(!Expanded()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_details);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
    layout->addWidget(m_text, 1);
    // Must come last: it gives btnDetails its caption, hides the text and fixes the size, for
    // which the button and the text field have to exist.
    setExpanded(false);
}

bool TFormSqlSDIBErr::Expanded() const
{
    // The state lives in the button's "tag" property and nowhere else; before the first
    // setExpanded the property is missing and reads as 0, collapsed.
    return m_details->property("tag").toInt() == 1;
}

void TFormSqlSDIBErr::setExpanded(bool expanded)
{
    m_details->setProperty("tag", expanded ? 1 : 0);
    m_details->setText(
        expanded ? ShellText("Скрыть <<", "Hide <<") : ShellText("Подробно >>", "Details >>"));
    m_text->setVisible(expanded);
    setFixedSize(420, expanded ? ExpandedHeight : CollapsedHeight);
}

QString IBErrorLabel(const EFWError &error)
{
    // The pointer cast gives null for an error that is not a database error, which then falls
    // through to the unknown label.
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (db && db->nativeCode() == -530)
        return ShellText(ForeignKeyRu, ForeignKeyEn);
    if (db && db->nativeCode() == -902 && db->gdsCode() == GdsLoginFailed)
        return ShellText("Неправильно введены имя и(или) пароль INTERBASE",
            "The password or(and) name for INTERBASE has entered incorrectly");
    return unknownError();
}

QString OraErrorLabel(const EFWError &error)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (db && db->nativeCode() == 2292)
        return ShellText(ForeignKeyRu, ForeignKeyEn);
    // Either of two native codes means the login text here; no second code is checked, unlike -902
    // of InterBase.
    if (db && (db->nativeCode() == 1017 || db->nativeCode() == 1012))
        return ShellText("Неправильно введены имя и(или) пароль ORACLE",
            "The password or(and) name for ORACLE has entered incorrectly");
    return unknownError();
}

void ShowIBEngineError(const EFWError &error)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&error);
    if (!db)
        passOn(error);
    // Stands after the test for other failures, so those pass on alike with and without a console.
    if (ConsoleRun()) {
        // the text the window would explain the error with stands above the server's
        const QString label = IBErrorLabel(error);
        // For code -530 the raised text is the foreign-key label, "\n\r" and the server's message;
        // for a code without an explanation the server's message goes alone, with no "unknown
        // error" above it.
        if (label != unknownError())
            throw EFWError(label + QStringLiteral("\n\r") + error.message());
        throw EFWError(error.message());
    }
    TFormSqlSDIBErr dialog;
    showAndAbort(dialog, error, IBErrorLabel(error));
}

void ShowOraEngineError(const EFWError &error)
{
    if (!dynamic_cast<const EDatabaseError *>(&error))
        passOn(error);
    TFormSqlSDORAErr dialog;
    showAndAbort(dialog, error, OraErrorLabel(error));
}

void InstallEngineErrorHooks()
{
    // Each kind has one assignable hook, so installing again replaces the handler instead of
    // adding a second. The session argument is dropped: the handlers work from the error alone.
    TSDIBSession::Hook() = [](const EFWError &error, TSDSession *) { ShowIBEngineError(error); };
    TSDOraSession::Hook() = [](const EFWError &error, TSDSession *) { ShowOraEngineError(error); };
}

void RemoveEngineErrorHooks()
{
    TSDIBSession::Hook() = nullptr;
    TSDOraSession::Hook() = nullptr;
}
