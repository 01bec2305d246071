// The choice of the edit style that every window applies when shown.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class TDMSession;

// "Настройка стилей": OK writes the chosen position (-1 when none) as the global setting
// STYLE_CONTROLLER; the windows show 1 flat, 2 gradient, 3 real, 4 web, anything else standard.
class TFormStyleConroller : public QDialog
{
    Q_OBJECT
public:
    explicit TFormStyleConroller(QWidget *parent = nullptr, TDMSession *session = nullptr);

    QComboBox *cbStyleController() const { return m_combo; }
    QPushButton *BitBtn1() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    void acceptChoice();
    QComboBox *m_combo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    TDMSession *m_session;
};
