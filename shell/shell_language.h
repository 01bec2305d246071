// The language switch of the main window: the stored locale, the language bundle's database
// texts, and the captions and message texts of the chosen language.
#pragma once

#include <QString>

#include <functional>

class TMainForm;

// The shell's message texts: Russian initial values, replaced by the resource texts of the
// current locale when the language is applied.
struct TShellMessageTexts
{
    QString Warning = QStringLiteral("Внимание");
    QString IsLoading = QStringLiteral("Загружается");
    QString Check = QStringLiteral("Проверка");
    QString Unavailable = QStringLiteral("недоступен");
    QString Zelmar = QStringLiteral("Зелмар");
    QString LoadingSettings = QStringLiteral("Загрузка личных настроек");
    QString CheckFiscal = QStringLiteral("Проверка подключения ФР");
    QString FiscalNoAnswer = QStringLiteral("Нет ответа от сервера печати!");
    QString FiscalConnected = QStringLiteral("Подключен ФР №");
    // empty until the language switch fills it
    QString FiscalNotConnected;
    QString StartingProcedures = QStringLiteral("Запуск процедур таймера");
    QString Rates = QStringLiteral("Курсы валют:");
    QString RatesHint = QStringLiteral("Дата загруженных курсов валют");
    QString CloseQuestion = QStringLiteral("Выйти из программы?");
    QString Question = QStringLiteral("Вопрос");
};
TShellMessageTexts &ShellMessageTexts();

// The resource text of the name (its built-in English value) in the current locale: the
// translation table's text when the caption localiser has one, else the English value for
// English and the Russian one otherwise.
QString ShellResourceText(const QString &english, const QString &russian);

// The designed caption of a main-window item (its text until the language changed it), by
// which the shell finds its items.
class QObject;
QString DesignCaption(const QObject *item, const QString &shown);

// SetLocale: nothing when the locale is the current one. Otherwise it becomes current (the
// language buttons follow), is written to Settings.ini ([Main] Locale), and, not at start-up,
// the entries of the language bundle "<locale>.bin" whose names contain ".SQL" run as SQL
// templates on the second session, which is committed, and the task tree is built again. A
// failing entry rolls the second session back and shows the balloon "Изменение языка".
void SetLocale(TMainForm *form, int locale, bool startup);

// Qt's own texts (the buttons of the standard boxes and dialogs) in the language of the
// captions: Qt's Russian translation, looked for in the program folder's "translations" and
// then in Qt's own folder, unless the locale gives English captions (neither 0 nor 1049), which
// are Qt's own. Answers whether the Russian translation is in use.
bool InstallQtTranslation(int locale);

// ApplyLanguage: the captions of the main window's items, the bars' captions from their
// toggles, the shell's and the framework's message texts and every registered text set, in
// the current locale.
void ApplyLanguage(TMainForm *form);

// The text sets of other modules: each is applied (in registration order) by ApplyLanguage.
// Registering a name again replaces its step.
void RegisterLanguageTexts(const QString &name, const std::function<void()> &apply);
