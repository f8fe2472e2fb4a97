// The CAP, NUM and SCRL panes follow the lock keys' states, and stay neutral when unknown.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>

#include "gui/shell/lock_keys_qt.h"

namespace vektrum::shell {
namespace {

TEST(LockKeys, PanesFollowTheStates) {
    QLabel caps(QStringLiteral("CAP")), num(QStringLiteral("NUM")), scrl(QStringLiteral("SCRL"));
    // A default LockKeys is all unknown. The lambda reads now by reference, so each Update() sees
    // whatever now holds at that moment.
    LockKeys now;  // unknown
    LockKeyIndicators panes(&caps, &num, &scrl, [&] { return now; });
    EXPECT_EQ(caps.text(), QStringLiteral("CAP"));
    EXPECT_FALSE(caps.isEnabled());
    EXPECT_FALSE(scrl.isEnabled());

    now = {KeyState::On, KeyState::Off, KeyState::Unknown};
    panes.Update();
    EXPECT_EQ(caps.text(), QStringLiteral("CAP"));
    EXPECT_TRUE(caps.isEnabled());
    // An Off key blanks its pane's text but keeps a minimum width, so the status bar does not
    // shift.
    EXPECT_EQ(num.text(), QString());
    EXPECT_GT(num.minimumWidth(), 0) << "the pane keeps its width";
    // Unknown keeps the caption but disables the pane.
    EXPECT_EQ(scrl.text(), QStringLiteral("SCRL"));
    EXPECT_FALSE(scrl.isEnabled());

    now = {KeyState::Off, KeyState::On, KeyState::On};
    panes.Update();
    EXPECT_EQ(caps.text(), QString());
    EXPECT_EQ(num.text(), QStringLiteral("NUM"));
    EXPECT_EQ(scrl.text(), QStringLiteral("SCRL"));
    EXPECT_TRUE(scrl.isEnabled());
}

TEST(LockKeys, OffscreenPlatformCannotTell) {
    // Only the offscreen platform is expected to report nothing, so the test is skipped elsewhere.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "not offscreen";
    const LockKeys k = QueryLockKeys();
    EXPECT_EQ(k.caps, KeyState::Unknown);
    EXPECT_EQ(k.num, KeyState::Unknown);
    EXPECT_EQ(k.scroll, KeyState::Unknown);
}

}  // namespace
}  // namespace vektrum::shell
