// The start-up items of the main window's "Настройки" menu: the language menu "Язык" (only
// when LangResource.ini lies beside the program) and the toggle "Загружать по умолчанию".
#pragma once

class QAction;
class QMenu;
class TMainForm;

// The "Настройки" menu of the main window, made after "Файл" when the window has none yet.
QMenu *MainSettingsMenu(TMainForm *form);

// The language step of the start-up: the locale of Settings.ini becomes the current one; when
// LangResource.ini exists the caption localiser loads it in that locale and becomes active, the
// menu "Язык" ("Русский", "Английский", the current one pressed) is shown and the main window's
// texts are applied. Answers whether the file was there.
bool StartLanguage(TMainForm *form);
// "Русский" / "Английский": SetLocale (a new locale is written to Settings.ini and its language
// bundle runs) and the main window's texts are applied again.
void SetLocaleFromMenu(TMainForm *form, int locale);

// "Загружать по умолчанию": a toggle whose pressed state is the default-layout flag
// IgnoreStoredSettings (while it is down every window opened discards its stored layout).
// pressed sets the flag and the toggle at start (the start-up option --default-settings).
QAction *InstallDefaultLayoutToggle(TMainForm *form, bool pressed);
