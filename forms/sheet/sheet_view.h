// The sheet widget over a workbook: column letters and row numbers, the cells with their
// formats, fonts, borders and merges, in-place editing, selection and the sheet tabs.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <memory>

class QPrinter;
class QTabBar;
class TSheetWorkbook;

// The active sheet of a workbook as a table: a few empty rows and columns past the used area,
// at least 26 columns and 100 rows. Editing writes the text as typed.
class TSheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSheetTableModel(TSheetWorkbook *book, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Follows the workbook: more rows or columns when the used area grows, all cells anew.
    void refresh();
    void reset();

Q_SIGNALS:
    // A typed text the workbook refused, with its message.
    void EditFailed(const QString &message);

private:
    QSize wanted() const;

    TSheetWorkbook *m_book;
    int m_rows = 0;
    int m_columns = 0;
};

// Paints a cell as the item delegate does, then its borders.
class TSheetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TSheetDelegate(TSheetWorkbook *book, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TSheetWorkbook *m_book;
};

class TSheetView : public QWidget
{
    Q_OBJECT
public:
    explicit TSheetView(TSheetWorkbook *book, QWidget *parent = nullptr);
    ~TSheetView() override;

    TSheetWorkbook *Workbook() const { return m_book; }
    QTableView *Table() const { return m_table; }
    QTabBar *Tabs() const { return m_tabs; }
    TSheetTableModel *Model() const { return m_model; }

    // Printing of the active sheet's print area (the used area when none is set), across as
    // many pages as it takes, row pages first; with the sizes of the view's columns and rows.
    QPrinter *Printer();
    void PrintTo(QPrinter *printer) const;
    void Print();
    void PrintPreview();
    // The page setup dialog over the printer; false when it was cancelled.
    bool PageSetup();

private:
    void workbookChanged();
    void sheetChanged();
    void selectionToModel();
    void selectionFromModel();
    void applySpans();
    void fillTabs();

    TSheetWorkbook *m_book;
    QTableView *m_table;
    QTabBar *m_tabs;
    TSheetTableModel *m_model;
    bool m_syncing = false;
    std::unique_ptr<QPrinter> m_printer;
};
