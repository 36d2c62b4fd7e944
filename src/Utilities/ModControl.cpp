/*
 * Gives a text with several top-level elements the single root XML requires: "<a/><b/>" becomes
 * "<Zarvel><a/><b/></Zarvel>".
 */
#include "Utilities/ModControl.h"

std::string ModControl::WrapXML(const std::string &text)
{
    std::string prefix;
    std::string body = text;
    if (text.compare(0, 2, "<?") == 0) {
        const size_t end = text.find("?>");
        // A declaration that is never closed stays in the body.
        if (end != std::string::npos) {
            prefix = text.substr(0, end + 2);
            body = text.substr(end + 2);
        }
    }
    return prefix + "<Zarvel>" + body + "</Zarvel>";
}
