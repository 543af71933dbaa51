/*
 * Looks the key up once and converts the value only after its type is checked, so a wrong type
 * cannot throw; an element that is no object finds nothing and gives the same defaults.
 */
#include "shop/AnswerFields.h"

#include <nlohmann/json.hpp>

namespace quilby {

std::string AnswerFields::Text(const nlohmann::json& element, const char* key) {
    const auto found = element.find(key);
    return found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
}

long long AnswerFields::Integer(const nlohmann::json& element, const char* key) {
    const auto found = element.find(key);
    // A number written with a fraction, such as 3.0, is no integer to the library and reads as 0.
    return found != element.end() && found->is_number_integer() ? found->get<long long>() : 0;
}

bool AnswerFields::Flag(const nlohmann::json& element, const char* key) {
    const auto found = element.find(key);
    return found != element.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace quilby
