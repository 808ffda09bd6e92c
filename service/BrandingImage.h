#pragma once

#include <string>

// The GIF served at /app/img/brand.gif until the admin sets another image.
const std::string& brandingGif();
