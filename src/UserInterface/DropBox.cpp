#include "UserInterface/DropBox.h"

void DropBox::OnInit(Point p, bool sell, TextString title, TextString body, int space, TextString lower)
{
    position = p;
    isSellBox = sell;
    titleText = title;
    bodyText = body;
    bodySpace = space;
    lowerText = lower;
}
void DropBox::CalcHeight() {}
int DropBox::GetHeight() const { return 1 + titleInsert + insertHeight; }
int DropBox::GetBodySpaceOffset() const { return titleInsert + 65; }
bool DropBox::Contains(int x, int y) { return false; }
void DropBox::OnRender() {}
