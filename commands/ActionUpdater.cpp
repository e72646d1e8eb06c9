/*
 * Keeps registered actions and watcher callbacks current by running them after events that may
 * have changed the program's state. An application-wide event filter and the clipboard signal
 * start a zero-interval timer, so a burst of events can end in one pass, while a menu being shown
 * gets its pass at once. The shared updater is built on first use and needs the application
 * object; an action registered before that exists is not recorded.
 */
#include "commands/ActionUpdater.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "commands/DiagramAction.h"

namespace {

// Paints and mouse moves fall to the default, so repainting caused by a pass does not start
// another.
bool ChangesState(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

class Updater : public QObject {
public:
    struct Watcher {
        QObject* Owner;
        std::function<void()> Update;
    };
    std::vector<TDiagramAction*> Actions;
    std::vector<Watcher> Watchers;

    Updater()
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { UpdateAll(); });
        QCoreApplication::instance()->installEventFilter(this);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { Schedule(); });
    }

    void Schedule()
    {
        if (!FTimer.isActive())
            FTimer.start();
    }

    void UpdateAll()
    {
        // This pass also serves a pending request. A Schedule made by a callback from here on
        // starts the timer anew.
        FTimer.stop();
        static unsigned passes = 0;
        // Never 0, which means "no pass".
        if (++passes == 0)
            ++passes;
        // A callback may show a menu and so start a nested pass. If pass 7 is interrupted by pass
        // 8, the rest of the outer one sees 7 again, and the next pass is 9.
        const unsigned outer = Pass;
        Pass = passes;
        // Update never adds or removes actions; an index walk stays safe anyway.
        for (std::size_t i = 0; i < Actions.size(); ++i)
            Actions[i]->Update();
        for (std::size_t i = 0; i < Watchers.size(); ++i)
            Watchers[i].Update();
        Pass = outer;
    }

    unsigned Pass = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A menu is brought up to date before it is painted; everything else
        // waits for the idle moment after the event.
        if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched))
            UpdateAll();
        else if (ChangesState(event->type()))
            Schedule();
        return false;
    }

private:
    QTimer FTimer;
};

// Built with the first action once the application object exists; it lives
// as long as the application, which owns the event loop it listens to.
Updater* TheUpdater()
{
    static Updater* updater = nullptr;
    if (!updater && QCoreApplication::instance()) {
        updater = new Updater;
        updater->setParent(QCoreApplication::instance());
        // The signal comes before the application deletes its children, so later calls get null
        // instead of a deleted updater.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { updater = nullptr; });
    }
    return updater;
}

} // namespace

namespace ActionUpdater {

void Register(TDiagramAction* action)
{
    if (Updater* u = TheUpdater())
        u->Actions.push_back(action);
}

void Unregister(TDiagramAction* action)
{
    if (Updater* u = TheUpdater()) {
        auto& list = u->Actions;
        list.erase(std::remove(list.begin(), list.end(), action), list.end());
    }
}

void Watch(QObject* owner, std::function<void()> update)
{
    Updater* u = TheUpdater();
    if (!u)
        return;
    u->Watchers.push_back({owner, std::move(update)});
    // With u as context the connection ends with the updater, so an owner that outlives it never
    // reaches a freed list. The first call removes all of the owner's entries; further ones find
    // none.
    QObject::connect(owner, &QObject::destroyed, u, [u, owner] {
        auto& list = u->Watchers;
        list.erase(std::remove_if(list.begin(), list.end(), [owner](const auto& w) { return w.Owner == owner; }),
                   list.end());
    });
}

void Schedule()
{
    if (Updater* u = TheUpdater())
        u->Schedule();
}

void UpdateAll()
{
    if (Updater* u = TheUpdater())
        u->UpdateAll();
}

unsigned CurrentPass()
{
    Updater* u = TheUpdater();
    return u ? u->Pass : 0;
}

} // namespace ActionUpdater
