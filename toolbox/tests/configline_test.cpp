// The hand-written line matcher must accept exactly the lines that the
// regular expression of the configuration grammar accepts, with the same key
// and value, and must cope with lines far longer than any regex engine does.
#include "toolbox/configline.h"

#include "testsupport/hex.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

using Orvanta::Toolbox::ConfigLine;

namespace {

const std::regex& grammar() {
    static const std::regex expression("\\s*([^ :=]*)\\s*[:=]\\s*(.*)",
                                       std::regex::ECMAScript | std::regex::icase);
    return expression;
}

void expectSameAsRegex(const std::string& line) {
    std::smatch match;
    bool expected = std::regex_match(line, match, grammar());
    ConfigLine parsed(line);
    ASSERT_EQ(parsed.valid(), expected) << testing::PrintToString(line);
    if (!expected) return;
    ASSERT_EQ(parsed.key(), match[1].str()) << testing::PrintToString(line);
    ASSERT_EQ(parsed.value(), match[2].str()) << testing::PrintToString(line);
}

} // namespace

TEST(ConfigLine, SplitsKeyAndValue) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"key=value", "key", "value"},
        {"  key  :  value", "key", "value"},
        {"key: amqp://guest:guest@host/", "key", "amqp://guest:guest@host/"},
        {"key==value", "key", "=value"},
        {"=value", "", "value"},
        {"key=", "key", ""},
        {"key = a # not a comment", "key", "a # not a comment"},
        {"#key: x", "#key", "x"},
        {"key\v = x", "key\v", "x"},
    };
    for (auto& c : cases) {
        ConfigLine parsed(c.line);
        ASSERT_TRUE(parsed.valid()) << c.line;
        EXPECT_EQ(parsed.key(), c.key) << c.line;
        EXPECT_EQ(parsed.value(), c.value) << c.line;
    }
}

TEST(ConfigLine, RefusesMalformedLines) {
    for (const char* line : {"", "no separator", "two words = x", "key = a\rb", " # comment"})
        EXPECT_FALSE(ConfigLine(line).valid()) << testing::PrintToString(std::string(line));
}

// Every line up to five characters over the characters that matter to the
// grammar: blanks, other white space, line terminators, both separators,
// an ordinary letter and a zero byte.
TEST(ConfigLine, AgreesWithRegexOnEveryShortLine) {
    const std::string alphabet(" \v\r\n:=a\0", 8);
    std::string line;
    std::function<void(size_t)> extend = [&](size_t length) {
        expectSameAsRegex(line);
        if (length == 5) return;
        for (char c : alphabet) {
            line.push_back(c);
            extend(length + 1);
            line.pop_back();
        }
    };
    extend(0);
}

TEST(ConfigLine, AgreesWithRegexOnRandomLines) {
    const std::string alphabet(" \t\v\f\r\n:=aZ#;-\0\xe9\x80/", 17);
    std::mt19937 random(20261207);
    for (int i = 0; i < 40000; ++i)
        expectSameAsRegex(Orvanta::Test::randomText(random, alphabet, 24));
}

TEST(ConfigLine, HandlesAMegabyteLine) {
    std::string value(1 << 20, 'v');
    ConfigLine parsed("key = " + value);
    ASSERT_TRUE(parsed.valid());
    EXPECT_EQ(parsed.key(), "key");
    EXPECT_EQ(parsed.value(), value);

    std::string key(1 << 20, 'k');
    ConfigLine longKey(" " + key + " : x");
    ASSERT_TRUE(longKey.valid());
    EXPECT_EQ(longKey.key(), key);

    EXPECT_FALSE(ConfigLine(std::string(1 << 20, 'k')).valid());
    EXPECT_FALSE(ConfigLine(std::string(1 << 20, ' ') + "a b=c").valid());
}
