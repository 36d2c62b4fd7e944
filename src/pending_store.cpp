// The store wrapper until its library is linked: the text filter passes the
// text unchanged and the store client never starts.
#include "Utilities/StoreWrapper.h"

#include <cstring>

int StoreWrapper_FilterText(char *buffer, int length, const char *text)
{
    if (!buffer || length <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (text) std::strncpy(buffer, text, static_cast<size_t>(length));
    return 0;
}

void StoreWrapper_SetLogFunc(StoreWrapper_LogFunc func, bool debugLog) {}

bool StoreWrapper_Init(const char *clientId, const char *clientSecret)
{
    return false;
}

void StoreWrapper_Run() {}
void StoreWrapper_Done() {}
