// The menu "Для документов": "Печать" (the own organisation's dialog) and the report settings
// of Const.list marked for the main window, grouped in sub-menus by their task.
#pragma once

#include <QString>

class QMenu;
class TpdReportInfoConstList;

// Fills the menu (emptied first, "Печать" kept first) from the settings; none leaves it as it
// is. Settings with the same Task share one sub-menu, an empty Task goes to "Прочие".
void BuildDocReportsMenu(QMenu *menu, TpdReportInfoConstList *settings);
// The item of a setting: the file the user-or-global setting of its NameEng names is opened
// in the system's viewer when it exists.
void DocReportClick(const QString &nameEng);
// "Печать": the own organisation (global "ORG") in its dialog; OK commits the main session,
// anything else rolls it back.
void EditOwnOrganisation();
