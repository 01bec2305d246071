// The export and import log windows: the log rows, and on the page "Подробно" the files a row
// names, shown through the folder's style sheet.
#pragma once

#include <flow/exchange/flow_web_xml.h> // TransformXmlWithStyle
#include <forms/lists/form_base_db_grid.h>

#include <QSet>
#include <QStringList>

class QPushButton;
class QTabWidget;
class TPageView;
class TpdExchangeLog;


// The twins' window: the grid of log rows on the page "Лог", the shown files on the page
// "Подробно" with "Назад" and "Следующий". The delete command "Очистить" removes rows from the
// current one on while they have no file; rows are neither edited nor added.
class TFormExchangeLog : public TFormBaseDBGrid
{
    Q_OBJECT
public:
    ~TFormExchangeLog() override;

    QTabWidget *pgcMain() const { return m_pages; }
    TPageView *wbDetails() const { return m_browser; }
    QPushButton *btBack() const { return m_back; }
    QPushButton *btNext() const { return m_next; }
    // The files of the page "Подробно" and the position of the shown one.
    QStringList ShownFiles() const { return m_files; }
    int ShownPosition() const { return m_position; }

    // "Очистить": while there are rows and the current one names no file, the current row goes.
    void ClearExecute();
    // Opening "Подробно": the current row's file, or the XML files of its archive.
    void ShowDetails();
    void NextExecute();
    void BackExecute();
    // Going back to "Лог": the shown files go in both their ".xml" and ".html" form; files that
    // were in the folder before the archive was unpacked stay.
    void DeleteShownFiles();

protected:
    // nameField: the grid's first column; fileCaption: the caption of the file column;
    // passwordKey: the setting that holds the password of the log's archives.
    TFormExchangeLog(QWidget *owner, const QString &keySuffix, const QString &nameField,
        const QString &fileCaption, const QString &passwordKey);
    TpdExchangeLog *CurrentLog() const;
    void closeEvent(QCloseEvent *event) override;

private:
    void showFile(const QString &path);
    void showArchive(const QString &archive);
    void showPosition();
    // Shows a page, or an XML file as its text.
    void showEntry(const QString &path);

    QString m_passwordKey;
    QTabWidget *m_pages = nullptr;
    TPageView *m_browser = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QStringList m_files;
    QSet<QString> m_keep;
    int m_position = 0;
};

// "Лог экспорта"; the form command opens the current row's file with the system's own program.
class TFormExportLog : public TFormExchangeLog
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1011")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdExportLog")
public:
    Q_INVOKABLE explicit TFormExportLog(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void OpenFileExecute();
};

// "Лог импорта".
class TFormImportLog : public TFormExchangeLog
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1014")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdImportLog")
public:
    Q_INVOKABLE explicit TFormImportLog(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// Registers both log windows in the form registry; a second call registers nothing.
void RegisterFlowExchangeLogForms();
