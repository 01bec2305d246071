// The chooser "Change Icon" of the task tree's icons.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TpdIcon;

// Every icon of the icon book in id order, one list item each (an icon without picture keeps
// its place), so that an icon's id is its position counted from 1.
class TFormIconSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TFormIconSelect(QWidget *parent = nullptr);

    QListWidget *lvIcons;
    QPushButton *btOK;
    QPushButton *btCancel;

    // Fills the list from the session's icons and selects the item of the icon id.
    void LoadIcons(TpdIcon *current);
};

// Shows the chooser on the icon's session. On OK with a selection the icon is loaded with the
// icon of id (position + 1). Answers the modal result: 1 OK, 2 Cancel.
int ExecuteIconSelect(TpdIcon *icon, QWidget *parent = nullptr);
