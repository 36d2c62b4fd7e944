#pragma once

#include <map>
#include <sstream>
#include <string>
#include <type_traits>

class TextString;

// Every displayed text, by identifier, in a default dictionary and one
// dictionary per language.  A language lacking a text falls back to the
// default one.
class TextLibrary {
public:
    // Adds the texts of one text document (its text and its name for messages).
    void LoadText(const std::string &text, const std::string &fileName);
    void Clear();
    void SetLanguage(const std::string &language) { currentLanguage = language; }
    std::string GetLanguage() const { return currentLanguage; }
    bool IsLanguage(const std::string &language) const { return currentLanguage == language; }
    std::string GetText(const std::string &id, const std::string &language);
    std::string GetText(const std::string &id);

    // The text of `id` with "\1" replaced by the first value, "\2" by the
    // second, and so on.
    template <typename... Values>
    std::string FormatText(const std::string &id, const Values &...values)
    {
        return DoFormatText(1, GetText(id), values...);
    }

    template <typename Value, typename... Rest>
    std::string DoFormatText(int index, const std::string &text, const Value &value, const Rest &...rest)
    {
        const std::string filled = FillPlaceholder(index, text, ValueText(value));
        if constexpr (sizeof...(rest) == 0) {
            return filled;
        } else {
            return DoFormatText(index + 1, filled, rest...);
        }
    }

    std::map<std::string, std::string> dictionary;
    std::map<std::string, std::map<std::string, std::string>> languageDictionaries;
    std::string currentLanguage;

private:
    static std::string FillPlaceholder(int index, const std::string &text, const std::string &value);

    static std::string ValueText(const std::string &value) { return value; }
    static std::string ValueText(const char *value) { return value; }
    static std::string ValueText(const TextString &value);
    template <typename Number>
    static std::string ValueText(const Number &value)
    {
        static_assert(std::is_arithmetic_v<Number>, "a text value is a string, a number or a TextString");
        std::ostringstream out;
        if constexpr (std::is_integral_v<Number>) {
            out << static_cast<long long>(value);
        } else {
            out << value;
        }
        return out.str();
    }
};

// A displayed text: an identifier resolved in the current language when it
// is shown, or a literal text.
class TextString {
public:
    TextString() : isLiteral(true) {}
    TextString(const std::string &id) : data(id), isLiteral(false) {}
    TextString(const char *id) : data(id), isLiteral(false) {}
    TextString(const std::string &text, bool literal) : data(text), isLiteral(literal) {}

    std::string GetText() const;
    bool empty() const { return GetText().empty(); }
    // Appends to the resolved text; the result is literal.
    TextString &operator+=(const std::string &text);
    bool IsLiteral() const { return isLiteral; }
    std::string GetData() const { return data; }

    std::string data;
    bool isLiteral;
};

std::string to_string(int value);

// Passes the text through the store's filter into `out`.
int FilterText(const std::string &text, std::string &out);
