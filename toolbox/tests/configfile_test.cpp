#include "toolbox/configfile.h"

#include "testsupport/process.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using Orvanta::Toolbox::ConfigFile;

namespace {

class ConfigFileTest : public testing::Test {
protected:
    std::string write(const std::string& text) {
        std::string path = _dir + "/file" + std::to_string(++_count) + ".txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string _dir = Orvanta::Test::scratchDir("configfile");
    int _count = 0;
};

} // namespace

TEST_F(ConfigFileTest, ReadsEntriesWhateverTheSpacing) {
    ConfigFile file;
    ASSERT_TRUE(file.parse(write("a=1\n"
                                 "b : 2\n"
                                 "  c\t=\t3   \t\n"
                                 "address: amqp://user:pass@host:5672/?x=y\n"
                                 "empty=\n"
                                 "hash = x # y\n"
                                 "crlf = yes\r\n"
                                 "=nameless\n"
                                 "a = 4\n"
                                 "last: no newline")))
        << file.error();
    EXPECT_EQ(file.error(), "");
    ConfigFile::Map expected = {
        {"a", "4"},
        {"b", "2"},
        {"c", "3"},
        {"address", "amqp://user:pass@host:5672/?x=y"},
        {"empty", ""},
        {"hash", "x # y"},
        {"crlf", "yes"},
        {"", "nameless"},
        {"last", "no newline"},
    };
    EXPECT_EQ(file.values(), expected);
    EXPECT_TRUE(file.exists("empty"));
    EXPECT_FALSE(file.exists("missing"));
    EXPECT_EQ(file.get("b"), "2");
    EXPECT_EQ(file["missing"], "");
    EXPECT_EQ(&file["missing"], &Orvanta::Toolbox::empty);
}

TEST_F(ConfigFileTest, CommentsAndBlankLines) {
    ConfigFile file(write("# a comment: with colon\n"
                          ";another = one\n"
                          "\n"
                          "   \t \r\n"
                          " #indented: comment\n"));
    EXPECT_EQ(file.error(), "");
    ConfigFile::Map expected = {{"#indented", "comment"}};
    EXPECT_EQ(file.values(), expected);

    // an indented comment without a separator is a bad line
    EXPECT_FALSE(file.parse(write(" # just a remark\n")));
}

TEST_F(ConfigFileTest, CountsEveryLineInErrors) {
    ConfigFile file;
    std::string path = write("# comment\n\nno separator here\nkey=value\n");
    EXPECT_FALSE(file.parse(path));
    EXPECT_EQ(file.error(), "Error on line 3 in " + path);

    path = write("key=value\ntwo words = x\n");
    EXPECT_FALSE(file.parse(path));
    EXPECT_EQ(file.error(), "Error on line 2 in " + path);

    path = write("key = a\rb\n");
    EXPECT_FALSE(file.parse(path));
    EXPECT_EQ(file.error(), "Error on line 1 in " + path);
}

TEST_F(ConfigFileTest, FailureKeepsEarlierValues) {
    ConfigFile file(write("kept = yes\n"));
    ASSERT_EQ(file.get("kept"), "yes");
    EXPECT_FALSE(file.parse(write("other = 1\nbroken\n")));
    EXPECT_EQ(file.get("kept"), "yes");
    EXPECT_FALSE(file.exists("other"));

    ConfigFile copy(file);
    EXPECT_EQ(copy.values(), file.values());
    EXPECT_EQ(copy.error(), file.error());

    // success clears the error and replaces every value
    EXPECT_TRUE(file.parse(write("other = 2\n")));
    EXPECT_EQ(file.error(), "");
    EXPECT_FALSE(file.exists("kept"));
    copy = file;
    EXPECT_EQ(copy.get("other"), "2");
}

TEST_F(ConfigFileTest, EmptyMissingAndDirectory) {
    ConfigFile file(write(""));
    EXPECT_EQ(file.error(), "");
    EXPECT_TRUE(file.values().empty());

    std::string missing = _dir + "/does-not-exist";
    EXPECT_FALSE(file.parse(missing));
    EXPECT_EQ(file.error(), "File " + missing + " could not be opened");

    // a directory must not pass for an empty file
    EXPECT_FALSE(file.parse(_dir));
    EXPECT_EQ(file.error(), "File " + _dir + " is not a regular file");
}

TEST_F(ConfigFileTest, MegabyteLines) {
    std::string value(1 << 20, 'x');
    ConfigFile file(write("short = 1\nlong = " + value + "\n"));
    EXPECT_EQ(file.error(), "");
    EXPECT_EQ(file.get("long"), value);

    std::string path = write("short = 1\n" + std::string(1 << 20, 'y') + "\n");
    EXPECT_FALSE(file.parse(path));
    EXPECT_EQ(file.error(), "Error on line 2 in " + path);
}

TEST_F(ConfigFileTest, BoundedInputAndNoNulBytes) {
    struct Case {
        std::string path;
        std::string error;
    };
    std::string nul = write(std::string("a = 1\nb = x\0y\n", 14));
    std::string nulKey = write(std::string("\0b = 1\n", 7));
    // a comment is no hiding place
    std::string nulComment = write(std::string("a = 1\n# x\0y\nb = 2\n", 18));
    std::string large = write("a = 1\n" + std::string(ConfigFile::maxSize, '#') + "\n");
    std::string fifo = _dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& c : {Case{nul, "File " + nul + " holds a NUL byte on line 2"},
                          Case{nulKey, "File " + nulKey + " holds a NUL byte on line 1"},
                          Case{nulComment, "File " + nulComment + " holds a NUL byte on line 2"},
                          Case{large, "File " + large + " is larger than 4194304 bytes"},
                          // a device or a FIFO without a writer (whose open would block)
                          Case{"/dev/zero", "File /dev/zero is not a regular file"},
                          Case{fifo, "File " + fifo + " is not a regular file"}}) {
        ConfigFile file;
        EXPECT_FALSE(file.parse(c.path)) << c.path;
        EXPECT_EQ(file.error(), c.error);
        EXPECT_TRUE(file.values().empty());
    }
    // just under the bound is read
    ConfigFile file(write("a = 1\n" + std::string(ConfigFile::maxSize - 7, '#') + "\n"));
    EXPECT_EQ(file.error(), "");
    EXPECT_EQ(file.get("a"), "1");
}
