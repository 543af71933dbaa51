#include "engine/platform/desktop/ExecLine.h"

#include <optional>

namespace engine {
namespace {

// Characters that freedesktop desktop entries allow only inside a quoted argument.
constexpr std::string_view kReserved = "\t\n'\\><~|&;$*?#()`";
// Characters that must be escaped inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";
// Field codes that stand for files or are deprecated; a start with no files removes them.
constexpr std::string_view kRemovedCodes = "fFuUdDnNvm";

struct Token {
    std::string text;
    // Whether the token is one field code and nothing else ("%i", but not "%i" in quotes or "-%i").
    bool lone = false;
};

class Splitter {
public:
    explicit Splitter(std::string_view exec) : exec_(exec) {}

    // The raw tokens, field codes still in them; nothing, with error set, on a broken line.
    std::optional<std::vector<Token>> Split(std::string& error) {
        std::vector<Token> tokens;
        while (true) {
            while (pos_ < exec_.size() && exec_[pos_] == ' ') ++pos_;
            if (pos_ == exec_.size()) return tokens;
            auto token = NextToken(error);
            if (!token) return std::nullopt;
            tokens.push_back(std::move(*token));
        }
    }

private:
    std::optional<Token> NextToken(std::string& error) {
        Token token;
        const size_t start = pos_;
        bool quoted = false;
        while (pos_ < exec_.size() && exec_[pos_] != ' ') {
            const char c = exec_[pos_];
            if (c == '"') {
                quoted = true;
                if (!ReadQuoted(token.text, error)) return std::nullopt;
                continue;
            }
            if (kReserved.find(c) != std::string_view::npos) {
                error = std::string("has an unquoted reserved character '") + c + "'";
                return std::nullopt;
            }
            token.text += c;
            ++pos_;
        }
        const std::string_view raw = exec_.substr(start, pos_ - start);
        token.lone = !quoted && raw.size() == 2 && raw[0] == '%' && raw[1] != '%';
        return token;
    }

    bool ReadQuoted(std::string& text, std::string& error) {
        ++pos_;
        while (pos_ < exec_.size()) {
            const char c = exec_[pos_++];
            if (c == '"') return true;
            if (c == '\\') {
                if (pos_ == exec_.size() || kEscapedInQuotes.find(exec_[pos_]) == std::string_view::npos) {
                    error = "has a backslash in quotes that escapes nothing it may escape";
                    return false;
                }
                text += exec_[pos_++];
                continue;
            }
            if (c == '`' || c == '$') {
                error = std::string("has an unescaped '") + c + "' in a quoted argument";
                return false;
            }
            text += c;
        }
        error = "has a quoted argument that is not closed";
        return false;
    }

    std::string_view exec_;
    size_t pos_ = 0;
};

// Expands the field codes of one token into out; false, with error set, on an unknown code.
bool Expand(const Token& token, const ExecLine::Fields& fields, std::vector<std::string>& out,
            std::string& error) {
    if (token.lone) {
        const char code = token.text[1];
        if (kRemovedCodes.find(code) != std::string_view::npos) return true;
        if (code == 'i') {
            if (!fields.icon.empty()) out.insert(out.end(), {"--icon", fields.icon});
            return true;
        }
    }
    std::string text;
    for (size_t i = 0; i < token.text.size(); ++i) {
        if (token.text[i] != '%') {
            text += token.text[i];
            continue;
        }
        if (i + 1 == token.text.size()) {
            error = "ends an argument with a lone '%'";
            return false;
        }
        const char code = token.text[++i];
        if (code == '%') {
            text += '%';
        } else if (code == 'c') {
            text += fields.name;
        } else if (code == 'k') {
            text += fields.entryFile;
        } else if (kRemovedCodes.find(code) == std::string_view::npos) {
            // %i stands for two arguments, so it cannot be part of one.
            error = (code == 'i' ? std::string("has the field code %i inside an argument")
                                 : std::string("has an unknown field code %") + code);
            return false;
        }
    }
    out.push_back(std::move(text));
    return true;
}

}  // namespace

ExecLine::Result ExecLine::Parse(std::string_view exec, const Fields& fields) {
    Result result;
    auto tokens = Splitter(exec).Split(result.error);
    if (!tokens) return result;
    for (const Token& token : *tokens) {
        if (!Expand(token, fields, result.arguments, result.error)) {
            result.arguments.clear();
            return result;
        }
    }
    if (result.arguments.empty() || result.arguments.front().empty()) {
        result.arguments.clear();
        result.error = "names no program";
    }
    return result;
}

}  // namespace engine
