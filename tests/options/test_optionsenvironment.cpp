// What the program hands the options window.
#include "options/optionsenvironment.h"

#include "buildsettings.h"
#include "support/scopedvariable.h"

#include <gtest/gtest.h>

namespace {

// The first call needs an environment without ZENTREL_UNLOCK_PASSWORD, or it would not return the
// built-in password.
TEST(OptionsEnvironmentTest, TheEnvironmentOverridesTheBuildSettings) {
    const OptionsEnvironment built = OptionsEnvironment::production();
    EXPECT_EQ(built.unlockPassword, QString::fromUtf8(BuildSettings::UnlockPassword));
    EXPECT_TRUE(bool(built.askPassword));
    EXPECT_EQ(built.clock, &Clock::system());

    // Set only after the first call; production() then runs again, since an environment already
    // handed out keeps its value.
    ScopedVariable unlock("ZENTREL_UNLOCK_PASSWORD", "pw-from-env");
    const OptionsEnvironment env = OptionsEnvironment::production();
    EXPECT_EQ(env.unlockPassword, QStringLiteral("pw-from-env"));
}

} // namespace
