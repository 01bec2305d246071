// The page "Браузер" of the report pattern form: the rows of query 1 as an XML document, its
// HTML form through the report's style sheet, and the document's exchange over HTTP.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class TFormBaseReportPatternInt;
class TPageView;

// The page of a report with the browser flag. The document is built from the rows of query 1
// by the shared row-to-XML builder, written as {FormName}.xml in the report's folder under the
// reports folder and shown; with the style sheet style.xsl of the report (bundle or disk) the
// HTML button writes and shows {FormName}.html instead.
//
// "Получить" runs the queries of the report's pages again with the flights of the GET address;
// "Отправить" posts the shown document to the address of "Адрес отправки" and, when the peer
// answers 200 and the user confirms, runs the report's confirmation script {FormName}.upd{s}
// (its values bound, then committed) and keeps an archive copy of the sent document.
class TReportBrowserPage : public QWidget
{
    Q_OBJECT
public:
    explicit TReportBrowserPage(TFormBaseReportPatternInt *form, QWidget *parent = nullptr);
    ~TReportBrowserPage() override;

    // Builds, saves and shows the document; nothing when query 1 has no rows. A report without
    // query 1 fails with a message naming its script.
    void BuildBrowserPage(bool transform);
    // "Получить": query 0 and detail query 0 with the grid flag, query 1 and the document with
    // the browser flag, query 0 with the pivot flag.
    void tbGetClick();
    // "Отправить": the shown document by POST ("application/x-www-form-urlencoded"); 200 asks
    // "Отправлено. Код ответа 200\r\n Подтвердить отправку? " and on Yes confirms; 503 and any
    // other status are told. Nothing when no document is shown.
    void tbPostClick();
    // "Сохранить": the shown document into the file the report form's export chooser gives.
    void ToolButtonSaveWebClick();
    void SaveBrowserDocument(const QString &fileName);
    // The date box changed: with "На дату" checked the GET address gets the date.
    void edDateChange();

    // The address with its "date" parameter set to the date (dd.mm.yyyy): an existing one is
    // replaced (others of that name dropped), else "date=" is appended after "?" or "&".
    static QString AddressOnDate(const QString &address, const QDate &date);

    // Where the page writes: {reports folder}\{FolderName}\{FormName}\{file}, the first
    // doubled backslash made single.
    QString ReportFilePath(const QString &fileName) const;
    // What the page reads: the same relative to the report root (a bundle entry in bundle mode).
    QString ReportEntryPath(const QString &fileName) const;
    // The confirmation script {FormName}.upd{s} of the data session, always a file.
    QString ConfirmationScriptPath() const;
    // The archive copy's name for today: SEND_XML_ARCHIVE + FormName, or the report's
    // {FormName} in its folder, followed by the date and ".xml"; when that file exists, the
    // time "_hh_nn_ss" goes before ".xml".
    QString ArchiveCopyPath() const;

    // Stored with the form's properties: the two addresses.
    void LoadAddresses();
    void SaveAddresses();

    TPageView *Browser() const;
    QLineEdit *GetAddress() const;
    QLineEdit *PostAddress() const;
    QCheckBox *OnDate() const;
    QDateEdit *DateBox() const;
    QAction *Action(const QString &name) const;

private:
    void confirmSending();
    struct Private;
    std::unique_ptr<Private> d;
};
