#pragma once

#include <array>
#include <string_view>

namespace kesta {

// The item texts of the two list settings whose rows live in other rooms: the
// output forms (render/OutputForms.cpp) and the image types
// (graphics/ImageTypes.cpp) take their texts from here, by position, and the
// setting keys list them. Stored values are positions, so an item never moves
// and a new one goes at the end, together with its row.

// "Renderer": a leading ";" keeps a form out of the dialog's list.
inline constexpr auto kRendererItems = std::to_array<std::string_view>(
    {"File Sequence", "HTML Index Page", "Web Gallery", ";Web Gallery with Direct Links", ";Flash Gallery",
     ";Flash Slideshow", ";3-rd Party Plugins", "Web Thumbnails"});

// "FileType".
inline constexpr auto kFileTypeItems = std::to_array<std::string_view>({"JPEG (Fast)", "PNG", "GIF"});

}  // namespace kesta
