#pragma once

// What the save writers put in a file, field by field: a test comparing two
// saves of one run tells an int from a stored real or a string by it.
#include <string>

namespace FileHelper {

enum class FieldKind { Int, Real, String };

// Called for every field written after it is written; none by default.
using FieldWatcher = void (*)(FieldKind kind, int value, const std::string *text);
void setFieldWatcher(FieldWatcher watcher);

}  // namespace FileHelper
