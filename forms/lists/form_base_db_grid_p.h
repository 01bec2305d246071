// The private state of the first-family list form, shared by the units of the form.
#pragma once

#include "form_base_db_grid.h"
#include "list_bookmarks.h"
#include "list_settings.h"

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <forms/grid/grid_layout.h>

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;

struct TFormBaseDBGrid::Private
{
    TbrxDBGrid *grid = nullptr;
    VerticalGrid *vgrid = nullptr;
    QSplitter *splitter = nullptr;
    QToolBar *toolbar = nullptr;
    QTabBar *sheets = nullptr;
    QLabel *filterResult = nullptr;
    QMenu *menu = nullptr;
    QMap<QString, QAction *> actions;
    QMap<QString, QAction *> items;
    std::unique_ptr<TPDListDataset> dataset;
    TPDList *list = nullptr;
    std::unique_ptr<TSDQuery> query;
    std::unique_ptr<TSDQueryModel> sql;
    std::unique_ptr<TListSettings> settings;
    std::unique_ptr<TListFilterFrame> frame;
    std::unique_ptr<TListBookmarks> bookmarks;
    std::unique_ptr<TParamsDBGridMDI> mdiParams;
    GridLayout design;
    bool designTaken = false;
    bool usesColumnFile = false;
    bool hasVerticalGrid = false;
    bool loadAllowed = false;
    bool listReadOnly = false;
    bool sqlBound = false;
    bool refused = false;
    QMap<QString, std::function<void()>> handlers;
    bool copying = false;
    bool inside = false;
    // the blank row that entering an empty list appended, not yet written to by the user
    bool blankAppended = false;
    bool editOptions = false;
    bool inplaceEditPending = false;
    // the sheet whose layout the grid shows; tab changes act only once the form has shown
    QString shownSheet;
    bool sheetsLive = false;
    QMenu *listMenu = nullptr;
};
