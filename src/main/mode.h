#pragma once

// Mode selection: the face the executable's path chooses.

#include <optional>
#include <string_view>

namespace gorvath_kelvo {

/// The two faces of the one executable.
enum class Face { CommandLine, MenuBar };

/// The face for an executable at `path`: the menu-bar application when the path or one of
/// its ancestors has a last component with the extension "app" (exact, case-sensitive; a
/// name whose only dot is its first character has none); otherwise, and when there is no
/// path, the command-line tool.
Face face_for(std::optional<std::string_view> path);

/// The face of this process, from the executable's path as it was started.
Face select_face();

}  // namespace gorvath_kelvo
