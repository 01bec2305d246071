// Icons of the navigation tree: pictures in a table of their own, referred to by the nodes.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <QImage>

// One picture of the tree's image list; a node shows the icon with index IconID - 1, so
// icon ids run 1, 2, 3 and so on.
class TpdIcon : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QImage Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    Q_INVOKABLE explicit TpdIcon(TFWObject *owner = nullptr);

    QImage Icon() const { return m_icon; }
    // Copies another picture into the icon's own; the same picture changes nothing.
    void SetIcon(const QImage &picture);
    // The kind of node that carries the icon.
    QString Description() const { return m_description; }
    void SetDescription(const QString &v) { SetStringField(m_description, v); }

private:
    QImage m_icon;
    QString m_description;
};

// Every icon in the order of icon_id.
class TpdIconList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdIconList(TFWObject *owner = nullptr);

    TpdIcon *CurrentItem() const;
    TpdIcon *ItemAt(int index) const;
};
