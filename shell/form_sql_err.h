// The database-error window of the two database kinds and their error hooks.
#pragma once

#include <QDialog>

class EFWError;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Ошибка базы данных": the explaining label over the server's message, which "Подробно >>"
// shows and hides.
class TFormSqlSDIBErr : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSqlSDIBErr(QWidget *parent = nullptr);

    QLabel *ErrorMessage() const { return m_label; }
    QPlainTextEdit *ErrText() const { return m_text; }
    QPushButton *Details() const { return m_details; }
    QPushButton *Ok() const { return m_ok; }
    bool Expanded() const;

private:
    void setExpanded(bool expanded);

    QLabel *m_label;
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
    QPushButton *m_details;
};

// The Oracle kind's window: the same layout.
class TFormSqlSDORAErr : public TFormSqlSDIBErr
{
    Q_OBJECT
public:
    using TFormSqlSDIBErr::TFormSqlSDIBErr;
};

// The label of the window for an error of each kind ("Неизвестная ошибка" unless the code is
// one the kind explains).
QString IBErrorLabel(const EFWError &error);
QString OraErrorLabel(const EFWError &error);

// The error hooks: a database error is shown in the window, then the operation ends silently;
// any other failure goes on unchanged. In a console run the InterBase hook raises the text
// instead (for a foreign-key violation and a refused login the explaining text, "\n\r" and the
// server's).
[[noreturn]] void ShowIBEngineError(const EFWError &error);
[[noreturn]] void ShowOraEngineError(const EFWError &error);

// Installs both hooks as the error hooks of their session kinds; Remove clears them.
void InstallEngineErrorHooks();
void RemoveEngineErrorHooks();
