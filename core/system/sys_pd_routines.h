// Common routines of the domain model: messages and questions, the value codec, month names, the
// maker's flag.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// ShowInfo: a plain message with an OK button. The shell installs a message box; without a
// handler (a console run, a tool) the text goes to standard output as one line.
using TShowInfoHandler = std::function<void(const QString &text)>;
void ShowInfo(const QString &text);
// Installs a handler and returns the previous one.
TShowInfoHandler SetShowInfoHandler(TShowInfoHandler handler);

// A question with the buttons Yes and No; true for Yes. The shell installs a message box of the
// kind given; without a handler the answer is No, which never deletes or overwrites anything.
// Information: the information icon with Yes, No and Cancel, where only Yes goes on.
// QuestionNoDefault: a confirmation whose default button is No.
enum class TQuestionKind { Warning, Confirmation, Information, QuestionNoDefault };
using TAskYesNoHandler = std::function<bool(const QString &text, TQuestionKind kind)>;
bool AskYesNo(const QString &text, TQuestionKind kind);
TAskYesNoHandler SetAskYesNoHandler(TAskYesNoHandler handler);

// A reversible scramble for values kept in the database in scrambled form (the SMTP password
// of the mail export, settings marked encoded). IT IS NOT PROTECTION: the key is in the program
// and anyone with the program can undo it. It keeps such values from being read at a glance,
// nothing more, and is never used for the users' passwords.
//
// EncodeText gives two upper-case hexadecimal digits per character; characters are taken in
// the program's 8-bit code page (windows-1251), so a character that page lacks is refused.
// DecodeText takes such a text in upper or lower case; a text that is not one fails.
QString EncodeText(const QString &text);
QString DecodeText(const QString &text);

// Month names ("Январь" ...) and the quarter of each month ("1-й квартал" ...), indexed 1 to 12;
// index 0 is the empty text.
const QStringList &MonthNames();
const QStringList &MonthQuarterNames();

// The maker's administration flag, false at start; the shell's "BRX Admin" button sets it.
bool &BrxAdminMode();
