// "Выбор туристов".
#include "tour_tourist_search_dlg.h"

#include <tour/model/tour_pd_tourist.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>

#include <QVBoxLayout>

// Lets the user pick one tourist in a modal window. The constructor builds the grid, opens the
// "CreateForSearch" query and puts its rows under the grid through a model; SearchTourist runs the
// window and reads the current row before it goes away. The query, the model and the grid depend
// on each other, so the order in which they are opened and released matters.
TFormTourTouristSearchDlg::TFormTourTouristSearchDlg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Выбор туристов"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    layout->addWidget(m_grid);
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {
        {"NameLast", "Фамилия", GridColumnKind::Text, 130},
        {"NameFirst", "Имя", GridColumnKind::Text, 150},
        {"NameLastEng", "Last name", GridColumnKind::Text, 110},
        {"NameFirstEng", "First name", GridColumnKind::Text, 110},
        {"SexName", "Пол", GridColumnKind::Text, 50},
        {"PasportNum", "№ паспорта", GridColumnKind::Text, 100},
        {"PasportDayEnd", "Действует до", GridColumnKind::Date, 90},
        {"BirthDat", "Дата рождения", GridColumnKind::Date, 90},
        {"CountryName", "Гражданство", GridColumnKind::Text, 110},
    };
    for (const auto &c : columns)
        m_grid->setColumnReadOnly(m_grid->addColumn(QLatin1String(c.field),
                                      QString::fromUtf8(c.caption), c.kind, c.width),
            true);
    m_grid->setFilterRowPrompt(QStringLiteral("Нажмите для ввода фильтра"));
    m_grid->setFilterRowVisible(true);
    m_grid->setIncrementalSearch(true);
    TDMSession *session = MainSession();
    // The query is made on the SQL session of the tourists' own mapper; the cast relies on that
    // mapper being a TSQLObjectBase.
    auto *mapper = static_cast<TSQLObjectBase *>(
        ::GetDMObject(session, &TpdTourTourist::staticMetaObject, false));
    m_query.reset(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, &TpdTourTourist::staticMetaObject, m_query.get(), QVariantList(),
        QStringList(), QStringLiteral("CreateForSearch"));
    m_rows = std::make_unique<TSDQueryModel>();
    m_rows->Open(m_query.get());
    m_grid->setModel(m_rows.get());
    // The double click is the way to accept wired here; Esc closes a QDialog as rejected.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    resize(900, 500);
}

TFormTourTouristSearchDlg::~TFormTourTouristSearchDlg()
{
    // This body runs before the members are destroyed, while the grid, a child widget, is deleted
    // later still by the base class. Without the detach the grid would hold a pointer to a model
    // already gone.
    m_grid->setModel(nullptr);
}

TObjectID TFormTourTouristSearchDlg::CurrentID() const
{
    // The index is that of the row in m_rows, not its position in the filtered view, so it can be
    // passed to Value as it is.
    const int row = m_grid->currentSourceRow();
    if (row < 0)
        return TObjectID();
    return VariantToObjectID(m_rows->Value(row, QStringLiteral("ID")));
}

int TFormTourTouristSearchDlg::SearchTourist(const QString &caption, TObjectID &id)
{
    TFormTourTouristSearchDlg dialog;
    dialog.setWindowTitle(caption);
    const int result = dialog.exec();
    // Must be read while the dialog exists, since its rows end with this function. A cancel
    // overwrites id too, with whatever row was current.
    id = dialog.CurrentID();
    return result;
}
