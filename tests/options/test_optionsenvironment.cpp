// What the program hands the options window.
#include "options/optionsenvironment.h"

#include "buildsettings.h"

#include <gtest/gtest.h>

namespace {

// Sets a variable for the lifetime of the object.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value) : m_name(name) {
        qputenv(name, value);
    }
    ~ScopedVariable() { qunsetenv(m_name); }

private:
    const char *m_name;
};

TEST(OptionsEnvironmentTest, TheEnvironmentOverridesTheBuildSettings) {
    const OptionsEnvironment built = OptionsEnvironment::production();
    EXPECT_EQ(built.consumerKey, QString::fromUtf8(BuildSettings::ConsumerKey));
    EXPECT_EQ(built.unlockPassword, QString::fromUtf8(BuildSettings::UnlockPassword));
    EXPECT_TRUE(bool(built.askPassword));
    EXPECT_TRUE(bool(built.twitter.urlOpener));
    EXPECT_EQ(built.clock, &Clock::system());

    ScopedVariable key("ZENTREL_CONSUMER_KEY", "key-from-env");
    ScopedVariable secret("ZENTREL_CONSUMER_SECRET", "c2VjcmV0");
    ScopedVariable unlock("ZENTREL_UNLOCK_PASSWORD", "pw-from-env");
    ScopedVariable host("ZENTREL_API_HOST", "127.0.0.1:8443");
    const OptionsEnvironment env = OptionsEnvironment::production();
    EXPECT_EQ(env.consumerKey, QStringLiteral("key-from-env"));
    EXPECT_EQ(env.consumerSecretEnciphered, QStringLiteral("c2VjcmV0"));
    EXPECT_EQ(env.unlockPassword, QStringLiteral("pw-from-env"));
    EXPECT_EQ(env.twitter.apiHost, QStringLiteral("127.0.0.1:8443"));
}

// The access log's one switch: off unless ZENTREL_ACCESS_LOG is 1.
TEST(OptionsEnvironmentTest, TheAccessLogIsOnOnlyWhenTheVariableSaysSo) {
    EXPECT_FALSE(OptionsEnvironment::production().accessLog);
    for (const auto &[value, on] : {std::pair{"1", true}, {"0", false}, {"yes", false}}) {
        ScopedVariable log("ZENTREL_ACCESS_LOG", value);
        EXPECT_EQ(OptionsEnvironment::production().accessLog, on) << value;
    }
}

} // namespace
