#include "platform/desktop/launcher.h"

namespace desktop {

std::unique_ptr<Launcher> systemLauncher()
{
    return std::make_unique<XdgLauncher>();
}

} // namespace desktop
