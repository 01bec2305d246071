// The long-text window with saving to a file.
#include "form_base_message.h"

#include <forms/controls/brx_controls.h>
#include "nsi_lists.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Builds a dialog with an unwrapped text field, an OK button that closes it with mrOk, and a
// button that writes the text to a chosen file. The constructor creates the widgets and connects
// them, the caller fills the text through mText, and SaveText reads it back from the same field
// when saving.
struct TFormBaseMessage::Private
{
    // The window is the Qt parent of these widgets and deletes them, so the pointers are not freed
    // here.
    TbrxMemo *text = nullptr;
    QPushButton *ok = nullptr;
    QToolButton *save = nullptr;
};

TFormBaseMessage::TFormBaseMessage(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormBaseMessage"));
    setWindowTitle(QStringLiteral("Сообщение"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    d->text = new TbrxMemo(this);
    d->text->setObjectName(QStringLiteral("mText"));
    d->text->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(d->text, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    d->ok = new QPushButton(QStringLiteral("OK"), this);
    d->ok->setObjectName(QStringLiteral("btnOk"));
    d->save = new QToolButton(this);
    d->save->setObjectName(QStringLiteral("btnSave"));
    d->save->setText(QStringLiteral("Сохранить"));
    d->save->setToolTip(QStringLiteral("Сохранить в файл"));
    d->save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    d->save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // the tile button's look: navy border, sky-blue when hovered
    d->save->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid navy; padding: 2px 6px; }"
                                          "QToolButton:hover { background: #A6CAF0; }"));
    bottom->addWidget(d->ok);
    bottom->addWidget(d->save);
    layout->addLayout(bottom);
    connect(d->ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    // SaveText can raise when the file cannot be written, so the slot runs it through RunGuarded.
    connect(d->save, &QToolButton::clicked, this, [this] { RunGuarded([this] { SaveText(); }); });
    // These names must match the Q_PROPERTY names in the class; renaming a property means changing
    // its entry here as well.
    StoredProperties() << QStringLiteral("Top") << QStringLiteral("Width") << QStringLiteral("Height");
    resize(560, 400);
}

TFormBaseMessage::~TFormBaseMessage() = default;

TbrxMemo *TFormBaseMessage::mText() const { return d->text; }
QPushButton *TFormBaseMessage::btnOk() const { return d->ok; }
QToolButton *TFormBaseMessage::btnSave() const { return d->save; }

bool TFormBaseMessage::SaveText()
{
    QString fileName;
    if (!SaveFileDialog(QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"), fileName))
        return false;
    // The file is UTF-8 and ends with a line feed: "abc" is written as 4 bytes, a text that
    // already ends with one gets no second, and an empty text gives a file of one line feed.
    QByteArray bytes = d->text->toPlainText().toUtf8();
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    WriteFileWhole(fileName, bytes);
    return true;
}
