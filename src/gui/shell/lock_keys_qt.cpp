/*
 * Reads the Caps, Num and Scroll Lock states and mirrors them in three status-bar labels.
 * QueryLockKeys asks X11's XKB through functions loaded at run time, and only when Qt runs on X11;
 * otherwise every state stays Unknown. LockKeyIndicators calls its query (QueryLockKeys by
 * default) once at construction and then every second from its timer. It also calls it just after
 * any key release or application activation seen by its application-wide event filter.
 */
#include "gui/shell/lock_keys_qt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

#include <dlfcn.h>

namespace vektrum::inline gui::inline shell {

namespace {

#if defined(Q_OS_LINUX) && QT_CONFIG(xcb)
// libX11 is loaded at run time: the program then runs also where it is missing (Wayland only).
struct Xkb {
    using InternAtom = unsigned long (*)(void* display, const char* name, int onlyIfExists);
    using GetNamedIndicator = int (*)(void* display, unsigned long name, int* index, int* state, void* map,
                                      int* real);
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;

    // The library is opened once, on the first call, and the handle is never closed, so the
    // function pointers stay valid. If the library or a symbol is missing, that pointer stays null
    // and QueryLockKeys gives up.
    static const Xkb& Get() {
        static const Xkb x = [] {
            Xkb k;
            if (void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) {
                k.internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
                k.getNamedIndicator = reinterpret_cast<GetNamedIndicator>(dlsym(lib, "XkbGetNamedIndicator"));
            }
            return k;
        }();
        return x;
    }
};

KeyState Indicator(void* display, const char* name) {
    const Xkb& x = Xkb::Get();
    // The last argument 1 asks only for an existing atom. A display without that indicator name
    // gives 0, which is reported as Unknown rather than Off.
    const unsigned long atom = x.internAtom(display, name, 1);
    if (atom == 0) return KeyState::Unknown;
    int state = 0;
    // Index, map and real are not needed, so only the state is asked for; a failed call counts as
    // Unknown.
    if (!x.getNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return KeyState::Unknown;
    return state ? KeyState::On : KeyState::Off;
}
#endif

}  // namespace

LockKeys QueryLockKeys() {
    LockKeys keys;
#if defined(Q_OS_LINUX) && QT_CONFIG(xcb)
    // The native X11 interface exists only under the xcb platform. Under Wayland it is null, and
    // all three keys stay Unknown.
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    void* display = app ? static_cast<void*>(app->display()) : nullptr;
    const Xkb& x = Xkb::Get();
    // Indicator calls both pointers without checking, so it is reached only past this test.
    if (!display || !x.internAtom || !x.getNamedIndicator) return keys;
    keys.caps = Indicator(display, "Caps Lock");
    keys.num = Indicator(display, "Num Lock");
    keys.scroll = Indicator(display, "Scroll Lock");
#endif
    return keys;
}

LockKeyIndicators::LockKeyIndicators(QLabel* caps, QLabel* num, QLabel* scroll, Query query, QObject* parent)
    : QObject(parent), labels_{caps, num, scroll}, query_(std::move(query)), timer_(new QTimer(this)) {
    for (int i = 0; i < 3; ++i) {
        // The label's initial text becomes the name shown while the key is on or unknown, so each
        // label must carry its name before this object is made.
        names_[i] = labels_[i]->text();
        // Keep the pane's width when its text goes.
        labels_[i]->setMinimumWidth(labels_[i]->sizeHint().width());
    }
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &LockKeyIndicators::Update);
    timer_->start();
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    // The first update runs at once, so the panes are right before the first tick.
    Update();
}

void LockKeyIndicators::Update() {
    const LockKeys keys = query_ ? query_() : LockKeys{};
    const KeyState states[3] = {keys.caps, keys.num, keys.scroll};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = labels_[i];
        switch (states[i]) {
            case KeyState::Unknown:
                l->setText(names_[i]);
                l->setEnabled(false);
                break;
            case KeyState::Off:
                l->setText(QString());
                l->setEnabled(true);
                break;
            case KeyState::On:
                l->setText(names_[i]);
                l->setEnabled(true);
                break;
        }
    }
}

bool LockKeyIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ApplicationActivate) {
        // Deferred to the next pass of the event loop, after the key event has been handled, so
        // the query sees the toggled state. Several releases in one pass queue several updates,
        // which only repeat the same work.
        QTimer::singleShot(0, this, &LockKeyIndicators::Update);
    }
    // The base call returns false, so every event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

}  // namespace vektrum::gui::shell
