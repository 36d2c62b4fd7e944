#include "UserInterface/Store.h"

#include "Utilities/Globals.h"
#include "Utilities/TextFit.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

namespace {

const int NORMAL_FONT = 63;
const int SMALL_FONT = 62;
// The widest labels the tab images fit in the normal font.
const float MAX_BUY_WIDTH = 110.0f;
const float MAX_SELL_WIDTH = 113.0f;

float LabelWidth(const std::string &text) { return freetype::easy_measurePrintLines(NORMAL_FONT, 0, 0, 999, text).x; }

}  // namespace

void Store::DrawBuySellTabText()
{
    const std::string buy = Globals::Library.GetText("store_tab_buy");
    const std::string sell = Globals::Library.GetText("store_tab_sell");
    // Both labels share one font, so a long one in either language shrinks both.
    const bool small = LabelWidth(buy) > MAX_BUY_WIDTH || LabelWidth(sell) > MAX_SELL_WIDTH;
    const int font = small ? SMALL_FONT : NORMAL_FONT;
    const float y = small ? 13.0f : 8.0f;
    // Each label on its tab's light strip: the window's own tab or the
    // button of the other one.
    {
        const text_fit::Box strip(8.0f, 4.0f, 156.0f, 32.0f);
        freetype::easy_printCenter(font, 86.0f, y, buy);
    }
    const text_fit::Box strip(171.0f, 4.0f, 156.0f, 32.0f);
    freetype::easy_printCenter(font, 248.0f, y, sell);
}
