// The drop-down lookup list and its factory.
#include <forms/grid/lookup_editor.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

namespace {

// The row of a key in a model column; -1 when no row has it (or the key is null).
int findKey(const QAbstractItemModel *model, int keyColumn, const QVariant &key)
{
    // Keys are compared by their gridKeyText and not as variants, so two keys match when their
    // texts do. An empty text counts as no key.
    const QString wanted = gridKeyText(key);
    if (!model || keyColumn < 0 || wanted.isEmpty())
        return -1;
    // A plain scan from the top: of several rows with the same key the first one is found.
    const int n = model->rowCount();
    for (int r = 0; r < n; ++r)
        if (gridKeyText(model->index(r, keyColumn).data(Qt::EditRole)) == wanted)
            return r;
    return -1;
}

} // namespace

// --- GridLookupListEdit -------------------------------------------------------------------

GridLookupListEdit::GridLookupListEdit(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns,
                                       QWidget *parent)
    : GridDropDownEdit(new QLineEdit, parent)
    , m_model(model)
    , m_keyColumn(keyColumn)
    , m_columns(listColumns)
{
    m_list = new QTreeView;
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Has to follow the creation of m_list, which setList fills and whose header it arranges.
    setList(model, keyColumn, listColumns);
    m_list->installEventFilter(this);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { pick(index.row()); });
    setPopupContent(m_list);
    setPopupResizable(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, &GridLookupListEdit::typed);
}

void GridLookupListEdit::setList(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns)
{
    m_model = model;
    m_keyColumn = keyColumn;
    m_columns = listColumns;
    m_list->setModel(model);
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(true);
    const int n = model ? model->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        header->setSectionHidden(c, !m_columns.contains(c));
    // The visual index is asked anew for each column because every move shifts the others. With
    // four model columns and the list {3, 1}, moving 3 to the front gives 3,0,1,2; column 1 now
    // stands at 2 and moves to 1, which gives 3,1,0,2.
    for (int i = 0; i < m_columns.size(); ++i)
        header->moveSection(header->visualIndex(m_columns.at(i)), i);
}

void GridLookupListEdit::setColumnLayout(const QStringList &captions, const QList<int> &widths, int popupWidth)
{
    m_captions = captions;
    m_widths = widths;
    m_popupWidth = popupWidth;
}

QTreeView *GridLookupListEdit::list() const
{
    return m_list;
}

QString GridLookupListEdit::nameOf(int row) const
{
    if (!m_model || row < 0 || m_columns.isEmpty())
        return QString();
    return m_model->index(row, m_columns.first()).data(Qt::DisplayRole).toString();
}

int GridLookupListEdit::rowOfKey(const QVariant &key) const
{
    return findKey(m_model, m_keyColumn, key);
}

void GridLookupListEdit::setKey(const QVariant &key)
{
    // The key is kept even when no row has it; the text then shows the key itself. Clearing
    // m_matched ends a running search, so the next opening of the drop-down starts at the key's
    // row again.
    setValue(key);
    const int row = rowOfKey(key);
    setText(row >= 0 ? nameOf(row) : key.toString());
    m_matched.clear();
}

QVariant GridLookupListEdit::key() const
{
    return value();
}

bool GridLookupListEdit::search(const QString &text)
{
    if (!m_model || m_columns.isEmpty())
        return false;
    const int n = m_model->rowCount();
    for (int r = 0; r < n; ++r) {
        if (nameOf(r).startsWith(text, Qt::CaseInsensitive)) {
            const QModelIndex at = m_model->index(r, m_columns.first());
            m_list->setCurrentIndex(at);
            m_list->scrollTo(at);
            return true;
        }
    }
    return false;
}

void GridLookupListEdit::typed(const QString &text)
{
    // The drop-down opens before the search, since aboutToShowPopup may make the stored key's row
    // current and would undo the match.
    showPopup();
    // With the names "Anna" and "Boris", "b" matches and is remembered; "bx" matches nothing, so
    // the text returns to "b". Restoring by setText does not emit textEdited, so this method is
    // not entered again.
    if (text.isEmpty() || search(text)) {
        m_matched = text;
        return;
    }
    // a character that matches no name is refused, as in the incremental search of the grids
    lineEdit()->setText(m_matched);
}

void GridLookupListEdit::pick(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The key is stored before accept(), so whatever reads the editor from there on finds the new
    // value.
    setKey(m_model->index(row, m_keyColumn).data(Qt::EditRole));
    accept();
}

void GridLookupListEdit::aboutToShowPopup()
{
    // The stored key's row is made current only while no search text is held; otherwise the row
    // found by typing stays current.
    const int row = rowOfKey(value());
    if (row >= 0 && m_matched.isEmpty())
        m_list->setCurrentIndex(m_model->index(row, m_columns.value(0, 0)));
    int width = 4;
    // by content: a stretched last section would keep the width of an earlier showing
    m_list->header()->setStretchLastSection(false);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int c = m_columns.at(i);
        if (i < m_captions.size() && m_model)
            m_model->setHeaderData(c, Qt::Horizontal, m_captions.at(i));
        // Given widths count only when there is exactly one for each list column; any other number
        // of them sizes the columns by content.
        if (m_widths.size() == m_columns.size())
            m_list->header()->resizeSection(c, m_widths.at(i));
        else
            m_list->resizeColumnToContents(c);
        width += m_list->header()->sectionSize(c) + 8;
    }
    width = std::max(width, m_popupWidth);
    m_list->header()->setStretchLastSection(true);
    // Room for one to eight rows: an empty model still gets one line, and 20 rows get eight and a
    // scroll bar.
    const int rows = std::clamp(m_model ? m_model->rowCount() : 0, 1, 8);
    // The row hint is -1 for an empty model, so the font height plus 4 takes over there.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 4);
    setPopupContentSize(QSize(std::max(width, this->width()), m_list->header()->sizeHint().height() + rows * rowHeight + 6));
}

bool GridLookupListEdit::eventFilter(QObject *watched, QEvent *event)
{
    // While the list has the focus its keys are applied to the line edit by hand. Since setText
    // emits no textEdited, typed() is called directly to run the search.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->currentIndex().isValid())
                pick(m_list->currentIndex().row());
            else
                hidePopup();
            return true;
        case Qt::Key_Escape:
            hidePopup();
            // Escape drops the typed text and shows the name of the stored key again, which the
            // search has not changed.
            setKey(value());
            return true;
        case Qt::Key_Backspace: {
            QString t = lineEdit()->text();
            t.chop(1);
            lineEdit()->setText(t);
            typed(t);
            return true;
        }
        default:
            break;
        }
        const QString t = ke->text();
        // Arrows and other keys without a printable character, and Ctrl or Alt combinations, go on
        // to the base class and do not enter the search.
        if (!t.isEmpty() && t.at(0).isPrint() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QString text = lineEdit()->text() + t;
            lineEdit()->setText(text);
            typed(text);
            return true;
        }
    }
    return GridDropDownEdit::eventFilter(watched, event);
}

// --- GridLookupListEditor -----------------------------------------------------------------

GridLookupListEditor::GridLookupListEditor(QAbstractItemModel *model, const QString &keyField, const QStringList &listFields)
    : m_model(model)
    , m_keyField(keyField)
    , m_listFields(listFields)
{
}

QWidget *GridLookupListEditor::create(const GridEditorSpec &, QWidget *parent) const
{
    QList<int> columns;
    // Fields the model lacks are left out, so the editor may get fewer columns than the factory
    // has list fields. With three widths and two columns found, the editor sizes the columns by
    // content.
    for (const QString &f : m_listFields)
        if (const int c = gridColumnOfField(m_model, f); c >= 0)
            columns << c;
    auto *edit = new GridLookupListEdit(m_model, gridColumnOfField(m_model, m_keyField), columns, parent);
    edit->setColumnLayout(m_captions, m_widths, m_popupWidth);
    return edit;
}

void GridLookupListEditor::setColumnLayout(const QStringList &captions, const QList<int> &widths, int popupWidth)
{
    m_captions = captions;
    m_widths = widths;
    m_popupWidth = popupWidth;
}

void GridLookupListEditor::setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const
{
    if (auto *e = qobject_cast<GridLookupListEdit *>(editor)) {
        e->setKey(value);
        e->lineEdit()->selectAll();
    }
}

QVariant GridLookupListEditor::value(QWidget *editor, const GridEditorSpec &, const QVariant &previous) const
{
    auto *e = qobject_cast<GridLookupListEdit *>(editor);
    return e ? e->key() : previous;
}

QString GridLookupListEditor::displayText(const GridEditorSpec &, const QVariant &value, const QString &shown) const
{
    // The key column is looked up and the rows are scanned on each call, so the text follows the
    // model's present content. A key without a row keeps the text the cell would have shown
    // anyway.
    const int row = findKey(m_model, gridColumnOfField(m_model, m_keyField), value);
    if (row < 0 || m_listFields.isEmpty())
        return shown;
    return m_model->index(row, gridColumnOfField(m_model, m_listFields.first())).data(Qt::DisplayRole).toString();
}

bool GridLookupListEditor::showsOtherValue() const
{
    return true;
}
