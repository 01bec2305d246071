// Registration of the balance settings.
#pragma once

// The accounting operations ("Типы финансовых расчётов") and their entry templates ("Настройка
// проводок") with their mappers and lists; the entries' model below them first. A second call
// registers nothing twice.
void RegisterEntriesEngineClasses();
