// The language switch of the main window and the localisable texts of the shell.
#include "shell_language.h"

#include "main_bars.h"
#include "main_form.h"
#include "task_tree.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/localization_res.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The property that keeps an item's designed (Russian) caption once the language has been
// applied to it.
constexpr char LanguageDesignCaption[] = "designCaption";

// The main window's items and their resource texts; an item whose caption recurs with another
// meaning names the menu it sits in.
struct TLanguageItem
{
    const char *russian;
    const char *english;
    const char *menu;
};

const TLanguageItem LanguageItems[] = {
    {"Период c", "From", nullptr},
    {"по", "To", nullptr},
    {"Рабочая дата", "Today", nullptr},
    {"Курсы валют", "Exchange rates", nullptr},
    {"Файл", "File", nullptr},
    {"Сменить пользователя", "Log off", nullptr},
    {"Подключить базу данных", "Reconnect", nullptr},
    {"Изменить пароль", "Change password", nullptr},
    {"Выход", "Exit", nullptr},
    {"Для документов", "Documents settings", nullptr},
    {"Настройки", "Settings", nullptr},
    {"Печать", "Printing", nullptr},
    {"Панель инструментов", "Toolbar", nullptr},
    {"Дерево задач", "DB Tree", nullptr},
    {"База", "Log on/Log off", nullptr},
    {"Таблица", "Grid", nullptr},
    {"Управление окнами", "Windows customization", nullptr},
    {"Фильтр", "Filter", nullptr},
    {"Загружать по умолчанию", "Default settings", nullptr},
    {"Язык", "Language", nullptr},
    {"Русский", "Russain", nullptr},
    {"Английский", "English", nullptr},
    {"Просмотр", "View", nullptr},
    {"Перейти на каталог", "Go to tree", nullptr},
    {"Перейти на окно", "Go to window", nullptr},
    {"Окна", "Windows", nullptr},
    {"Скрыть / показать каталог", "Show/Hide tree", nullptr},
    {"Каскадом", "Cascade", nullptr},
    {"Упорядочить вертикально", "Vertical order", nullptr},
    {"Упорядочить горизонтально", "Horizontal order", nullptr},
    {"Свернуть", "Minimize", nullptr},
    {"Закрыть все", "Close all", nullptr},
    {"Почта", "Sheduler", nullptr},
    {"Прочее", "Other", nullptr},
    {"Администратор", "Administration", nullptr},
    {"Отладка", "Debug", nullptr},
    {"Монитор", "Monitoring", nullptr},
    {"Счетчик объектов", "Objects counter", nullptr},
    {"Список объектов", "Objects list", nullptr},
    {"Обновления", "Check updates", "Помощь"},
    {"Обновления", "Updates", nullptr},
    {"Базы руч.", "Database (manual)", nullptr},
    {"BRX Admin", "Developer\"s password", nullptr},
    {"Настройка", "Settings", nullptr},
    {"Загрузить настройки", "Load settings", nullptr},
    {"Сохранить настройки", "Save settings", nullptr},
    {"Стили", "Styles", nullptr},
    {"Таймер", "Sheduler", nullptr},
    {"Настройка модуля", "Module settings", nullptr},
    {"Помощь", "Help", nullptr},
    {"Справка", "Help topics", nullptr},
    {"Базы", "Database", nullptr},
    {"Отчетов", "Reports", nullptr},
    {"Программы", "Application", nullptr},
    {"О программе", "About", nullptr},
    {"Добавить", "Add", nullptr},
    {"Узел", "Node", nullptr},
    {"Из справочника", "From list", nullptr},
    {"Отчет", "Report", nullptr},
    {"Справочник", "Dictionary", nullptr},
    {"Удалить", "Delete node", nullptr},
    {"Свойства", "Properties", nullptr},
    {"Найти", "Find", nullptr},
    {"Экспортировать", "Export", nullptr},
    {"Экспортировать в файл", "Export to file", nullptr},
    {"Импортировать", "Import", nullptr},
    {"Импортировать из файла", "Import from file", nullptr},
    {"Обновить", "Refresh", nullptr},
    {"Бизнесс процессы", "Buisness operations", nullptr},
    {"Копировать узел", "Copy node", nullptr},
    {"Вставить узел", "Paste node", nullptr},
    {"Создать фильтр", "Create filter", nullptr},
};

// The shell's message texts with their resource texts; the Russian ones are their initial
// values.
struct TLanguageMessage
{
    QString TShellMessageTexts::*text;
    const char *english;
};

const TLanguageMessage LanguageMessages[] = {
    {&TShellMessageTexts::Warning, "Warning"},
    {&TShellMessageTexts::IsLoading, "is loading"},
    {&TShellMessageTexts::Check, "Check"},
    {&TShellMessageTexts::Unavailable, "unavailable"},
    {&TShellMessageTexts::Zelmar, "Zelmar"},
    {&TShellMessageTexts::LoadingSettings, "Loading individual settings"},
    {&TShellMessageTexts::CheckFiscal, "Check fiscal registrator"},
    {&TShellMessageTexts::FiscalNoAnswer, "Fiscal registrator not respond!"},
    {&TShellMessageTexts::FiscalConnected, "Connected fiscal registrator №"},
    {&TShellMessageTexts::FiscalNotConnected, "Fiscal registrator not connected"},
    {&TShellMessageTexts::StartingProcedures, "Starting procedures"},
    {&TShellMessageTexts::Rates, "Currency Exchange Rates"},
    {&TShellMessageTexts::RatesHint, "Date of currency exchange rates"},
    {&TShellMessageTexts::CloseQuestion, "Close application?"},
    {&TShellMessageTexts::Question, "Question"},
};

// The translation table's product of the main window's texts.
constexpr char LanguageProduct[] = "Zelmar main window";

std::vector<std::pair<QString, std::function<void()>>> &languageTextSets()
{
    static std::vector<std::pair<QString, std::function<void()>>> sets;
    return sets;
}

void registerLanguageProduct()
{
    if (IsResourceStringProductRegistered(QLatin1String(LanguageProduct)))
        return;
    QStringList names;
    for (const TLanguageItem &item : LanguageItems)
        names << QString::fromUtf8(item.english);
    for (const TLanguageMessage &message : LanguageMessages)
        names << QString::fromUtf8(message.english);
    RegisterResourceStringProduct(QLatin1String(LanguageProduct), names);
}

// The designed caption of an item: kept the first time the language reaches it.
QString languageDesign(QObject *item, const QString &shown)
{
    const QVariant kept = item->property(LanguageDesignCaption);
    if (kept.isValid())
        return kept.toString();
    item->setProperty(LanguageDesignCaption, shown);
    return shown;
}

// The resource text of a designed caption in a menu (of that designed caption); null when the
// caption is none of the table's.
QString languageItemText(const QString &russian, const QString &menu)
{
    const TLanguageItem *found = nullptr;
    for (const TLanguageItem &item : LanguageItems) {
        if (russian != QString::fromUtf8(item.russian))
            continue;
        if (item.menu && menu != QString::fromUtf8(item.menu))
            continue;
        found = &item;
        break;
    }
    if (!found)
        return QString();
    return ShellResourceText(QString::fromUtf8(found->english), russian);
}

void languageApplyToAction(QAction *action, const QString &menu);

void languageApplyToMenu(QMenu *menu, const QString &designed)
{
    for (QAction *action : menu->actions())
        languageApplyToAction(action, designed);
}

void languageApplyToAction(QAction *action, const QString &menu)
{
    if (action->isSeparator())
        return;
    // the report settings and the scheduled procedures keep the names they were given
    if (menu == QStringLiteral("Прочее")
        || (menu == QStringLiteral("Для документов") && DesignCaption(action, action->text()) != QStringLiteral("Печать")))
        return;
    const QString designed = languageDesign(action, action->text());
    const QString text = languageItemText(designed, menu);
    if (!text.isNull())
        action->setText(text);
    if (action->menu()) {
        languageDesign(action->menu(), designed);
        if (!text.isNull())
            action->menu()->setTitle(text);
        languageApplyToMenu(action->menu(), designed);
    }
}

void languageShowLocale(TMainForm *form)
{
    if (auto *ru = form->findChild<QAction *>(QStringLiteral("actRussian")))
        ru->setChecked(CurrentLocale() != 1033);
    if (auto *en = form->findChild<QAction *>(QStringLiteral("actEnglish")))
        en->setChecked(CurrentLocale() == 1033);
}

} // namespace

TShellMessageTexts &ShellMessageTexts()
{
    static TShellMessageTexts texts;
    return texts;
}

QString ShellResourceText(const QString &english, const QString &russian)
{
    const TcxLocalizer &loc = Localizer();
    if (loc.Active) {
        const QString text = loc.Translation(english);
        if (!text.isNull())
            return text;
    }
    return CurrentLocale() == 1033 ? english : russian;
}

QString DesignCaption(const QObject *item, const QString &shown)
{
    const QVariant kept = item->property(LanguageDesignCaption);
    return kept.isValid() ? kept.toString() : shown;
}

void SetLocale(TMainForm *form, int locale, bool startup)
{
    if (locale == CurrentLocale())
        return;
    const QString folder = ProgramFolder();
    WriteSettingsLocale(folder, locale);
    Localizer().Locale = locale;
    if (form)
        languageShowLocale(form);
    const QString bundle = folder + u'/' + QString::number(locale) + QStringLiteral(".bin");
    if (startup || !QFileInfo::exists(bundle))
        return;
    TDMSession *second = SecondSession();
    try {
        if (!second)
            throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
        NotifySQLMonitor(nullptr, bundle, bundle);
        TZelmarBin texts;
        texts.LoadFromFile(bundle);
        for (int i = 0; i < texts.Count(); ++i) {
            if (!texts.Name(i).contains(QLatin1String(".SQL")))
                continue;
            OpenSQLTemplateText(second, &TpdUserGroup::staticMetaObject, false, {}, QVariant(), QVariant(),
                texts.GetText(texts.Name(i)));
        }
        second->Commit();
        if (form)
            form->TaskTree()->BuildTaskTree(TObjectID::fromInt(-1));
    } catch (const std::exception &e) {
        // what the bundle changed so far does not stay half done
        if (second && second->Connected())
            RunGuarded([second] { second->Rollback(); });
        const QString text = ExceptionMessage(e);
        NotifySQLMonitor(nullptr, text);
        ShowTrayHint(QStringLiteral("Изменение языка"), QStringLiteral("Ошибка. \r\n") + text, TBalloonIcon::Error);
    }
}

bool InstallQtTranslation(int locale)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (locale != 0 && locale != 1049)
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QStringList folders {
        ProgramFolder() + QStringLiteral("/translations"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders) {
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                folder)) {
            installed = translator.release();
            QCoreApplication::installTranslator(installed);
            return true;
        }
    }
    return false;
}

void ApplyLanguage(TMainForm *form)
{
    registerLanguageProduct();
    InstallQtTranslation(CurrentLocale());
    if (form) {
        // 1. the items of the main window
        for (QAction *action : form->menuBar()->actions())
            languageApplyToAction(action, QString());
        if (QMenu *popup = form->TreePopup())
            languageApplyToMenu(popup, QString());
        for (QLabel *label : form->statusBar()->findChildren<QLabel *>()) {
            const QString text = languageItemText(languageDesign(label, label->text()), QString());
            if (!text.isNull())
                label->setText(text);
        }
        // the bars take the caption of their toggle
        if (TMainBars *bars = form->Bars()) {
            for (QToolBar *bar : form->findChildren<QToolBar *>()) {
                const QString designed = languageDesign(bar, bar->windowTitle());
                if (QAction *toggle = bars->BarToggle(designed)) {
                    languageApplyToAction(toggle, QString());
                    bar->setWindowTitle(toggle->text());
                }
            }
        }
    }
    // 2. the shell's message texts
    TShellMessageTexts &texts = ShellMessageTexts();
    const TShellMessageTexts initial;
    for (const TLanguageMessage &m : LanguageMessages)
        texts.*(m.text) = ShellResourceText(QString::fromUtf8(m.english), initial.*(m.text));
    // 3. the framework's message texts: the table's, else the built-in ones of the language
    if (Localizer().Active || CurrentLocale() == 1033)
        LocalizeFrameworkTexts();
    else
        ResetFrameworkTexts();
    // 4. the text sets of other modules
    for (const auto &set : languageTextSets())
        RunGuarded(set.second);
    if (form && form->Bars())
        RunGuarded([form] {
            if (MainSession() && MainSession()->Connected())
                form->Bars()->ShowRatesDate();
        });
}

void RegisterLanguageTexts(const QString &name, const std::function<void()> &apply)
{
    for (auto &set : languageTextSets()) {
        if (set.first == name) {
            set.second = apply;
            return;
        }
    }
    languageTextSets().emplace_back(name, apply);
}
