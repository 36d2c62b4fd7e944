// labels: unit posix

#include "sysdep/sdl/error-box.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace error_box_test {

namespace {

void set_or_unset(const char *name, const char *value)
{
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// Puts a pseudo-terminal or /dev/null on standard input for the life of the
// object, so both kinds of session can be checked without a real user.
class ScopedStdin {
  public:
    explicit ScopedStdin(bool terminal)
    {
        saved_ = dup(STDIN_FILENO);
        if (terminal) {
            master_ = posix_openpt(O_RDWR | O_NOCTTY);
            if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
                replacement_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
            }
        } else {
            replacement_ = open("/dev/null", O_RDONLY);
        }
        if (replacement_ >= 0) {
            dup2(replacement_, STDIN_FILENO);
        }
    }
    ~ScopedStdin()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        if (replacement_ >= 0) {
            close(replacement_);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }
    bool ok() const { return replacement_ >= 0; }

  private:
    int saved_ = -1;
    int master_ = -1;
    int replacement_ = -1;
};

// A program started from a desktop has no terminal on standard input and
// still shows its box; only the environment (CI, or a test run's
// QUARN_NO_ERROR_BOX) asks for none.
TEST(ErrorBox, ShownWheneverThereIsADisplayUnlessAskedForNone)
{
    const struct {
        const char *display;
        const char *wayland;
        const char *ci;
        const char *none;
        bool terminal;
        bool usable;
    } cases[] = {
        {":0", nullptr, nullptr, nullptr, true, true},
        {":0", nullptr, nullptr, nullptr, false, true},
        {nullptr, "wayland-0", nullptr, nullptr, false, true},
        {nullptr, nullptr, nullptr, nullptr, true, false},
        {"", "", nullptr, nullptr, false, false},
        {":0", nullptr, "1", nullptr, false, false},
        {":0", nullptr, "", nullptr, false, false},
        {":0", nullptr, nullptr, "1", true, false},
    };
    const char *kept = std::getenv("QUARN_NO_ERROR_BOX");
    const std::string keptValue = kept ? kept : "";
    for (const auto &c : cases) {
        set_or_unset("DISPLAY", c.display);
        set_or_unset("WAYLAND_DISPLAY", c.wayland);
        set_or_unset("CI", c.ci);
        set_or_unset("QUARN_NO_ERROR_BOX", c.none);
        ScopedStdin stdin_replacement(c.terminal);
        ASSERT_TRUE(stdin_replacement.ok());
        EXPECT_EQ(sdl_error_box_usable(), c.usable)
            << "DISPLAY=" << (c.display ? c.display : "(unset)") << " WAYLAND_DISPLAY="
            << (c.wayland ? c.wayland : "(unset)") << " CI=" << (c.ci ? c.ci : "(unset)")
            << " QUARN_NO_ERROR_BOX=" << (c.none ? c.none : "(unset)") << " terminal=" << c.terminal;
    }
    set_or_unset("QUARN_NO_ERROR_BOX", kept ? keptValue.c_str() : nullptr);
}

TEST(ErrorBox, NotShownWithoutADisplay)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    sdl_set_error_box_title_source([] { return "Zarvel"; });
    EXPECT_FALSE(sdl_show_error_box("never shown"));
    sdl_set_error_box_title_source(nullptr);
}

}  // namespace

}  // namespace error_box_test
