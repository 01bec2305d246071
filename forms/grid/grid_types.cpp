// Defaults of the plain grid descriptions and the named styles.
#include <forms/grid/grid_types.h>

#include <QAbstractItemModel>
#include <QFont>

// An alignment set on the column is returned whole, so one that holds only a horizontal flag gets
// no vertical centring added.
Qt::Alignment GridColumn::effectiveAlignment() const
{
    if (alignment != Qt::Alignment())
        return alignment;
    switch (kind()) {
    case GridColumnKind::Number:
    case GridColumnKind::Currency:
    case GridColumnKind::RowNumber:
        return Qt::AlignRight | Qt::AlignVCenter;
    case GridColumnKind::Check:
    case GridColumnKind::ImagePick:
    case GridColumnKind::Picture:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The first matching column wins. The display header is consulted only if the field name role
// gives an invalid value, not if it gives an empty text.
int gridColumnOfField(const QAbstractItemModel *model, const QString &field)
{
    if (!model || field.isEmpty())
        return -1;
    const int n = model->columnCount();
    for (int c = 0; c < n; ++c) {
        QVariant name = model->headerData(c, Qt::Horizontal, GridRole::FieldName);
        if (!name.isValid())
            name = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        if (name.toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Non-text values that convert to a number are written with 17 significant digits, enough to tell
// any two doubles apart. Integer 1 and double 1.0 both give "1", while the text "01" stays "01".
QString gridKeyText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return QString::number(v, 'g', 17);
    }
    return value.toString();
}

// An invalid result leaves the view's own colour or font in force. The font sets just weight and
// slant, so a delegate that resolves it against the cell's font keeps the family and size.
QVariant gridStyleData(const GridCellStyle &style, int role)
{
    switch (role) {
    case Qt::BackgroundRole:
        return style.background.isValid() ? QVariant(style.background) : QVariant();
    case Qt::ForegroundRole:
        return style.foreground.isValid() ? QVariant(style.foreground) : QVariant();
    case Qt::FontRole: {
        if (!style.bold && !style.italic)
            return QVariant();
        QFont f;
        f.setBold(style.bold);
        f.setItalic(style.italic);
        return f;
    }
    default:
        return QVariant();
    }
}

namespace GridStyles {

GridCellStyle readOnlyContent()
{
    GridCellStyle s;
    s.background = QColor(0xFF, 0xFF, 0xE1);
    return s;
}

GridCellStyle error()
{
    GridCellStyle s;
    s.foreground = QColor(Qt::red);
    return s;
}

GridCellStyle category()
{
    GridCellStyle s;
    s.background = QColor(0xE4, 0xE4, 0xE4);
    s.bold = true;
    return s;
}

} // namespace GridStyles
