// The main of a folder's test program. The build links each of the folder's test
// sources to the program under the name that source's own program would have
// (tests/src/Utilities/StrFormat_test.cpp: src_utilities_strformat_test). Started
// under such a name, the program runs that source's tests only, so each source's
// tests keep running in a process of their own, apart from the folder's others.
// Started under its own name, it runs every test it holds.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

// Written by the build for each program (see cmake/ZarvelTesting.cmake).
extern const char *const zarvel_test_program;
extern const char *const zarvel_test_sources[];

namespace {

// The program name the build gives a test source: its path below tests/, without
// lib/ and the extension, '/' as '_', in lower case.
std::string program_name(const std::string &path)
{
    const std::string root = ZARVEL_TESTS_ROOT "/";
    if (path.compare(0, root.size(), root) != 0)
        return {};
    std::string name = path.substr(root.size());
    if (name.compare(0, 4, "lib/") == 0)
        name.erase(0, 4);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    for (char &c : name)
        c = c == '/' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string started_as(const char *argv0)
{
    const std::string path = argv0 ? argv0 : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_source(const std::string &name)
{
    for (const char *const *s = zarvel_test_sources; *s; ++s)
        if (name == *s)
            return true;
    return false;
}

// Keeps the tests of the source NAME: every other test joins the negative part of
// the filter, so a --gtest_filter given still narrows the run further.
void keep_only(const std::string &name)
{
    std::string others;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(j);
            if (program_name(info.file()) == name)
                continue;
            others += others.empty() ? "" : ":";
            others += std::string(info.test_suite_name()) + "." + info.name();
        }
    }
    if (others.empty())
        return;
    std::string filter = GTEST_FLAG_GET(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    GTEST_FLAG_SET(filter, filter + others);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string name = started_as(argc > 0 ? argv[0] : nullptr);
    if (name != zarvel_test_program && is_source(name))
        keep_only(name);
    return RUN_ALL_TESTS();
}
