// The export and import log windows: the log rows, and on the page "Подробно" the files a row
// names, shown through the folder's style sheet.
#include "flow_exchange_log_forms.h"

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/exchange/flow_service_xml.h>

#include <refbooks/sprstd_constants.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_zip.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The page file's base name: the file name less its first ".xml" and less ".loaded".
QString pageBaseName(const QString &fileName)
{
    // Only the first match of each part goes, in any letter case, and it need not stand at the
    // end. "Doc.xml.loaded" becomes "Doc.loaded" and then "Doc"; a name with neither part comes
    // back unchanged.
    QString name = fileName;
    const qsizetype xml = name.indexOf(QLatin1String(".xml"), 0, Qt::CaseInsensitive);
    if (xml >= 0)
        name.remove(xml, 4);
    const qsizetype loaded = name.indexOf(QLatin1String(".loaded"), 0, Qt::CaseInsensitive);
    if (loaded >= 0)
        name.remove(loaded, 7);
    return name;
}

// The file with another extension in place of its last one.
QString withExtension(const QString &path, const QString &extension)
{
    // completeBaseName() keeps everything before the last dot, so "a.b.xml" with ".html" gives
    // "a.b.html" in the same folder. The extension must bring its own dot.
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + extension);
}

// Builds the path without looking at the disk; callers test that the file exists and fall back to
// showing plain XML when it does not.
QString styleSheetIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("style.xsl"));
}

// Moves the items of the form's client area onto a page of its own.
QWidget *takeClientArea(QWidget *client)
{
    // The page has no parent yet. The caller must hand it to a tab widget or a layout, which then
    // owns it.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // If the client area's layout is not a box layout, the cast gives null, nothing is moved and
    // the page stays empty.
    auto *box = qobject_cast<QBoxLayout *>(client->layout());
    while (box && box->count() > 0) {
        // The stretch has to be read before takeAt(0), because taking the item shifts the next one
        // into index 0.
        const int stretch = box->stretch(0);
        QLayoutItem *item = box->takeAt(0);
        if (QWidget *w = item->widget()) {
            layout->addWidget(w, stretch);
            // addWidget() made a new layout item for the widget, so the old wrapper is no longer
            // needed. Deleting it does not delete the widget.
            delete item;
        } else {
            // Spacers and nested layouts have no widget to re-add, so the item itself moves and
            // must not be deleted here.
            layout->addItem(item);
        }
    }
    return page;
}

} // namespace

// --- the twins' window ---------------------------------------------------------------------------

TFormExchangeLog::TFormExchangeLog(QWidget *owner, const QString &keySuffix, const QString &nameField,
    const QString &fileCaption, const QString &passwordKey)
    : TFormBaseDBGrid(owner, keySuffix)
    , m_passwordKey(passwordKey)
{
    TbrxDBGrid *grid = DBGrid();
    // The first column is the one field that differs between the logs: the export log passes
    // "ProcessOutName", the import log "Name". The fields below are common to both.
    grid->addColumn(nameField, QStringLiteral("Название"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Description"), QStringLiteral("Описание"), GridColumnKind::Text, 300);
    grid->addColumn(QStringLiteral("FilePath"), fileCaption, GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 140);

    // The grid must be moved out before the tab widget enters the client area's layout. Done
    // later, the loop would move the tab widget into its own page as well.
    QWidget *logPage = takeClientArea(ClientArea());
    m_pages = new QTabWidget(ClientArea());
    m_pages->setObjectName(QStringLiteral("pgcMain"));
    logPage->setObjectName(QStringLiteral("tsLog"));
    m_pages->addTab(logPage, QStringLiteral("Лог"));
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("tsDetails"));
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Назад"), details);
    m_back->setObjectName(QStringLiteral("btBack"));
    m_back->setToolTip(QStringLiteral("Предыдущий файл"));
    m_next = new QPushButton(QStringLiteral("Следующий"), details);
    m_next->setObjectName(QStringLiteral("btNext"));
    m_next->setToolTip(QStringLiteral("Следующий файл"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    detailsLayout->addLayout(buttons);
    m_browser = new TPageView(details);
    m_browser->setObjectName(QStringLiteral("wbDetails"));
    detailsLayout->addWidget(m_browser, 1);
    // This page must stay second: the currentChanged handler below knows it by index 1 and treats
    // any other index as a return to the log.
    m_pages->addTab(details, QStringLiteral("Подробно"));
    ClientArea()->layout()->addWidget(m_pages);

    // ShowDetails can throw EFWError for a missing file, and an exception must not leave a Qt
    // slot, so the handlers go through RunGuarded.
    connect(m_back, &QPushButton::clicked, this, [this] { RunGuarded([this] { BackExecute(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { RunGuarded([this] { NextExecute(); }); });
    // Connected only after both tabs are in place, since QTabWidget already emits currentChanged
    // when it gets its first tab.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            RunGuarded([this] { ShowDetails(); });
        else
            RunGuarded([this] { DeleteShownFiles(); });
    });

    // The log is written by the runs: its rows are only cleared, never edited or added.
    SetActionHandler(QStringLiteral("aEdit"), nullptr);
    SetActionHandler(QStringLiteral("aInsert"), nullptr);
    // The standard delete command is kept but leads to ClearExecute, so its action and its menu
    // item both need the new caption. The menu item may be absent, hence the test.
    SetActionHandler(QStringLiteral("aDelete"), [this] { ClearExecute(); });
    Action(QStringLiteral("aDelete"))->setText(QStringLiteral("Очистить"));
    if (QAction *item = MenuItem(QStringLiteral("miDelete")))
        item->setText(QStringLiteral("Очистить"));
}

TFormExchangeLog::~TFormExchangeLog()
{
    // Covers a window destroyed without an accepted close. After a close this finds m_files empty
    // and deletes nothing more. The child widgets still exist here, because QWidget deletes them
    // only after this body has run.
    RunGuarded([this] { DeleteShownFiles(); });
}

// Gives null when the dataset is closed or empty, or when the current object is of another class.
// Callers take null as "no row" and need no checks of their own.
TpdExchangeLog *TFormExchangeLog::CurrentLog() const
{
    TPDListDataset *rows = Dataset();
    if (!rows->Active() || rows->IsEmpty())
        return nullptr;
    return qobject_cast<TpdExchangeLog *>(rows->GetCurrentObject());
}

void TFormExchangeLog::ClearExecute()
{
    TPDListDataset *rows = Dataset();
    bool deleted = false;
    // Each pass asks for the current row again, so the loop relies on Delete() moving the dataset
    // to another row. With rows "no file, no file, file, no file" from the current one on, two are
    // deleted and the last stays, because the third stops the loop.
    while (TpdExchangeLog *log = CurrentLog()) {
        if (!log->FilePath().isEmpty())
            break;
        rows->Delete();
        deleted = true;
    }
    // One commit covers the whole run of deletions, and there is none when the first row already
    // names a file.
    if (deleted && UseTransactions())
        GetSession()->Commit();
}

void TFormExchangeLog::ShowDetails()
{
    TpdExchangeLog *log = CurrentLog();
    if (!log || log->FilePath().isEmpty()) {
        // An empty URL blanks the view, so the page of a row shown earlier does not stay on
        // screen.
        m_browser->Navigate(QUrl());
        return;
    }
    const QString path = log->FilePath();
    // The kind of file is judged by its last extension alone, in any letter case: "out.ZIP" is
    // unpacked, "out.zip.xml" is shown as a single file.
    if (QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        showArchive(path);
    else
        showFile(path);
}

void TFormExchangeLog::showFile(const QString &path)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QString base = pageBaseName(info.fileName());
    // When the named file is gone, its ".loaded" form in the same folder is tried: for a missing
    // "Doc.xml" that is "Doc.loaded". If that is missing too, the error names the path from the
    // log row.
    const QString source = info.exists() ? path : folder.filePath(base + QStringLiteral(".loaded"));
    if (!QFileInfo::exists(source))
        throw EFWError(QStringLiteral("Не найден файл ") + path);
    const QString style = styleSheetIn(folder.path());
    if (!QFileInfo::exists(style)) {
        showEntry(source);
        return;
    }
    const QString page = folder.filePath(base + QStringLiteral(".html"));
    // The page is written beside the source under the shortened name, so both "Doc.xml" and
    // "Doc.loaded" give "Doc.html".
    TransformXmlWithStyle(source, style, page);
    showEntry(page);
}

void TFormExchangeLog::showEntry(const QString &path)
{
    // showPosition passes an empty path when there is no file at its position, and the view is
    // then blanked.
    if (path.isEmpty()) {
        m_browser->Navigate(QUrl());
    } else if (QFileInfo(path).suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0) {
        m_browser->Navigate(QUrl::fromLocalFile(path));
    } else {
        // Without a style sheet the XML file itself is shown, as its text (read as HTML its
        // elements would show nothing).
        const XmlDocumentPtr doc = XmlLoadFromFile(path);
        const QString text = QString::fromUtf8(XmlSaveToText(doc.get()));
        // Escaping turns the markup into visible text, and the pre element keeps its line breaks.
        // The file's own URL is passed as the base.
        m_browser->SetHtml(QStringLiteral("<html><body><pre>") + text.toHtmlEscaped()
                + QStringLiteral("</pre></body></html>"),
            QUrl::fromLocalFile(path));
    }
}

void TFormExchangeLog::showArchive(const QString &archive)
{
    // Must come before the folder is listed. Files left from the previous archive would otherwise
    // count as already present, go into m_keep and stay on the disk.
    DeleteShownFiles();
    const QDir folder = QFileInfo(archive).dir();
    // Files already in the folder are not the archive's to delete afterwards.
    QSet<QString> before;
    for (const QString &name : folder.entryList(QDir::Files))
        before.insert(folder.filePath(name));
    // A log's archive came from outside (or its name was edited): the caps of received archives.
    const QStringList items = UnzipFiles(archive, folder.path(), QStringLiteral("*.xml"),
        GetUserOrGlobalConstStr(m_passwordKey), OutsideArchiveLimitBytes(MainSession()))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList xmlFiles;
    for (const QString &item : items)
        if (ZipMaskMatches(item, QStringLiteral("*.xml")))
            xmlFiles << folder.filePath(item);
    // The sorted names set the order in which "Назад" and "Следующий" step through the files.
    xmlFiles.sort();
    const QString style = styleSheetIn(folder.path());
    const bool styled = QFileInfo::exists(style);
    for (const QString &xml : std::as_const(xmlFiles)) {
        const QString page = withExtension(xml, QStringLiteral(".html"));
        // Each form is judged by itself. If "a.xml" was there before unpacking and "a.html" was
        // not, only "a.xml" is kept when the shown files are deleted.
        for (const QString &form : {xml, page})
            if (before.contains(form))
                m_keep.insert(form);
        if (styled)
            TransformXmlWithStyle(xml, style, page);
        // One entry stands for both forms of a file; DeleteShownFiles works out the ".xml" and
        // ".html" names from it.
        m_files << (styled ? page : xml);
    }
    m_position = 0;
    showPosition();
}

void TFormExchangeLog::showPosition()
{
    // value() returns an empty string for a position outside the list, so an archive without XML
    // files gives a blank view.
    showEntry(m_files.value(m_position));
}

void TFormExchangeLog::NextExecute()
{
    // Stops at the last file: with three files and position 2, 2 + 1 >= 3 returns. An empty list
    // returns here too.
    if (m_position + 1 >= m_files.size())
        return;
    ++m_position;
    showPosition();
}

void TFormExchangeLog::BackExecute()
{
    if (m_position <= 0)
        return;
    --m_position;
    showPosition();
}

void TFormExchangeLog::DeleteShownFiles()
{
    // The view leaves the page before its file is removed. The pointer is null until the
    // constructor has made the browser.
    if (m_browser)
        m_browser->Navigate(QUrl());
    for (const QString &file : std::as_const(m_files))
        for (const QString &form : {withExtension(file, QStringLiteral(".xml")), withExtension(file, QStringLiteral(".html"))})
            if (!m_keep.contains(form))
                QFile::remove(form);
    m_files.clear();
    // The kept names belong to one archive only, so they go together with the list they protect.
    m_keep.clear();
    m_position = 0;
}

void TFormExchangeLog::closeEvent(QCloseEvent *event)
{
    TFormBaseDBGrid::closeEvent(event);
    // The base class decides first. If it refuses the close, the window stays open and still needs
    // its files.
    if (event->isAccepted())
        RunGuarded([this] { DeleteShownFiles(); });
}

// --- the two logs --------------------------------------------------------------------------------

TFormExportLog::TFormExportLog(QWidget *owner, const QString &keySuffix)
    : TFormExchangeLog(owner, keySuffix, QStringLiteral("ProcessOutName"), QStringLiteral("Файл экспорта"),
          QStringLiteral("KG5"))
{
    setWindowTitle(QStringLiteral("Лог экспорта"));
    SetActionHandler(QStringLiteral("aForm"), [this] { OpenFileExecute(); });
}

void TFormExportLog::OpenFileExecute()
{
    TpdExchangeLog *log = CurrentLog();
    // Without a current row or a file name the command does nothing. An archive is passed on as it
    // is, not unpacked.
    if (log && !log->FilePath().isEmpty())
        OpenInSystemBrowser(QUrl::fromLocalFile(log->FilePath()));
}

TFormImportLog::TFormImportLog(QWidget *owner, const QString &keySuffix)
    : TFormExchangeLog(owner, keySuffix, QStringLiteral("Name"), QStringLiteral("Файл импорта"), QStringLiteral("XV9"))
{
    setWindowTitle(QStringLiteral("Лог импорта"));
}

void RegisterFlowExchangeLogForms()
{
    // Each class is looked up by itself, so one that is already registered does not keep the other
    // out.
    if (!LookupFormClass(QStringLiteral("TFormExportLog")))
        RegisterFormClass(&TFormExportLog::staticMetaObject, QStringLiteral("Лог экспорта"));
    if (!LookupFormClass(QStringLiteral("TFormImportLog")))
        RegisterFormClass(&TFormImportLog::staticMetaObject, QStringLiteral("Лог импорта"));
}
