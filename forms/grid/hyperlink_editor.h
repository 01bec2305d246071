// The hyperlink editor: a text shown as a link; Ctrl+click opens the link through the
// registry's link hook.
#pragma once

#include <QLineEdit>
#include <memory>

class GridEditorFactory;

class GridHyperlinkEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit GridHyperlinkEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void linkActivated(const QString &link);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

namespace GridEditors {
// The factory of the named editor "Hyperlink".
std::shared_ptr<const GridEditorFactory> hyperlinkFactory();
}
