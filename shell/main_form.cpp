// The main window of the client: the MDI area every form opens in, and the status line.
#include "main_form.h"

#include <forms/window_host.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Зелмар 3"));
    m_area->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_area);
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *exit = file->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("actExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    SetWindowHost(this, m_area);
}

TMainForm::~TMainForm()
{
    if (WindowHostMainWindow() == this)
        SetWindowHost(nullptr, nullptr);
}

void TMainForm::SetStatusText(const QString &text)
{
    statusBar()->showMessage(text);
}

QString TMainForm::StatusText() const
{
    return statusBar()->currentMessage();
}

void TMainForm::ForceClose()
{
    m_force = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_force
        && QMessageBox::question(this, windowTitle(), QStringLiteral("Выйти из программы?")) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}
