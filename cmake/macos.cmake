# The oldest macOS the program runs on: the deployment target of the build, the bundle's
# LSMinimumSystemVersion and scripts/check-macos.sh all read it from this one line.
# 13.4 is the first macOS whose C++ library has floating-point std::to_chars.
set(GK_MACOS_MINIMUM_VERSION 13.4)
