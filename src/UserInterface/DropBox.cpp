/*
 * Lays out and draws a framed panel whose height follows its texts. OnInit stores the texts and
 * picks the frame images, and CalcHeight turns the wrapped text heights into two stretch amounts.
 * The height query, the hit test and the drawing all build on those two amounts, so they agree
 * only as of the last CalcHeight. OnRender recalculates first, then draws the frame as five bands
 * and prints the texts over it.
 */
#include "UserInterface/DropBox.h"

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

#include <cmath>

namespace {

const int TITLE_FONT = 63;
const int TEXT_FONT = 52;
const int PRICE_FONT = 0;
const GL_Color TITLE_COLOR(28, 21, 21, 1);

// A missing image counts as one pixel, which also keeps OnRender from dividing by a zero height.
int Width(const GL_Texture *tex) { return tex ? tex->width_ : 1; }
int Height(const GL_Texture *tex) { return tex ? tex->height_ : 1; }

// Height of a text wrapped at `width` in the body font, to the nearest pixel.
int WrappedHeight(const std::string &text, int width)
{
    return static_cast<int>(std::lround(freetype::easy_measurePrintLines(TEXT_FONT, 0, 0, width, text).y));
}

}  // namespace

void DropBox::OnInit(Point p, bool sell, const TextString &title, const TextString &body, int space,
                     const TextString &lower)
{
    position = p;
    isSellBox = sell;
    const std::string base = sell ? "dropbox_sell" : "dropbox";
    boxImage[0] = ResourceControl::GlobalResources.GetImageId(base + "_on.png");
    boxImage[1] = ResourceControl::GlobalResources.GetImageId(base + "_select2.png");
    selectedImage = 0;
    titleText = title;
    bodyText = body;
    bodySpace = space;
    lowerText = lower;
    sellText = sell ? TextString("sell_value") : TextString("", true);
    // The wrap width must be set before CalcHeight, which measures the texts with it.
    textWidth = Width(boxImage[0]) - 37;
    CalcHeight();
}

void DropBox::CalcHeight()
{
    titleInsert = titleText.GetText().find('\n') != std::string::npos ? titleLineHeight : 0;
    // With a body 60 high, a space of 100 and a lower text 40 high, h is 200, giving an
    // insertHeight of 180 for the plain kind and 187 for the sell kind.
    int h = WrappedHeight(bodyText.GetText(), textWidth) + bodySpace;
    const std::string lower = lowerText.GetText();
    if (!lower.empty()) h += WrappedHeight(lower, textWidth);
    // The sell kind's frame leaves less of the band to stretch.
    insertHeight = h - (isSellBox ? 13 : 20);
}

int DropBox::GetHeight() const { return Height(boxImage[0]) + titleInsert + insertHeight; }

int DropBox::GetBodySpaceOffset() const
{
    // The body text is drawn from 57 below the title insert, so starting at 65 leaves 8 pixels
    // between the measured text and the room.
    return titleInsert + 65 + WrappedHeight(bodyText.GetText(), textWidth);
}

bool DropBox::Contains(int x, int y)
{
    // Measured on the normal frame even while the highlighted one is drawn, so the hit area does
    // not change with the highlight.
    return x >= position.x && x < position.x + Width(boxImage[0]) && y >= position.y &&
           y < position.y + Height(boxImage[0]) + titleInsert + insertHeight;
}

void DropBox::OnRender()
{
    // Measured again on each draw, so a text that now reads differently still fits its frame.
    CalcHeight();
    GL_Texture *tex = boxImage[selectedImage == 1 ? 1 : 0];
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    const int w = Width(tex);
    const float H = static_cast<float>(Height(tex));
    const float fw = static_cast<float>(w);
    const GL_Color white(1, 1, 1, 1);
    const float title = static_cast<float>(titleInsert);
    const float insert = static_cast<float>(insertHeight);
    // Draws one full-width strip at a given height from a range of image rows, given to the blit
    // as fractions of the image height.
    const auto band = [&](float top, float height, float fromRow, float toRow) {
        CSurface::GL_BlitImagePartial(tex, x, top, fw, height, 0.0f, 1.0f, fromRow / H, toRow / H, 1.0f, white,
                                      false);
    };
    {
        // The five bands are one panel to the texts on it.
        const text_fit::Plate panel;
        // Each band starts where the one before ends. With title 24 and insert 180 they begin at
        // 0, 32, 57, 88 and 269, and the last ends at the image height plus 204, matching
        // GetHeight. Only the second and fourth stretch, each from a single image row, so the
        // corners and edges keep their shape.
        band(y, 32.0f, 0.0f, 32.0f);
        band(y + 32.0f, title + 1.0f, 32.0f, 33.0f);
        band(y + title + 33.0f, 31.0f, 33.0f, 64.0f);
        band(y + title + 64.0f, insert + 1.0f, 64.0f, 65.0f);
        band(y + title + insert + 65.0f, H - 65.0f, 65.0f, H);
    }

    const float centre = x + static_cast<float>(w / 2);
    CSurface::GL_SetColor(ScaledColor(TITLE_COLOR));
    const std::string titleLine = titleText.GetText();
    const size_t lineBreak = titleLine.find('\n');
    if (lineBreak == std::string::npos) {
        freetype::easy_printCenter(TITLE_FONT, centre, y + 12.0f, titleLine);
    } else {
        freetype::easy_printCenter(TITLE_FONT, centre, y + 10.0f, titleLine.substr(0, lineBreak));
        freetype::easy_printCenter(TITLE_FONT, centre, y + 38.0f, titleLine.substr(lineBreak + 1));
    }

    CSurface::GL_SetColor(ScaledColor(selectedImage == 1 ? COLOR_BUTTON_SELECT : COLOR_BUTTON_ON));
    const Pointf bodyEnd =
        freetype::easy_printNewlinesCentered(TEXT_FONT, centre, y + title + 57.0f, textWidth, bodyText.GetText());
    const std::string lower = lowerText.GetText();
    if (!lower.empty()) {
        // Placed from where the body really ended, so the owner's room stays bodySpace high
        // whatever the body's length.
        const float lowerTop = std::round(bodyEnd.y) + static_cast<float>(bodySpace);
        freetype::easy_printNewlinesCentered(TEXT_FONT, centre, lowerTop, textWidth, lower);
    }
    const std::string priceLabel = sellText.GetText();
    if (!priceLabel.empty()) {
        freetype::easy_printCenter(TEXT_FONT, x + 102.0f, y + insert + 85.0f, priceLabel);
        if (!sellCostText.empty()) freetype::easy_print(PRICE_FONT, x + 214.0f, y + insert + 90.0f, sellCostText);
    }
    CSurface::GL_SetColor(ScaledColor(COLOR_WHITE));
}
