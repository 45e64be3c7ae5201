#pragma once

namespace zr::editorsize
{
// The editor's window: the face's own size, and how far the user may shrink or stretch it
// (the aspect ratio stays the face's). Kept with the state, so it reopens as it was left.
constexpr int defaultWidth = 1120;
constexpr int defaultHeight = 760;
constexpr int minWidth = 784;
constexpr int minHeight = 532;
constexpr int maxWidth = 1680;
constexpr int maxHeight = 1140;
} // namespace zr::editorsize
