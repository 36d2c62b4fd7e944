// The store wrapper's text filter until the wrapper library is linked: the
// text passes unchanged.
#include "Utilities/StoreWrapper.h"

#include <cstring>

int StoreWrapper_FilterText(char *buffer, int length, const char *text)
{
    if (!buffer || length <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (text) std::strncpy(buffer, text, static_cast<size_t>(length));
    return 0;
}
