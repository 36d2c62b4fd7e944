// labels: render
// The store window drawn on Mesa and read back: a store of three sections
// (weapons, drones, systems) loaded with every offer slot empty, so each
// offer draws only its button's flat image, no text and no icon.  Page 1
// shows the weapons and drones rows and page 1's tab, page 2 the systems
// column and page 2's tab; the fixed column shows on both, and each page a
// heading band only over a section it has.  While a question
// waits, everything but the dialog is drawn at half brightness.

#include "UserInterface/Store.h"
#include "UserInterface/Storebox.h"
#include "Utilities/FileHelper.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "render_frame.h"

namespace StoreRender_test {

namespace {

constexpr int W = 600, H = 470;

using render_frame::Rgba;

const Rgba BACKGROUND{100, 60, 40};
const Rgba WEAPON{200, 0, 0};
const Rgba DRONE{0, 200, 0};
const Rgba SYSTEM{0, 0, 200};
const Rgba FIXED{200, 200, 0};
const Rgba TAB1{50, 50, 150};
const Rgba TAB2{150, 50, 50};
const Rgba HEADING{220, 220, 220};

Rgba Half(Rgba c) { return {c.r / 2, c.g / 2, c.b / 2}; }

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// A button's three images, all of one colour: an empty offer is drawn off.
std::vector<testpkg::Entry> Button(const std::string &base, int w, int h, Rgba c)
{
    std::vector<testpkg::Entry> entries;
    for (const char *suffix : {"_off.png", "_on.png", "_select2.png"}) {
        entries.push_back(testpkg::plain("img/" + base + suffix, Flat(w, h, c)));
    }
    return entries;
}

void PutInt(std::vector<char> &bytes, int value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(char((unsigned(value) >> (8 * i)) & 0xFF));
}

class StoreRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        std::vector<testpkg::Entry> files = {
            testpkg::plain("img/storeUI/store_buy_main.png", Flat(590, 460, BACKGROUND))};
        auto add = [&files](const std::vector<testpkg::Entry> &more) { files.insert(files.end(), more.begin(), more.end()); };
        add(Button("storeUI/store_buy_weapons", 118, 100, WEAPON));
        add(Button("storeUI/store_buy_drones", 118, 100, DRONE));
        add(Button("storeUI/store_weapons", 375, 48, SYSTEM));
        for (const char *item : {"fuel", "missiles", "drones"}) {
            add(Button(std::string("storeUI/store_items_") + item, 170, 45, FIXED));
        }
        add(Button("storeUI/store_repair", 170, 45, FIXED));
        files.push_back(testpkg::plain("img/storeUI/store_heading.png", Flat(180, 30, HEADING)));
        add(Button("upgradeUI/Equipment/tabButtons/store_page1", 237, 31, TAB1));
        add(Button("upgradeUI/Equipment/tabButtons/store_page2", 237, 31, TAB2));
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build(files)));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
    }
    static void TearDownTestSuite()
    {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        // Weapons, drones and systems, every slot empty, no stock.
        std::vector<char> block;
        PutInt(block, 3);
        for (int kind : {Store::STORE_WEAPONS, Store::STORE_DRONES, Store::STORE_SYSTEMS}) {
            PutInt(block, kind);
            for (int k = 0; k < 3; ++k) PutInt(block, -1);
        }
        for (int k = 0; k < 3; ++k) PutInt(block, 0);
        {
            std::ofstream out("store.sav", std::ios::binary | std::ios::trunc);
            out.write(block.data(), std::streamsize(block.size()));
        }
        Settings::settings.loadingSaveVersion = 11;
        const int fd = FileHelper::readBinaryFile("store.sav");
        ASSERT_TRUE(store.LoadStore(fd, 1));
        FileHelper::closeBinaryFile(fd);
        store.SetPosition(Point(0, 0));
    }

    void TearDown() override { store.Clear(); }

    static void Expect(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at " << x << ", " << y;
    }

    // Points chosen clear of each other's images: the first weapon's top
    // left (208, 103), the first drone's (208, 312), the systems column's
    // first row (203, 83) right of the weapons row, the gap between the
    // first two system rows (y 131 to 135) inside the weapons row, the
    // fixed column, the tab strip and bare background.
    void ExpectPage(bool page2, bool tinted)
    {
        auto shade = [tinted](Rgba c) { return tinted ? Half(c) : c; };
        Expect(218, 113, shade(page2 ? SYSTEM : WEAPON), "first weapon's corner, or system row 1");
        Expect(218, 133, shade(page2 ? BACKGROUND : WEAPON), "between system rows");
        Expect(218, 330, shade(page2 ? BACKGROUND : DRONE), "first drone");
        Expect(570, 90, shade(page2 ? SYSTEM : BACKGROUND), "system row 1's right end, above the weapons");
        Expect(100, 100, shade(FIXED), "fuel");
        Expect(100, 380, shade(FIXED), "repair all");
        Expect(400, 20, shade(page2 ? TAB2 : TAB1), "page tab");
        Expect(450, 60, shade(BACKGROUND), "background");
        // A section's heading band from (204, 40) or (204, 249), 180 x 30,
        // comes with its heading: page 2 has no lower section.
        Expect(300, 60, shade(HEADING), "upper heading band");
        Expect(300, 260, shade(page2 ? BACKGROUND : HEADING), "lower heading band");
    }

    Store store;
};

TEST_F(StoreRender, EachPageShowsItsSectionsAndTab)
{
    for (bool page2 : {false, true}) {
        SCOPED_TRACE(page2 ? "page 2" : "page 1");
        if (page2) store.KeyDown(SDLKey(50));
        render_frame::begin_frame(W, H);
        store.OnRender();
        ExpectPage(page2, false);
        render_frame::end_frame();
    }
}

TEST_F(StoreRender, AWaitingQuestionDimsTheWindowToHalf)
{
    // The dialog opens centred on the screen, clear of every point checked.
    store.confirmBuy = store.vStoreBoxes[6];
    store.confirmDialog.SetText(TextString("", true), 300, true, TextString("", true), TextString("", true));
    store.confirmDialog.Open();
    render_frame::begin_frame(W, H);
    store.OnRender();
    ExpectPage(false, true);
    render_frame::end_frame();
    store.confirmBuy = nullptr;
}

}  // namespace

}  // namespace StoreRender_test
