// labels: unit
// The buy and sell tab labels: both in the large face at y 8 while the buy
// label is at most 110 and the sell label at most 113 wide in it, both in
// the small face at y 13 as soon as either is wider.  Faces of advance 1
// make a label's width its length.

#include "UserInterface/Store.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "ship_fixtures.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <string>

namespace StoreTabs_test {

namespace {

class StoreTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{62, 1}, {63, 1}});
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        Globals::Library.Clear();
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(StoreTabsTest, EitherLabelTooWideShrinksBoth)
{
    struct Case {
        int buyWidth, sellWidth;
        bool small;
    };
    const Case cases[] = {
        {110, 113, false}, {111, 113, true}, {110, 114, true}, {111, 114, true}, {3, 4, false},
    };
    const int large = ResourceControl::GlobalResources.fonts[63].font;
    const int small = ResourceControl::GlobalResources.fonts[62].font;
    for (const Case &c : cases) {
        freetype::clearCache();
        const std::string buy(c.buyWidth, 'b'), sell(c.sellWidth, 's');
        Globals::Library.dictionary["store_tab_buy"] = buy;
        Globals::Library.dictionary["store_tab_sell"] = sell;
        Store::DrawBuySellTabText();
        int drawn = 0;
        for (const auto &[key, item] : freetype::textCache) {
            if (key.text != buy && key.text != sell) continue;
            ++drawn;
            const std::string label = std::to_string(c.buyWidth) + "/" + std::to_string(c.sellWidth) + " " + key.text;
            EXPECT_EQ(key.font, c.small ? small : large) << label;
            EXPECT_EQ(key.align, FONT_ALIGN_CENTER) << label;
            EXPECT_EQ(item.origin.x, key.text == buy ? 86.0f : 248.0f) << label;
            EXPECT_EQ(item.origin.y, c.small ? 13.0f : 8.0f) << label;
        }
        EXPECT_EQ(drawn, 2) << c.buyWidth << "/" << c.sellWidth;
    }
}

}  // namespace

}  // namespace StoreTabs_test
