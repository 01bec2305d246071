// The edit-style window.
#include "form_style_controller.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_constants.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a small modal choice of edit style: a combo box that starts with nothing chosen, and OK
// and cancel buttons. OK runs acceptChoice through RunGuarded, which stores the combo position as
// the global style setting, commits and closes; cancel closes without writing. The position itself
// is the stored value, so the order of the items must stay.
TFormStyleConroller::TFormStyleConroller(QWidget *parent, TDMSession *session)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("FormStyleConroller"));
    setWindowTitle(QStringLiteral("Настройка стилей"));
    auto *layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("cbStyleController"));
    m_combo->addItems({QStringLiteral("Стандарт"), QStringLiteral("Плоский"), QStringLiteral("Градиент"),
                       QStringLiteral("Real"), QStringLiteral("Веб")});
    m_combo->setCurrentIndex(-1);
    layout->addWidget(m_combo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { acceptChoice(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(280, 90);
}

void TFormStyleConroller::acceptChoice()
{
    // A session given to the constructor wins over the main one; both may be null, and then
    // nothing is committed.
    TDMSession *session = m_session ? m_session : MainSession();
    SetStyleController(session, m_combo->currentIndex());
    // the setting is kept at once, whatever the session does next
    if (session)
        session->Commit();
    // Last, so an exception from the write or commit leaves the window open.
    accept();
}
