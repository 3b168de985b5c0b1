#pragma once

// Platform-internal (includes ImGui): what the fixed dialogs share. Such a dialog has a client
// area of a given size in pixels below its title bar, like a window of the desktop's own, and
// lays its controls out at pixel positions in it.

#include <imgui.h>

#include <cstdint>

#include "platform/MainWindowImpl.h"

// Makes `modal` a fixed dialog: the caption, an outer size that leaves exactly
// clientWidth × clientHeight below the title bar and inside the border, no resizing or
// scrolling, a close button, and centred over the game picture. Uses the host's ImGui context.
void SetUpFixedDialog(TMainWindow::TImpl& host, TModalWindow& modal, const char* caption, float clientWidth,
                      float clientHeight);

// Inside Build: the client area's top-left corner in window pixels; drawing may cover the whole
// client area until EndClientArea.
ImVec2 BeginClientArea(float clientWidth, float clientHeight);
void EndClientArea();

// A key pressed in this frame. Keys count only after the window's first frame: a key already
// held when it opened is not an answer.
bool DialogKeyPressed(const TModalWindow& modal, int scancode);

// A label's text at `pos` (its top-left corner) in `font` drawn at `pixels`; bold is the text
// drawn twice one pixel apart, as the face has no bold of its own.
void DrawLabel(ImDrawList& draw, ImFont* font, float pixels, ImVec2 pos, ImU32 colour, const char* text,
               bool bold);
// The same, centred in a label `width` pixels wide that starts at `pos`.
void DrawCentredLabel(ImDrawList& draw, ImFont* font, float pixels, ImVec2 pos, float width, ImU32 colour,
                      const char* text, bool bold);
// The size at which `text` in `font` fits a label `width` pixels wide: `pixels` when it fits
// already, else the size that makes it just as wide. Our faces run wider than the ones the
// dialogs were laid out for, and a label cuts off what does not fit.
float FittingPixels(ImFont* font, float pixels, const char* text, float width);
