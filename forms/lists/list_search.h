// The list search dialog and the template matching it uses.
#pragma once

#include <QDialog>

#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Whether a value matches a search template. Without templates the template is looked for
// anywhere in the value (an empty value never matches); with templates it must match the whole
// value as an SQL LIKE pattern: "%" any run of characters, "_" exactly one. Letter case is
// ignored unless asked for.
bool MatchTemplate(const QString &value, const QString &templ, bool caseSensitive, bool useTemplates);

// Steps through the rows of the grid a list shows (in its display order, either list mode) to
// the next row whose text in the chosen column matches the template.
class TFormBaseListSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TFormBaseListSearch(QWidget *parent = nullptr);
    ~TFormBaseListSearch() override;

    // What the opener does: the visible columns of the grid become the column list, the first
    // one chosen, letter case off, the changed flag set.
    void SetGrid(DataGrid *grid);
    // Sets up the dialog for the grid and shows it modally.
    static int Execute(DataGrid *grid, QWidget *parent = nullptr);

    // Searches from the current row; false leaves the cursor where it was.
    bool Find(bool forward);
    // Searches from the row after (before) the current one.
    bool ContinueFind(bool forward);

    QLineEdit *Edit() const;
    QComboBox *cbColumns() const;
    QCheckBox *cbCase() const;
    QCheckBox *cbUseMacro() const;
    QPushButton *btnFindNext() const;
    QPushButton *btnFindPrior() const;
    QPushButton *btnClose() const;

private:
    void EditChange();
    void cbColumnsChange();
    void findClick(bool forward);

    struct Private;
    std::unique_ptr<Private> d;
};
