// The map window's distress toggle.
#include "Gameplay/World/DistressButton.h"

#include "Utilities/CSurface.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <cmath>

void DistressButton::OnInit(Point pos, bool on)
{
    labels[0] = TextString("button_distress_off");
    labels[1] = TextString("button_distress_on");
    state = on;
    TextButton::OnInit(pos, Point(74, 36), 3, labels[state ? 1 : 0], 63);
    SetAutoWidth(true, true, 4, 0);
}

void DistressButton::Toggle()
{
    state = !state;
    SetText(labels[state ? 1 : 0]);
}

int DistressButton::GetIdealButtonWidth()
{
    // Wide enough for either label, so a toggle never resizes the button.
    int widest = 0;
    for (const TextString &text : labels) {
        const Pointf size = freetype::easy_measurePrintLines(font, 0.0f, 0.0f, 999, text.GetText());
        widest = std::max(widest, int(std::lround(size.x)));
    }
    return widest;
}

void DistressButton::OnRender()
{
    TextButton::OnRender();
    // The state colour the button itself is drawn in: off, on or selected.
    int colour = 1;
    if (!bActive || bRenderOff) colour = 0;
    else if (bHover || bSelected || bRenderSelected) colour = 2;
    const Point size = GetSize();
    CSurface::GL_DrawRect(float(position.x), float(position.y), 3.0f, 3.0f, colors[colour]);
    CSurface::GL_DrawRect(float(position.x), float(position.y + size.y - 3), 3.0f, 3.0f, colors[colour]);
}
