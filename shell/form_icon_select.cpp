// The chooser "Change Icon" of the task tree's icons.
#include "form_icon_select.h"

#include <core/base/fw_types.h>
#include <core/system/sys_pd_icon.h>
#include <forms/base/form_base.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Lets the user pick an icon from a grid of pictures and loads the choice into the icon object
// given by the caller. ExecuteIconSelect builds the dialog, calls LoadIcons to fill the list and
// mark the present icon, and reads the selected row after OK. Rows and ids are tied by position,
// id = row + 1, so the list must keep its loading order; items are therefore static and cannot be
// dragged about. A double click counts as OK.
TFormIconSelect::TFormIconSelect(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIconSelect"));
    setWindowTitle(QStringLiteral("Change Icon"));
    auto *layout = new QVBoxLayout(this);
    lvIcons = new QListWidget(this);
    lvIcons->setObjectName(QStringLiteral("lvIcons"));
    lvIcons->setViewMode(QListView::IconMode);
    lvIcons->setIconSize(QSize(32, 32));
    lvIcons->setGridSize(QSize(44, 44));
    lvIcons->setMovement(QListView::Static);
    lvIcons->setResizeMode(QListView::Adjust);
    lvIcons->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lvIcons, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvIcons, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(420, 320);
}

void TFormIconSelect::LoadIcons(TpdIcon *current)
{
    lvIcons->clear();
    // The unique_ptr frees the loaded list at the end of the method; the items keep their own
    // pixmaps and tooltips.
    std::unique_ptr<TpdIconList> icons(static_cast<TpdIconList *>(
        TPDList::CreateAll(current->GetSession(), &TpdIcon::staticMetaObject, &TpdIconList::staticMetaObject)));
    for (int i = 0; i < icons->Count(); ++i) {
        TpdIcon *icon = icons->ItemAt(i);
        const QImage picture = icon->Icon();
        // Giving lvIcons as parent appends the item and hands it over to the widget. An item is
        // made even for a null picture, since skipping it would shift the rows after it.
        auto *item = new QListWidgetItem(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)), QString(), lvIcons);
        item->setToolTip(icon->Description());
    }
    // Id 5 selects row 4. Id 0 gives -1, which fails the range check and leaves the list without a
    // preset selection.
    const qint64 position = current->GetID().toInt() - 1;
    if (position >= 0 && position < lvIcons->count())
        lvIcons->setCurrentRow(int(position));
}

int ExecuteIconSelect(TpdIcon *icon, QWidget *parent)
{
    if (!icon)
        return TFormBase::mrCancel;
    TFormIconSelect dialog(parent);
    dialog.LoadIcons(icon);
    if (dialog.exec() != QDialog::Accepted)
        return TFormBase::mrCancel;
    const int position = dialog.lvIcons->currentRow();
    // The current row can exist without being selected, for example after a Ctrl+click that
    // deselects it, so both are tested. With no selection the icon is left as it is, and the
    // answer is still mrOk.
    if (position >= 0 && dialog.lvIcons->currentItem() && dialog.lvIcons->currentItem()->isSelected())
        icon->Load(TObjectID::fromInt(position + 1));
    return TFormBase::mrOk;
}
