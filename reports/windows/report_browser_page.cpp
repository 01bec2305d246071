// The page "Браузер" of the report pattern form: XML of query 1, its style sheet, GET and POST.
#include "report_browser_page.h"

#include "form_base_report_pattern_int.h"

#include <reports/form_pd_report_info.h>
#include <reports/report_pattern.h>
#include <reports/report_sessions.h>

#include <flow/exchange/flow_web_xml.h>
#include <flow/flow_script_text.h>

#include <refbooks/sprstd_constants.h>

#include <forms/base/form_browser.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Turns the rows of query 1 into an XML file, shows it as text or through a style sheet as HTML,
// and saves or posts the shown document. BuildBrowserPage writes the files and navigates to one;
// tbPostClick and SaveBrowserDocument then work from the browser's location, so they do nothing
// until a local file is shown. After a 200 reply and the user's consent, confirmSending runs the
// report's confirmation script in one transaction and archives the XML. The GET address is
// mirrored in the form's WebAddress, and both addresses are kept in the form's stored values.
const QChar BrowserBackslash = QLatin1Char('\\');

// The text of a named text of the report: the bundle's in bundle mode, else the file's.
QByteArray browserEntryBytes(const QString &name)
{
    // A bundled text is encoded as UTF-8, while a file's bytes are returned untouched in whatever
    // encoding they have.
    if (BundleMode())
        return NamedText(name).toUtf8();
    QFile file(NamedTextLocalPath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Файл ") + name + QStringLiteral(" не найден!"));
    return file.readAll();
}

void browserWriteFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A write that stores fewer bytes than given counts as a failure, just like a file that cannot
    // be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw EFWError(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace

struct TReportBrowserPage::Private
{
    TFormBaseReportPatternInt *form = nullptr;
    TPageView *browser = nullptr;
    QLineEdit *getAddress = nullptr;
    QLineEdit *postAddress = nullptr;
    QCheckBox *onDate = nullptr;
    QDateEdit *date = nullptr;
    QToolBar *tools = nullptr;

    const TpdReportInfo *info() const { return form->Pattern()->GetReportInfo(); }
    // {FolderName}\{FormName}\{FormName}
    QString stem() const
    {
        // Info can be null for a report that is not set up. Paths built on the stem stop here with
        // a message; callers that use info() directly have to consider null themselves.
        const TpdReportInfo *i = info();
        if (!i)
            throw EFWError(QStringLiteral("Отчет не настроен"));
        // Folder "Sales" and form "Day" give Sales\Day\Day: the last part is a file name without
        // its extension, and the path methods cut it off to get the folder.
        return i->FolderName() + BrowserBackslash + i->FormName() + BrowserBackslash + i->FormName();
    }
};

TReportBrowserPage::TReportBrowserPage(TFormBaseReportPatternInt *form, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // Set before any signal is connected, since the handlers below reach the form through it. The
    // page does not own the form.
    d->form = form;
    setObjectName(QStringLiteral("TabWeb"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->tools = new QToolBar(this);
    d->tools->setObjectName(QStringLiteral("ToolBarWeb"));
    layout->addWidget(d->tools);
    d->browser = new TPageView(this);
    d->browser->setObjectName(QStringLiteral("WebBrowser"));
    layout->addWidget(d->browser, 1);

    // Steps throw EFWError, and Qt does not support exceptions leaving a slot, so they are run
    // through RunGuarded. The method pointer is copied into the returned lambda, which outlives
    // this constructor.
    auto guarded = [this](void (TReportBrowserPage::*step)()) {
        return [this, step] { RunGuarded([this, step] { (this->*step)(); }); };
    };
    auto add = [this](const char *name, const QString &caption, const QString &hint) {
        QAction *action = d->tools->addAction(caption);
        // The object name is the key by which Action() finds the button later.
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        return action;
    };
    connect(add("ToolButtonSaveWeb", QStringLiteral("Сохранить"), QStringLiteral("Сохранить отчет на диск")),
            &QAction::triggered, this, guarded(&TReportBrowserPage::ToolButtonSaveWebClick));
    connect(add("ToolButtonPrintWeb", QStringLiteral("Печать"), QStringLiteral("Печать")), &QAction::triggered, this,
            [this] {
                // The print action is looked up at each click; a form without one makes the button
                // do nothing.
                if (auto *print = d->form->findChild<QAction *>(QStringLiteral("ActFRPrint")))
                    print->trigger();
            });
    connect(add("ToolButtonRefreshWeb", QStringLiteral("Обновить"), QStringLiteral("Обновить")), &QAction::triggered,
            this, [this] { RunGuarded([this] { d->form->ActRefreshExecute(); }); });
    // Builds from the rows already in the model of query 1; the query is not run again.
    connect(add("ToolButtonHtml", QStringLiteral("HTML"), QStringLiteral("Преобразовать в HTML")),
            &QAction::triggered, this, [this] { RunGuarded([this] { BuildBrowserPage(true); }); });
    d->tools->addSeparator();
    d->onDate = new QCheckBox(QStringLiteral("На дату"), d->tools);
    d->onDate->setObjectName(QStringLiteral("cbOnDate"));
    d->tools->addWidget(d->onDate);
    d->date = new QDateEdit(QDate::currentDate(), d->tools);
    d->date->setObjectName(QStringLiteral("edDate"));
    d->date->setToolTip(QStringLiteral("На дату"));
    d->date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->date->setCalendarPopup(true);
    d->tools->addWidget(d->date);
    connect(d->date, &QDateEdit::dateChanged, this, guarded(&TReportBrowserPage::edDateChange));
    connect(add("tbGet", QStringLiteral("Получить"), QStringLiteral("Получить")), &QAction::triggered, this,
            guarded(&TReportBrowserPage::tbGetClick));
    d->getAddress = new QLineEdit(d->tools);
    d->getAddress->setObjectName(QStringLiteral("edGetUrl"));
    d->getAddress->setToolTip(QStringLiteral("Адрес Get"));
    d->getAddress->setPlaceholderText(QStringLiteral("Адрес Get"));
    d->tools->addWidget(d->getAddress);
    // WebAddress follows every change of the text, while the stored value is written only when
    // editing ends.
    connect(d->getAddress, &QLineEdit::textChanged, this, [this](const QString &text) { d->form->WebAddress = text; });
    connect(add("tbPost", QStringLiteral("Отправить"), QStringLiteral("Отправить")), &QAction::triggered, this,
            guarded(&TReportBrowserPage::tbPostClick));
    d->postAddress = new QLineEdit(d->tools);
    d->postAddress->setObjectName(QStringLiteral("edPostUrl"));
    d->postAddress->setToolTip(QStringLiteral("Адрес отправки"));
    d->postAddress->setPlaceholderText(QStringLiteral("Адрес отправки"));
    d->tools->addWidget(d->postAddress);
    // editingFinished comes from the user's Enter or loss of focus, not from setText, so code that
    // changes an address must call SaveAddresses itself.
    connect(d->getAddress, &QLineEdit::editingFinished, this, &TReportBrowserPage::SaveAddresses);
    connect(d->postAddress, &QLineEdit::editingFinished, this, &TReportBrowserPage::SaveAddresses);
}

TReportBrowserPage::~TReportBrowserPage() = default;

TPageView *TReportBrowserPage::Browser() const { return d->browser; }
QLineEdit *TReportBrowserPage::GetAddress() const { return d->getAddress; }
QLineEdit *TReportBrowserPage::PostAddress() const { return d->postAddress; }
QCheckBox *TReportBrowserPage::OnDate() const { return d->onDate; }
QDateEdit *TReportBrowserPage::DateBox() const { return d->date; }

QAction *TReportBrowserPage::Action(const QString &name) const
{
    return d->tools->findChild<QAction *>(name);
}

void TReportBrowserPage::LoadAddresses()
{
    // Holds back textChanged while the stored text is put in; WebAddress is then set by hand. Its
    // old value serves as the default, so an address given beforehand survives when nothing is
    // stored.
    const QSignalBlocker block(d->getAddress);
    d->getAddress->setText(d->form->StoredValue(QStringLiteral("edGetUrl.Text"), d->form->WebAddress).toString());
    d->form->WebAddress = d->getAddress->text();
    d->postAddress->setText(d->form->StoredValue(QStringLiteral("edPostUrl.Text")).toString());
}

void TReportBrowserPage::SaveAddresses()
{
    d->form->SetStoredValue(QStringLiteral("edGetUrl.Text"), d->getAddress->text());
    d->form->SetStoredValue(QStringLiteral("edPostUrl.Text"), d->postAddress->text());
}

QString TReportBrowserPage::ReportFilePath(const QString &fileName) const
{
    const QString stemPath = d->stem();
    // Keeps the closing backslash: Sales\Day\Day becomes Sales\Day\, ready for a file name. This
    // path lies under ReportsFolder, where the page writes its output.
    const QString folder = stemPath.left(stemPath.lastIndexOf(BrowserBackslash) + 1);
    return SingleFirstDoubledBackslash(ReportsFolder() + BrowserBackslash + folder + fileName);
}

QString TReportBrowserPage::ReportEntryPath(const QString &fileName) const
{
    const QString stemPath = d->stem();
    const QString folder = stemPath.left(stemPath.lastIndexOf(BrowserBackslash) + 1);
    // Report sources such as the style sheet are read under the pattern's root. No backslash is
    // added between root and folder here, unlike in ReportFilePath.
    return SingleFirstDoubledBackslash(d->form->Pattern()->ReportRoot() + folder + fileName);
}

QString TReportBrowserPage::ConfirmationScriptPath() const
{
    return ReportsFolder() + BrowserBackslash + d->stem() + QStringLiteral(".upd")
           + QueryScriptSuffix(d->form->Pattern()->DataSession());
}

QString TReportBrowserPage::ArchiveCopyPath() const
{
    const TpdReportInfo *info = d->info();
    const QString archive = GetConstValue(d->form->Pattern()->DataSession(), QStringLiteral("SEND_XML_ARCHIVE"));
    const QString stemPath = archive.isEmpty() ? QString(ReportsFolder() + BrowserBackslash + d->stem())
                                               : QString(archive + (info ? info->FormName() : QString()));
    // The clock is read once, so the day and the time in the name belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = stemPath + now.date().toString(QStringLiteral("dd.MM.yyyy"));
    // A second sending on the same day keeps the first day's copy.
    if (QFileInfo::exists(NamedTextLocalPath(day + QStringLiteral(".xml"))))
        return day + now.time().toString(QStringLiteral("_hh_mm_ss")) + QStringLiteral(".xml");
    return day + QStringLiteral(".xml");
}

void TReportBrowserPage::BuildBrowserPage(bool transform)
{
    TReportPattern *pattern = d->form->Pattern();
    // Queries count from 0, so query 1 exists only when there are at least two.
    if (pattern->QueryCount() < 2) {
        throw EFWError(QStringLiteral("Для страницы \"Браузер\" нужен запрос 1: файл ")
                       + pattern->QueryScriptPath(1, false, false) + QStringLiteral(" не найден!"));
    }
    TSDQueryModel *rows = d->form->QueryModel(1);
    // Without rows nothing is written, and the page keeps showing what it had.
    if (!rows || rows->RecordCount() == 0)
        return;
    const TpdReportInfo *info = d->info();
    QString comment;
    const QString infoScript = ReportEntryPath(info->FormName() + QStringLiteral(".xmlinfo"));
    // The .xmlinfo script is optional; its result becomes a comment handed to the XML builder.
    if (FileExistsEx(infoScript, true))
        comment = pattern->EvalScriptFile(infoScript);
    const XmlDocumentPtr doc = BuildXmlFromRows(*rows, comment,
        QStringLiteral(" Подготовлено с помощью программы Зелмар ") + MakerWebAddress(pattern->DataSession()));
    const QString xmlPath = NamedTextLocalPath(ReportFilePath(info->FormName() + QStringLiteral(".xml")));
    const QByteArray xml = PublicationXmlText(doc.get());
    // The XML is written even when HTML will be shown, because confirmSending later copies this
    // file to the archive.
    browserWriteFile(xmlPath, xml);
    const QString style = ReportEntryPath(QStringLiteral("style.xsl"));
    // Without a style.xsl, a request for HTML falls through to the plain XML view.
    if (transform && FileExistsEx(style, true)) {
        const QString htmlPath = NamedTextLocalPath(ReportFilePath(info->FormName() + QStringLiteral(".html")));
        const QString styleName = BundleMode() ? style : NamedTextLocalPath(style);
        browserWriteFile(htmlPath, TransformXmlText(xml, browserEntryBytes(style), styleName));
        d->browser->Navigate(QUrl::fromLocalFile(htmlPath));
        // Leaving here keeps the plain-text step below from replacing the rendered HTML.
        return;
    }
    // Navigating sets the location that posting and saving read. It comes before the text is set,
    // so that the raw XML is what stays on screen.
    d->browser->Navigate(QUrl::fromLocalFile(xmlPath));
    // The view renders markup it knows; a data document is shown as its text, tags and all.
    d->browser->TextBrowser()->setPlainText(QString::fromUtf8(xml));
}

void TReportBrowserPage::tbGetClick()
{
    const quint8 flags = d->form->Pattern()->GetPageFlags();
    if (flags & TFormBaseReport::FlagGrid) {
        d->form->RunQueryIntoModel(0, false);
        d->form->RunQueryIntoModel(0, true);
    }
    if (flags & TFormBaseReportPatternInt::FlagWeb) {
        // Query 1 has to run first, as BuildBrowserPage only reads its model.
        d->form->RunQueryIntoModel(1, false);
        BuildBrowserPage(false);
    }
    // The pivot uses query 0 as well, so it is run here only if the grid branch has not already
    // done so.
    if ((flags & TFormBaseReportPatternInt::FlagPivot) && !(flags & TFormBaseReport::FlagGrid))
        d->form->RunQueryIntoModel(0, false);
}

void TReportBrowserPage::edDateChange()
{
    // The date affects the address only while the box is ticked.
    if (!d->onDate->isChecked())
        return;
    d->getAddress->setText(AddressOnDate(d->getAddress->text(), d->date->date()));
    // setText updates WebAddress through textChanged but does not fire editingFinished, so the new
    // address is stored explicitly.
    SaveAddresses();
}

QString TReportBrowserPage::AddressOnDate(const QString &address, const QDate &date)
{
    // For 05.03.2024, "get?a=1&Date=x&&date=y#top" becomes "get?a=1&date=05.03.2024#top": the
    // first date is replaced in place, and the repeated and empty items go.
    const QString value = QStringLiteral("date=") + date.toString(QStringLiteral("dd.MM.yyyy"));
    QString base = address;
    QString fragment;
    // The fragment is cut off before the search for "?", so a question mark inside it is not taken
    // for the start of the query. It goes back on at the end.
    const qsizetype hash = base.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = base.mid(hash);
        base.truncate(hash);
    }
    const qsizetype question = base.indexOf(QLatin1Char('?'));
    if (question < 0)
        return base + QLatin1Char('?') + value + fragment;
    QStringList items = base.mid(question + 1).split(QLatin1Char('&'));
    bool replaced = false;
    // The index moves on only when an item stays; after removeAt the next item already sits at the
    // same index.
    for (qsizetype i = 0; i < items.size();) {
        const QString key = items.at(i).section(QLatin1Char('='), 0, 0);
        // The whole key before "=" must match, so "update=1" is left alone, while "DATE=1" is
        // replaced.
        if (key.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0) {
            if (!replaced) {
                items[i] = value;
                replaced = true;
                ++i;
            } else {
                items.removeAt(i);
            }
        } else if (items.at(i).isEmpty()) {
            // An address ending in "?" splits into one empty item. Dropping it prevents a stray
            // "&" before the date.
            items.removeAt(i);
        } else {
            ++i;
        }
    }
    if (!replaced)
        items << value;
    return base.left(question + 1) + items.join(QLatin1Char('&')) + fragment;
}

void TReportBrowserPage::tbPostClick()
{
    const QUrl shown = d->browser->Location();
    if (shown.isEmpty() || !shown.isLocalFile())
        return;
    // The shown file is read again from disk, so what goes out is the document last built, not
    // rows loaded since.
    const XmlDocumentPtr doc = XmlLoadFromFile(shown.toLocalFile());
    const QString address = d->postAddress->text().trimmed();
    const TWebReply reply = WebPost(address, XmlSaveToText(doc.get()), "application/x-www-form-urlencoded");
    // This means no reply came at all. A reply with an error status is not thrown but told to the
    // user below.
    if (!reply.Answered)
        throw EFWError(QStringLiteral("Ошибка отправки ") + ShownUrl(address) + QStringLiteral(": ") + reply.ErrorText);
    if (reply.Status == 200) {
        // The document has already gone by now. Answering no only skips the confirmation script
        // and the archive copy.
        if (AskYesNo(QStringLiteral("Отправлено. Код ответа 200\r\n Подтвердить отправку? "), TQuestionKind::Warning))
            confirmSending();
    } else if (reply.Status == 503) {
        ShowInfo(QStringLiteral("Ошибка сервера. Код ответа 503"));
    } else {
        ShowInfo(QStringLiteral("Неизвестная ошибка. Код ") + QString::number(reply.Status));
    }
}

void TReportBrowserPage::confirmSending()
{
    const QString path = ConfirmationScriptPath();
    const QString localPath = NamedTextLocalPath(path);
    // A report without a confirmation script ends here, so no archive copy is made either.
    if (!QFileInfo::exists(localPath))
        return;
    TReportPattern *pattern = d->form->Pattern();
    TDMSession *session = pattern->DataSession();
    auto *sql = qobject_cast<TSQLSession *>(session);
    // Checked before the script is read and run, so a session without SQL support stops with
    // nothing changed.
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс не поддерживает выполнение SQL"));
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
    TFWScript script;
    pattern->PrepareScript(script, path, QString::fromUtf8(file.readAll()), true);
    // A script that does not compile is told as such; nothing has run yet.
    if (!script.Compile()) {
        throw EFWError(script.ErrorMessage() + QStringLiteral("\r\n") + QStringLiteral("File: ") + path
                       + QStringLiteral(" Position: ") + script.ErrorPos());
    }
    // The script produces the SQL text; its statements are sent only in the loop below. An error
    // thrown here lies outside the try block and so does not reach the rollback.
    script.Execute();
    const QString text = script.ResultText();
    try {
        session->BeforeExecute();
        NotifySQLMonitor(session, text, path);
        // The statements of the script run in one transaction, committed together.
        std::unique_ptr<TSDQuery> query(sql->NewQuery());
        for (const QString &statement : SplitScriptStatements(text)) {
            if (IsEmptyScriptStatement(statement))
                continue;
            // Fresh parameters for each statement keep one statement's variables from being passed
            // to the next.
            TSQLParams params;
            pattern->BindVariables(statement, params);
            sql->ExecSQL(query.get(), statement, &params, nullptr);
            query->Close();
        }
        // Inside the try block, so a commit that throws EFWError is rolled back and reported like
        // a failed statement.
        session->Commit();
    } catch (const EFWError &e) {
        // Nothing of the confirmation stays, and no archive copy is written.
        session->Rollback();
        NotifySQLMonitor(session, e.message(), path);
        Abort(e.message());
    }
    const TpdReportInfo *info = d->info();
    // Reached only after the commit, so a failure to archive does not undo the confirmation. The
    // XML file of the report is copied, even if the browser shows the HTML made from it.
    const QString sent = NamedTextLocalPath(ReportFilePath(info->FormName() + QStringLiteral(".xml")));
    // The path is computed once and kept, because its name depends on the clock and on the files
    // already there.
    const QString archive = NamedTextLocalPath(ArchiveCopyPath());
    QDir().mkpath(QFileInfo(archive).path());
    XmlSaveToFile(XmlLoadFromFile(sent).get(), archive);
}

void TReportBrowserPage::ToolButtonSaveWebClick()
{
    const TpdReportInfo *info = d->info();
    const QString path = TFormBaseReportPatternInt::ExportFileChooser()(this,
        (info ? info->FormName() : QString()) + QStringLiteral(".xml"),
        QStringLiteral("XML файл (*.xml);;HTML файл (*.htm)"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    // "Day" is saved as Day.xml; a name that has a suffix is kept as typed.
    SaveBrowserDocument(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".xml") : path);
}

void TReportBrowserPage::SaveBrowserDocument(const QString &fileName)
{
    const QUrl shown = d->browser->Location();
    if (shown.isEmpty() || !shown.isLocalFile())
        return;
    // The shown document is loaded and written out as XML. The suffix of the target name does not
    // convert it: choosing .htm while XML is shown still saves the XML.
    XmlSaveToFile(XmlLoadFromFile(shown.toLocalFile()).get(), fileName);
}
