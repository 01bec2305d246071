// The vertical grid: a property grid of collapsible category rows and editor rows, each row
// with an editor of a column kind; unbound (it keeps its values) or bound to one record of a
// model; with styles for category, content and error rows, and exports.
#pragma once

#include <forms/grid/grid_export.h>
#include <forms/grid/grid_types.h>

#include <QWidget>
#include <memory>

class GridEditorRegistry;
class QTreeView;

enum class VerticalGridRowStyle { Content, Category, Error, ReadOnly };

class VerticalGrid : public QWidget
{
    Q_OBJECT

public:
    explicit VerticalGrid(QWidget *parent = nullptr);
    ~VerticalGrid() override;

    // Rows are numbered in the order they were added.
    int addCategory(const QString &caption, int parentCategory = -1, const QString &name = QString());
    int addRow(const QString &caption, const GridEditorSpec &editor, int parentCategory = -1,
               const QString &name = QString(), const QString &fieldName = QString());
    void clear();
    int rowCount() const;
    int rowByName(const QString &name) const;
    bool isCategory(int row) const;
    int parentCategory(int row) const;
    QString rowName(int row) const;
    QString rowCaption(int row) const;
    void setRowCaption(int row, const QString &caption);
    GridEditorSpec rowEditor(int row) const;
    void setRowEditor(int row, const GridEditorSpec &editor);
    // Unbound rows keep their value; `text` is shown instead of the value when given (a
    // reference-book row shows the chosen name and keeps its id).
    void setRowValue(int row, const QVariant &value, const QString &text = QString());
    QVariant rowValue(int row) const;
    QString rowText(int row) const;
    void setRowHint(int row, const QString &hint);
    void setRowIcon(int row, const QIcon &icon);
    void setRowStyle(int row, VerticalGridRowStyle style);
    VerticalGridRowStyle rowStyle(int row) const;
    void setRowReadOnly(int row, bool readOnly);
    void setRowExpanded(int row, bool expanded);
    bool isRowExpanded(int row) const;
    // A category row whose caption is centred and that has no expand button.
    void setCategoryCentered(int row, bool centered);

    void setCategoryStyle(const GridCellStyle &style);
    void setContentStyle(const GridCellStyle &style);
    void setErrorStyle(const GridCellStyle &style);
    void setRowHeaderWidth(int width);
    int rowHeaderWidth() const;
    // The height of every row (0: by content) and of one row (0: the grid's); rowHeight(row)
    // answers the height the row is drawn with.
    void setRowHeight(int height);
    int rowHeight() const;
    void setRowHeight(int row, int height);
    int rowHeight(int row) const;
    // The width of the value column; 0 stretches it over the rest of the grid.
    void setValueWidth(int width);
    int valueWidth() const;
    // The editors of the rows: an editor row whose spec names an editor (editorKind) takes
    // it from here, else from the global registry.
    GridEditorRegistry &editorRegistry() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setLookupHook(const GridLookupHook &hook);

    // Bound mode: rows with a field name show and edit that field of `sourceRow`.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    void setCurrentRecord(int sourceRow);
    int currentRecord() const;

    int focusedRow() const;
    void setFocusedRow(int row);
    // Opens the editor of a row.
    void editRow(int row);
    QTreeView *view() const;

    GridExportTable exportTable() const;
    bool exportToFile(const QString &fileName, GridExportFormat format, QString *error = nullptr) const;

Q_SIGNALS:
    void valueChanged(int row, const QVariant &value);
    // A button of a button, lookup or file row was pressed (Enter on such a row presses 0).
    void buttonClicked(int row, int button);
    void focusedRowChanged(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
