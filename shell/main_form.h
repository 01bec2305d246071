// The main window of the client: the MDI area every form opens in, and the status line.
#pragma once

#include <QMainWindow>

class QMdiArea;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *Area() const { return m_area; }
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // Closes without the question (the program ends for another reason).
    void ForceClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area;
    bool m_force = false;
};
