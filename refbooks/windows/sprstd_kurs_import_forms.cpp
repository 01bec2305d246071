// The rates import window, its question window and the rates browser.
#include "sprstd_kurs_import_forms.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs_import.h>

#include <forms/base/command_runner.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_txt.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_web_fetch.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// The tree number of the rate types' book, the same 6065 that TFormKursType declares;
// ChooseKursType opens its chooser by this number.
constexpr int KursTypeBookNumber = 6065;
// A date editor's lowest date stands for "no date".
const QDate NoDateShown(1900, 1, 1);

// The replaceable handlers of this unit live in function-local statics, created on the first call,
// so setting one does not depend on the start-up order of other units. The reference lets the
// setters exchange the stored value in place. An empty function means that the real window is
// shown.
TKursMessageHandler &messageHandler()
{
    static TKursMessageHandler handler;
    return handler;
}

TKursChoiceAsker &choiceAsker()
{
    static TKursChoiceAsker asker;
    return asker;
}

TKursUpdateAsker &updateAsker()
{
    static TKursUpdateAsker asker;
    return asker;
}

TKursFileChooser &fileChooser()
{
    static TKursFileChooser chooser;
    return chooser;
}

// The currency book as the chooser of the import window.
TObjectID chooseCurrency()
{
    // The book's node is looked up before the chooser opens. A missing node and a cancelled choice
    // both give the caller an empty id; only the missing node is reported here.
    if (!FindTreeNodeByNum(TpdCurrency::BookNumber, QString())) {
        ShowMessage(QStringLiteral("Не могу найти справочник Валюты - 6009"));
        return TObjectID();
    }
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, TpdCurrency::BookNumber))
        return TObjectID();
    // The chosen id may come as a TObjectID or as text. canConvert alone would also accept a type
    // that merely converts, so the exact type is compared too, and anything else is read through
    // its text.
    return value.canConvert<TObjectID>() && value.userType() == qMetaTypeId<TObjectID>() ? value.value<TObjectID>()
                                                                                         : StrToID(value.toString());
}

// A setting of the current user, else the global one.
QString userOrGlobal(TDMSession *session, const QString &key)
{
    // A user's value of blanks only counts as not set and gives way to the global one. The value
    // is returned untrimmed, so callers trim it themselves.
    const QString own = GetUserConstValue(session, key, ConstantsCurrentUserID());
    return own.trimmed().isEmpty() ? GetConstValue(session, key) : own;
}

// A path of a setting: written with "\" as the installation's settings have it; a relative
// one lies beside the client program.
QString programPath(const QString &setting)
{
    // Separators are turned round before the relative test, because outside Windows a backslash is
    // an ordinary character of a file name. With the default, "DuvOvud/rateconv" becomes the
    // program's directory plus "/DuvOvud/rateconv". ConverterPath rules out blank settings before
    // it calls this.
    QString path = setting.trimmed();
    path.replace(u'\\', u'/');
    if (QFileInfo(path).isRelative())
        path = QCoreApplication::applicationDirPath() + u'/' + path;
    return path;
}

// The page of an address on the network: its HTML when it can be shown without scripts and
// without a login; empty otherwise.
// The page's text when it can be shown here; empty otherwise, and when no server answered at all
// (nothing at the address, no network) the reason goes to unreachable.
QString fetchShowablePage(const QUrl &url, int totalSeconds, QString *unreachable)
{
    TWebLimits limits;
    limits.TotalSeconds = totalSeconds;
    limits.MaxBody = 10 * 1024 * 1024;
    const TWebReply reply = WebGet(url.toString(), limits);
    // Only a reply with neither an answer nor a status counts as unreachable. A status such as 404
    // leaves the reason empty, so showPage hands that address to the system browser instead of
    // showing its own error page.
    if (!reply.Answered && reply.Status == 0) {
        // the fetch's own time-out texts are Russian; the network layer's are not
        static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-я]"));
        *unreachable = reply.ErrorText.contains(cyrillic)
            ? reply.ErrorText
            : QStringLiteral("соединение с сервером не установлено") + (reply.ErrorText.isEmpty() ? QString() : QStringLiteral(" (") + reply.ErrorText + u')');
    }
    if (!reply.Answered || reply.Status != 200)
        return QString();
    const QByteArray &body = reply.Body;
    // The encoding is taken from the content type or from the first 2048 bytes, where a page's own
    // charset declaration is expected; both are lower-cased so that the spelling does not matter.
    // Without a mention of windows-1251 the body is read as UTF-8.
    const QByteArray type = reply.ContentType.toLower();
    const QByteArray head = body.left(2048).toLower();
    const QString html = type.contains("1251") || head.contains("windows-1251") ? DecodeWindows1251(body)
                                                                                : QString::fromUtf8(body);
    // This is a plain text search, not a parse: one script tag anywhere is enough to return
    // nothing, and the page then opens in the system browser. An empty body ends the same way,
    // since the caller tells the cases apart only by empty text.
    if (html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)
        || html.contains(QStringLiteral("type=\"password\""), Qt::CaseInsensitive))
        return QString();
    return html;
}

} // namespace

// --- question windows ------------------------------------------------------------------------

TKursChoiceAsker SetKursChoiceAsker(TKursChoiceAsker asker)
{
    // The previous asker is returned so that the caller can put it back afterwards; setting an
    // empty one brings the question window back.
    return std::exchange(choiceAsker(), std::move(asker));
}

// An installed asker replaces the window completely. Otherwise the form lives on the stack and
// runs modally, and the choice is read from it after exec has returned, because the dialog result
// does not tell the buttons apart.
TKursChoice AskKursChoice(QWidget *parent, const QString &message)
{
    if (choiceAsker())
        return choiceAsker()(parent, message);
    TFormKursImportChoose form(parent);
    form.SetMessage(message);
    form.exec();
    return form.Choice();
}

TKursUpdateAsker SetKursUpdateAsker(TKursUpdateAsker asker)
{
    return std::exchange(updateAsker(), std::move(asker));
}

// Asks whether to update, with a "yes to all" button only when the caller allows that answer. An
// installed asker gets the same flag and has to respect it itself.
TKursUpdateAnswer AskKursUpdate(QWidget *parent, const QString &message, bool yesToAll)
{
    if (updateAsker())
        return updateAsker()(parent, message, yesToAll);
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    if (yesToAll)
        buttons |= QMessageBox::YesToAll;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Сообщение"), message, buttons, parent);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TKursUpdateAnswer::Yes;
    case QMessageBox::YesToAll:
        return TKursUpdateAnswer::YesToAll;
    case QMessageBox::No:
        return TKursUpdateAnswer::No;
    // Closing the box or pressing Esc arrives here together with the Cancel button, so an
    // unanswered question is never taken for a No.
    default:
        return TKursUpdateAnswer::Cancel;
    }
}

TKursMessageHandler SetKursMessageHandler(TKursMessageHandler handler)
{
    return std::exchange(messageHandler(), std::move(handler));
}

// With a handler installed only the text is passed on; the icon, the caption and the parent are
// dropped and no window opens. Without one the call blocks until the box is closed.
void ShowKursMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &caption)
{
    if (messageHandler()) {
        messageHandler()(text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// Builds a date editor that can look empty. Qt shows the special text whenever the date equals the
// minimum, so the lowest date appears as a blank. The text is one space because Qt switches the
// feature off for an empty text.
QDateEdit *MakeKursDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setMinimumDate(NoDateShown);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(NoDateShown);
    return edit;
}

// Turns the editor's lowest date back into an empty TDateTime: 01.01.1900 gives no date,
// 02.01.1900 gives that day. Callers test the value for being above zero before they use the date.
TDateTime KursDateOf(const QDateEdit *edit)
{
    return edit->date() <= NoDateShown ? TDateTime() : TDateTime::fromDate(edit->date());
}

// The reverse of KursDateOf: a value of zero or below puts the editor on its lowest date, which it
// shows as blank.
void SetKursDate(QDateEdit *edit, TDateTime date)
{
    edit->setDate(date.value > 0 ? date.toDate() : NoDateShown);
}

TKursFileChooser SetKursFileChooser(TKursFileChooser chooser)
{
    return std::exchange(fileChooser(), std::move(chooser));
}

TFormKursImportChoose::TFormKursImportChoose(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Сообщение"));
    // The window colour of the palette is painted only if the widget fills its own background, so
    // both settings are needed.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, GlobalFormColor());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    layout->addWidget(lbMessage);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Makes one button for one choice. The outer lambda uses the constructor's locals and runs
    // only here; the click handler outlives the constructor, so it takes the choice by value.
    const auto add = [&](const char *name, const QString &caption, TKursChoice choice) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            // Every button closes the window with mrOk, including the one that cancels the import.
            // Callers must therefore look at Choice() and not at the result of exec.
            done(mrOk);
        });
        return button;
    };
    btSkip = add("btSkip", QStringLiteral("Пропустить"), TKursChoice::Skip);
    btSkipAll = add("btSkipAll", QStringLiteral("Пропустить все"), TKursChoice::SkipAll);
    btBook = add("btBook", QStringLiteral("Справочник"), TKursChoice::FromBook);
    btNew = add("btNew", QStringLiteral("Завести новый"), TKursChoice::AddNew);
    btCancel = add("btCancel", QStringLiteral("Отменить импорт"), TKursChoice::Cancel);
}

void TFormKursImportChoose::SetMessage(const QString &message)
{
    lbMessage->setText(message);
}

// --- the import window -----------------------------------------------------------------------

TFormKursImport::TFormKursImport(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Импорт курсов"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Файл"), this), 0, 0);
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    top->addWidget(edFile, 0, 1, 1, 3);
    btFile = new QPushButton(QStringLiteral("..."), this);
    btFile->setObjectName(QStringLiteral("btFile"));
    top->addWidget(btFile, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Функция"), this), 1, 0);
    ComboBoxFun = new QComboBox(this);
    ComboBoxFun->setObjectName(QStringLiteral("ComboBoxFun"));
    // The position of an item is its TKursLayout value: ReadFile and RunImport cast the current
    // index to that type. The order here must follow the enumeration, and FormShow's upper bound
    // of 1 must follow the number of items.
    ComboBoxFun->addItems({QStringLiteral("Октябрьская БПСБ"), QStringLiteral("Октябрьская БПСБМ")});
    top->addWidget(ComboBoxFun, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Дата"), this), 1, 2);
    edDate = MakeKursDateEdit(this, "edDate");
    top->addWidget(edDate, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Код"), this), 2, 0);
    edKod = new QLineEdit(this);
    edKod->setObjectName(QStringLiteral("edKod"));
    edKod->setReadOnly(true);
    top->addWidget(edKod, 2, 1);
    btKod = new QPushButton(QStringLiteral("..."), this);
    btKod->setObjectName(QStringLiteral("btKod"));
    top->addWidget(btKod, 2, 2);
    cbNew = new QCheckBox(QStringLiteral("Заводить новые"), this);
    cbNew->setObjectName(QStringLiteral("cbNew"));
    top->addWidget(cbNew, 2, 3);
    btImport = new QPushButton(QStringLiteral("Запустить импорт (F9)"), this);
    btImport->setObjectName(QStringLiteral("btImport"));
    // Import stays off until ReadFile has been called for a chosen file; a file without a readable
    // date turns it off again.
    btImport->setEnabled(false);
    top->addWidget(btImport, 2, 4);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo, 1);

    connect(btFile, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { ChooseFile(); }));
    connect(btKod, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { ChooseKursType(); }));
    connect(btImport, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { RunImport(); }));
}

TFormKursImport::~TFormKursImport() = default;

// Runs the window modally on the caller's session. The form is a local object, so it is gone when
// this returns, and the session is set before exec because RunImport falls back to the main
// session without one.
void TFormKursImport::ShowModalOn(TDMSession *session, QWidget *owner)
{
    TFormKursImport form(owner, QStringLiteral("DEF"));
    form.SetSession(session);
    form.exec();
}

void TFormKursImport::FormShow()
{
    TFormBase::FormShow();
    // The stored index is forced into the range of the two items: 5 becomes 1, -1 becomes 0, and a
    // value that is no number reads as 0. Otherwise a stale setting could leave the box without a
    // selection and give a meaningless layout.
    ComboBoxFun->setCurrentIndex(qBound(0, StoredValue(QStringLiteral("ComboBoxFun.ItemIndex"), 0).toInt(), 1));
    edKod->setText(StoredValue(QStringLiteral("edKod.Text"), QString()).toString());
}

void TFormKursImport::closeEvent(QCloseEvent *event)
{
    // Stored under the same keys that FormShow reads, so both places have to change together.
    SetStoredValue(QStringLiteral("ComboBoxFun.ItemIndex"), ComboBoxFun->currentIndex());
    SetStoredValue(QStringLiteral("edKod.Text"), edKod->text());
    TFormBase::closeEvent(event);
}

bool TFormKursImport::FormKeyDown(QKeyEvent *event)
{
    // Plain F9 is consumed even while the button is disabled, so it goes no further to the base
    // form; F9 with a modifier does go there. Going through click() keeps the key and the mouse on
    // one path.
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        if (btImport->isEnabled())
            btImport->click();
        return true;
    }
    return TFormBase::FormKeyDown(event);
}

void TFormKursImport::ChooseFile()
{
    const QString fileName = fileChooser() ? fileChooser()(this)
                                           : QFileDialog::getOpenFileName(this, QString(), edFile->text(),
                                                                          QStringLiteral("Текстовые файлы (*.txt)"));
    // An empty name means the choice was cancelled; the file read earlier, its lines and its date
    // stay as they are.
    if (fileName.isEmpty())
        return;
    edFile->setText(fileName);
    ReadFile(fileName);
}

// The memo and the lines are emptied together: RunImport tests the memo to see whether there is
// anything to import, but parses m_lines.
void TFormKursImport::clearFile()
{
    Memo->clear();
    m_lines.clear();
}

// Reads a file and takes the date of the rates from it. It returns false after a message when the
// date cannot be read, and throws when the file cannot be opened.
bool TFormKursImport::ReadFile(const QString &fileName)
{
    btImport->setEnabled(true);
    // The function is locked while a file is loaded, because the date was found by that layout and
    // RunImport parses the lines by the same index.
    ComboBoxFun->setEnabled(false);
    clearFile();
    // The importer is a member and is reset for each file, not for each run: a second run over the
    // same file continues with whatever state the first one left in it.
    m_importer.Reset();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не могу открыть файл ") + fileName);
    m_lines = KursFileLines(file.readAll());
    Memo->setPlainText(m_lines.join(u'\n'));
    const auto layout = static_cast<TKursLayout>(ComboBoxFun->currentIndex());
    const QDate date = ParseKursTextDate(m_lines, layout);
    if (!date.isValid()) {
        ShowKursMessage(this, QMessageBox::Warning, QStringLiteral("Плохой формат даты в файле"));
        // A bad date undoes the loading: import goes off, the function can be chosen again and the
        // lines are dropped. Only the file name stays in its field, so the user can pick the other
        // function and choose the file again.
        btImport->setEnabled(false);
        ComboBoxFun->setEnabled(true);
        clearFile();
        return false;
    }
    // The file's date is only a proposal; RunImport reads the editor, so a date changed by hand
    // wins.
    SetKursDate(edDate, TDateTime::fromDate(date));
    return true;
}

void TFormKursImport::ChooseKursType()
{
    // The value goes in as the current code and comes back as the chosen one. The field is
    // read-only, so besides the stored setting this is how a code gets into it; a cancelled choice
    // leaves it alone.
    QVariant value = edKod->text();
    if (SelectFromNsi(QStringLiteral("kod"), value, KursTypeBookNumber))
        edKod->setText(value.toString());
}

// Checks the rate type and the text first, so that nothing reaches the importer without them, then
// parses the lines and applies them with the questions routed to this window.
void TFormKursImport::RunImport()
{
    if (edKod->text().trimmed().isEmpty()) {
        ShowKursMessage(this, QMessageBox::Warning, QStringLiteral("Не указан тип курсов"));
        return;
    }
    if (Memo->toPlainText().trimmed().isEmpty()) {
        ShowKursMessage(this, QMessageBox::Warning, QStringLiteral("Для импорта курсов нет информации"));
        return;
    }
    TDMSession *session = m_session ? m_session : MainSession();
    TDateTime date = KursDateOf(edDate);
    // An empty date field means the work date of the session.
    if (date.value <= 0)
        date = GetDateWork(session);
    const auto layout = static_cast<TKursLayout>(ComboBoxFun->currentIndex());
    // The importer asks through these functions and knows no windows itself. They capture this
    // window and are a local object passed to Apply, so unlike the loader's hooks in LoadRates
    // they are not registered anywhere by this method.
    TKursApplyHooks hooks;
    hooks.AskCurrency = [this](const QString &message) { return AskKursChoice(this, message); };
    hooks.AskUpdate = [this](const QString &message, bool yesToAll) { return AskKursUpdate(this, message, yesToAll); };
    hooks.ChooseCurrency = [] { return chooseCurrency(); };
    hooks.Inform = [this](const QString &message) { ShowKursMessage(this, QMessageBox::Information, message); };
    m_importer.Apply(session, ParseKursTextLines(m_lines, layout, TKursDataEnd::EmptyLine), layout,
                     edKod->text().trimmed().toInt(), date, cbNew->isChecked(), hooks);
}

// --- the rates browser -----------------------------------------------------------------------

TFormBrowserKurs::TFormBrowserKurs(QWidget *owner, const QString &keySuffix)
    : TFormBrowser(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Курсы валют"));
    btPreview()->setVisible(false);
    btPrint()->setVisible(false);
    // The cast is unchecked: the base browser's client area must keep a vertical box layout. The
    // position 1 used further down also relies on it, putting the two bars below the first item,
    // while the log goes to the end.
    auto *layout = static_cast<QVBoxLayout *>(ClientArea()->layout());
    LoadBar = new QToolBar(QStringLiteral("Панель загрузки курсов"), ClientArea());
    LoadBar->setObjectName(QStringLiteral("LoadBar"));
    LoadBar->addWidget(new QLabel(QStringLiteral("На дату "), LoadBar));
    edDate = MakeKursDateEdit(LoadBar, "edDate");
    LoadBar->addWidget(edDate);
    btLoad = new QPushButton(QStringLiteral("Загрузить"), LoadBar);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    LoadBar->addWidget(btLoad);
    SettingsBar = new QToolBar(QStringLiteral("Настройки"), ClientArea());
    SettingsBar->setObjectName(QStringLiteral("SettingsBar"));
    SettingsBar->addWidget(new QLabel(QStringLiteral("Тип курса "), SettingsBar));
    cbKursType = new QComboBox(SettingsBar);
    cbKursType->setObjectName(QStringLiteral("cbKursType"));
    cbKursType->addItems({QStringLiteral("Ежедневные"), QStringLiteral("Ежемесячные")});
    SettingsBar->addWidget(cbKursType);
    SettingsBar->addWidget(new QLabel(QStringLiteral(" Валюты "), SettingsBar));
    cbCurrencies = new QComboBox(SettingsBar);
    cbCurrencies->setObjectName(QStringLiteral("cbCurrencies"));
    cbCurrencies->addItems({QStringLiteral("Не создавать"), QStringLiteral("Создавать")});
    SettingsBar->addWidget(cbCurrencies);
    // each choice is as wide as its longest item beside the drop-down button, whatever the edit
    // style of the window adds later
    for (QComboBox *box : {cbKursType, cbCurrencies}) {
        // The width is measured from the item texts in the box's own font, so a longer item added
        // later widens the box by itself.
        int longest = 0;
        for (int i = 0; i < box->count(); ++i)
            longest = qMax(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        box->setMinimumWidth(longest + 44);
    }
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(LoadBar);
    bars->addWidget(SettingsBar);
    bars->addStretch(1);
    layout->insertLayout(1, bars);
    Memo = new QPlainTextEdit(ClientArea());
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setToolTip(QStringLiteral("Лог"));
    Memo->setMaximumHeight(160);
    layout->addWidget(Memo);

    // back, forward and refresh move through this window's own history: its pages may come
    // from the network and are shown here rather than handed to the system browser
    for (QAction *action : {btBack(), btForward(), btRefresh()})
        disconnect(action, &QAction::triggered, nullptr, nullptr);
    // The page view reports its own history, which knows nothing of m_history. Left connected, it
    // would overwrite the button states that showPage sets.
    disconnect(edBrowser(), &TPageView::BackAvailable, btBack(), nullptr);
    disconnect(edBrowser(), &TPageView::ForwardAvailable, btForward(), nullptr);
    // Moves by the given step and shows that entry without changing the list; a step outside it
    // does nothing. With three entries and index 2, forward gives 3 and stops, back shows entry 1,
    // and a step of 0 loads the current page again.
    const auto step = [this](int by) {
        const int to = m_historyIndex + by;
        if (to < 0 || to >= m_history.size())
            return;
        m_historyIndex = to;
        showPage(m_history.at(to));
    };
    // The step function is copied into each handler, since the local one ends with the
    // constructor; it holds only the window pointer.
    connect(btBack(), &QAction::triggered, this, [step] { RunGuarded([&] { step(-1); }); });
    connect(btForward(), &QAction::triggered, this, [step] { RunGuarded([&] { step(1); }); });
    connect(btRefresh(), &QAction::triggered, this, [step] { RunGuarded([&] { step(0); }); });
    connect(btLoad, &QPushButton::clicked, this, SlotEdge([this](auto &&...) { LoadRates(); }));
    // Picking a date opens that day's page at once, and through OpenAddress it becomes a history
    // entry. Before the first showing has finished the change is ignored.
    connect(edDate, &QDateEdit::dateChanged, this, [this] {
        if (m_shown)
            RunGuarded([this] { OpenAddress(GetURL()); });
    });
}

TFormBrowserKurs::~TFormBrowserKurs() = default;

// The address is the filter text of the tree node with the date appended as yyyy-MM-dd, without
// any separator, so the filter has to end where the date belongs. An empty date leaves the filter
// alone.
QString TFormBrowserKurs::GetURL() const
{
    const QString base = TreeNode() ? TreeNode()->FilterName() : QString();
    const TDateTime date = KursDateOf(edDate);
    return base + (date.value > 0 ? date.toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TFormBrowserKurs::FormShow()
{
    // Only the first showing sets the work date and the default choices; later ones keep what the
    // user picked. The signal is blocked while the date is set, and m_shown turns true only after
    // the base has shown the window, so the date handler opens no page of its own meanwhile.
    if (!m_shown) {
        const QSignalBlocker blocker(edDate);
        TDMSession *session = GetSession() ? GetSession() : MainSession();
        SetKursDate(edDate, session ? GetDateWork(session) : TDateTime());
        cbKursType->setCurrentIndex(0);
        cbCurrencies->setCurrentIndex(0);
    }
    TFormBrowser::FormShow();
    m_shown = true;
}

void TFormBrowserKurs::OpenAddress(const QString &address)
{
    // Opening an address drops the entries ahead of the current one, as browsers do. With A, B, C
    // and index 0, opening D leaves A, D and index 1.
    while (m_history.size() > m_historyIndex + 1)
        m_history.removeLast();
    m_history.append(QUrl::fromUserInput(address));
    m_historyIndex = int(m_history.size()) - 1;
    showPage(m_history.last());
}

// Shows an address without touching the history list, so that OpenAddress and the back, forward
// and refresh steps can share it. A network page is fetched first, and the call waits for it
// within m_pageTimeout seconds.
void TFormBrowserKurs::showPage(const QUrl &url)
{
    QString unreachable;
    if (TPageView::IsLocalAddress(url)) {
        edBrowser()->Navigate(url);
    } else if (const QString html = fetchShowablePage(url, m_pageTimeout, &unreachable); !html.isEmpty()) {
        edBrowser()->SetHtml(html, url);
    } else if (!unreachable.isEmpty()) {
        // a system browser would not reach it either: say what is wrong and where the address is set
        const QString node = TreeNode() ? TreeNode()->Name() : windowTitle();
        // The address, the reason and the node name are escaped because they are inserted into
        // HTML; an "&" in the address would otherwise be read as markup.
        edBrowser()->SetHtml(QStringLiteral("<html><body><p><b>Сервис курсов валют недоступен.</b></p><p>Адрес: ")
                             + url.toString().toHtmlEscaped() + QStringLiteral("<br>Причина: ") + unreachable.toHtmlEscaped()
                             + QStringLiteral("</p><p>Проверьте подключение к сети. Адрес сервиса курсов задаётся в поле "
                                              "«Фильтр» свойств узла «")
                             + node.toHtmlEscaped()
                             + QStringLiteral("» дерева задач; к нему добавляется дата курсов в виде ГГГГ-ММ-ДД.</p></body></html>"));
    } else {
        // a page that needs scripts or a login, or that cannot be read here
        OpenInSystemBrowser(url);
        edBrowser()->SetHtml(QStringLiteral("<html><body><p>Страница открыта в браузере: ")
                             + url.toString().toHtmlEscaped() + QStringLiteral("</p></body></html>"));
    }
    // a page shown from its text leaves the view without a location: the field keeps the address
    updateAddressField(url);
    // The buttons follow m_historyIndex alone: with three entries, index 1 enables both and index
    // 2 only back.
    btBack()->setEnabled(m_historyIndex > 0);
    btForward()->setEnabled(m_historyIndex + 1 < m_history.size());
}

// Finds the converter to run. The monthly one must be set and exist as a file, otherwise this
// throws; the daily one falls back to a default path and is not checked here, so its absence shows
// only when it is started.
QString TFormBrowserKurs::ConverterPath(bool monthly) const
{
    TDMSession *session = GetSession() ? GetSession() : MainSession();
    const QString key = monthly ? QStringLiteral("LoaderKursMonthPath") : QStringLiteral("LoaderKursDailyPath");
    const QString setting = userOrGlobal(session, key);
    if (monthly) {
        // the monthly converter is no program of this system: only the setting names it
        if (setting.trimmed().isEmpty() || !QFileInfo(programPath(setting)).isFile())
            throw EFWError(QStringLiteral("Программа загрузки ежемесячных курсов не найдена: укажите её в настройке "
                                          "LoaderKursMonthPath"));
        return programPath(setting);
    }
    return programPath(setting.trimmed().isEmpty() ? QStringLiteral("DuvOvud/rateconv") : setting);
}

void TFormBrowserKurs::appendLog(const QString &line)
{
    Memo->appendPlainText(line);
}

// Runs the converter for the chosen day, decodes its output and stores the rates. A failed stage
// writes its reason and a closing error line to the log and ends the run, except that a program
// that cannot be started at all raises its error to the caller.
void TFormBrowserKurs::LoadRates()
{
    TDMSession *session = GetSession() ? GetSession() : MainSession();
    const TDateTime date = KursDateOf(edDate);
    const bool monthly = cbKursType->currentIndex() == 1;
    const bool create = cbCurrencies->currentIndex() == 1;
    const QString kodText = userOrGlobal(session, QStringLiteral("KursKod")).trimmed();
    // Without a setting the rate type is 1; text that is no number gives 0.
    const int kursKod = kodText.isEmpty() ? 1 : kodText.toInt();

    QString program;
    try {
        program = ConverterPath(monthly);
    } catch (const EFWError &error) {
        Memo->setPlainText(error.message());
        appendLog(QStringLiteral("Ошибка загрузки"));
        return;
    }
    QByteArray output;
    int exitCode = 0;
    try {
        exitCode = RunCommandCaptureBytes(program,
                                          QStringLiteral(" -date=") + date.toDate().toString(QStringLiteral("dd.MM.yy")),
                                          output, m_timeout);
    } catch (const EFWError &error) {
        // The runner's errors are told apart only by this text, so it must match the runner's
        // wording exactly. Any other EFWError from the run is reported as a time-out.
        if (error.message() == QStringLiteral("Could not execute command line!"))
            throw;
        Memo->setPlainText(QStringLiteral("Программа загрузки курсов не ответила за %1 с").arg(m_timeout));
        appendLog(QStringLiteral("Ошибка загрузки"));
        return;
    }
    const QString text = DecodeConsoleText(output);
    Memo->setPlainText(text);
    // On a non-zero exit code the program's output stays in the log above the code, and none of it
    // is parsed.
    if (exitCode != 0) {
        appendLog(QStringLiteral("Программа загрузки курсов завершилась с кодом %1").arg(exitCode));
        appendLog(QStringLiteral("Ошибка загрузки"));
        return;
    }

    // The warning function and the hooks belong to the loader, not to this window, and they
    // capture the window. They are set for this run and emptied after it, since a call after the
    // window is gone would use a dead pointer.
    RatesLoaderWarning() = [this](const QString &message) { ShowKursMessage(this, QMessageBox::Warning, message); };
    TKursApplyHooks &hooks = RatesLoaderHooks();
    hooks.AskCurrency = [this](const QString &message) { return AskKursChoice(this, message); };
    hooks.AskUpdate = [this](const QString &message, bool yesToAll) { return AskKursUpdate(this, message, yesToAll); };
    // No book chooser is given here, unlike in the import window; the assignment also removes one
    // that an earlier user of the shared hooks may have set.
    hooks.ChooseCurrency = {};
    hooks.Inform = [this](const QString &message) { ShowKursMessage(this, QMessageBox::Information, message); };
    bool loaded = false;
    try {
        // Parsing has to come first: the load functions get the session, the type, the date and
        // the creation flag, but not the text.
        ParseRatesText(text, 0);
        loaded = monthly ? LoadMonthlyRates(session, kursKod, date, create)
                         : LoadDailyRates(session, kursKod, date, create);
        // The date of the last load is written and committed only after a successful monthly load;
        // a daily load leaves the setting alone.
        if (loaded && monthly) {
            SetConstValue(session, QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), ConstDateText(date));
            session->Commit();
        }
    } catch (const EFWError &error) {
        // The loader's error becomes a log line, and the run then ends with the same closing line
        // as a load that returned false.
        appendLog(error.message());
        loaded = false;
    }
    hooks = TKursApplyHooks();
    RatesLoaderWarning() = {};
    appendLog(loaded ? QStringLiteral("Курсы успешно загружены!") : QStringLiteral("Ошибка загрузки"));
}
