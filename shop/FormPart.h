#pragma once

#include <string>

namespace quilby {

// One part of a multipart form: a text part has no file name and no content type.
struct FormPart {
    std::string name;
    std::string bytes;
    std::string fileName;
    std::string contentType;
};

}  // namespace quilby
