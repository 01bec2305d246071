// The labelled editors.
#include "labeled_edits.h"

#include <QEvent>

// Keeps a caption label beside an edit. The label is created in the edit's parent, and the link
// watches the edit through an event filter and its rename signal. Moves, resizes, renames and new
// position or spacing settings end in Place, which works out the label's spot from the edit's
// geometry. The shared parent may destroy the label first, so it is held by a QPointer and checked
// before later use.
TEditLabelLink::TEditLabelLink(QWidget *edit)
    : QObject(edit)
    , m_edit(edit)
    , m_label(new TBoundLabel2(edit->parentWidget()))
    , m_name(edit->objectName())
{
    m_label->setBuddy(edit);
    // An edit whose parent is not shown yet is not visible but also not hidden, so isHidden lets
    // the label appear together with the parent. Without a parent the label would be a window of
    // its own, so it is not shown here.
    m_label->setVisible(edit->parentWidget() && !edit->isHidden());
    edit->installEventFilter(this);
    // a caption still showing the edit's old name follows a rename
    connect(edit, &QObject::objectNameChanged, this, [this](const QString &name) {
        // m_name still holds the old name here, so it is updated only afterwards. On a rename from
        // "Edit1" to "Edit2" the caption "Edit1" follows, while a caption "Price" stays.
        if (m_label && (m_label->text().isEmpty() || m_label->text().compare(m_name, Qt::CaseInsensitive) == 0))
            m_label->setText(name);
        m_name = name;
        Place();
    });
    Place();
}

TEditLabelLink::~TEditLabelLink()
{
    // the label lives in the edit's parent: it goes with the edit
    delete m_label.data();
}

void TEditLabelLink::SetPosition(TLabelPosition position)
{
    if (!m_label)
        return;
    m_position = position;
    Place();
}

void TEditLabelLink::SetSpacing(int spacing)
{
    m_spacing = spacing;
    Place();
}

void TEditLabelLink::Place()
{
    if (!m_label)
        return;
    // Only a new caption sizes the label; a placement keeps the size it has.
    if (m_label->text() != m_sizedText) {
        m_sizedText = m_label->text();
        m_label->adjustSize();
    }
    const QRect r = m_edit->geometry();
    const int lw = m_label->width();
    const int lh = m_label->height();
    QPoint at;
    // For an edit at (100, 50) sized 80 x 20, a 40 x 14 label and spacing 3, the label goes to
    // (100, 33) above, (100, 73) below, (57, 53) on the left and (183, 53) on the right.
    switch (m_position) {
    case lpAbove:
        at = QPoint(r.left(), r.top() - lh - m_spacing);
        break;
    case lpBelow:
        at = QPoint(r.left(), r.top() + r.height() + m_spacing);
        break;
    case lpLeft:
        at = QPoint(r.left() - lw - m_spacing, r.top() + (r.height() - lh) / 2);
        break;
    case lpRight:
        at = QPoint(r.left() + r.width() + m_spacing, r.top() + (r.height() - lh) / 2);
        break;
    }
    m_label->move(at);
}

bool TEditLabelLink::eventFilter(QObject *, QEvent *event)
{
    if (!m_label)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        Place();
        break;
    case QEvent::ParentChange:
        m_label->setParent(m_edit->parentWidget());
        // Changing the parent of a widget hides it, so the visibility has to be set again.
        m_label->setVisible(m_edit->parentWidget() && !m_edit->isHidden());
        Place();
        break;
    case QEvent::Show:
        m_label->show();
        break;
    case QEvent::Hide:
        m_label->hide();
        break;
    case QEvent::EnabledChange:
        m_label->setEnabled(m_edit->isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        m_label->setLayoutDirection(m_edit->layoutDirection());
        break;
    default:
        break;
    }
    // False passes the event on to the edit; the link only watches.
    return false;
}

// Base is constructed first, so the link already finds the edit's parent. The link is a QObject
// child of the edit and is deleted with it.
#define BRX_LABELED_DEFINE(Class, Base)                                                             \
    Class::Class(QWidget *parent)                                                                   \
        : Base(parent)                                                                              \
        , m_label(new TEditLabelLink(this))                                                         \
    {                                                                                               \
    }

BRX_LABELED_DEFINE(TbrxDBEditLabeled, TbrxDBEdit)
BRX_LABELED_DEFINE(TbrxDBButtonEditLabeled, TbrxDBButtonEdit)
BRX_LABELED_DEFINE(TbrxDBCurrencyEditLabeled, TbrxDBCurrencyEdit)
BRX_LABELED_DEFINE(TbrxDBMaskEditLabeled, TbrxDBMaskEdit)
BRX_LABELED_DEFINE(TbrxDBMemoLabeled, TbrxDBMemo)
BRX_LABELED_DEFINE(TbrxDBPickEditLabeled, TbrxDBPickEdit)
BRX_LABELED_DEFINE(TbrxDBTimeEditLabeled, TbrxDBTimeEdit)
BRX_LABELED_DEFINE(TbrxDBDateEditLabeled, TbrxDBDateEdit)
