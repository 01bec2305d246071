// The rates import window over bank files, its question window, and the rates browser that
// loads the day's rates through the rates converter.
#pragma once

#include <refbooks/sprstd_kurs_import.h>

#include <forms/base/form_base.h>
#include <forms/base/form_browser.h>

#include <QList>
#include <QMessageBox>
#include <QUrl>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class TDMSession;

// The default time-out of the rates converter, in seconds.
constexpr int RatesConverterTimeout = 60;
// Seconds a page of the rates window may take to arrive whole.
constexpr int RatesPageTimeout = 15;

// "Сообщение": the message of the current line and five buttons that set the choice.
class TFormKursImportChoose : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormKursImportChoose(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void SetMessage(const QString &message);
    // None when the window was closed otherwise.
    TKursChoice Choice() const { return m_choice; }

    QLabel *lbMessage;
    QPushButton *btSkip;
    QPushButton *btSkipAll;
    QPushButton *btBook;
    QPushButton *btNew;
    QPushButton *btCancel;

private:
    TKursChoice m_choice = TKursChoice::None;
};

// The question window shown over an unknown currency (modal TFormKursImportChoose by
// default); tests put an answer in its place. Answers the asker it replaced; an empty one
// restores the window.
using TKursChoiceAsker = std::function<TKursChoice(QWidget *parent, const QString &message)>;
TKursChoiceAsker SetKursChoiceAsker(TKursChoiceAsker asker);
TKursChoice AskKursChoice(QWidget *parent, const QString &message);
// The update question: Yes, No, Cancel and, when offered, Yes to all (a message box by default).
using TKursUpdateAsker = std::function<TKursUpdateAnswer(QWidget *parent, const QString &message, bool yesToAll)>;
TKursUpdateAsker SetKursUpdateAsker(TKursUpdateAsker asker);
TKursUpdateAnswer AskKursUpdate(QWidget *parent, const QString &message, bool yesToAll);

// The message boxes of the rate windows (warnings and information, caption "Сообщение");
// tests record them instead. Answers the handler it replaced; an empty one restores the boxes.
using TKursMessageHandler = std::function<void(const QString &text)>;
TKursMessageHandler SetKursMessageHandler(TKursMessageHandler handler);
// A message box of the rate windows with the icon and caption, or the handler's record.
void ShowKursMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                     const QString &caption = QStringLiteral("Сообщение"));

// The date editors of the rate windows: the lowest date stands for "no date".
QDateEdit *MakeKursDateEdit(QWidget *parent, const char *name);
TDateTime KursDateOf(const QDateEdit *edit);
void SetKursDate(QDateEdit *edit, TDateTime date);

// "Импорт курсов": reads a bank file of one date in one of the two layouts and stores its
// rates as daily rates of one rate type on the session it is opened with.
class TFormKursImport : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormKursImport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormKursImport() override;

    // The window modal on the session (the daily-rates window's).
    static void ShowModalOn(TDMSession *session, QWidget *owner);

    void SetSession(TDMSession *session) { m_session = session; }
    // The button of "Файл": the file chooser, then ReadFile.
    void ChooseFile();
    // Reads the file into the memo and takes its date; false with "Плохой формат даты в файле"
    // when the date cannot be read.
    bool ReadFile(const QString &fileName);
    // "Запустить импорт (F9)".
    void RunImport();
    // The rate type number from the rate-type book (6065).
    void ChooseKursType();

    QLineEdit *edFile;
    QPushButton *btFile;
    QComboBox *ComboBoxFun;
    QDateEdit *edDate;
    QLineEdit *edKod;
    QPushButton *btKod;
    QCheckBox *cbNew;
    QPushButton *btImport;
    QPlainTextEdit *Memo;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    void clearFile();
    TDMSession *m_session = nullptr;
    QStringList m_lines;
    TKursImporter m_importer;
};

// The file chooser of "Файл" (a file dialog by default); tests answer it. Answers the one it
// replaced; an empty one restores the dialog.
using TKursFileChooser = std::function<QString(QWidget *parent)>;
TKursFileChooser SetKursFileChooser(TKursFileChooser chooser);

// "Курсы валют" (node 6066): the National Bank's rates page of a date, and "Загрузить", which
// runs the rates converter for that date and stores what it prints.
class TFormBrowserKurs : public TFormBrowser
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6066")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
public:
    Q_INVOKABLE explicit TFormBrowserKurs(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBrowserKurs() override;

    // The node's filter name followed by the date as "YYYY-MM-DD".
    QString GetURL() const override;
    // "Загрузить".
    void LoadRates();
    // The converter that "Загрузить" runs: the setting, else DuvOvud/rateconv (daily) or
    // DuvOvud/rateconv_month (monthly) beside the client program; monthly without a setting
    // or file names the setting in its failure.
    QString ConverterPath(bool monthly) const;
    // Seconds the converter may run before it is stopped.
    void SetConverterTimeout(int seconds) { m_timeout = seconds; }
    int ConverterTimeout() const { return m_timeout; }
    // Seconds a page from the network may take in all; a page not whole by then opens in the
    // system browser.
    void SetPageTimeout(int seconds) { m_pageTimeout = seconds; }

    QPlainTextEdit *Memo;
    QToolBar *LoadBar;
    QDateEdit *edDate;
    QPushButton *btLoad;
    QToolBar *SettingsBar;
    QComboBox *cbKursType;
    QComboBox *cbCurrencies;

protected:
    void FormShow() override;
    void OpenAddress(const QString &address) override;

private:
    void appendLog(const QString &line);
    void showPage(const QUrl &url);
    // this window's own history: its pages may come from the network
    QList<QUrl> m_history;
    int m_historyIndex = -1;
    int m_timeout = RatesConverterTimeout;
    int m_pageTimeout = RatesPageTimeout;
    bool m_shown = false;
};

