// The page "Редактирование запросов" of the report pattern form: the report's query scripts
// read, changed, compiled and tried without leaving the report.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QsciScintilla;
class TFormBaseReportPatternInt;

// The page of an administrator: "Скрипт" holds the editor and the rows "Датасет" (the registered
// datasets), "Путь" (the chosen dataset's script) and "Стиль скрипта" ("stPascal": the script
// language's highlighting, "stSQL": SQL); "Результаты" the rows of the last run.
//
// In bundle mode the scripts are entries of the bundle, which the page cannot write: the
// editor is read-only there and the page says why, so that no change is made only to be lost.
class TReportQueryPage : public QWidget
{
    Q_OBJECT
public:
    explicit TReportQueryPage(TFormBaseReportPatternInt *form, QWidget *parent = nullptr);
    ~TReportQueryPage() override;

    // Once the form is set up: the first dataset, its path and its script.
    void Setup();

    // Chooses the dataset of that index as the "Датасет" row does: a changed script asks
    // "Скрипт был изменен!\rСохранить изменения?" (Yes saves it, Cancel keeps the dataset).
    // Answers whether the dataset changed.
    bool ChooseDataset(int index);
    // "Сохранить скрипт": the editor's text into the file of "Путь".
    void ToolButtonSaveScriptClick();
    // The save-as button: the editor's text into the file the export chooser gives.
    void ToolButton23Click();
    // "Добавить запрос": an empty query script.
    void ToolButtonAddClick();
    // "Компиляция скрипта": "Compiled" in the footer (and the script run once), or the
    // engine's message and " Position: " with the line, the cursor put on it.
    void ToolButtonCompileClick();
    // "Запустить запрос": the chosen dataset's query run with the editor's text; the time is
    // told and the rows shown on "Результаты".
    void ToolButtonRunClick();
    // "Стиль скрипта": "stPascal" or "stSQL".
    void SetScriptStyle(const QString &style);
    // Find: the next occurrence of the text in the editor from the cursor; false when none.
    bool FindText(const QString &text);
    // The find action (Ctrl+F): asks "Find text" and searches.
    void aFindExecute();

    // The script-changed flag.
    bool ScriptChanged() const;
    // The empty query script "Добавить запрос" puts in the editor.
    static QString EmptyQueryScript();

    QsciScintilla *Editor() const;
    QComboBox *DatasetRow() const;
    QLineEdit *PathRow() const;
    QComboBox *StyleRow() const;
    QLabel *Footer() const;
    QLabel *ReadOnlyNote() const;
    QTabWidget *Pages() const;
    DataGrid *Results() const;
    QAction *Action(const QString &name) const;

private:
    void loadScript(const QString &path);
    void saveTo(const QString &path);
    struct Private;
    std::unique_ptr<Private> d;
};
