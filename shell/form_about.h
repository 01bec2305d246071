// The about window: product name, version and the maker's contacts; any key or click closes it.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QMainWindow;
class QUrl;

// Opens a link ("mailto:" of the support address) in the system's program for it; tests put
// their own in place. Answers the opener it replaced; an empty one restores the system's.
using TUrlOpener = std::function<bool(const QUrl &url)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
bool OpenUrl(const QUrl &url);

// The maker's telephone and support address: Settings.ini beside the program, section [About],
// keys Phone and Email, with the shipped values when absent.
QString AboutPhone();
QString AboutEmail();

class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    QLabel *lblVersion;
    QLabel *lblMail;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Shows the about window modally.
void ShowAbout(QWidget *parent);

// Adds "О программе" to the main window's menu "Помощь" (made when missing) and "Изменить
// пароль" to its menu "Файл", before "Выход".
void InstallAboutCommands(QMainWindow *window);
