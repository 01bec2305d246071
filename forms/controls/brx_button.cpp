// The flat tile button.
#include "brx_button.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

// Paints a flat tile from its hover, press and enabled state and turns a mouse click or the
// caption's mnemonic into OnClick. The mouse handlers keep m_isHot and m_isPressed up to date and
// ask for a repaint; paintEvent then takes its image list from StateImages and its rectangles from
// ComputeLayout. A TImageList holds images of one fixed size, so the layout needs the list's size
// and not the image itself. A linked action feeds its text and enabled state into the button, and
// OnClick triggers it in turn.
TImageList::TImageList(int width, int height, QObject *parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
}

int TImageList::Add(const QPixmap &image)
{
    // The aspect ratio is not kept: a 16x32 image added to a 32x32 list is stretched to double
    // width.
    m_images << (image.size() == QSize(m_width, m_height)
                     ? image
                     : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(m_images.size()) - 1;
}

QPixmap TImageList::Image(int index) const
{
    // An index outside the list gives a null pixmap, which paintEvent skips.
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QPixmap();
}

TbrxButton::TbrxButton(QWidget *parent)
    : QWidget(parent)
    , m_color(QApplication::palette().color(QPalette::Button))
{
    resize(60, 60);
    // Makes Qt send the hover events that event() uses to drop the hot state.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

TbrxButton::~TbrxButton() = default;

void TbrxButton::SetColor(const QColor &c) { setAndRepaint(m_color, c); }
void TbrxButton::SetFocusedColor(const QColor &c) { setAndRepaint(m_focusedColor, c); }
void TbrxButton::SetPressedColor(const QColor &c) { setAndRepaint(m_pressedColor, c); }
void TbrxButton::SetBorderColor(const QColor &c) { setAndRepaint(m_borderColor, c); }
void TbrxButton::SetShadowColor(const QColor &c) { setAndRepaint(m_shadowColor, c); }
void TbrxButton::SetUseShadow(bool on) { setAndRepaint(m_useShadow, on); }
void TbrxButton::SetTransparent(bool on) { setAndRepaint(m_transparent, on); }
void TbrxButton::SetImageIndex(int index) { setAndRepaint(m_imageIndex, index); }
void TbrxButton::SetDistance(int distance) { setAndRepaint(m_distance, distance); }

// Does not go through setAndRepaint because the mnemonic has to be grabbed anew before the
// repaint.
void TbrxButton::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateShortcut();
    update();
}

// Repaints only when another list is assigned; adding images to the current list does not repaint
// the button.
void TbrxButton::setList(QPointer<TImageList> &field, TImageList *list)
{
    if (field == list)
        return;
    field = list;
    update();
}

void TbrxButton::SetNormal(TImageList *list) { setList(m_normal, list); }
void TbrxButton::SetDisabled(TImageList *list) { setList(m_disabled, list); }
void TbrxButton::SetHot(TImageList *list) { setList(m_hot, list); }

QAction *TbrxButton::Action() const
{
    return m_action;
}

void TbrxButton::SetAction(QAction *action)
{
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (!action)
        return;
    // Carries over text and enabled state only. It runs once by hand for the present state, then
    // on each change of the action; help and image data are taken once, by ActionChange below.
    auto follow = [this, action] {
        SetCaption(action->text());
        setEnabled(action->isEnabled());
    };
    follow();
    ActionChange(action, false);
    connect(action, &QAction::changed, this, follow);
    connect(this, &TbrxButton::OnClick, action, &QAction::trigger);
}

void TbrxButton::ActionChange(QAction *action, bool checkDefaults)
{
    if (!action)
        return;
    // Without checkDefaults a missing "HelpContext" reads as 0 and clears the old value, whereas a
    // missing "ImageIndex" leaves the image as it was.
    const QVariant helpContext = action->property("HelpContext");
    if (!checkDefaults || m_helpContext == 0)
        m_helpContext = helpContext.toInt();
    if (!checkDefaults || m_helpKeyword.isEmpty())
        m_helpKeyword = action->whatsThis();
    const QVariant image = action->property("ImageIndex");
    if (image.isValid() && (!checkDefaults || m_imageIndex == 0))
        SetImageIndex(image.toInt());
}

// The old grab is released first, so the button holds at most one shortcut. A caption of "&Save"
// grabs Alt+S; one without a mnemonic leaves the id at 0.
void TbrxButton::updateShortcut()
{
    if (m_shortcutId)
        releaseShortcut(m_shortcutId);
    m_shortcutId = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    if (!mnemonic.isEmpty())
        m_shortcutId = grabShortcut(mnemonic);
}

int TbrxButton::textFlags() const
{
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextShowMnemonic;
    if (layoutDirection() == Qt::RightToLeft)
        flags |= Qt::TextForceRightToLeft;
    return flags;
}

// A disabled button without a Disabled list shows no image, as there is no fallback to Normal. The
// Hot list needs both hover and press, so dragging off a pressed button brings Normal back.
TImageList *TbrxButton::StateImages() const
{
    if (!isEnabled())
        return m_disabled;
    if (m_isHot && m_isPressed)
        return m_hot ? m_hot : m_normal;
    return m_normal;
}

TbrxButton::Layout TbrxButton::ComputeLayout() const
{
    const QRect client = rect();
    TImageList *list = StateImages();
    QSize imageSize(0, 0);
    // Space is reserved from the list's size even if the index lies past its last image.
    if (list && m_imageIndex >= 0)
        imageSize = QSize(list->Width(), list->Height());
    QSize captionSize(0, 0);
    if (!m_caption.isEmpty()) {
        const QString shown = fontMetrics().elidedText(m_caption, Qt::ElideRight, client.width(), Qt::TextShowMnemonic);
        captionSize = fontMetrics().boundingRect(client, textFlags(), shown).size();
    }
    // Both parts are centred on the wider one. For a 60x60 button, a 32x32 image, a 40x14 caption
    // and distance 5: w = 40, left = 10, h = 51, imageTop = 4 + 2 = 6. The image lands at (14, 6)
    // and the caption at (10, 43).
    const int w = qMax(captionSize.width(), imageSize.width());
    const int left = (client.width() - w) / 2;
    const int h = imageSize.height() + m_distance + captionSize.height();
    const int imageTop = (client.height() - h) / 2 + (h - imageSize.height() - captionSize.height()) / 2;
    Layout layout;
    layout.image = QRect(left + (w - imageSize.width()) / 2, imageTop, imageSize.width(), imageSize.height());
    layout.caption = QRect(left + (w - captionSize.width()) / 2, imageTop + imageSize.height() + m_distance,
                           captionSize.width(), captionSize.height());
    return layout;
}

QSize TbrxButton::sizeHint() const
{
    return QSize(60, 60);
}

void TbrxButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    const bool hover = m_isHot && isEnabled();
    if (!hover) {
        if (!m_transparent)
            p.fillRect(r, m_color);
    } else {
        // Under the mouse the tile is filled even when Transparent is set.
        p.fillRect(r, m_isPressed ? m_pressedColor : m_focusedColor);
        // The outline sits one pixel inside the fill: on a 60x60 button it runs from pixel 1 to
        // 58, since drawRect covers one pixel more than the width it is given.
        r.adjust(1, 1, -1, -1);
        p.setPen(m_borderColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const Layout layout = ComputeLayout();

    if (!m_caption.isEmpty()) {
        // Must elide exactly as ComputeLayout does, or the text would not fit the rectangle
        // measured there.
        const QString shown = fontMetrics().elidedText(m_caption, Qt::ElideRight, rect().width(), Qt::TextShowMnemonic);
        p.setFont(font());
        if (isEnabled()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(layout.caption.translated(m_isPressed ? QPoint(1, 1) : QPoint()), textFlags(), shown);
        } else {
            // The disabled look is etched: a light copy one pixel down and right, with the dark
            // text over it.
            p.setPen(palette().color(QPalette::Light));
            p.drawText(layout.caption.translated(1, 1), textFlags(), shown);
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(layout.caption, textFlags(), shown);
        }
    }

    TImageList *list = StateImages();
    if (list && m_imageIndex >= 0) {
        const QPixmap image = list->Image(m_imageIndex);
        if (!image.isNull()) {
            // At rest and when pressed the image sits one pixel down and right; hovering draws it
            // at its true place, so it seems to rise, with the shadow left where it was.
            if (m_isPressed || !hover) {
                p.drawPixmap(layout.image.topLeft() + QPoint(1, 1), image);
            } else {
                if (m_useShadow) {
                    // SourceIn keeps the image's alpha and replaces its colour, which leaves a
                    // silhouette in the shadow colour. The format needs an alpha channel for this.
                    QImage shadow = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    QPainter sp(&shadow);
                    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    sp.fillRect(shadow.rect(), m_shadowColor);
                    sp.end();
                    p.drawImage(layout.image.topLeft() + QPoint(1, 1), shadow);
                }
                p.drawPixmap(layout.image.topLeft(), image);
            }
        }
    }
}

void TbrxButton::enterEvent(QEnterEvent *event)
{
    m_isHot = true;
    update();
    QWidget::enterEvent(event);
}

void TbrxButton::leaveEvent(QEvent *event)
{
    m_isHot = false;
    update();
    QWidget::leaveEvent(event);
}

void TbrxButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_isPressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void TbrxButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_isPressed;
    m_isPressed = false;
    update();
    // A click needs the press and the release on this button: letting go outside the tile cancels
    // it. The state is cleared and a repaint requested before OnClick, so handlers already see the
    // button released.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}

void TbrxButton::changeEvent(QEvent *event)
{
    // Enabled state selects the image list, the caption colours and whether hover is drawn.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

bool TbrxButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(event);
        // The mnemonic emits the same signal as the mouse but never sets the pressed state.
        if (se->shortcutId() == m_shortcutId && isEnabled()) {
            Q_EMIT OnClick();
            return true;
        }
    }
    // the platform's hover notices: the mouse is over the button or left it
    if (event->type() == QEvent::HoverLeave && m_isHot) {
        m_isHot = false;
        update();
    }
    return QWidget::event(event);
}
