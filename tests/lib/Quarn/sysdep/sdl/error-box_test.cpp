// labels: unit posix

#include "sysdep/sdl/error-box.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

TEST(ErrorBox, ShownOnlyToAnInteractiveUserWithADisplay)
{
    const struct {
        const char *display;
        const char *wayland;
        const char *ci;
        bool terminal;
        bool usable;
    } cases[] = {
        {":0", nullptr, nullptr, true, true},
        {nullptr, "wayland-0", nullptr, true, true},
        {nullptr, nullptr, nullptr, true, false},
        {"", "", nullptr, true, false},
        {":0", nullptr, "1", true, false},
        {":0", nullptr, "", true, false},
        {":0", nullptr, nullptr, false, false},
    };
    for (const auto &c : cases) {
        set_or_unset("DISPLAY", c.display);
        set_or_unset("WAYLAND_DISPLAY", c.wayland);
        set_or_unset("CI", c.ci);
        ScopedStdin stdin_replacement(c.terminal);
        ASSERT_TRUE(stdin_replacement.ok());
        EXPECT_EQ(sdl_error_box_usable(), c.usable)
            << "DISPLAY=" << (c.display ? c.display : "(unset)") << " WAYLAND_DISPLAY="
            << (c.wayland ? c.wayland : "(unset)") << " CI=" << (c.ci ? c.ci : "(unset)")
            << " terminal=" << c.terminal;
    }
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
