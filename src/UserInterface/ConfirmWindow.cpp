/*
 * Measures a question and its two button labels, lays the dialog out around them and turns a click
 * or touch on a button into a stored answer. Opening sizes first, then centres if asked, then
 * places the buttons, since each step uses the numbers of the one before. The background is built
 * on the first render after that and holds absolute screen coordinates, so moving or closing the
 * dialog discards it. The owner must send mouse moves before clicks, because a click trusts the
 * buttons' hover state.
 */
#include "UserInterface/ConfirmWindow.h"

#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <cmath>
#include <vector>

namespace {

const char *const CONFIRM_WINDOW_IMAGE = "confirm_window.png";
const int LABEL_FONT = 62;
const int TEXT_FONT = 52;
const int BUTTON_GAP = 14;

int RoundedWidth(int font, int wrap, const std::string &text)
{
    return static_cast<int>(std::lround(freetype::easy_measurePrintLines(font, 0, 0, wrap, text).x));
}

// An empty label falls back to the dialog's own text.
TextString LabelOr(const TextString &label, const char *fallback)
{
    return label.GetText().empty() ? TextString(fallback) : label;
}

GL_Color Scaled(GL_Color c) { return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a); }

}  // namespace

ConfirmWindow::ConfirmWindow() : text("", true), yesText("", true), noText("", true) {}

// Only the background primitive is released here; the image comes from the shared resources.
ConfirmWindow::~ConfirmWindow() { CSurface::GL_DestroyPrimitive(window); }

void ConfirmWindow::SetText(const TextString &text_, int minWidth_, bool autoCenter_, const TextString &yesText_,
                            const TextString &noText_)
{
    if (!windowImage) windowImage = ResourceControl::GlobalResources.GetImageId(CONFIRM_WINDOW_IMAGE);
    text = text_;
    minWidth = minWidth_;
    autoCenter = autoCenter_;
    yesText = LabelOr(yesText_, "confirm_yes");
    noText = LabelOr(noText_, "confirm_no");
}

void ConfirmWindow::UpdateSize()
{
    // Six pixels wider than the measured label. Labels of 40 and 30 give buttons of 46 and 36 and
    // a dialog of 182, unless minWidth is larger.
    const int yesWidth = RoundedWidth(LABEL_FONT, 999, yesText.GetText()) + 6;
    const int noWidth = RoundedWidth(LABEL_FONT, 999, noText.GetText()) + 6;
    yesButton.OnInit(Point(0, 0), Point(yesWidth, 24), 4, yesText, LABEL_FONT);
    noButton.OnInit(Point(0, 0), Point(noWidth, 24), 4, noText, LABEL_FONT);
    windowWidth = yesWidth + noWidth + 100;
    if (windowWidth < minWidth) windowWidth = minWidth;
    // The wrap width must match the one OnRender prints with, or the measured height would not fit
    // the drawn lines.
    textHeight = static_cast<int>(
        std::lround(freetype::easy_measurePrintLines(TEXT_FONT, 0, 0, windowWidth - 40, text.GetText()).y));
}

void ConfirmWindow::UpdateButtonPosition()
{
    const int yesW = yesButton.GetSize().x;
    const int noW = noButton.GetSize().x;
    // Centres the pair with its gap: at x 500 and width 300, buttons of 46 and 36 start at 650 -
    // 48 = 602 and at 662.
    const int buttonX = position.x + windowWidth / 2 - (yesW + noW + BUTTON_GAP) / 2;
    const int buttonY = position.y + textHeight + 28;
    yesButton.SetLocation(Point(buttonX, buttonY));
    noButton.SetLocation(Point(buttonX + yesW + BUTTON_GAP, buttonY));
}

void ConfirmWindow::Open()
{
    UpdateSize();
    if (autoCenter) {
        // A missing image counts as one pixel high. With an image of 90 and text of 40 the top is
        // (742 - 90 - 40) / 2 = 306.
        GL_Texture *image = ResourceControl::GlobalResources.GetImageId(CONFIRM_WINDOW_IMAGE);
        const int imageHeight = image ? image->height_ : 1;
        SetPosition(Point((1280 - windowWidth) / 2, (742 - imageHeight - textHeight) / 2));
    }
    UpdateButtonPosition();
    bOpen = true;
    yesButton.Reset();
    noButton.Reset();
}

void ConfirmWindow::Close()
{
    DropBackground();
    bOpen = false;
}

void ConfirmWindow::SetPosition(Point p)
{
    position = p;
    // The old background has the former position in its vertices, so it goes even when the dialog
    // is closed.
    DropBackground();
    if (bOpen) {
        UpdateSize();
        UpdateButtonPosition();
    }
}

void ConfirmWindow::MouseMove(int mX, int mY)
{
    if (!bOpen) return;
    yesButton.MouseMove(mX, mY, false);
    noButton.MouseMove(mX, mY, false);
}

// The click's own coordinates are ignored; the last MouseMove decides which button is hit.
void ConfirmWindow::MouseClick(int, int)
{
    if (!bOpen) return;
    if (yesButton.Hovering()) {
        result = true;
        Close();
    } else if (noButton.Hovering()) {
        result = false;
        Close();
    }
}

void ConfirmWindow::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    if (!bOpen) return;
    yesButton.OnTouch(action, id, x, y, initialX, initialY);
    noButton.OnTouch(action, id, x, y, initialX, initialY);
    if (yesButton.bActivated) {
        result = true;
        Close();
    } else if (noButton.bActivated) {
        result = false;
        Close();
    }
}

void ConfirmWindow::DropBackground()
{
    CSurface::GL_DestroyPrimitive(window);
    // The null makes OnRender build a new background and keeps the destructor from destroying the
    // old one again.
    window = nullptr;
}

// Eighteen pieces over four bands of the image; the one-pixel columns and
// rows between the fixed parts stretch, and the button band cuts a frame
// around each button where it stands.
void ConfirmWindow::BuildBackground()
{
    if (!windowImage) windowImage = ResourceControl::GlobalResources.GetImageId(CONFIRM_WINDOW_IMAGE);
    // Without a usable image window stays null, so the next render tries again.
    if (!windowImage || windowImage->width_ <= 0 || windowImage->height_ <= 0) return;
    const float iw = static_cast<float>(windowImage->width_), ih = static_cast<float>(windowImage->height_);
    const int X = position.x, Y = position.y, W = windowWidth, T = textHeight;
    const Point yesPos = yesButton.position, noPos = noButton.position;
    const int yesX = yesPos.x, noX = noPos.x;
    const int yesW = yesButton.GetSize().x, noW = noButton.GetSize().x;

    // A screen column and width, paired with the image columns u0 to u1 that fill it.
    struct Piece {
        int x, w, u0, u1;
    };
    std::vector<GL_TexVertex> quads;
    auto band = [&](int y, int h, int v0, int v1, const std::vector<Piece> &pieces) {
        for (const Piece &p : pieces) {
            CSurface::AddTexVertices(quads, float(p.x), float(y), float(p.w), float(h), p.u0 / iw, p.u1 / iw,
                                     v0 / ih, v1 / ih);
        }
    };
    // At X 100 and W 300 the pieces cover 100 to 170, 170 to 331 and 331 to 400, meeting without
    // gaps.
    const std::vector<Piece> sides = {{X, 70, 0, 70}, {X + 70, W - 139, 70, 71}, {X + W - 69, 69, 71, 140}};
    band(Y, 26, 0, 26, sides);
    band(Y + 26, T - 21, 26, 27, sides);
    band(Y + T + 5, 17, 27, 44, sides);
    // The 34-pixel piece between the buttons runs from 10 inside the first to 10 inside the
    // second, which fits only a BUTTON_GAP of 14. Changing the gap means changing this piece.
    band(Y + T + 22, 46, 44, 90,
         {{X, 20, 0, 20},
          {X + 20, yesX - X - 41, 20, 21},
          {yesX - 21, 31, 21, 52},
          {yesX + 10, yesW - 20, 52, 53},
          {yesX + yesW - 10, 34, 53, 87},
          {noX + 10, noW - 20, 87, 88},
          {noX + noW - 10, 31, 88, 119},
          {noX + noW + 21, W - (noX - X) - noW - 41, 119, 120},
          {X + W - 20, 20, 120, 140}});
    window = CSurface::GL_CreateMultiImagePrimitive(windowImage, quads, GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void ConfirmWindow::OnRender()
{
    if (!window) BuildBackground();
    CSurface::GL_RenderPrimitive(window);
    CSurface::GL_SetColor(Scaled(COLOR_BUTTON_ON));
    freetype::easy_printNewlinesCentered(TEXT_FONT, static_cast<float>(position.x + windowWidth / 2),
                                         static_cast<float>(position.y + 17), windowWidth - 40, text.GetText());
    // Restores white so the text colour does not carry over into the buttons.
    CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    yesButton.OnRender();
    noButton.OnRender();
}
