/*
 * Runs the game's SDL window with a Dear ImGui overlay that draws the menu bar and the modal
 * windows. Open starts SDL video, makes the ImGui context and fonts (the font sets the menu bar
 * height, which sizes the window), then the window; Shutdown undoes each step that was taken. Each
 * pass of Run drains events through HandleEvent (ImGui first, then the game's callbacks), runs
 * queued menu commands, runs the idle pass, draws an overlay frame if nothing was presented, and
 * then waits through the pacer. Each shown frame is counted through NotePresent, and comparing
 * PresentCount before and after a pass tells whether anything was shown. RunModal pushes onto the
 * Modals stack and runs a nested loop of the same kind, and BuildModals draws the stack as nested
 * popups.
 */
#include "platform/MainWindow.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/DialogFonts.h"
#include "platform/FontLookup.h"
#include "platform/MainWindowImpl.h"
#include "platform/PowerDraw.h"

namespace {

constexpr const char* WindowTitle = "しずく屋敷";
constexpr float UiFontSize = 16.0f;
// After any player input, the overlay keeps being drawn for this many idle passes in which the
// game presents nothing; layout and exposure events ask for only two.
constexpr int32_t IdleOverlayFrames = 30;

// Maps left, right and middle to 0, 1 and 2; every other button gives -1, which DeliverMouse
// ignores.
int32_t GameButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// The shortcut is the SDL key name plus modifier flags, matched by Menu.FindShortCut; either
// side's Ctrl, Shift or Alt counts. A key without a name yields no shortcut.
bool ShortCutFromKey(const SDL_KeyboardEvent& key, TShortCut& shortCut) {
    const char* name = SDL_GetKeyName(key.keysym.sym);
    if (!name || !*name)
        return false;
    shortCut.Ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    shortCut.Shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    shortCut.Alt = (key.keysym.mod & KMOD_ALT) != 0;
    shortCut.Key = name;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMainWindow

TMainWindow::TMainWindow() : FImpl(std::make_unique<TImpl>(this)) {}

// Shutdown checks each resource before freeing it, so it also works after a failed Open or none at
// all.
TMainWindow::~TMainWindow() {
    FImpl->Shutdown();
}

bool TMainWindow::IsOpen() const {
    return FImpl->Window != nullptr;
}

const std::string& TMainWindow::ErrorText() const {
    return FImpl->ErrorText;
}

bool TMainWindow::FullScreen() const {
    return FImpl->FullScreen;
}

// Full screen shows no menu bar, so the game area starts at the top.
int32_t TMainWindow::MenuBarHeight() const {
    return FImpl->FullScreen ? 0 : FImpl->MenuHeight;
}

TMenuItem& TMainWindow::Menu() {
    return FImpl->Menu;
}

bool TMainWindow::Closed() const {
    return FImpl->Closed;
}

bool TMainWindow::Active() const {
    return FImpl->Active;
}

// Hints must be set before video starts. If a step fails after video has started, Shutdown undoes
// the earlier steps, and ErrorText holds the reason.
bool TMainWindow::Open(bool fullScreen) {
    auto& w = *FImpl;
    if (w.Window) {
        w.ErrorText = "the window is already open";
        return false;
    }
    w.ErrorText.clear();
    // Let the input method show its own candidate window; SDL would otherwise expect us to draw it.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The click that activates the window also counts, as players expect.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        w.ErrorText = SDL_GetError();
        return false;
    }
    w.VideoStarted = true;
    // Without a display SDL falls back to drawing into memory, and the game would run where nobody
    // can see it. Only an explicit request (tests) gets those drivers.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (!requested || !*requested)) {
        w.ErrorText = "no display available";
        w.Shutdown();
        return false;
    }

    IMGUI_CHECKVERSION();
    w.Gui = ImGui::CreateContext();
    ImGui::SetCurrentContext(w.Gui);
    ImGuiIO& io = ImGui::GetIO();
    // Null file names keep ImGui from writing its settings or log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.PopupRounding = 0.0f;
    // Dialogs are popups; the game's picture must not show through them.
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    // Text fields and buttons are outlined, as white fields on a white dialog would vanish.
    style.FrameBorderSize = 1.0f;
    // A Japanese font lets Japanese captions draw; ImGui's built-in font is used when none is
    // found or it fails to load.
    const std::string fontFile = FindJapaneseFont();
    ImFont* font = nullptr;
    if (!fontFile.empty())
        font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), UiFontSize, nullptr,
                                            io.Fonts->GetGlyphRangesJapanese());
    if (!font)
        font = io.Fonts->AddFontDefault();
    // The best-time dialog and the about box draw their labels at sizes of their own.
    AddDialogFonts(*io.Fonts, fontFile);
    // Built now, so that the overlay can run its frames even before a renderer exists.
    io.Fonts->Build();
    // The menu bar is the font height plus the frame padding above and below, rounded up: a
    // 16-pixel font with ImGui's default padding of 3 gives 22.
    w.MenuHeight = static_cast<int32_t>(std::ceil(font->FontSize + style.FramePadding.y * 2.0f));

    w.FullScreen = fullScreen;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    // The window is taller by the menu bar, so the game area below it is GameWidth by GameHeight.
    w.Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, GameWidth,
                                GameHeight + w.MenuHeight, flags);
    if (!w.Window) {
        w.ErrorText = SDL_GetError();
        w.Shutdown();
        return false;
    }
    // HandleEvent uses this ID to ignore window events for other windows.
    w.WindowId = SDL_GetWindowID(w.Window);
    ImGui_ImplSDL2_InitForSDLRenderer(w.Window);
    w.GuiPlatform = true;
    // SDL starts with text input on; the game itself takes no text, and an input method that is
    // switched on would swallow keys. Input boxes turn it on while they are open.
    SDL_StopTextInput();
    w.Pacer = std::make_unique<TFramePacer>(static_cast<int64_t>(SDL_GetPerformanceFrequency()));
    // Active starts from the real focus state, so the first focus event calls back only if focus
    // has changed.
    w.Active = (SDL_GetWindowFlags(w.Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    w.Closed = false;
    w.QuitRequested = false;
    // Two overlay frames make the menu bar appear right after opening, even if the game presents
    // nothing.
    w.OverlayFramesWanted = 2;
    return true;
}

void TMainWindow::SetFullScreen(bool fullScreen) {
    auto& w = *FImpl;
    if (!w.Window) {
        // Before Open only the choice is stored; Open then creates the window to match it.
        w.FullScreen = fullScreen;
        return;
    }
    if (fullScreen == w.FullScreen)
        return;
    w.FullScreen = fullScreen;
    if (fullScreen) {
        SDL_SetWindowBordered(w.Window, SDL_FALSE);
        SDL_SetWindowFullscreen(w.Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Leaving full screen restores the border, the windowed size with the menu bar, and a
        // centred position.
        SDL_SetWindowFullscreen(w.Window, 0);
        SDL_SetWindowBordered(w.Window, SDL_TRUE);
        SDL_SetWindowSize(w.Window, GameWidth, GameHeight + w.MenuHeight);
        SDL_SetWindowPosition(w.Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // std::max keeps a larger pending count, such as one left by recent input.
    w.OverlayFramesWanted = std::max(w.OverlayFramesWanted, 2);
}

void TMainWindow::Run(const std::function<void()>& idlePass) {
    auto& w = *FImpl;
    if (!w.Window)
        return;
    while (!w.Closed) {
        w.PumpEvents(false);
        // The flag is cleared before Close, so each request asks OnCloseQuery once; a refusal
        // leaves the window open.
        if (w.QuitRequested) {
            w.QuitRequested = false;
            Close();
        }
        // Menu commands run here, outside any frame and any modal loop.
        while (!w.Closed && !w.PendingClicks.empty()) {
            // Commands run one at a time from the front, in the order they were queued. A command
            // may queue more or close the window, which the loop condition checks each time.
            TMenuItem* item = w.PendingClicks.front();
            w.PendingClicks.erase(w.PendingClicks.begin());
            if (item->OnClick)
                item->OnClick();
        }
        if (w.Closed)
            break;
        // PresentCount grows with each shown frame, so an unchanged count means the idle pass
        // showed nothing.
        const uint64_t before = w.PresentCount;
        if (idlePass)
            idlePass();
        if (w.PresentCount == before && w.OverlayFramesWanted > 0 && !w.Closed) {
            // The game drew nothing (switched off, or the window is inactive): keep the menu bar
            // alive for a while after the player did something.
            --w.OverlayFramesWanted;
            w.PresentOverlayFrame();
        }
        // The pacer is told whether this pass showed a frame.
        w.Pace(w.PresentCount != before);
    }
}

void TMainWindow::ProcessMessages() {
    if (FImpl->Window)
        FImpl->PumpEvents(false);
}

void TMainWindow::Close() {
    auto& w = *FImpl;
    // Closing stops re-entry: a Close from inside OnCloseQuery or OnClose returns at once. Closed
    // is set only once closing is allowed, and that ends Run's loop.
    if (w.Closed || w.Closing)
        return;
    w.Closing = true;
    const bool canClose = !OnCloseQuery || OnCloseQuery();
    if (canClose && OnClose)
        OnClose();
    w.Closing = false;
    if (canClose)
        w.Closed = true;
}

// ---------------------------------------------------------------------------------------------
// TMainWindow::TImpl

void TMainWindow::TImpl::Shutdown() {
    // The device forgets the window before anything is destroyed. The ImGui SDL backend is shut
    // down with its context current, then the context, the window and the video subsystem follow
    // in that order.
    if (Device)
        ForgetWindow(*Device);
    Device = nullptr;
    if (Gui) {
        ImGui::SetCurrentContext(Gui);
        if (GuiPlatform)
            ImGui_ImplSDL2_Shutdown();
        GuiPlatform = false;
        ImGui::DestroyContext(Gui);
        Gui = nullptr;
    }
    if (Window)
        SDL_DestroyWindow(Window);
    Window = nullptr;
    if (VideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    VideoStarted = false;
}

void TMainWindow::TImpl::AttachRenderer(TPowerDraw* device, SDL_Renderer* renderer) {
    Device = device;
    Renderer = renderer;
    // The ImGui renderer backend is started once per context; GuiRenderer records whether that
    // succeeded, and DetachRenderer shuts it down only in that case.
    if (Gui && !GuiRenderer) {
        ImGui::SetCurrentContext(Gui);
        GuiRenderer = ImGui_ImplSDLRenderer_Init(renderer);
    }
}

void TMainWindow::TImpl::DetachRenderer() {
    if (Gui && GuiRenderer) {
        ImGui::SetCurrentContext(Gui);
        ImGui_ImplSDLRenderer_Shutdown();
    }
    GuiRenderer = false;
    Renderer = nullptr;
    Device = nullptr;
}

// The menu bar offset is scaled from window pixels to output pixels: a 22-pixel bar in a window
// 622 high, with output 1244 high, gives top = 22 * 1244 / 622 = 44. LetterboxRect then fits the
// device's size below that offset.
TScreenRect TMainWindow::TImpl::GameRect(int32_t outputWidth, int32_t outputHeight) const {
    const int32_t width = Device ? Device->Width : GameWidth;
    const int32_t height = Device ? Device->Height : GameHeight;
    int32_t top = 0;
    if (!FullScreen && Window) {
        // The menu bar is measured in window pixels; the output may have more (high density).
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(Window, &windowWidth, &windowHeight);
        top = windowHeight > 0
                  ? static_cast<int32_t>(static_cast<int64_t>(MenuHeight) * outputHeight / windowHeight)
                  : MenuHeight;
    }
    return LetterboxRect(outputWidth, outputHeight, top, width, height);
}

// WantCaptureMouse comes from the last ImGui frame and is true while the pointer is over the menu
// bar, a menu or a popup.
bool TMainWindow::TImpl::GuiWantsMouse() const {
    if (!Gui)
        return false;
    ImGui::SetCurrentContext(Gui);
    return ImGui::GetIO().WantCaptureMouse;
}

void TMainWindow::TImpl::DeliverMouse(const SDL_Event& event, bool modal) {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(Window, &windowWidth, &windowHeight);
    // GameRect gets the window size, so the view is in window coordinates, the same as the
    // event's.
    const TScreenRect view = GameRect(windowWidth, windowHeight);
    const int32_t width = Device ? Device->Width : GameWidth;
    const int32_t height = Device ? Device->Height : GameHeight;
    // Like a control that covers the game picture: the game hears of the pointer only over the
    // picture, except while one of its buttons is held.
    auto overGame = [&](int32_t wx, int32_t wy) {
        return wx >= view.X && wy >= view.Y && wx < view.X + view.W && wy < view.Y + view.H;
    };
    int32_t x = 0, y = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        // Motion is dropped during a modal loop. Otherwise, with no game button held, it is also
        // dropped over ImGui or outside the picture, but a drag that holds a button is followed
        // everywhere.
        if (modal || (GameButtons == 0 && (GuiWantsMouse() || !overGame(event.motion.x, event.motion.y))))
            return;
        WindowToScreen(event.motion.x, event.motion.y, view, width, height, x, y);
        if (Owner->OnMouseMove)
            Owner->OnMouseMove(x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        const int32_t button = GameButton(event.button.button);
        // A press reaches the game only for a mapped button, outside a modal loop, not over ImGui
        // and over the picture; each such press sets its bit in GameButtons.
        if (button < 0 || modal || GuiWantsMouse() || !overGame(event.button.x, event.button.y))
            return;
        WindowToScreen(event.button.x, event.button.y, view, width, height, x, y);
        GameButtons |= 1u << button;
        if (Owner->OnMouseDown)
            Owner->OnMouseDown(button, x, y);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        const int32_t button = GameButton(event.button.button);
        // Only releases of presses the game saw, but those always: a button must never stay
        // held in the game because its release happened over a dialog.
        if (button < 0 || !(GameButtons & (1u << button)))
            return;
        WindowToScreen(event.button.x, event.button.y, view, width, height, x, y);
        GameButtons &= ~(1u << button);
        if (Owner->OnMouseUp)
            Owner->OnMouseUp(button, x, y);
        break;
    }
    default:
        break;
    }
}

// ImGui sees every event first, during modal loops too, so that popups get their input.
void TMainWindow::TImpl::HandleEvent(const SDL_Event& event, bool modal) {
    if (Gui && GuiPlatform) {
        ImGui::SetCurrentContext(Gui);
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    switch (event.type) {
    case SDL_QUIT:
        // Quitting cancels only the innermost modal window; its nested loop then ends, and the
        // outer loops carry the quit request on to Run, which closes the window.
        QuitRequested = true;
        if (!Modals.empty())
            Modals.back()->CancelRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != WindowId)
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            QuitRequested = true;
            if (!Modals.empty())
                Modals.back()->CancelRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The callbacks fire only on a real change of focus.
            if (!Active) {
                Active = true;
                if (Owner->OnActivate)
                    Owner->OnActivate();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (Active) {
                Active = false;
                if (Owner->OnDeactivate)
                    Owner->OnDeactivate();
            }
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // The last pointer position stops being fed to ImGui once the pointer leaves.
            HaveMouse = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            OverlayFramesWanted = std::max(OverlayFramesWanted, 2);
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION:
        HaveMouse = true;
        MouseX = event.motion.x;
        MouseY = event.motion.y;
        OverlayFramesWanted = IdleOverlayFrames;
        DeliverMouse(event, modal);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HaveMouse = true;
        MouseX = event.button.x;
        MouseY = event.button.y;
        OverlayFramesWanted = IdleOverlayFrames;
        DeliverMouse(event, modal);
        break;
    case SDL_KEYDOWN: {
        OverlayFramesWanted = IdleOverlayFrames;
        // Menu shortcuts exist only while the menu bar is shown and no modal window is open.
        TShortCut shortCut;
        // Repeats of a held key are ignored. The click is queued, not run, so that the command
        // runs in Run, outside any frame.
        if (!modal && Modals.empty() && !FullScreen && event.key.repeat == 0 &&
            ShortCutFromKey(event.key, shortCut))
            if (TMenuItem* item = Menu.FindShortCut(shortCut))
                PendingClicks.push_back(item);
        break;
    }
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEWHEEL:
        OverlayFramesWanted = IdleOverlayFrames;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (Device) {
            const bool lost = event.type == SDL_RENDER_DEVICE_RESET;
            // On device loss, ImGui's renderer objects are dropped; the backend remakes them on
            // its next frame.
            if (lost && Gui && GuiRenderer) {
                ImGui::SetCurrentContext(Gui);
                ImGui_ImplSDLRenderer_DestroyDeviceObjects();
            }
            HandleRendererReset(*Device, lost);
        }
        OverlayFramesWanted = std::max(OverlayFramesWanted, 2);
        break;
    default:
        break;
    }
}

// Drains every queued event and reports whether there were any.
bool TMainWindow::TImpl::PumpEvents(bool modal) {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        any = true;
        HandleEvent(event, modal);
    }
    return any;
}

void TMainWindow::TImpl::BuildMenuItems(TMenuItem& parent) {
    // index counts every child, hidden ones and separators included, so an item's "##" ID stays
    // the same when others are hidden, and two items with the same caption still differ.
    int index = 0;
    for (const auto& child : parent.Items()) {
        ++index;
        if (!child->Visible)
            continue;
        if (child->IsSeparator()) {
            ImGui::Separator();
            continue;
        }
        const std::string label = MenuCaptionText(child->Caption) + "##" + std::to_string(index);
        if (!child->Items().empty()) {
            if (ImGui::BeginMenu(label.c_str(), child->Enabled)) {
                BuildMenuItems(*child);
                ImGui::EndMenu();
            }
            continue;
        }
        const char* shortCut = child->ShortCut.empty() ? nullptr : child->ShortCut.c_str();
        // A click only queues the item; Run executes it after the frame.
        if (ImGui::MenuItem(label.c_str(), shortCut, child->Checked, child->Enabled))
            PendingClicks.push_back(child.get());
    }
}

void TMainWindow::TImpl::BuildMenuBar() {
    if (FullScreen)
        return;
    if (ImGui::BeginMainMenuBar()) {
        BuildMenuItems(Menu);
        ImGui::EndMainMenuBar();
    }
}

// Recursion opens each level's popup inside the previous level's BeginPopupModal, so the newest
// modal is on top and blocks those beneath it.
void TMainWindow::TImpl::BuildModals(size_t level) {
    if (level >= Modals.size())
        return;
    TModalWindow& modal = *Modals[level];
    // After "###", ImGui takes the ID from the number alone, so the caption is shown but two
    // modals with the same caption stay distinct.
    const std::string name = modal.Caption + modal.PopupId;
    if (!modal.PopupOpened) {
        ImGui::OpenPopup(name.c_str());
        modal.PopupOpened = true;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImVec2 centre(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f);
    // A modal set to CentreOnGame is centred on the game picture rather than the whole window,
    // menu bar included.
    if (modal.CentreOnGame && Window) {
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(Window, &windowWidth, &windowHeight);
        const TScreenRect game = GameRect(windowWidth, windowHeight);
        centre = ImVec2(viewport->Pos.x + static_cast<float>(game.X) + static_cast<float>(game.W) * 0.5f,
                        viewport->Pos.y + static_cast<float>(game.Y) + static_cast<float>(game.H) * 0.5f);
    }
    // Whole pixels, so that a dialog laid out in pixels draws its lines and text sharply.
    const ImVec2 size = modal.Width > 0.0f ? ImVec2(modal.Width, modal.Height) : ImVec2(0.0f, 0.0f);
    // A fixed-size modal is placed by its top-left corner, floored to whole pixels; an auto-sized
    // one uses pivot 0.5 to centre any size. ImGuiCond_Appearing applies only on first appearance,
    // so a modal the player moved stays where it was put.
    ImGui::SetNextWindowPos(
        ImVec2(std::floor(centre.x - size.x * 0.5f), std::floor(centre.y - size.y * 0.5f)),
        ImGuiCond_Appearing, modal.Width > 0.0f ? ImVec2(0.0f, 0.0f) : ImVec2(0.5f, 0.5f));
    ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse | modal.ExtraFlags;
    if (modal.Width > 0.0f) {
        ImGui::SetNextWindowSize(size, ImGuiCond_Appearing);
    } else {
        flags |= ImGuiWindowFlags_AlwaysAutoResize;
    }
    bool open = true;
    // CloseButton adds a title-bar close button, which sets open to false.
    if (ImGui::BeginPopupModal(name.c_str(), modal.CloseButton ? &open : nullptr, flags)) {
        if (modal.CancelRequested && !modal.Done)
            modal.Cancel();
        if (!modal.Done) {
            modal.Build();
            ++modal.Frames;
        }
        if (modal.Done)
            ImGui::CloseCurrentPopup();
        else
            BuildModals(level + 1);
        ImGui::EndPopup();
    } else if ((modal.CancelRequested || !open) && !modal.Done) {
        modal.Cancel();
    }
}

void TMainWindow::TImpl::RenderOverlay() {
    // InFrame refuses a frame started from inside another frame.
    if (!Gui || !GuiPlatform || InFrame)
        return;
    InFrame = true;
    ImGui::SetCurrentContext(Gui);
    if (GuiRenderer)
        ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Without global mouse state (and with events that did not come from the system) the backend
    // may not know where the pointer is; the last mouse event does.
    if (io.MousePos.x == -FLT_MAX && HaveMouse)
        io.MousePos = ImVec2(static_cast<float>(MouseX), static_cast<float>(MouseY));
    // ImGui needs a positive frame time; a zero, when two frames fall within one timer tick,
    // becomes one microsecond.
    if (io.DeltaTime <= 0.0f)
        io.DeltaTime = 1.0f / 1000000.0f;
    ImGui::NewFrame();
    BuildMenuBar();
    BuildModals(0);
    ImGui::Render();
    // Without a renderer the frame is still built, which keeps ImGui's state moving, but nothing
    // is drawn.
    if (GuiRenderer)
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    InFrame = false;
}

// Run and RunModal compare PresentCount across a pass; LastPresentTicks goes to the pacer.
void TMainWindow::TImpl::NotePresent(int64_t presentTicks) {
    ++PresentCount;
    LastPresentTicks = presentTicks;
}

void TMainWindow::TImpl::PresentOverlayFrame() {
    // With a ready device, its own Present shows the frame; otherwise the overlay is rendered
    // alone.
    if (Device && Device->Ready()) {
        Device->Present();
        return;
    }
    RenderOverlay();
}

void TMainWindow::TImpl::Pace(bool presented) {
    if (!Pacer)
        return;
    const auto now = static_cast<int64_t>(SDL_GetPerformanceCounter());
    // The pacer returns a wait in counter ticks; at 1,000,000 ticks per second, a wait of 5000
    // becomes 5,000,000 ns, which is 5 ms.
    const int64_t wait = Pacer->AfterPass(now, presented, presented ? LastPresentTicks : 0);
    if (wait <= 0)
        return;
    const auto frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait * 1000000000LL / frequency));
}

void TMainWindow::TImpl::RunModal(TModalWindow& modal, const std::function<void()>& idle) {
    // Without the overlay, or from inside one of its frames, nobody could ever answer it.
    if (!Window || !Gui || !GuiPlatform || InFrame) {
        modal.Cancel();
        return;
    }
    // Each call gets a new number, so a modal opened again does not reuse an earlier popup's
    // state.
    modal.PopupId = "###modal" + std::to_string(++NextModalId);
    Modals.push_back(&modal);
    while (!modal.Done) {
        // Passing true holds back the game's mouse input and menu shortcuts.
        PumpEvents(true);
        // If the window is gone, the modal is cancelled so that the loop can end.
        if (!Window)
            modal.CancelRequested = true;
        const uint64_t before = PresentCount;
        if (idle)
            idle();
        // The modal window must be seen even while the game draws nothing.
        if (PresentCount == before)
            PresentOverlayFrame();
        Pace(PresentCount != before);
    }
    // The modal is found by address; any modal opened inside it has already finished its own loop
    // and removed itself.
    Modals.erase(std::find(Modals.begin(), Modals.end(), &modal));
    OverlayFramesWanted = std::max(OverlayFramesWanted, 2);
}

// Calls are counted so that nested input boxes can share text input: SDL starts it on the first
// user and stops it when the last one ends.
void TMainWindow::TImpl::BeginTextInput() {
    if (TextInputUsers++ == 0)
        SDL_StartTextInput();
}

void TMainWindow::TImpl::EndTextInput() {
    if (TextInputUsers > 0 && --TextInputUsers == 0)
        SDL_StopTextInput();
}

// ---------------------------------------------------------------------------------------------

void TMainWindow::SetIcon(const std::vector<uint32_t>& argbPixels, int32_t width, int32_t height) {
    // Nothing is set without a window, or when there are fewer pixels than width times height.
    if (!FImpl->Window || width <= 0 || height <= 0 ||
        argbPixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    // SDL copies the pixels, so the surface may borrow them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argbPixels.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(FImpl->Window, surface);
        SDL_FreeSurface(surface);
    }
}

void ShowFatalError(const std::string& caption, const std::string& text, TMainWindow* parent) {
    // The message always goes to standard error. SDL's box is parented to the window when there is
    // one and can also show without it.
    std::cerr << caption << ": " << text << std::endl;
    SDL_Window* window = parent ? parent->Impl().Window : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window);
}
