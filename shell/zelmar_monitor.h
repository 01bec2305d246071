// "Монитор запросов к базе": every statement, lock, id request, commit, rollback and failure
// the persistence layer reports while the window is shown.
#pragma once

#include <forms/base/form_base.h>

#include <core/sql/sql_params.h>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormMonitor : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6107")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
public:
    Q_INVOKABLE explicit TFormMonitor(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormMonitor() override;

    QTreeWidget *Log() const { return m_log; }
    QPlainTextEdit *LogDetail() const { return m_detail; }
    QLabel *stCaretPos() const { return m_caret; }
    QToolButton *sbMonitor() const { return m_monitor; }
    QToolButton *SpeedButton1() const { return m_clear; }
    // Whether the window listens to the persistence layer now.
    bool Listening() const { return m_listener.Listening(); }

    // The listener's entry: one log item per report while monitoring is on.
    void AddMessage(QObject *sender, const QString &text, const QString &fileName, const TSQLParams *params,
                    TPDObject *object);
    void SpeedButton1Click();
    // The detail lines of an item.
    static QStringList DetailLines(QTreeWidgetItem *item);

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LogChange();
    void showCaret();

    QTreeWidget *m_log = nullptr;
    QPlainTextEdit *m_detail = nullptr;
    QLabel *m_caret = nullptr;
    QToolButton *m_monitor = nullptr;
    QToolButton *m_clear = nullptr;
    QSplitter *m_splitter = nullptr;
    TSQLMonitorListener m_listener;
};

// Registers the monitor in the form registry.
void RegisterZelmarMonitor();
