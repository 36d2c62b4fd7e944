// The map window's opening, layout and input: neutral until written.
#include "Gameplay/World/StarMap.h"

void StarMap::InitWindow() { bFullFocus = true; }
void StarMap::DestroyWindow() {}
void StarMap::SetOpen(bool open)
{
    if (open) {
        Open();
    } else {
        Close();
    }
}
void StarMap::Open() { bOpen = true; }
void StarMap::Close() { bOpen = false; }
void StarMap::SetPosition(Point pos) { position = pos; }
void StarMap::MouseMove(int x, int y) {}
void StarMap::MouseClick(int x, int y) {}
void StarMap::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
int StarMap::KeyDown(int key) { return 1; }
void StarMap::OnLanguageChange() {}
void StarMap::InitMapTitle() {}
void StarMap::InitBossMessageBox() {}
