// The about window and the main window's commands for it and for the change of password.
#include "form_about.h"

#include "form_change_password.h"
#include "zelmar_init.h"

#include <forms/base/slot_edge.h>

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows a modal about window and adds the commands for it and for the password change to the main
// window's menus. InstallAboutCommands finds or makes the two menus and connects the actions;
// ShowAbout runs a TFormAbout, which takes its contacts from Settings.ini and its version from
// TZelmarInit. A press on the mail label goes through eventFilter to OpenUrl, while other presses
// that reach the dialog end it. The opener held here is one static shared by SetUrlOpener and
// OpenUrl, and it starts empty.
TUrlOpener &aboutUrlOpener()
{
    static TUrlOpener opener;
    return opener;
}

QString aboutIniValue(const QString &key, const QString &shipped)
{
    // The path is joined without a separator, so FilePath has to end with one.
    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("About/") + key, shipped).toString();
}

QMenu *aboutFindMenu(QMainWindow *window, const QString &title)
{
    // Titles are compared as whole texts, so a menu whose title carries an "&" mnemonic does not
    // match and a new one is added at the end of the bar. Actions of the bar that have no menu are
    // passed over.
    for (QAction *action : window->menuBar()->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return window->menuBar()->addMenu(title);
}

} // namespace

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    // Copied before the assignment, since aboutUrlOpener returns a reference to the very object
    // that is overwritten next. The answer can be handed back to SetUrlOpener to undo the change.
    TUrlOpener previous = aboutUrlOpener();
    aboutUrlOpener() = std::move(opener);
    return previous;
}

bool OpenUrl(const QUrl &url)
{
    if (aboutUrlOpener())
        return aboutUrlOpener()(url);
    return QDesktopServices::openUrl(url);
}

QString AboutPhone()
{
    return aboutIniValue(QStringLiteral("Phone"), QStringLiteral("+375 (17) 388-00-00"));
}

QString AboutEmail()
{
    return aboutIniValue(QStringLiteral("Email"), QStringLiteral("support@zelmar.by"));
}

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAutoFillBackground(true);
    // The child labels inherit this palette, which gives them white text on the black window
    // without a setting of their own.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *layout = new QHBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(windowIcon().pixmap(64, 64));
    picture->setMinimumSize(64, 64);
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *labels = new QVBoxLayout;
    layout->addLayout(labels);
    auto *name = new QLabel(QStringLiteral("Зелмар"), this);
    QFont big = name->font();
    // Twice the default size, so a 9 point font becomes 18 point.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    labels->addWidget(name);
    labels->addWidget(new QLabel(QStringLiteral("Пакет прикладных программ"), this));
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    labels->addWidget(lblVersion);
    auto *contacts = new QHBoxLayout;
    labels->addLayout(contacts);
    auto *phone = new QLabel(QStringLiteral("тел. ") + AboutPhone() + QStringLiteral(", "), this);
    phone->setObjectName(QStringLiteral("lblPhone"));
    contacts->addWidget(phone);
    lblMail = new QLabel(AboutEmail(), this);
    lblMail->setObjectName(QStringLiteral("Label4"));
    lblMail->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no click signal, so the dialog watches the label's events in eventFilter.
    lblMail->installEventFilter(this);
    contacts->addWidget(lblMail);
    contacts->addStretch();

    // The version compiled in stands for the program file's version information.
    const QString version = TZelmarInit::GetVersion();
    // The build is appended as a further part after a dot. With an empty version the label stays
    // blank instead of showing a lone prefix.
    if (!version.isEmpty())
        lblVersion->setText(
            QStringLiteral("Версия ") + version + u'.' + TZelmarInit::GetBuild(version));
    // Lets the dialog itself take the focus, so that key presses arrive in its keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Answering true ends the event here. Passed on, the press would be ignored by the label,
    // climb to the dialog's mousePressEvent and close the window.
    if (watched == lblMail && event->type() == QEvent::MouseButtonPress) {
        RunGuarded([this] { OpenUrl(QUrl(QStringLiteral("mailto:") + lblMail->text())); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::keyPressEvent(QKeyEvent *)
{
    // Every key closes, modifiers and Escape included.
    done(QDialog::Accepted);
}

void TFormAbout::mousePressEvent(QMouseEvent *)
{
    done(QDialog::Accepted);
}

void ShowAbout(QWidget *parent)
{
    TFormAbout about(parent);
    // Sizes the window to its labels, whose texts vary with the settings and the version.
    about.adjustSize();
    about.exec();
}

void InstallAboutCommands(QMainWindow *window)
{
    QMenu *file = aboutFindMenu(window, QStringLiteral("Файл"));
    auto *change = new QAction(QStringLiteral("Изменить пароль"), window);
    change->setObjectName(QStringLiteral("actChangePassword"));
    // after "Подключить базу данных", before what follows it ("Настройка модуля", "Выход")
    QAction *before = nullptr;
    const QList<QAction *> items = file->actions();
    // With the items actChangeBD, "Настройка модуля", "Выход", the pass at i = 0 picks item 1, and
    // "Выход" at i = 2 no longer counts because before is set. Without actChangeBD the choice is
    // "Выход"; without either, before stays null and insertAction appends at the end.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->objectName() == QLatin1String("actChangeBD") && i + 1 < items.size())
            before = items.at(i + 1);
        else if (!before && items.at(i)->text() == QStringLiteral("Выход"))
            before = items.at(i);
    }
    file->insertAction(before, change);
    // The window is both the parent of the action and the context of the connection, so neither
    // outlives it.
    QObject::connect(change, &QAction::triggered, window, SlotEdge([window](bool) { ChangeOwnPassword(window); }));

    QMenu *help = aboutFindMenu(window, QStringLiteral("Помощь"));
    QAction *about = help->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("actAbout"));
    QObject::connect(about, &QAction::triggered, window, SlotEdge([window](bool) { ShowAbout(window); }));
}
