// The program-wide keeper of bar objects that add the modules' tool bars to the main window.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;

// A bar object: adds its tool bars to the main window.
class TZelmarBar
{
public:
    virtual ~TZelmarBar();
    virtual void AddBars(QMainWindow *barManager) = 0;
};

// The singleton behind Instance (AccessInstance: 0 get, 1 create when absent, 2 forget). It
// keeps named bar objects, which modules register, and lets each add its bars when the main
// window is shown. Constructing one directly fails with "Access class TZelmarBarFactory through
// Instance only"; deleting the instance frees the kept objects and forgets the instance.
class TZelmarBarFactory
{
public:
    TZelmarBarFactory();
    virtual ~TZelmarBarFactory();
    TZelmarBarFactory(const TZelmarBarFactory &) = delete;
    TZelmarBarFactory &operator=(const TZelmarBarFactory &) = delete;

    // "Illegal request %d in AccessInstance" for a request other than 0, 1 and 2.
    static TZelmarBarFactory *AccessInstance(int request);
    static TZelmarBarFactory *Instance();

    // Keeps a bar object under a name (the factory owns it). A name kept already keeps its first
    // object (a module registered twice adds nothing); answers whether the object was kept.
    bool RegisterBar(const QString &name, std::unique_ptr<TZelmarBar> bar);
    QStringList BarNames() const;

    // Every kept object, in registration order, adds its bars to the window; an object that
    // added its bars to this window before is not asked again (the window is shown more than
    // once).
    void ApplyBars(QMainWindow *barManager);

protected:
    struct CreateTag
    {
    };
    // The real constructor, used by AccessInstance.
    explicit TZelmarBarFactory(CreateTag);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
