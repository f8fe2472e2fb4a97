// The states of Caps Lock, Num Lock and Scroll Lock for the status bar's "CAP", "NUM" and
// "SCRL" panes, where the platform tells them (X11 through XKB); elsewhere they stay unknown
// and the panes neutral.
#pragma once

#include <QObject>
#include <functional>

class QLabel;
class QTimer;

namespace vektrum::inline gui::inline shell {

enum class KeyState { Unknown, Off, On };

struct LockKeys {
    KeyState caps = KeyState::Unknown;
    KeyState num = KeyState::Unknown;
    KeyState scroll = KeyState::Unknown;
};

// Asks the window system now. All Unknown when it cannot tell.
LockKeys QueryLockKeys();

// Keeps three labels in step with the keys: a pane shows its name while its key is on and is
// empty while it is off (the MFC-style indicator); with the state unknown it shows its name
// greyed. Updates after key presses and every second (keys toggled in other programs).
class LockKeyIndicators : public QObject {
    Q_OBJECT
public:
    using Query = std::function<LockKeys()>;
    LockKeyIndicators(QLabel* caps, QLabel* num, QLabel* scroll, Query query = QueryLockKeys,
                      QObject* parent = nullptr);
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* labels_[3];
    QString names_[3];
    Query query_;
    QTimer* timer_;
};

}  // namespace vektrum::gui::shell
