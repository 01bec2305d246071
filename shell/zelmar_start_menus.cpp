// The start-up items of the main window's "Настройки" menu.
#include "zelmar_start_menus.h"

#include "main_form.h"
#include "shell_hooks.h"
#include "shell_language.h"

#include <core/base/fw_folders.h>
#include <forms/base/form_base.h>
#include <forms/base/localization_res.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// Looks the action up by object name among all descendants of the form, and yields null when there
// is none, so callers test the result before using it.
QAction *startMenusAction(TMainForm *form, const char *name)
{
    return form->findChild<QAction *>(QLatin1String(name));
}

// The pressed button follows the current locale.
void startMenusShowLocale(TMainForm *form)
{
    // Any locale other than 1033 shows as Russian. setChecked emits toggled but not triggered, so
    // moving the mark here does not re-enter SetLocaleFromMenu.
    if (QAction *ru = startMenusAction(form, "actRussian"))
        ru->setChecked(CurrentLocale() != 1033);
    if (QAction *en = startMenusAction(form, "actEnglish"))
        en->setChecked(CurrentLocale() == 1033);
}

} // namespace

QMenu *MainSettingsMenu(TMainForm *form)
{
    // The object name is what makes repeated calls return the same menu; the new one is a child of
    // the menu bar so that this search finds it next time.
    if (auto *menu = form->menuBar()->findChild<QMenu *>(QStringLiteral("mnSettings")))
        return menu;
    auto *menu = new QMenu(QStringLiteral("Настройки"), form->menuBar());
    menu->setObjectName(QStringLiteral("mnSettings"));
    // The list is taken before the insertion. With two or more items the new menu goes before
    // index 1, in second place; with none or one, the null action makes insertMenu append it.
    const QList<QAction *> items = form->menuBar()->actions();
    // after "Файл"
    QAction *before = items.size() > 1 ? items.at(1) : nullptr;
    form->menuBar()->insertMenu(before, menu);
    return menu;
}

bool StartLanguage(TMainForm *form)
{
    if (!StartLocalization()) {
        // without the translation table an English installation still gets its captions
        if (CurrentLocale() == 1033)
            ApplyLanguage(form);
        return false;
    }
    QMenu *settings = MainSettingsMenu(form);
    QMenu *language = settings->findChild<QMenu *>(QStringLiteral("mnLanguage"));
    // The submenu is built once; a later call only refreshes the mark and the texts.
    if (!language) {
        language = new QMenu(QStringLiteral("Язык"), settings);
        language->setObjectName(QStringLiteral("mnLanguage"));
        // before "Загружать по умолчанию" when the menu has it
        if (QAction *layout = startMenusAction(form, "actDefaultLayout"); layout && layout->parent() == settings)
            settings->insertMenu(layout, language);
        else
            settings->addMenu(language);
        // An action group is exclusive by default, so checking one language unchecks the other.
        auto *group = new QActionGroup(language);
        const struct
        {
            const char *name;
            const char *caption;
            int locale;
        } buttons[] = {{"actRussian", "Русский", 1049}, {"actEnglish", "Английский", 1033}};
        for (const auto &b : buttons) {
            QAction *action = language->addAction(QString::fromUtf8(b.caption));
            action->setObjectName(QLatin1String(b.name));
            action->setCheckable(true);
            group->addAction(action);
            const int locale = b.locale;
            // The form is the context object, so the connection ends when the form is destroyed.
            QObject::connect(action, &QAction::triggered, form,
                [form, locale] { SetLocaleFromMenu(form, locale); });
        }
    }
    startMenusShowLocale(form);
    ApplyLanguage(form);
    ShellHooks().ApplyLanguage(form, CurrentLocale());
    return true;
}

void SetLocaleFromMenu(TMainForm *form, int locale)
{
    // the bundle of the language runs on a change only; the texts are applied every time
    SetLocale(form, locale, false);
    startMenusShowLocale(form);
    ApplyLanguage(form);
    ShellHooks().ApplyLanguage(form, locale);
}

QAction *InstallDefaultLayoutToggle(TMainForm *form, bool pressed)
{
    QAction *toggle = startMenusAction(form, "actDefaultLayout");
    if (!toggle) {
        toggle = MainSettingsMenu(form)->addAction(QStringLiteral("Загружать по умолчанию"));
        toggle->setObjectName(QStringLiteral("actDefaultLayout"));
        toggle->setCheckable(true);
        // toggled also fires when code changes the state, not only on a click.
        QObject::connect(
            toggle, &QAction::toggled, form, [](bool down) { IgnoreStoredSettings() = down; });
    }
    toggle->setChecked(pressed);
    // A new toggle starts unchecked, so setChecked(false) emits nothing; the direct assignment
    // sets the flag in that case too.
    IgnoreStoredSettings() = pressed;
    return toggle;
}
