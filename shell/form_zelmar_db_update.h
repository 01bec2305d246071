// "Обновление базы данных": the differences between the database schema and the registered
// mappers, run one by one or all at once, saved to a file and logged; the program's version and
// the one recorded in the database.
#pragma once

#include <forms/lists/form_base_cx_grid.h>

#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class TpdZelmarDBUpdateList;

class TFormZelmarDBUpdate : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.2$")
    Q_CLASSINFO("TreeNum", "6116")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("PDClass", "TpdZelmarDBUpdate")
    Q_CLASSINFO("PDListClass", "TpdZelmarDBUpdateList")
public:
    Q_INVOKABLE explicit TFormZelmarDBUpdate(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Writes the log of the statements that ran (FormDestroy).
    ~TFormZelmarDBUpdate() override;

    QLabel *lbVer = nullptr;
    QLabel *lbVerDB = nullptr;
    QLabel *lbBuild = nullptr;
    QLabel *lbLogFile = nullptr;
    QPushButton *btUpdateVer = nullptr;
    QPushButton *btUpdate = nullptr;
    QPushButton *btUpdateAll = nullptr;
    QPushButton *btSave = nullptr;
    QCheckBox *cbSaveLog = nullptr;

    // The statements that ran while the window was open, and the parts of the last split one.
    const QStringList &LogLines() const { return m_log; }
    const QStringList &Parts() const { return m_parts; }
    TpdZelmarDBUpdateList *Updates() const;

    // "Обновить": the selected rows in selection order (kinds 1 and 2 as one statement, kinds 0
    // and 3 part by part); a failing statement stops the run with its message.
    void btUpdateClick();
    // "Обновить все": every item of kinds 0 and 1; failures are collected in a message window.
    void btUpdateAllClick();
    // "Обновить № версии": the program's version becomes the database's (OLD_VER_NUM).
    void btUpdateVerClick();
    // "Сохранить в файл": one line per item into the file chosen in the save dialog.
    void btSaveClick();
    // Writes the log to the file of lbLogFile when it holds a statement and cbSaveLog is checked.
    void FormDestroy();

    // <folder>update_<version>_BUILD_<build>.log, every "." of version and build as "_".
    static QString LogFileName(const QString &folder, const QString &version, const QString &build);

    // In administrator mode the differences of the window's session; otherwise none.
    void CreateListByType() override;

protected:
    void FormShow() override;

private:
    void showVersions();
    // Runs one statement on the window's session as DDL (the session commits it).
    void execDDL(const QString &statement);

    QStringList m_parts;
    QStringList m_log;
    bool m_logWritten = false;
};

// Registers the window in the form registry and its item class in the domain-class registry.
void RegisterZelmarDBUpdate();
