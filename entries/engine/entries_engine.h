// Registration of the balance settings.
#pragma once

// The accounting operations ("Типы финансовых расчётов"), their entry templates ("Настройка
// проводок") and the document fields and values of the entry engine, with their mappers and
// lists; the entries' model below them first. A second call registers nothing twice.
void RegisterEntriesEngineClasses();
