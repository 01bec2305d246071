// The flat tile button with an image above its caption, and the image list it draws from.
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QAction;

// Images of one size, addressed by index.
class TImageList : public QObject
{
    Q_OBJECT

public:
    TImageList(int width, int height, QObject *parent = nullptr);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    // Adds the image scaled to the list's size; answers its index.
    int Add(const QPixmap &image);
    QPixmap Image(int index) const;

private:
    int m_width;
    int m_height;
    QList<QPixmap> m_images;
};

class TbrxButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FocusedColor READ FocusedColor WRITE SetFocusedColor)
    Q_PROPERTY(QColor PressedColor READ PressedColor WRITE SetPressedColor)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(bool UseShadow READ UseShadow WRITE SetUseShadow)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Distance READ Distance WRITE SetDistance)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TbrxButton(QWidget *parent = nullptr);
    ~TbrxButton() override;

    QColor Color() const { return m_color; }
    void SetColor(const QColor &c);
    QColor FocusedColor() const { return m_focusedColor; }
    void SetFocusedColor(const QColor &c);
    QColor PressedColor() const { return m_pressedColor; }
    void SetPressedColor(const QColor &c);
    QColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(const QColor &c);
    QColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(const QColor &c);
    bool UseShadow() const { return m_useShadow; }
    void SetUseShadow(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // Images of the normal and hover states, of the disabled state, and of the pressed state
    // (falls back to Normal). A list that is destroyed is forgotten.
    TImageList *Normal() const { return m_normal; }
    void SetNormal(TImageList *list);
    TImageList *Disabled() const { return m_disabled; }
    void SetDisabled(TImageList *list);
    TImageList *Hot() const { return m_hot; }
    void SetHot(TImageList *list);
    // Below 0: no image.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    // Pixels between the image and the caption.
    int Distance() const { return m_distance; }
    void SetDistance(int distance);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The linked action: its text, enabled state and click; see ActionChange.
    QAction *Action() const;
    void SetAction(QAction *action);
    // Takes the action's help context (property "HelpContext"), help keyword (its "what's
    // this" text) and image index (property "ImageIndex"): always unless checkDefaults, and
    // with checkDefaults only where the button still has its empty value.
    void ActionChange(QAction *action, bool checkDefaults);
    int HelpContext() const { return m_helpContext; }
    QString HelpKeyword() const { return m_helpKeyword; }

    bool IsHot() const { return m_isHot; }
    bool IsPressed() const { return m_isPressed; }

    // Where the image and the caption go in the client area.
    struct Layout
    {
        QRect image;
        QRect caption;
    };
    Layout ComputeLayout() const;
    // The list the current state draws from (none: no image).
    TImageList *StateImages() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    template<typename T> void setAndRepaint(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        update();
    }
    void setList(QPointer<TImageList> &field, TImageList *list);
    void updateShortcut();
    int textFlags() const;

    QColor m_color;
    QColor m_focusedColor{0xB0, 0xAC, 0xD8};
    QColor m_pressedColor{0x9F, 0x87, 0xC7};
    QColor m_borderColor{0x00, 0x00, 0x80};
    QColor m_shadowColor{0, 0, 0};
    bool m_useShadow = true;
    bool m_transparent = true;
    QPointer<TImageList> m_normal;
    QPointer<TImageList> m_disabled;
    QPointer<TImageList> m_hot;
    int m_imageIndex = -1;
    int m_distance = 5;
    QString m_caption;
    QPointer<QAction> m_action;
    int m_helpContext = 0;
    QString m_helpKeyword;
    bool m_isHot = false;
    bool m_isPressed = false;
    int m_shortcutId = 0;
};
