// しずく屋敷: program entry.
#include <iostream>
#include <memory>

#include "app/Form1.h"
#include "app/GameSceneFactory.h"
#include "engine/AGFImage.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "platform/AboutBox.h"
#include "platform/ImGuiModalServices.h"
#include "platform/NetRankDlg.h"
#include "platform/MainWindow.h"
#include "platform/SdlClock.h"

int main() {
    auto globalData = std::make_unique<TGlobalData>();
    GlobalData = globalData.get();

    int exitCode = 0;
    {
        TSdlClock clock;
        TMainWindow window;
        TImGuiModalServices modal(&window);
        TShellServices services;
        services.Window = &window;
        services.Clock = &clock;
        services.Modal = &modal;
        auto factory = std::make_unique<TGameSceneFactory>();
        TGameSceneFactory* scenes = factory.get();
        TForm1 form(std::move(factory), services);
        // The two small dialogs come after the main window, as the window system would make them.
        TNetRankDlg netRankDlg(&window);
        TAboutBox aboutBox(&window, form.PowerDraw1.get());
        form.NetRankDlg = &netRankDlg;
        form.AboutBox = &aboutBox;
        // A game switches the shell's timer around its questions, reads Shift from its input
        // device and asks through the window's dialogs.
        scenes->Services.Timer = form.PowerTimer1.get();
        scenes->Services.Input = form.PowerInput1.get();
        scenes->Services.Modal = &modal;
        scenes->Services.NetRankDlg = &netRankDlg;

        // Modal windows keep the game's heartbeat going, as the main loop does.
        const auto idlePass = [&form] { form.PowerTimer1->Tick(); };
        modal.SetIdleHandler(idlePass);
        netRankDlg.SetIdleHandler(idlePass);
        aboutBox.SetIdleHandler(idlePass);

        if (form.FormCreate()) {
            // Without its picture the box still shows the version on a plain panel.
            auto about = GlobalData->ImageMap.find("about");
            if (about == GlobalData->ImageMap.end() || !about->second ||
                !aboutBox.SetPicture(TexturePixels(*about->second), about->second->TextureWidth(),
                                     about->second->TextureHeight()))
                std::cerr << ApplicationTitle << ": the archive has no usable \"about\" picture" << std::endl;
            window.Run(idlePass);
        } else {
            exitCode = 1;
        }
    }

    GlobalData = nullptr;
    return exitCode;
}
