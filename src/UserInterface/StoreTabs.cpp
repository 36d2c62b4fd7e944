#include "UserInterface/Store.h"

void Store::DrawBuySellTabText() {}
