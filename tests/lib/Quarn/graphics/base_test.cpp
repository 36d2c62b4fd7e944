// labels: unit
// The display front end's own rules: the mode lists made at start-up and
// the pairing of the window resize limits.

#include <quarn/graphics.h>
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics-internal.h"

namespace base_test {

namespace {

// Feeds tables of cases to two functions of the display front end and compares what comes out with
// what each case lists. For the mode lists, plain values become engine entries, go through the
// builder, and are copied back into plain values so that a mismatch can be printed whole. For the
// resize limits, eight numbers are rewritten in place and compared as a block. The two tests share
// no state.
struct Mode {
    int device;
    int width, height;
    float refresh;
    const char *name;
};

// Copies the pointer to each device name, not its text, so the result may be used only while the
// names it points to exist.
std::vector<Mode> modes_of(const GraphicsDisplayModeList *list)
{
    std::vector<Mode> out;
    for (int i = 0; i < list->num_modes; i++) {
        const GraphicsDisplayModeEntry &m = list->modes[i];
        out.push_back({m.device, m.width, m.height, m.refresh, m.device_name});
    }
    return out;
}

std::string describe(const std::vector<Mode> &modes)
{
    std::string text;
    for (const Mode &m : modes) {
        text += std::to_string(m.device) + ":" + std::to_string(m.width) + "x"
                + std::to_string(m.height) + "@" + std::to_string(m.refresh) + "(" + m.name + ") ";
    }
    return text;
}

// The device outranks size: 640x480 on device 1 comes after everything on device 0. 1080x1920 and
// 1920x1080 both have 2073600 pixels, so the smaller width goes first.
TEST(DisplayModeLists, SortedWithoutRepeatsAndOneEntryASizeWithoutRefresh)
{
    struct Case {
        const char *what;
        // In no_refresh the rate is 0 and each size appears once per device, so 1280x1024 at 60
        // and at 75 become one entry.
        std::vector<Mode> given, full, no_refresh;
    } cases[] = {
        {"device, then pixel count, then width, then refresh",
         {{1, 640, 480, 60, "B"}, {0, 1920, 1080, 60, "A"}, {0, 1280, 1024, 75, "A"},
          {0, 800, 600, 60, "A"}, {0, 1080, 1920, 60, "A"}, {0, 1280, 1024, 60, "A"}},
         {{0, 800, 600, 60, "A"}, {0, 1280, 1024, 60, "A"}, {0, 1280, 1024, 75, "A"},
          {0, 1080, 1920, 60, "A"}, {0, 1920, 1080, 60, "A"}, {1, 640, 480, 60, "B"}},
         {{0, 800, 600, 0, "A"}, {0, 1280, 1024, 0, "A"}, {0, 1080, 1920, 0, "A"},
          {0, 1920, 1080, 0, "A"}, {1, 640, 480, 0, "B"}}},
        {"modes differing only in the device name collapse, the first kept",
         {{0, 1024, 768, 60, "first"}, {0, 1024, 768, 60, "second"}},
         {{0, 1024, 768, 60, "first"}},
         {{0, 1024, 768, 0, "first"}}},
        {"60 Hz and 59.94 Hz stay two, without refresh one",
         {{0, 1920, 1080, 60, "A"}, {0, 1920, 1080, 59.94f, "A"}},
         {{0, 1920, 1080, 59.94f, "A"}, {0, 1920, 1080, 60, "A"}},
         {{0, 1920, 1080, 0, "A"}}},
        {"repeats apart in the input, three of a kind",
         {{0, 800, 600, 60, "A"}, {0, 1024, 768, 60, "A"}, {0, 800, 600, 60, "A"},
          {0, 800, 600, 60, "A"}},
         {{0, 800, 600, 60, "A"}, {0, 1024, 768, 60, "A"}},
         {{0, 800, 600, 0, "A"}, {0, 1024, 768, 0, "A"}}},
        {"the same size on two devices stays two",
         {{1, 800, 600, 60, "B"}, {0, 800, 600, 60, "A"}},
         {{0, 800, 600, 60, "A"}, {1, 800, 600, 60, "B"}},
         {{0, 800, 600, 0, "A"}, {1, 800, 600, 0, "B"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GraphicsDisplayModeEntry> given;
        for (const Mode &m : c.given) {
            // The engine's entry takes the name second, where Mode has it last.
            given.push_back({m.device, m.name, m.width, m.height, m.refresh});
        }
        GraphicsDisplayModeList *full = nullptr, *no_refresh = nullptr;
        ASSERT_TRUE(graphics_build_mode_lists(given.data(), int(given.size()), &full, &no_refresh));
        // Both lists must stay allocated through this loop, because the copied modes may still
        // point at names inside them.
        for (const auto &[got, expected] :
             {std::pair{modes_of(full), c.full}, std::pair{modes_of(no_refresh), c.no_refresh}}) {
            // Starting from the size check keeps the loop from indexing past the shorter list, and
            // the first difference ends it.
            bool same = got.size() == expected.size();
            for (size_t i = 0; same && i < got.size(); i++) {
                // Rates are compared exactly, so the builder must hand them on unrounded. Names go
                // through std::string because == on two char pointers would compare addresses.
                same = got[i].device == expected[i].device && got[i].width == expected[i].width
                       && got[i].height == expected[i].height
                       && got[i].refresh == expected[i].refresh
                       && std::string(got[i].name) == expected[i].name;
            }
            EXPECT_TRUE(same) << "got " << describe(got) << "\nexpected " << describe(expected);
        }
        mem_free(full);
        mem_free(no_refresh);
    }
}

TEST(WindowResizeLimits, ValuesGoAsPairsAndAPairWithANonPositiveValueMeansNone)
{
    struct Case {
        // Four pairs in a row, each judged by itself: {640, 0} becomes {0, 0} while {1920, 1080}
        // beside it stays. One bad value, zero or negative, clears its partner too, as {-1, 1080}
        // shows.
        int given[8];
        int sent[8];
    } cases[] = {
        {{640, 0, 1920, 1080, 16, 9, 0, 0}, {0, 0, 1920, 1080, 16, 9, 0, 0}},
        {{320, 240, -1, 1080, 4, -3, 21, 9}, {320, 240, 0, 0, 0, 0, 21, 9}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        // The function overwrites its argument, so it gets a copy and the case stays intact for
        // the message.
        int limits[8];
        std::copy(std::begin(c.given), std::end(c.given), limits);
        graphics_pair_resize_limits(limits);
        // Wrapped in vectors to compare the elements; bare arrays would be compared by address.
        EXPECT_EQ(std::vector<int>(limits, limits + 8), std::vector<int>(c.sent, c.sent + 8))
            << c.given[0] << " " << c.given[1] << " ...";
    }
}

}  // namespace

}  // namespace base_test
