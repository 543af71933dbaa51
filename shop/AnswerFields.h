#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quilby {

// One member of a service answer's object, read without trusting its type: a member that is missing or
// of another type reads as empty, 0 or false.
struct AnswerFields {
    static std::string Text(const nlohmann::json& element, const char* key);
    static long long Integer(const nlohmann::json& element, const char* key);
    static bool Flag(const nlohmann::json& element, const char* key);
};

}  // namespace quilby
