// しずく屋敷: program entry.
#include <memory>

#include "app/Form1.h"
#include "app/GameSceneFactory.h"
#include "engine/PowerTimer.h"
#include "global/GlobalData.h"
#include "platform/ImGuiModalServices.h"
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
        TForm1 form(std::make_unique<TGameSceneFactory>(), &modal, &window, &clock);
        // Modal windows keep the game's heartbeat going, as the main loop does.
        modal.SetIdleHandler([&form] { form.PowerTimer1->Tick(); });

        if (form.FormCreate())
            window.Run([&form] { form.PowerTimer1->Tick(); });
        else
            exitCode = 1;
    }

    GlobalData = nullptr;
    return exitCode;
}
